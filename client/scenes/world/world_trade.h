#pragma once
#include <memory>

#include "engine/io/json.h"

class TradePanel;
class World;

// The world screen's side of a player trade: the pushed trade state opens the trade window
// (stopping automatic movement) and is shown in it; the closing state finishes the window and,
// when the trade was carried out, has the money line rewritten at once. A trade cannot outlive
// the link it runs on: a lost connection or a zone change finishes the window too, so the
// player is never left behind a veil that no push will lift. Main thread only.
class WorldTrade {
  public:
    explicit WorldTrade(World& world);

    // Finishes the window when the connection drops or the zone changes.
    void connect();
    // A "TRADE" push (TradeState).
    void on_trade(const Json& data);
    // The open trade window, or null.
    TradePanel* panel() const;
    // Finishes and forgets the open window (nothing without one).
    void finish();

  private:
    World& _w;
    TradePanel* _panel = nullptr;
    std::weak_ptr<void> _life;
};
