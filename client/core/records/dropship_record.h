#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// The current dropship mission (dropship of Net); an empty record when there is none.
class DropshipRecord : public RecordView {
  public:
    using RecordView::RecordView;

    // There is a dropship mission.
    bool exists() const { return json().is_object() && !json().empty(); }
    // The player has picked it up and carries it.
    bool picked() const { return _bool("picked", false); }
    std::string zone() const { return _str("zone"); }
    std::string zone_name() const { return _str("zone_name"); }
    int64_t x() const { return _int("x", 0); }
    int64_t y() const { return _int("y", 0); }
    // Seconds left when the message was sent (Net::dropship_left_s counts down from it).
    int64_t expires_in_s() const { return _int("expires_in_s", 0); }
};
