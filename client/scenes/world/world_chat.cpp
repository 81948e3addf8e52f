// The world screen's part in chat, the player menu, invitations and trade: it hands each to
// WorldSocial, which owns the behaviour.
#include "client/scenes/world/world.h"
#include "client/scenes/world/world_social.h"
#include "client/scenes/world/world_trade.h"

void World::_on_chat_sent(const std::string& channel, const std::string& text,
                          const std::string& to) {
    _social->on_chat_sent(channel, text, to);
}

void World::_on_player_action(const std::string& action, const std::string& name, int64_t i) {
    _social->on_player_action(action, name, i);
}

void World::_on_trade(const Json& data) {
    _trade->on_trade(data);
}

TradePanel* World::trade_panel() const {
    return _trade ? _trade->panel() : nullptr;
}

void World::_on_chat(const std::string& name, const std::string& text) {
    _social->on_chat(name, text);
}

void World::_speech_bubble(const std::string& name, const std::string& text) {
    _social->speech_bubble(name, text);
}
