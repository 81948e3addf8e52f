#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// One entry of "moves" of "MOVED".
class MoveEntry : public RecordView {
  public:
    using RecordView::RecordView;

    int64_t i() const { return _int("i", -1); }
    int64_t x() const { return _int("x", 0); }
    int64_t y() const { return _int("y", 0); }
    // Facing after the move; "" when the move gives none (the own step's echo).
    std::string d() const { return _str("d"); }
    bool has_facing() const { return _raw("d").is_string(); }
    // A creature dashes to the tile.
    bool dash() const { return has("dash"); }
    // Placed on the tile without walking.
    bool teleport() const { return has("tp"); }
    // The "seq" of the own "STEP" this move confirms; -1 when it confirms none.
    bool has_seq() const { return _raw("seq").is_number(); }
    int64_t seq() const { return _int("seq", -1); }
    // The own step was refused: placed back on the tile.
    bool refused() const { return has("r"); }
};
