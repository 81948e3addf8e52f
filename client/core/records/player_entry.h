#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// One player of the zone, the own player included (players of Net). "MOVED" writes "x", "y"
// and "d" into the shared record.
class PlayerEntry : public RecordView {
  public:
    using RecordView::RecordView;

    // Match number.
    int64_t i() const { return _int("i", -1); }
    // Realtime session id; the player's view is known by it.
    std::string session_id() const { return _str("session_id"); }
    // Account id; the session's user id for the own player.
    std::string user_id() const { return _str("user_id"); }
    std::string name() const { return _str("name", "?"); }
    int64_t x() const { return _int("x", 0); }
    int64_t y() const { return _int("y", 0); }
    // Facing: "n", "s", "e" or "w".
    std::string d() const { return _str("d", "s"); }
    // Item id held in the hand; "" when nothing is held.
    std::string held() const { return _str("w"); }
    // The skull mark.
    bool skull() const { return _one("sk"); }
    std::string vocation() const { return _str("vocation"); }
    // The character's look (AppearanceChoice).
    const Json& appearance() const { return _dict("appearance"); }
};
