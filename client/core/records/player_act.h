#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// Another player's visible action (body of "ACT").
class PlayerAct : public RecordView {
  public:
    using RecordView::RecordView;

    int64_t i() const { return _int("i", 0); }
    // "hold", "gather", "craft", "skull" or "voc".
    std::string a() const { return _str("a"); }
    // "hold": the item id in the hand; "" for nothing.
    std::string w() const { return _str("w"); }
    int64_t x() const { return _int("x", 0); }
    int64_t y() const { return _int("y", 0); }
    // "craft" and "skull": on.
    bool on() const { return _one("on"); }
    // "voc": the new vocation id.
    std::string v() const { return _str("v"); }
};
