#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// The production in progress (body of "CRAFT_STATE").
class CraftState : public RecordView {
  public:
    using RecordView::RecordView;

    // Nothing in production.
    bool idle() const { return has("idle"); }
    std::string recipe_id() const { return _str("recipe_id"); }
    // Units still to make, the current one included.
    int64_t left() const { return _int("left", 1); }
    // Units ordered.
    int64_t count() const { return _int("count", left()); }
    int64_t left_ms() const { return _int("left_ms", 0); }
    // Milliseconds per unit.
    int64_t total_ms() const { return _int("total_ms", 1); }
};
