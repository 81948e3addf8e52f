#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// The field missions (field of Net).
class FieldRecord : public RecordView {
  public:
    using RecordView::RecordView;

    // FieldMission records.
    const Json& missions() const { return _list("missions"); }
};
