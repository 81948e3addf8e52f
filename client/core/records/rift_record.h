#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// The open rifts of one zone (rift of Net); readers apply it only to the zone shown.
class RiftRecord : public RecordView {
  public:
    using RecordView::RecordView;

    std::string zone() const { return _str("zone"); }
    // The server's clock in milliseconds when the message was made; local wall clock when absent.
    int64_t now(int64_t local_wall_ms) const { return _int("now", local_wall_ms); }
    // RiftPortal records.
    const Json& portals() const { return _list("portals"); }
};
