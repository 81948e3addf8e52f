#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// A zone or city event (body of "EVENT").
class WorldEvent : public RecordView {
  public:
    using RecordView::RecordView;

    // "warning", "elsewhere", "start", "progress", "end", "mission", or a plain notice.
    std::string phase() const { return _str("phase"); }
    std::string text() const { return _str("text"); }
    // "mosquitos", "raid", or another (an attack on the city).
    std::string kind() const { return _str("kind"); }
    int64_t needed() const { return _int("needed", 0); }
    int64_t kills() const { return _int("kills", 0); }
    int64_t ends_in_s() const { return _int("ends_in_s", 0); }
    // Raid: extra monsters still alive.
    int64_t alive() const { return _int("alive", 0); }
    int64_t damage() const { return _int("damage", 0); }
    // At "end": whether the city held.
    bool city_held() const { return _int("loss", 0) == 0; }
};
