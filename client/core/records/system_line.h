#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// One system notice kept in pending_system of Net.
class SystemLine : public RecordView {
  public:
    using RecordView::RecordView;

    bool ok() const { return _bool("ok", false); }
    // Already translated.
    std::string text() const { return _str("text"); }
    // The server's own words, before translation.
    std::string raw() const { return _str("raw"); }
};
