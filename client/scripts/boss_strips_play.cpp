// Playing a boss strip: the sprite of a sheet stepped through its frames, then gone.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "client/core/game_data.h"
#include "client/scripts/boss_strips.h"
#include "client/scripts/fx_node.h"
#include "engine/core/tween.h"
#include "engine/render/texture.h"
#include "engine/scene/sprite.h"

namespace {

void show(Node* parent, const std::shared_ptr<Texture>& tex, BossStrips::Layout cut, Vec2 pos,
          double fps, Vec2 toward, float scale, float alpha, int z) {
    auto* s = parent->add<Sprite>(tex);
    s->set_frames(cut.columns, cut.rows);
    s->set_frame(0);
    s->set_texture_filter(TextureFilter::NEAREST);
    s->set_position(pos);
    s->set_z_index(z);
    s->set_scale({scale, scale});
    s->set_modulate(Color(1, 1, 1, alpha));
    if (toward != Vec2{}) {
        if (toward.x < 0.0f) {
            // Mirrored rather than turned past a quarter, so it is never upside down.
            s->set_flip_h(true);
            // Toward (-1, 1) is measured as (1, 1), which is 45 degrees, then negated because the
            // flip reverses the sense of the turn: the sprite is rotated by -45.
            s->set_rotation(-Vec2(-toward.x, toward.y).angle());
        } else {
            s->set_rotation(toward.angle());
        }
    }
    auto tw = Tween::create(s);
    const int n = cut.frames;
    if (n > 1) {
        // The small addition keeps a value just under a whole number from being cut to the frame
        // before. With 5 frames at 16 fps the value runs from 0 to 4 in 0.25 s.
        tw->tween_method<float>(
            [s, n](float f) { s->set_frame(std::min(n - 1, static_cast<int>(f + 1e-4f))); }, 0.0f,
            static_cast<float>(n - 1), (n - 1) / fps);
    }
    // A one-frame sheet has no tween above, so this hold is its whole showing time.
    tw->interval(1.0 / fps);
    tw->callback([s] { s->queue_free(); });
}

}  // namespace

bool BossStrips::play(Node* parent, std::string_view name, Vec2 pos, double fps, Vec2 toward,
                      float scale, float alpha, int z, double delay) {
    if (!parent) return false;
    auto tex = GameData::instance().art("fx", std::string(name) + ".png");
    if (!tex) return false;
    const Layout cut = layout_of(entry(name), tex->width(), tex->height());
    // `show` divides by `fps`, so zero, negative, NaN and infinite rates are replaced before it is
    // captured.
    if (!(fps > 0.0) || !std::isfinite(fps)) fps = 16.0;
    if (!std::isfinite(scale) || scale <= 0.0f) scale = 1.0f;
    // The cut is already worked out and the shared texture pointer keeps the picture alive through
    // the delay.
    FxNode::later(parent, delay, [parent, tex, cut, pos, fps, toward, scale, alpha, z] {
        show(parent, tex, cut, pos, fps, toward, scale, alpha, z);
    });
    return true;
}
