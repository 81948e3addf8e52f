#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// The contents of an opened corpse (body of "CORPSE_ITEMS").
class CorpseLoot : public RecordView {
  public:
    using RecordView::RecordView;

    int64_t id() const { return _int("id", 0); }
    // The corpse is gone; the open corpse screen closes.
    bool gone() const { return _bool("gone", false); }
    std::string name() const { return _str("name"); }
    int64_t minutes_left() const { return _int("minutes_left", 0); }
    int64_t coins() const { return _int("coins", 0); }
    // {"row", "item_id", "qty" (1 when absent)}.
    const Json& items() const { return _list("items"); }
};
