#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// The worker hired in a house room.
class HouseWorker : public RecordView {
  public:
    using RecordView::RecordView;

    // The recipe it produces; "" when none.
    std::string recipe() const { return _str("recipe"); }
    int64_t made() const { return _int("made", 0); }
    // Wall-clock milliseconds until which its daily pay is covered.
    int64_t paid_until() const { return _int("paid_until", 0); }
    // The production queue: {"recipe", "qty", "left"}.
    const Json& queue() const { return _list("queue"); }
    bool running() const { return _bool("running", false); }
    // Units made and experience gained since the room's chest was emptied.
    int64_t report_items() const { return jint(_dict("report"), "items", 0); }
    int64_t report_xp() const { return jint(_dict("report"), "xp", 0); }
};
