#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/rect2i.h"
#include "engine/core/vec2i.h"
#include "engine/io/json.h"

class Texture;

// Where things are in a house, worked out from the housing table at every call: the layout
// blocks of the housing zone, their rooms, doors and the places of the furniture, chests,
// pieces and workers, and which part of the house a tile belongs to. Rooms are 0 to 3 (3 is the
// extra room). Class-level functions without state; main thread only.
class HouseGeo {
  public:
    // The area of the main room and the corridor, and the room argument of spot() for it.
    static constexpr int MAIN = -1;
    static constexpr int OUTSIDE = -2;
    static constexpr int ROOMS = 4;
    static constexpr std::string_view ART_DIR = "client/assets/house/";
    // Table coordinates beyond this are clamped: a hostile table must not overflow the sums.
    static constexpr int MAX_COORD = 1 << 20;

    // The layout of that id; {} when none.
    static const Json& layout(std::string_view layout_id);
    // The layout's block origin; (0, 0) for an unknown id.
    static Vec2i origin(std::string_view layout_id);
    static Rect2i main_rect(std::string_view layout_id);
    // Room `room` of the layout, walls included; empty outside the list.
    static Rect2i room_rect(std::string_view layout_id, int room);
    static std::vector<Vec2i> room_doors(std::string_view layout_id, int room);
    // The main room's door tiles towards the corridor.
    static std::vector<Vec2i> main_doors(std::string_view layout_id);
    // The optional corridor and cut (empty when missing) and the exit door tile.
    static Rect2i corridor(std::string_view layout_id);
    static Rect2i cut(std::string_view layout_id);
    static Vec2i exit(std::string_view layout_id);
    // A place of the main room (room MAIN) or of a room: "bau", "npc", "sign", "pieces.N" or a
    // main spot key; empty when absent.
    static Rect2i spot(std::string_view layout_id, int room, std::string_view key);
    static Rect2i main_phone(std::string_view layout_id);
    // A room 0..3, MAIN or OUTSIDE.
    static int area_of(std::string_view layout_id, Vec2i tile);
    // 0 inside, 1 on the ring around, growing outwards (the larger coordinate difference).
    static int distance(const Rect2i& r, Vec2i t);
    static const Json& main_slot(std::string_view slot_id);
    static const Json& workshop(std::string_view workshop_id);
    // The translated tier name; "em obra" for 0 and tiers outside the list.
    static std::string tier_name(int64_t tier);
    // The house picture of that name; null when the file does not exist.
    static std::shared_ptr<Texture> texture(std::string_view name);
    // The translated name of room 0..3: "room_names", "Cômodo" where the list
    // is short.
    static std::string room_name(int room);

    static bool contains(const Rect2i& r, Vec2i t) {
        return t.x >= r.x && t.y >= r.y && t.x < r.x + r.w && t.y < r.y + r.h;
    }
    // [x, y] and {x, y, w, h} records of the table, clamped.
    static Vec2i point(const Json& pair);
    static Rect2i rect(const Json& record);
    // A [dx, dy, w, h] list of the table; empty when it is not one.
    static Rect2i quad(const Json& list);
};
