/*
 * Builds two modal sheets over a parent, both on the dimmed holder and column made by
 * modal_column. The quantity chooser routes its slider and step buttons through set_value, which
 * clamps the number and keeps label and slider in line with it. confirm and cancel share _closed,
 * so a chooser ends once, with or without a choice. The action sheet is a plain Control without
 * such a flag; it asks the node itself whether it is already queued for deletion.
 */
#include "client/ui/qty_popup.h"

#include <algorithm>
#include <memory>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/text_format.h"
#include "client/ui/fit_panel.h"
#include "client/ui/item_grid.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/backdrop.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "engine/ui/vbox_container.h"

namespace {

// The slider's value as a count of 1..max: a huge maximum does not survive the trip through a
// real number exactly, and must not overflow on the way back.
int64_t slider_count(double v, int64_t max) {
    // Written as a negation so that NaN, for which every comparison is false, also ends as 1.
    if (!(v >= 1.0)) return 1;
    // Compared before the cast: for the largest int64_t, double(max) rounds up to 2^63, which no
    // int64_t can hold. Here such a value returns max itself.
    if (v >= double(max)) return max;
    return int64_t(v);
}

std::string item_name(const std::string& item_id) {
    const Json& entry = GameData::instance().item(item_id);
    const std::string name = jstr(entry, "name");
    // An item without a name in the data is shown by its id, so the row is not left blank.
    return name.empty() ? item_id : name;
}

// A full-size dimmed holder with a centred panel of at least min_width; returns the panel's
// column.
VBoxContainer* modal_column(Control* holder, float min_width) {
    holder->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    holder->set_theme(UiKit::theme());
    UiKit::dim(holder);
    auto* centre = holder->add<CenterContainer>();
    centre->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    // The container spans the holder; ignoring the mouse keeps it from taking presses meant for
    // the veil beneath.
    centre->set_mouse_filter(Control::MouseFilter::IGNORE);
    auto* panel = static_cast<FitPanel*>(centre->add_child(UiKit::panel()));
    panel->set_custom_minimum_size({min_width, 0});
    return static_cast<VBoxContainer*>(panel->add_child(UiKit::vbox()));
}

}  // namespace

QtyPopup* QtyPopup::ask(Node* parent, std::string item_id, int64_t max_qty, std::string title,
                        OnOk on_ok) {
    if (!parent) return nullptr;
    auto* popup = parent->add<QtyPopup>();
    // At least 1, so that the range 1.._max is never empty and the clamp in set_value has ordered
    // bounds. It must be set before _build, which gives it to the slider.
    popup->_max = std::max<int64_t>(1, max_qty);
    popup->_value = popup->_max;
    if (on_ok) popup->chosen.connect(std::move(on_ok));
    popup->_build(item_id, std::move(title));
    return popup;
}

