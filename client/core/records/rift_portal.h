#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// One rift portal of a rift record; identified by its rift, kind and tile.
class RiftPortal : public RecordView {
  public:
    using RecordView::RecordView;

    // The rift zone it leads to, or comes from.
    std::string rift() const { return _str("rift"); }
    // "entry" leads into the rift, "exit" back out.
    std::string kind() const { return _str("kind"); }
    bool entry() const { return kind() == "entry"; }
    int64_t x() const { return _int("x", 0); }
    int64_t y() const { return _int("y", 0); }
    // Picks the portal's art.
    std::string color() const { return _str("color", "verde"); }
    // Server milliseconds at which it opened.
    int64_t opens_at() const { return _int("opens_at", 0); }
    // An entry portal that opened less than 1500 ms before the record's time is shown opening.
    bool opening(int64_t now_ms) const { return entry() && now_ms - opens_at() < 1500; }
    // The same portal (rift, kind and tile).
    bool same_as(const RiftPortal& o) const {
        return rift() == o.rift() && kind() == o.kind() && x() == o.x() && y() == o.y();
    }
};
