/*
 * Supplies a fallback for each figure, so an empty record reads as level 1 with xp 0 and xp_next
 * 20.
 */
#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// One skill's level and progress.
class SkillProgress : public RecordView {
  public:
    using RecordView::RecordView;

    int64_t level() const { return _int("level", 1); }
    int64_t xp() const { return _int("xp", 0); }
    int64_t xp_next() const { return _int("xp_next", 20); }
};
