#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"
#include "client/core/records/house_room.h"

// The own character's house (house of Net); an empty record when there is none.
class HouseRecord : public RecordView {
  public:
    using RecordView::RecordView;

    std::string layout() const { return _str("layout"); }
    // Ordinary rooms bought.
    int64_t rooms() const { return _int("rooms", 0); }
    bool jeweler() const { return _bool("jeweler", false); }
    // Room i (0 to 2 ordinary, 3 the jeweller's) is owned.
    bool owns_room(int64_t i) const { return i == 3 ? jeweler() : (i >= 0 && i < rooms()); }
    // The workshop tier of a room (0 when "tiers" is missing or short).
    int64_t tier(size_t room) const {
        const Json& tiers = _list("tiers");
        return room < tiers.size() ? as_int(tiers[room], 0) : 0;
    }
    // Attribute bonus of the furniture set.
    int64_t bonus() const { return _int("bonus", 0); }
    // [x, y] tiles blocked by furniture.
    const Json& solid() const { return _list("solid"); }
    // Furniture slot id -> placed item id.
    const Json& main() const { return jobj(_dict("data"), "main"); }
    const Json& room_list() const { return jarr(_dict("data"), "rooms"); }
    HouseRoom room(size_t i) const {
        return HouseRoom(i < room_list().size() ? room_list()[i] : jempty());
    }
};
