/*
 * Rebuilds one node per corpse, from the list held by Net, under a layer owned elsewhere. Every
 * redraw empties that layer first and count() is simply its number of children, so the layer must
 * hold nothing but marks. Both methods check the layer's lifetime watch before touching it.
 */
#include "client/scenes/world/corpse_marks.h"

#include <cmath>
#include <vector>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/ui/ui_kit.h"
#include "engine/render/texture.h"
#include "engine/scene/node_2d.h"
#include "engine/ui/label.h"

namespace {

// The corner of a pool of blood: 12 points on an ellipse a little below the tile's middle.
std::vector<Vec2> pool_points() {
    std::vector<Vec2> out;
    constexpr int POINTS = 12;
    const Vec2 centre{16.0f, 0.62f * 32.0f};
    // Steps of 30 degrees: k = 0 gives (29, 19.84) and k = 3 gives (16, 25.84), so the pool stays
    // inside its 32 px tile.
    for (int k = 0; k < POINTS; ++k) {
        const float a = 6.2831853f * static_cast<float>(k) / POINTS;
        out.push_back({centre.x + 13.0f * std::cos(a), centre.y + 6.0f * std::sin(a)});
    }
    return out;
}

}  // namespace

CorpseMarks::CorpseMarks(Node2D* corpse_layer)
    : _layer(corpse_layer),
      _life(corpse_layer ? corpse_layer->lifetime().watch() : std::weak_ptr<void>()) {}

size_t CorpseMarks::count() const {
    return _layer && !_life.expired() ? _layer->child_count() : 0;
}

void CorpseMarks::_draw_corpses() {
    if (!_layer || _life.expired()) return;
    // Cleared before the list is looked at, so a list that is not an array leaves no old marks
    // behind.
    while (_layer->child_count() > 0)
        _layer->remove_child(_layer->child(_layer->child_count() - 1));
    const Json& corpses = Net::instance().corpses;
    if (!corpses.is_array()) return;
    static const std::vector<Vec2> pool = pool_points();
    const std::shared_ptr<Texture> icon = GameData::instance().item_icon(ICON);
    const std::string pattern = Lang::instance().t("Corpo de %s");
    size_t drawn = 0;
    for (const Json& c : corpses) {
        if (!c.is_object() || !jget(c, "x").is_number() || !jget(c, "y").is_number()) continue;
        // Entries without numeric coordinates were skipped above and do not count towards the
        // limit.
        if (drawn++ >= MAX_CORPSES) break;
        const int64_t x = jint(c, "x", 0), y = jint(c, "y", 0);
        auto mark = std::make_unique<Node2D>("CorpseMark");
        mark->set_position({static_cast<float>(x * TILE), static_cast<float>(y * TILE)});
        // The pool is static, so the callback can use it without a capture; the icon is captured
        // to keep the texture alive as long as the mark.
        mark->set_draw_callback([icon](CanvasItem& item) {
            item.draw_polygon(pool, POOL);
            if (!icon || icon->width() <= 0) return;
            // The icon is 25.6 px wide and keeps its proportions: one of 64 by 32 is drawn 12.8
            // high at (3.2, 9.6). The width test above guards the division.
            const float w = 0.8f * TILE;
            const float h =
                w * static_cast<float>(icon->height()) / static_cast<float>(icon->width());
            item.draw_texture_rect(icon, {(TILE - w) / 2, (TILE - h) / 2, w, h});
        });
        auto label = UiKit::label(TextFormat::fill(pattern, jstr(c, "name")), 7, NAME_COLOR);
        label->set_auto_translate(false);
        label->set_outline(3, NAME_OUTLINE);
        label->set_mouse_filter(Control::MouseFilter::IGNORE);
        label->set_position({-16.0f, -10.0f});
        mark->add_child(std::move(label));
        _layer->add_child(std::move(mark));
    }
}
