#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// A trap mark on a tile (body of "TRAP").
class TrapEvent : public RecordView {
  public:
    using RecordView::RecordView;

    int64_t x() const { return _int("x", 0); }
    int64_t y() const { return _int("y", 0); }
    // Only 1 shows the mark; anything else removes it.
    bool on() const { return _one("on"); }
};
