/*
 * Keeps tile layers findable by name, both while the record owns them and after a scene has taken
 * them, through a plain pointer guarded by a lifetime watch.
 */
#include "client/scripts/zone_map.h"

#include "client/scripts/path_grid.h"
#include "engine/scene/tile_layer.h"

ZoneMap::ZoneMap() = default;
ZoneMap::~ZoneMap() = default;

void ZoneMap::put_layer(const std::string& layer_name, std::unique_ptr<TileLayer> layer) {
    if (!layer) return;
    LayerSlot slot;
    slot.name = layer_name;
    slot.layer = layer.get();
    slot.life = layer->lifetime().watch();
    // take_layer leaves this watch in place, so layer() can tell a living layer from a destroyed
    // one.
    slot.owned = std::move(layer);
    for (auto& s : _layers) {
        if (s.name == layer_name) {
            // Replacing in place keeps the name's position in layer_names.
            s = std::move(slot);
            return;
        }
    }
    _layers.push_back(std::move(slot));
}

TileLayer* ZoneMap::layer(const std::string& layer_name) const {
    for (const auto& s : _layers) {
        if (s.name != layer_name) continue;
        if (s.owned) return s.owned.get();
        return s.life.expired() ? nullptr : s.layer;
    }
    return nullptr;
}

std::unique_ptr<TileLayer> ZoneMap::take_layer(const std::string& layer_name) {
    for (auto& s : _layers)
        if (s.name == layer_name) return std::move(s.owned);
    return nullptr;
}

std::vector<std::string> ZoneMap::layer_names() const {
    std::vector<std::string> out;
    out.reserve(_layers.size());
    for (const auto& s : _layers)
        out.push_back(s.name);
    return out;
}
