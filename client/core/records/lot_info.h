#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// One lot of the "city_lots" reply: the project raised on a city lot and its stage.
class LotInfo : public RecordView {
  public:
    using RecordView::RecordView;

    // The lot number, matched against the "number" of the zone map's lots.
    int64_t lot() const { return _int("lot", 0); }
    // "materiais" (collecting materials), "obra" (under construction) or "pronta" (finished).
    std::string status() const { return _str("status", "materiais"); }
    // The project id: the kind of building raised on the lot.
    std::string id() const { return _str("id"); }
    // The project name shown in the caption.
    std::string name() const { return _str("name"); }
    // Percent of the materials collected.
    int64_t pct() const { return _int("pct", 0); }
    // Seconds until the construction ends; null counts as 0.
    int64_t ends_in_s() const { return _int("ends_in_s", 0); }
    // Bottom rows of a finished lot taken by the building.
    int64_t solid_rows() const { return _int("solid_rows", 0); }
};
