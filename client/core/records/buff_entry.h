#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// One active buff of the profile.
class BuffEntry : public RecordView {
  public:
    using RecordView::RecordView;

    std::string kind() const { return _str("kind"); }
    // Signed percent.
    int64_t pct() const { return _int("pct", 0); }
    int64_t left_s() const { return _int("left_s", 0); }
    // Whether the kind carries a percentage at all.
    bool carries_pct() const {
        const std::string k = kind();
        return k != "imm_sangramento" && k != "gas_proof" && k != "revive" && k != "flare";
    }
};
