#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// Loot gained (body of "LOOT").
class LootEvent : public RecordView {
  public:
    using RecordView::RecordView;

    int64_t xp() const { return _int("xp", 0); }
    int64_t coins() const { return _int("coins", 0); }
    // [item id, quantity] pairs.
    const Json& items() const { return _list("items"); }
    // The new cash carried, written into the character at once when present.
    bool has_carried() const { return _raw("carried").is_number(); }
    int64_t carried() const { return _int("carried", 0); }
    // No loot notice for this message (only "carried" applies).
    bool dropped() const { return _one("dropped"); }
    bool level_up() const { return _int("level_up", 0) > 0; }
};
