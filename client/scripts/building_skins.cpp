/*
 * Finds an interior picture for each building rectangle of a zone and lays it, hidden, over that
 * rectangle. `key_of` gives the name under which the art is looked up, and the returned map lets a
 * caller reach a picture by its rectangle.
 */
#include "client/scripts/building_skins.h"

#include "client/core/game_data.h"
#include "engine/scene/sprite.h"

std::string BuildingSkins::key_of(const ZoneMap::Building& building) {
    if (!building.service.empty()) return building.service;
    std::string key = building.name;
    for (char& c : key) {
        // Works byte by byte on ASCII only: "Casa Azul" becomes "casa_azul", while the bytes of
        // accented letters stay as they are.
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c == ' ') c = '_';
    }
    return key;
}

BuildingSkins::Skins BuildingSkins::build(const ZoneMap& /*map*/) {
    // Facades are switched off: the world screen still adds the (empty) layer.
    Skins skins;
    skins.node = std::make_unique<Node2D>("BuildingSkins");
    return skins;
}

BuildingSkins::Skins BuildingSkins::build_interiors(const ZoneMap& map) {
    Skins skins;
    skins.node = std::make_unique<Node2D>("InteriorSkins");
    const GameData& data = GameData::instance();
    for (const ZoneMap::Building& b : map.buildings) {
        if (!b.rect.has_area()) continue;
        const std::string key = key_of(b);
        // art() refuses names that are not plain, so outside text never makes an odd path.
        auto tex = data.art(INT_GROUP, key + "_" + map.id + ".png");
        // Art made for this zone wins; the picture shared by all zones is the second choice.
        if (!tex) tex = data.art(INT_GROUP, key + ".png");
        if (!tex || tex->width() <= 0 || tex->height() <= 0) continue;
        auto* pic = skins.node->add<Sprite>(tex);
        pic->set_name("Interior_" + key);
        pic->set_centered(false);
        pic->set_texture_filter(TextureFilter::NEAREST);
        pic->set_position(Vec2(float(b.rect.x * TILE), float(b.rect.y * TILE)));
        // Stretches each axis by itself: 3 tiles are 96 px, so a picture 48 px wide gets scale 2.
        pic->set_scale(Vec2(float(b.rect.w * TILE) / float(tex->width()),
                            float(b.rect.h * TILE) / float(tex->height())));
        pic->hide();
        // A borrowed pointer: the sprite belongs to `skins.node` and goes with it.
        skins.by_rect[b.rect] = pic;
    }
    return skins;
}
