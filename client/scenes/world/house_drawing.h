#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect2.h"
#include "engine/core/rect2i.h"
#include "engine/core/vec2i.h"
#include "engine/io/json.h"
#include "engine/scene/node_2d.h"

class CraftRing;
class HouseRecord;
class Texture;
class ZoneMap;

// The own house drawn into the housing zone from the house record: the rooms not bought turned
// into void or wall, the shell of floors, wall faces and wall tops over a black zone, the main
// room's furniture, each owned room's chest, pieces or construction sign, plaque and worker;
// and the zone's blocked tiles kept in step with all of it. Every redraw first undoes the last
// one (layer emptied, changed cells put back, blocked grid reset from the load-time copy), so
// the drawing always shows the latest record. Outside the housing zone nothing of the map is
// touched. Missing pictures draw nothing. Main thread only.
class HouseDrawing {
  public:
    static constexpr int TILE = 32;
    static constexpr float PLAIN_WIDTH = 0.92f;
    static constexpr float STANDING_HEIGHT = 1.6f;
    static constexpr float ALIGN_TOP_RISE = 6.0f;
    static constexpr float WORKER_RISE = 10.0f;
    static constexpr float PIECE_UNBUILT_ALPHA = 0.35f;
    static constexpr float STRIP = 2.0f;
    static constexpr float TOP_LIGHTEN = 0.45f;
    static constexpr int MAX_CHEST_TIER = 5;
    // A table naming a house larger than this many tiles is drawn only up to it.
    static constexpr int64_t MAX_SHELL_TILES = 40000;
    // The record's "solid" list is bounded whatever the server sends.
    static constexpr size_t MAX_SOLID = 4096;

    // Draw operations of one paint node, in order.
    struct Op {
        enum Kind { RECT, OUTLINE, PICTURE } kind = RECT;
        Rect2 dst;
        Color color;
        std::shared_ptr<Texture> texture;
        Rect2 src;  // empty for the whole picture
        bool flip = false;
        float width = 1.0f;
    };
    // A node drawing a list of rectangles and pictures.
    class Paint : public Node2D {
      public:
        Paint() : Node2D("HousePaint") {}
        std::vector<Op> ops;
        void draw() override;
    };
    // One changed tile cell and what it held before (source -1: it was empty).
    struct SavedCell {
        std::string layer;
        Vec2i tile;
        int source = -1;
        Vec2i atlas;
        int alternative = 0;
    };

    // Adds the working ring over a worker figure; may be empty.
    using WorkerRing = std::function<CraftRing*(Node2D* figure, const Json& worker)>;
    explicit HouseDrawing(WorkerRing ring = nullptr) : _ring(std::move(ring)) {}

    // Keeps the map's blocked grid as loaded (before the first drawing).
    void take_blocked_base(const ZoneMap& map) { _blocked_base = map_blocked(map); }
    // The redraw on the layer over the map from the house record; nothing without a layer.
    void draw_house(Node2D* layer, ZoneMap* map, const Json& house);

    // The steps of the redraw.
    void hide_unbought(const HouseRecord& record, const std::string& layout_id);
    void draw_house_shell(const HouseRecord& record, const std::string& layout_id);
    void copy_cell(const std::string& layer_name, Vec2i tile, Vec2i source);
    void restore_house_cells();

    const std::vector<uint8_t>& blocked_base() const { return _blocked_base; }
    const std::map<std::string, SavedCell>& house_cells() const { return _house_cells; }
    // The marker labels drawn now (tests and the zone map read them).
    std::vector<std::string> marker_texts() const;
    // The worker figures drawn now, by room.
    const std::map<int, Node2D*>& workers() const { return _workers; }

    // The kind of a tile for the shell: "room:%d", "main", "corr" or "".
    static std::string tile_kind(const HouseRecord& record, const std::string& layout_id,
                                 Vec2i tile);
    // The workshop look of a room: its workshop id once built to tier 1, else "".
    static std::string workshop_look(const HouseRecord& record, int room);
    static int64_t variant_hash(Vec2i tile);
    // The telephone stands right of the exit's column; the chair's spot starts right of the
    // table's: each is then drawn mirrored.
    static bool phone_mirrored(const std::string& layout_id);
    static bool chair_mirrored(const std::string& layout_id);

  private:
    static std::vector<uint8_t> map_blocked(const ZoneMap& map);
    void _block(Vec2i tile, bool on);
    void _cover_void(Vec2i tile);
    bool _has_wall(Vec2i tile) const;
    std::shared_ptr<Texture> _picture(const std::string& name);
    Paint* _paint();
    void _plain(const std::string& picture, Rect2i tiles, float alpha, bool flat);
    void _furniture(const std::string& picture, Rect2i spot, const std::string& slot, bool mirrored,
                    const std::string& item, float alpha = 1.0f,
                    const Json* box_override = nullptr);
    void _room_piece(const std::string& picture, Rect2i place, const std::string& key, float alpha);
    void _marker(Rect2i spot, const std::string& text);
    void _draw_floor_covering(const HouseRecord& record, const std::string& layout_id);
    void _draw_furniture(const HouseRecord& record, const std::string& layout_id);
    void _draw_rooms(const HouseRecord& record, const std::string& layout_id);
    void _wall_top(Vec2i tile, const std::string& key, const HouseRecord& record,
                   const std::string& layout_id);
    void _shell_picture(const std::string& name, Vec2i tile, bool centred);

    WorkerRing _ring;
    Node2D* _layer = nullptr;
    ZoneMap* _map = nullptr;
    Paint* _current = nullptr;
    std::vector<uint8_t> _blocked_base;
    std::map<std::string, SavedCell> _house_cells;
    std::map<std::string, std::shared_ptr<Texture>> _pictures;
    std::vector<std::string> _markers;
    std::map<int, Node2D*> _workers;
};
