#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"
#include "client/core/records/trade_side.h"

// A trade between two players (body of "TRADE").
class TradeState : public RecordView {
  public:
    using RecordView::RecordView;

    // Name of the other player.
    std::string with() const { return _str("with"); }
    TradeSide mine() const { return TradeSide(_dict("mine")); }
    TradeSide theirs() const { return TradeSide(_dict("theirs")); }
    // The trade is over; with done, the exchange took place.
    bool closed() const { return _one("closed"); }
    bool done() const { return _one("done"); }
};
