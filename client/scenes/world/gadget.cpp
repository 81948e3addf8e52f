/*
 * Draws a radio picture, its tinted light and a row of signal bars from the public values near,
 * flash and clock. The constructor loads the art and fixes the size; draw() changes no state.
 */
#include "client/scenes/world/gadget.h"

#include <algorithm>
#include <cmath>

#include "client/core/game_data.h"
#include "engine/render/texture.h"

Gadget::Gadget() {
    set_name("Gadget");
    set_mouse_filter(MouseFilter::IGNORE);
    if (auto path = GameData::instance().art_path(StoryRadio::ART_GROUP, "walkie_hud.png"))
        _art = StoryRadio::load_art(*path);
    const float height = _art.picture ? _art.size.y : HEIGHT_WITHOUT_ART;
    set_custom_minimum_size({WIDTH, height});
    set_size({WIDTH, height});
}

// The idle pulse swings between 0.35 and 0.60 about every 2.1 seconds. A flash shows once it
// exceeds the pulse: 1 gives full strength, 0.3 changes nothing.
double Gadget::glow() const {
    return std::max(0.35 + 0.25 * (0.5 + 0.5 * std::sin(3.0 * clock)), flash);
}

void Gadget::draw() {
    // Without a picture the bars are left out too, as they are placed by its size.
    if (!_art.picture) return;
    draw_texture(_art.picture, {0, 0});
    if (_art.light) {
        Color tint = StoryRadio::SIGNAL_GREEN;
        tint.a = static_cast<float>(glow());
        draw_texture(_art.light, {0, 0}, tint);
        // The disc shrinks and fades together: flash 1 gives radius 10 and alpha 0.25, flash 0.5
        // gives 8 and 0.125.
        if (flash > 0) {
            Color disc = StoryRadio::SIGNAL_GREEN;
            disc.a = static_cast<float>(0.25 * flash);
            draw_circle(_art.light_centre, static_cast<float>(6 + 4 * flash), disc);
        }
    }
    const int lit = StoryRadio::lit_bars(near);
    // The bars stand on the picture's foot, whatever size a container gave the gadget.
    const float base = _art.size.y - 2.0f;
    // Bars are 4 wide, 1.5 apart and 6 to 26 high, lit from the left. The fill is inset by one
    // pixel, leaving the edge colour as a border.
    for (int i = 0; i < BARS; ++i) {
        const float x = _art.size.x + 6.0f + 5.5f * static_cast<float>(i);
        const float h = 6.0f + 5.0f * static_cast<float>(i);
        const Rect2 bar{{x, base - h}, {4.0f, h}};
        draw_rect(bar, BAR_EDGE);
        Color fill = i < lit ? StoryRadio::SIGNAL_GREEN : Color(0.25f, 0.3f, 0.25f);
        fill.a = i < lit ? 0.9f : 0.6f;
        draw_rect({{x + 1, base - h + 1}, {2.0f, h - 2}}, fill);
    }
}
