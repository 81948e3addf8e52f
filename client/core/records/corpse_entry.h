#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// One corpse lying in the zone (corpses of Net).
class CorpseEntry : public RecordView {
  public:
    using RecordView::RecordView;

    // Corpse id, sent back by the "CORPSE" messages.
    int64_t id() const { return _int("id", 0); }
    int64_t x() const { return _int("x", 0); }
    int64_t y() const { return _int("y", 0); }
    // Whose corpse it is.
    std::string name() const { return _str("name"); }
};
