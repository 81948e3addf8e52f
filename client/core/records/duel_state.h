#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// The duel state (body of "DUEL").
class DuelState : public RecordView {
  public:
    using RecordView::RecordView;

    // A duel runs; its end drops a targeted player.
    bool on() const { return _one("on"); }
};
