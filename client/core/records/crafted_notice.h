#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// A unit was made (body of "CRAFTED").
class CraftedNotice : public RecordView {
  public:
    using RecordView::RecordView;

    std::string item_id() const { return _str("item_id"); }
    int64_t qty() const { return _int("qty", 1); }
    // Grade 0 to 4.
    int64_t rarity() const { return _grade(_int("rarity", 0)); }
    // The production skill and its level after this unit.
    bool has_skill() const { return _raw("skill").is_object(); }
    std::string skill_id() const { return jstr(_dict("skill"), "id"); }
    int64_t skill_level() const { return jint(_dict("skill"), "level", 0); }
};
