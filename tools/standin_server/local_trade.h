#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/io/json.h"
#include "tests/standin/standin_characters.h"
#include "tests/standin/standin_server.h"

class LocalBag;

// Trades between a player and the stand-in's scripted partner, kept in memory: "TRADE_OFFER"
// (the whole offer: bag rows as [inventory id, quantity] and the cash), "TRADE_CONFIRM" and
// "TRADE_CANCEL" are answered with the trade's new state as "TRADE". An offer of rows the
// player does not hold loose in the bag, of more rows than the limit or of more cash than it
// carries is refused with a red "SYSTEM" line and leaves the offer as it was. Every change
// clears both confirmations. Once the player confirms, the partner confirms a moment later and
// the trade is carried out a moment after that: the rows and the cash change hands and the
// closing state ("closed" 1, "done" 1) goes out; a cancel closes it without "done". With the
// demo on, the partner opens a trade a moment after each welcome. Safe to call from the
// server's thread; pushes scheduled for later do nothing once this object is gone.
class LocalTrade {
  public:
    static constexpr const char* PARTNER = "Rui";
    static constexpr const char* PROTOCOL_PATH = "shared/data/protocol.json";
    // What the partner offers.
    static constexpr const char* PARTNER_ITEM = "pedra";
    static constexpr int64_t PARTNER_QTY = 3;
    static constexpr int64_t PARTNER_COINS = 50;
    // The moments of the script.
    static constexpr int64_t DEMO_START_MS = 2500;
    static constexpr int64_t ACCEPT_MS = 1500;
    // What a demo player carries at least, so that the amounts a road types can be offered.
    static constexpr int64_t DEMO_CASH = 2000;
    static constexpr const char* TOO_MANY = "No máximo %d itens por troca.";
    static constexpr const char* NOT_HELD = "Item não encontrado na mochila.";
    static constexpr const char* NO_CASH = "Você não tem esse dinheiro.";
    static constexpr const char* DONE = "Troca concluída.";
    static constexpr const char* CANCELLED = "Troca cancelada.";

    LocalTrade(StandinCharacters& characters, LocalBag& bag);
    ~LocalTrade();
    LocalTrade(const LocalTrade&) = delete;
    LocalTrade& operator=(const LocalTrade&) = delete;

    void set_demo(bool on);
    // A player entered a zone: an old trade is forgotten; with the demo on, the partner opens
    // a new one a moment later.
    void welcomed(StandinServer& server, const std::string& match_id, const std::string& user_id);
    // Opens a trade of the user with the partner and pushes its first state.
    void start(StandinServer& server, const std::string& match_id, const std::string& user_id);
    // Answers the trade messages; false for any other message.
    bool on_data(StandinServer& server, const StandinServer::MatchData& data, const Json& body);
    // Whether the user is trading (tests).
    bool trading(const std::string& user_id) const;

  private:
    struct Inner;
    std::shared_ptr<Inner> _in;
};
