/*
 * Builds a modal prompt for a count of one item and hands the result to a single stored function.
 * The slider and the buttons change the number through set_value, which clamps it and refreshes
 * the count and, if needed, the slider. The prompt ends through confirm, which calls the function
 * with the number, or through cancel, reached from the veil and the cancel button, which drops it.
 * Both test _closed first, so the function runs at most once.
 */
#include "client/ui/qty_prompt.h"

#include <algorithm>
#include <memory>

#include "client/core/game_data.h"
#include "client/core/text_format.h"
#include "client/core/touch_scroll.h"
#include "client/ui/fit_panel.h"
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
    // True for NaN as well as for values below 1, since NaN fails every comparison; a plain v <
    // 1.0 would let it through to the cast.
    if (!(v >= 1.0)) return 1;
    // Anything at or above the maximum returns the exact integer, so only values below double(max)
    // reach the cast, which drops any fraction: 3.7 becomes 3.
    if (v >= double(max)) return max;
    return int64_t(v);
}

}  // namespace

QtyPrompt* QtyPrompt::ask(Node* parent, std::string title, std::string item_id, int64_t max_qty,
                          std::string ok_text, OnOk on_ok) {
    if (!parent) return nullptr;
    auto* prompt = parent->add<QtyPrompt>();
    // A maximum of 0 or less becomes 1, so the prompt always has a valid count to offer. The
    // fields come before _build, which sets up the slider and first text from them.
    prompt->_max = std::max<int64_t>(1, max_qty);
    prompt->_value = prompt->_max;
    prompt->_on_ok = std::move(on_ok);
    prompt->_build(std::move(title), item_id, std::move(ok_text));
    return prompt;
}

void QtyPrompt::_build(std::string title, const std::string& item_id, std::string ok_text) {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    Backdrop* veil = UiKit::dim(this, 0.6f);
    veil->clicked.connect(this, [this](MouseButton) { cancel(); });

    auto* centre = add<CenterContainer>();
    centre->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    // Without this the full-size container could take the presses beside the panel that are meant
    // to reach the veil and cancel.
    centre->set_mouse_filter(MouseFilter::IGNORE);
    auto* panel = static_cast<FitPanel*>(centre->add_child(UiKit::panel()));
    panel->set_custom_minimum_size({280, 0});
    auto* col = static_cast<VBoxContainer*>(panel->add_child(UiKit::vbox()));

    auto* head = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox()));
    head->add_child(GameData::instance().icon_rect(item_id, 32));
    auto heading = UiKit::label(std::move(title), 11, UiKit::GOLD);
    heading->set_autowrap(true);
    heading->set_auto_translate(false);
    heading->set_h_size_flags(SIZE_EXPAND_FILL);
    heading->set_v_size_flags(SIZE_SHRINK_CENTER);
    head->add_child(std::move(heading));

    auto* row = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox()));
    auto* minus =
        static_cast<Button*>(row->add_child(UiKit::button("\u2212", UiKit::TOUCH_HEIGHT)));
    minus->set_name("Minus");
    // Stops at 1; "+" likewise stops at _max and tests before adding, so the sum cannot overflow.
    minus->pressed.connect(this, [this] { set_value(_value > 1 ? _value - 1 : 1); });
    _slider = row->add<Slider>();
    _slider->set_range(1, double(_max), 1);
    // The slider starts at the maximum to match _value. It is set without a signal, and before
    // value_changed is connected, while _count is still null.
    _slider->set_value_no_signal(double(_max));
    _slider->set_custom_minimum_size({120, 24});
    _slider->set_h_size_flags(SIZE_EXPAND_FILL);
    _slider->set_v_size_flags(SIZE_SHRINK_CENTER);
    // A mostly sideways touch drag moves the slider even inside a scrolling panel.
    _slider->add_to_group(TouchScroll::DRAG_OK);
    // The slider's real number is turned back into a count before it becomes _value. set_value
    // then sees the same count on the slider and does not write to it.
    _slider->value_changed.connect(this, [this](double v) { set_value(slider_count(v, _max)); });
    auto* plus = static_cast<Button*>(row->add_child(UiKit::button("+", UiKit::TOUCH_HEIGHT)));
    plus->set_name("Plus");
    plus->pressed.connect(this, [this] { set_value(_value < _max ? _value + 1 : _max); });
    _count = static_cast<Label*>(row->add_child(UiKit::label("", 10)));
    _count->set_auto_translate(false);
    _count->set_horizontal_alignment(HAlign::RIGHT);
    // A minimum width keeps the slider from shifting while short counts change their number of
    // digits.
    _count->set_custom_minimum_size({44, 0});
    _count->set_v_size_flags(SIZE_SHRINK_CENTER);

    auto* buttons = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox()));
    auto* cancel_b = static_cast<Button*>(buttons->add_child(UiKit::button("Cancelar")));
    cancel_b->pressed.connect(this, [this] { cancel(); });
    auto* all = static_cast<Button*>(buttons->add_child(UiKit::button("Tudo")));
    all->pressed.connect(this, [this] { set_value(_max); });
    auto* ok = static_cast<Button*>(buttons->add_child(UiKit::primary_button(std::move(ok_text))));
    ok->set_auto_translate(false);
    ok->set_name("Ok");
    ok->pressed.connect(this, [this] { confirm(); });
    for (Button* b : {cancel_b, all, ok})
        b->set_h_size_flags(SIZE_EXPAND_FILL);

    // Gives the count label, empty until now, its first text, such as "5/5" for a maximum of 5.
    set_value(_value);
}

void QtyPrompt::set_value(int64_t v) {
    _value = std::clamp<int64_t>(v, 1, _max);
    if (_count) _count->set_text(TextFormat::fill("%d/%d", _value, _max));
    // The slider is moved only if it stands for another count. After "−" from 5 it still reads 5
    // while _value is 4, so it is set to 4, silently, to avoid coming back here through
    // value_changed.
    if (_slider && slider_count(_slider->value(), _max) != _value)
        _slider->set_value_no_signal(double(_value));
}

void QtyPrompt::confirm() {
    if (_closed) return;
    _closed = true;
    // The caller's function may free what holds the prompt: take what it needs first.
    const int64_t chosen = _value;
    // Moved into a local, the function object stays whole while it runs, even if the call destroys
    // the prompt and its members.
    OnOk on_ok = std::move(_on_ok);
    // Queued before the call, so the prompt is already on its way out if the function opens
    // something else.
    queue_free();
    if (on_ok) on_ok(chosen);
}

void QtyPrompt::cancel() {
    if (_closed) return;
    _closed = true;
    // Releases whatever the function captured at once, without waiting for the queued free.
    _on_ok = nullptr;
    queue_free();
}
