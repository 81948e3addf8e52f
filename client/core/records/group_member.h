#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// One member of the own group (group_members of Net).
class GroupMember : public RecordView {
  public:
    using RecordView::RecordView;

    std::string name() const { return _str("name"); }
    // The zone the member is in.
    std::string zone_id() const { return _str("zone_id"); }
    // This entry is the own character.
    bool me() const { return _bool("me", false); }
};
