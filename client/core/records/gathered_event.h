#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// The outcome of gathering a resource node (body of "GATHERED").
class GatheredEvent : public RecordView {
  public:
    using RecordView::RecordView;

    int64_t x() const { return _int("x", 0); }
    int64_t y() const { return _int("y", 0); }
    // [item id, quantity] pairs; empty when nothing was found.
    const Json& items() const { return _list("items"); }
    bool found_nothing() const { return items().empty(); }
    // A node kind the character has just learned.
    bool has_learned() const { return has("learned"); }
    std::string learned() const { return _str("learned"); }
};
