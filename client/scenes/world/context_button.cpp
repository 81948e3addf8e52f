/*
 * Adds a hidden button to the HUD and lets show_context set text and visibility together, so an
 * empty text never leaves a blank button.
 */
#include "client/scenes/world/context_button.h"

#include "client/ui/ui_kit.h"

ContextButton* ContextButton::create(Control* hud) {
    if (!hud) return nullptr;
    auto* b = hud->add<ContextButton>();
    b->set_name("ContextButton");
    b->set_theme(UiKit::theme());
    // The text is the tile rules' own, already in the player's language.
    b->set_auto_translate(false);
    b->set_custom_minimum_size({MIN_WIDTH, float(UiKit::TOUCH_HEIGHT)});
    b->set_anchors_preset(Control::Preset::CENTER_BOTTOM);
    b->set_offsets(-MIN_WIDTH / 2, -BOTTOM_GAP, MIN_WIDTH / 2, -BOTTOM_GAP + UiKit::TOUCH_HEIGHT);
    // A text wider than MIN_WIDTH widens the button to both sides, which keeps it centred; extra
    // height goes upwards.
    b->set_grow(Control::Grow::BOTH, Control::Grow::BEGIN);
    b->hide();
    return b;
}

void ContextButton::show_context(const std::string& text) {
    set_text(text);
    set_visible(!text.empty());
}
