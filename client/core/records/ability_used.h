#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// An ability was used (body of "ABILITY").
class AbilityUsed : public RecordView {
  public:
    using RecordView::RecordView;

    std::string id() const { return _str("id"); }
    int64_t ready_in_ms() const { return _int("ready_in_ms", 0); }
};