void QtyPopup::_build(const std::string& item_id, std::string title) {
    VBoxContainer* col = modal_column(this, 320);
    ItemGrid::header(col, std::move(title), [this] { cancel(); });

    auto* item_row = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox()));
    item_row->add_child(GameData::instance().icon_rect(item_id, 40));
    auto* texts = static_cast<VBoxContainer*>(item_row->add_child(UiKit::vbox(2)));
    texts->set_h_size_flags(SIZE_EXPAND_FILL);
    auto name = UiKit::label(item_name(item_id), 10);
    name->set_name("ItemName");
    name->set_auto_translate(false);
    texts->add_child(std::move(name));
    _count = static_cast<Label*>(texts->add_child(UiKit::label("", 18, UiKit::GOLD)));
    _count->set_name("Count");
    _count->set_auto_translate(false);

    _slider = col->add<Slider>();
    _slider->set_range(1, double(_max), 1);
    _slider->set_value_no_signal(double(_max));
    _slider->set_custom_minimum_size({280, 24});
    _slider->set_h_size_flags(SIZE_EXPAND_FILL);
    // A drag arrives here, and set_value then finds the slider already at that count and leaves it
    // alone, so the two do not call each other in a loop.
    _slider->value_changed.connect(this, [this](double v) { set_value(slider_count(v, _max)); });

    auto* steps = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox()));
    auto step = [&](std::string text, std::string node_name, std::function<void()> fn) {
        auto* b = static_cast<Button*>(steps->add_child(UiKit::button(std::move(text))));
        b->set_name(std::move(node_name));
        b->set_h_size_flags(SIZE_EXPAND_FILL);
        b->pressed.connect(this, std::move(fn));
    };
    // The bound is tested before the arithmetic, here and for "+", so that _value + 1 is not
    // computed at the maximum, where it could overflow.
    step("\u2212", "Minus", [this] { set_value(_value > 1 ? _value - 1 : 1); });
    step("+", "Plus", [this] { set_value(_value < _max ? _value + 1 : _max); });
    // Halves the maximum, not the current value, and rounds down: 7 gives 3. For a maximum of 1
    // the half is 0, which is raised to 1.
    step("Metade", "Half", [this] { set_value(std::max<int64_t>(1, _max / 2)); });
    step("Tudo", "All", [this] { set_value(_max); });

    auto* ok = static_cast<Button*>(col->add_child(UiKit::primary_button("OK")));
    ok->set_name("Ok");
    UiKit::with_icon(ok, "btn_confirmar");
    ok->pressed.connect(this, [this] { confirm(); });

    // The count label was made empty; this writes its first text.
    set_value(_value);
}

void QtyPopup::set_value(int64_t v) {
    _value = std::clamp<int64_t>(v, 1, _max);
    if (_count) _count->set_text(TextFormat::fill("%d / %d", _value, _max));
    // Compares counts, not doubles, so a huge value that the slider holds only rounded is not
    // mistaken for a difference at the maximum. With 10 on the slider and v = 4, the counts differ
    // and the slider moves to 4.
    if (_slider && slider_count(_slider->value(), _max) != _value)
        _slider->set_value_no_signal(double(_value));
}

void QtyPopup::confirm() {
    if (_closed) return;
    // Set before the signal, so that a handler calling cancel() or confirm() again has no effect.
    _closed = true;
    const int64_t qty = _value;
    // The free is queued, not immediate, so the popup and its signal still exist for the emit that
    // follows.
    queue_free();
    chosen.emit(qty);
}

void QtyPopup::cancel() {
    if (_closed) return;
    _closed = true;
    queue_free();
}

Control* QtyPopup::actions(Node* parent, std::string item_id, int64_t qty,
                           std::vector<Action> buttons) {
    if (!parent) return nullptr;
    auto* sheet = parent->add<Control>("ActionSheet");
    VBoxContainer* col = modal_column(sheet, 280);
    ItemGrid::header(col, TextFormat::fill(Lang::instance().t("%s ×%d"), item_name(item_id), qty),
                     [sheet] { sheet->queue_free(); });
    auto* row = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox()));
    auto icon = GameData::instance().icon_rect(item_id, 40);
    icon->set_v_size_flags(SIZE_SHRINK_BEGIN);
    row->add_child(std::move(icon));
    auto* list = static_cast<VBoxContainer*>(row->add_child(UiKit::vbox(4)));
    list->set_h_size_flags(SIZE_EXPAND_FILL);
    for (Action& a : buttons) {
        auto* b = static_cast<Button*>(list->add_child(UiKit::button(a.text)));
        if (!a.icon.empty()) UiKit::with_icon(b, a.icon, 20);
        // Each handler owns its action's function, moved out of the by-value list, so it outlives
        // this call. The label and icon of the action were used before that.
        b->pressed.connect(sheet, [sheet, run = std::move(a.run)] {
            // The sheet lives on until its queued free takes place; a second press in that time
            // must not run another action.
            if (sheet->is_queued_for_deletion()) return;
            // Gone first: the action may open a chooser over the same parent.
            sheet->queue_free();
            if (run) run();
        });
    }
    return sheet;
}
