/*
 * Builds one widget tree in the constructor, then shows, hides and retexts it. show_loading()
 * resets the label and button, stamps the showing with a time and a number, and starts two delayed
 * coroutines. Each one wakes, asks _same_showing(), and then either changes the label or reveals
 * the button. hide_loading() cancels neither coroutine, so that check is what keeps a late one
 * from acting on a hidden cover.
 */
#include "client/core/loading_overlay.h"

#include <memory>

#include "client/ui/ui_kit.h"
#include "engine/core/clock.h"
#include "engine/core/scheduler.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/vbox_container.h"

LoadingOverlay::LoadingOverlay() : CanvasLayer(LAYER) {
    set_name("LoadingOverlay");
    _cover = add<ColorRect>(Color(0, 0, 0, 1));
    _cover->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    _cover->set_mouse_filter(Control::MouseFilter::STOP);
    _cover->set_theme(UiKit::theme());

    auto* centre = _cover->add<CenterContainer>();
    centre->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    centre->set_mouse_filter(Control::MouseFilter::IGNORE);
    auto* column = static_cast<VBoxContainer*>(centre->add_child(UiKit::vbox(SEPARATION)));
    column->set_mouse_filter(Control::MouseFilter::IGNORE);

    _label = static_cast<Label*>(column->add_child(UiKit::label("Carregando...", FONT_SIZE)));
    _label->set_horizontal_alignment(HAlign::CENTER);
    _label->set_h_size_flags(Control::SIZE_SHRINK_CENTER);

    _back = static_cast<Button*>(column->add_child(UiKit::button("Voltar ao início")));
    _back->set_custom_minimum_size({BUTTON_W, BUTTON_H});
    _back->set_h_size_flags(Control::SIZE_SHRINK_CENTER);
    // Hiding comes before the signal: a listener that calls show_loading() again keeps its new
    // cover, which the opposite order would hide.
    _back->pressed.connect(this, [this] {
        hide_loading();
        back_pressed.emit();
    });
    _back->set_visible(false);
    set_visible(false);
}

void LoadingOverlay::show_loading() {
    _label->set_text("Carregando...");
    _back->set_visible(false);
    set_visible(true);
    // The time and the number are set before the stages are made, since _stage() copies _shown_ms
    // for its later check.
    _shown_ms = Clock::ticks_ms();
    ++_showing;
    // Replacing a stage's task ends the one of the earlier showing where it waits.
    _slow_stage = _stage(_showing, SLOW_MS, false);
    // Both delays count from the same showing, so the button comes 15 s after the slow text, not
    // 25 s.
    _give_up_stage = _stage(_showing, GIVE_UP_MS, true);
}

void LoadingOverlay::hide_loading() {
    set_visible(false);
}

bool LoadingOverlay::_same_showing(uint64_t showing, int64_t shown_ms) const {
    return showing == _showing && shown_ms == _shown_ms && is_visible();
}

Task<void> LoadingOverlay::_stage(uint64_t showing, int64_t after_ms, bool give_up) {
    const int64_t shown_ms = _shown_ms;
    co_await delay_ms(after_ms);
    if (!_same_showing(showing, shown_ms)) co_return;
    if (give_up) {
        _back->set_visible(true);
    } else {
        _label->set_text("Sem resposta do servidor.\nTentando de novo...");
    }
}
