/*
 * Builds the update window as one column in a centred panel over a dimmed background. open creates
 * the layer and fills in title and text; progress bar, information line and buttons are appended
 * later, so the order of those calls is their order on screen. The setters for progress and
 * information do nothing until add_progress has made their parts.
 */
#include "client/core/update_window.h"

#include <algorithm>
#include <memory>

#include "client/ui/fit_panel.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/backdrop.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/label.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/vbox_container.h"

namespace {
constexpr float TITLE_SIZE = 12.0f;
constexpr float TEXT_SIZE = 9.0f;
constexpr float INFO_SIZE = 8.0f;
constexpr float BAR_W = 280.0f;
constexpr float BAR_H = 18.0f;
constexpr float SPACING = 8.0f;
}  // namespace

UpdateWindow* UpdateWindow::open(Node* holder, const std::string& title, const std::string& text) {
    if (!holder) return nullptr;
    // The window joins the holder before its content is built; a null holder yields no window at
    // all.
    auto* w = holder->add<UpdateWindow>();
    w->_build(title, text);
    return w;
}

UpdateWindow::UpdateWindow() : OverlayLayer(LAYER, "UpdateWindow") {}

void UpdateWindow::_build(const std::string& title, const std::string& text) {
    set_theme(UiKit::theme());
    Control* top = root();
    UiKit::dim(top, DIM_ALPHA);

    auto* centre = top->add<CenterContainer>();
    centre->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    // This container spans the whole window only to centre the panel, so it takes no pointer
    // events itself.
    centre->set_mouse_filter(Control::MouseFilter::IGNORE);
    auto* panel = static_cast<FitPanel*>(centre->add_child(UiKit::panel()));
    // Only the width has a minimum; a height of 0 leaves the height to the content.
    panel->set_custom_minimum_size({MIN_WIDTH, 0});
    _column = static_cast<VBoxContainer*>(panel->add_child(UiKit::vbox(SPACING)));

    // Both texts come translated already.
    _title = static_cast<Label*>(_column->add_child(UiKit::label(title, TITLE_SIZE, UiKit::GOLD)));
    _title->set_name("Title");
    _title->set_auto_translate(false);
    _text = static_cast<Label*>(_column->add_child(UiKit::wrapped(text, TEXT_SIZE, UiKit::TEXT)));
    _text->set_name("Text");
    _text->set_auto_translate(false);
}

void UpdateWindow::add_progress() {
    // Bar and information line are made together, so testing the bar is enough to keep a second
    // call from adding another pair.
    if (_bar) return;
    _bar = _column->add<ProgressBar>();
    _bar->set_name("Progress");
    _bar->set_range(0, 100, 0);
    _bar->set_value(0);
    _bar->set_custom_minimum_size({BAR_W, BAR_H});
    _bar->set_h_size_flags(Control::SIZE_SHRINK_CENTER);
    _info = static_cast<Label*>(_column->add_child(UiKit::label("", INFO_SIZE, UiKit::MUTED)));
    _info->set_name("Info");
    _info->set_auto_translate(false);
    _info->set_autowrap(true);
}

void UpdateWindow::set_progress(double percent) {
    // Values outside the range stop at its ends: 130 shows as 100 and -5 as 0.
    if (_bar) _bar->set_value(std::clamp(percent, 0.0, 100.0));
}

void UpdateWindow::set_info(const std::string& text, Color color) {
    if (!_info) return;
    _info->set_text(text);
    _info->set_color(color);
}

Button* UpdateWindow::add_button(const std::string& text, bool primary) {
    auto b = primary ? UiKit::primary_button(text) : UiKit::button(text);
    // The node is named after the text as passed in, so the name does not depend on the current
    // language.
    b->set_name(text);
    return static_cast<Button*>(_column->add_child(std::move(b)));
}
