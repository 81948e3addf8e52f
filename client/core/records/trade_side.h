#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// One side's offer in a trade.
class TradeSide : public RecordView {
  public:
    using RecordView::RecordView;

    // Offered rows: {"inventory_id", "item_id", "qty", "upgrade"}.
    const Json& items() const { return _list("items"); }
    int64_t coins() const { return _int("coins", 0); }
    // This side has confirmed.
    bool ok() const { return _bool("ok", false); }
};
