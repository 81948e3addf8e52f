#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// One item lying on the zone floor (ground of Net); within a tile a later entry lies on top.
class GroundItemEntry : public RecordView {
  public:
    using RecordView::RecordView;

    int64_t id() const { return _int("id", 0); }
    std::string item_id() const { return _str("item_id"); }
    int64_t qty() const { return _int("qty", 1); }
    int64_t x() const { return _int("x", 0); }
    int64_t y() const { return _int("y", 0); }
};
