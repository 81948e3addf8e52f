#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "client/core/records/rift_portal.h"
#include "client/core/records/rift_record.h"
#include "client/scripts/zone_map.h"
#include "engine/scene/node_2d.h"

class Sprite;
class Texture;
class Material;

// The rift portals open in the zone shown: each drawn as an animated picture that opens, loops
// and closes, and each added to the zone map's exits so that walking into it takes the player
// through. Every record lists all portals open at that moment: what is new is added, what has
// gone is closed. One layer per zone, among the actors; it changes the shared zone map in place.
class RiftPortals : public Node2D {
  public:
    static constexpr int TILE = 32;
    // Frames per second of every portal animation.
    static constexpr double FPS = 12.0;
    // Pixels by which a picture reaches below its anchor point.
    static constexpr double BASE_PAD = 10.0;
    // The target zone of an exit portal: leaving the rift.
    static constexpr std::string_view ZONE_EXIT = "@saida_rift";
    // An entry portal that opened less than this before the record is shown opening.
    static constexpr int64_t FRESH_MS = 1500;
    // Portals taken from one record; the rest are ignored.
    static constexpr size_t MAX_PORTALS = 64;

    // An empty layer bound to the zone map.
    static std::unique_ptr<RiftPortals> create(std::shared_ptr<ZoneMap> map);

    // Brings the portal views and the map's exits in line with the record.
    void apply(const RiftRecord& record);

    // The text that names a portal across records: rift, kind and cell.
    static std::string key_of(const RiftPortal& portal);
    // Views kept now, those closing included.
    size_t view_count() const { return _views.size(); }
    // "opening", "loop" or "closing"; "" when there is no view of that key.
    std::string state_of(const std::string& key) const;
    // The view's sprite, or nullptr.
    const Sprite* sprite_of(const std::string& key) const;

    void process(double delta) override;

    explicit RiftPortals(std::shared_ptr<ZoneMap> map);

  private:
    enum class State { OPENING, LOOP, CLOSING };
    struct View {
        Sprite* sprite = nullptr;
        std::shared_ptr<Texture> opening;
        std::shared_ptr<Texture> loop;
        State state = State::LOOP;
        double time = 0.0;
    };

    void _add(const std::string& key, const RiftPortal& portal, bool fresh);
    // False when the view is gone (closed with nothing to play).
    bool _close(View& view);
    void _show_frame(View& view, int n);
    void _rewrite_exits(const RiftRecord& record, size_t count);

    std::shared_ptr<ZoneMap> _map;
    std::map<std::string, View> _views;
    std::shared_ptr<Material> _unshaded;
};
