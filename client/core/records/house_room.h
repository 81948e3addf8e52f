#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"
#include "client/core/records/house_worker.h"

// One room record of a house ("data" "rooms", by room index).
class HouseRoom : public RecordView {
  public:
    using RecordView::RecordView;

    // The workshop chosen for the room; "" when not chosen yet.
    std::string ws() const { return _str("ws"); }
    // The room's workshop furniture pieces: "tier" and "dep" (item id -> count deposited).
    const Json& pieces() const { return _list("pieces"); }
    int64_t piece_tier(size_t k) const {
        return k < pieces().size() ? jint(pieces()[k], "tier", 0) : 0;
    }
    bool has_worker() const { return _raw("worker").is_object(); }
    HouseWorker worker() const { return HouseWorker(_dict("worker")); }
};
