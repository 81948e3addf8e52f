/*
 * Carries the world screen's social traffic: chat lines both ways, speech bubbles over speakers,
 * the menu on another player, and announcements. connect() ties the chat box and network signals
 * to handlers, partly by way of the world's own methods. Outgoing text is capped and then sent by
 * channel, while incoming text goes to the chat box and, for local chat, also over the speaker's
 * view. Requests that wait for a reply run as tasks started on the world, and they check that it
 * is still in the tree before touching the interface.
 */
#include "client/scenes/world/world_social.h"

#include <algorithm>
#include <utility>

#include "client/core/account.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/world.h"
#include "client/scenes/world/world_hud.h"
#include "client/scripts/zone_map.h"
#include "client/ui/chat_box.h"
#include "client/ui/player_menu.h"
#include "client/ui/ui_kit.h"
#include "engine/core/log.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box_flat.h"

namespace {

// The bubble's own end; a bubble removed before it never resumes this.
Task<void> expire(Node* bubble, int64_t ms) {
    co_await delay_ms(ms);
    bubble->queue_free();
}

}  // namespace

WorldSocial::WorldSocial(World& world) : _w(world) {}

ChatBox* WorldSocial::_chat() const {
    // Null while there is no HUD, so callers check the result before they use it.
    return _w.hud() ? _w.hud()->chat_box() : nullptr;
}

void WorldSocial::connect() {
    // Through the screen's own handlers, which the rest of the screen calls as well.
    Net& net = Net::instance();
    // The world is the receiver of these connections, not this object. Two of the lambdas also
    // capture this, so this object has to live for as long as those signals can reach the world.
    World* w = &_w;
    if (ChatBox* chat = _chat()) {
        chat->message_sent.connect(w, [w](std::string channel, std::string text, std::string to) {
            w->_on_chat_sent(channel, text, to);
        });
    }
    net.chat_received.connect(w,
                              [w](std::string name, std::string text) { w->_on_chat(name, text); });
    net.social_message.connect(w, [this](std::string channel, std::string from, std::string text) {
        on_social_message(channel, from, text);
    });
    net.announced.connect(w,
                          [this](std::string from, std::string text) { on_announced(from, text); });
    net.trade_changed.connect(w, [w](const Json& data) { w->_on_trade(data); });
}

// Cuts UTF-8 text after max_chars code points without splitting one. With "ação" and a limit of 3,
// the fourth starting byte is at index 5, so the first five bytes, "açã", are returned. Text
// within the limit comes back whole, and a limit of 0 gives an empty string for valid text.
std::string WorldSocial::cap_chars(std::string_view text, size_t max_chars) {
    size_t chars = 0;
    for (size_t k = 0; k < text.size(); ++k) {
        // A byte that does not continue a character starts one.
        if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80 && chars++ == max_chars)
            return std::string(text.substr(0, k));
    }
    return std::string(text);
}

// ---- Sending --------------------------------------------------------------------------------

void WorldSocial::on_chat_sent(const std::string& channel, const std::string& text,
                               const std::string& to) {
    ChatBox* chat = _chat();
    const Lang& lang = Lang::instance();
    // The cap is applied here for whichever channel follows, so it does not rely on the chat box
    // having limited the input. A channel name not matched below sends nothing.
    const std::string line = cap_chars(text, size_t(ChatBox::say_max_chars()));
    if (channel == "local") {
        Net::instance().say(line);
    } else if (channel == "privado") {
        // Without a recipient the player gets a local notice and no request is made.
        if (to.empty()) {
            if (chat)
                chat->add_message("", lang.t("Escreva o nome no campo Para."), UiKit::RED,
                                  "privado");
            return;
        }
        _w.start(_send_private(to, line));
    } else if (channel == "guilda") {
        if (chat)
            chat->add_message("",
                              lang.t("Você ainda não está numa guilda: o chat da guilda abre com "
                                     "o sistema de guildas."),
                              UiKit::RED, "guilda");
    }
}

// Both strings are taken by value because the task outlives the call that started it. The player's
// own line is added to the chat only once the server has accepted it, so a refused message shows
// the error in its place.
Task<void> WorldSocial::_send_private(std::string to, std::string text) {
    Json body = Json::object();
    body["to"] = to;
    body["text"] = text;
    const Json reply = co_await Net::instance().call_rpc("chat_private", std::move(body));
    // The screen may have left the tree during the wait. The chat box is looked up after this
    // check and not before the call, so no old pointer is carried across the wait.
    if (!_w.is_inside_tree()) co_return;
    ChatBox* chat = _chat();
    if (!chat) co_return;
    if (jbool(reply, "ok")) {
        // The name as the server spells it.
        const std::string shown = jstr(reply, "to", to);
        // Falls back to the typed name when the reply has no name or an empty one.
        chat->add_message(
            TextFormat::fill(Lang::instance().t("Para %s"), shown.empty() ? to : shown), text,
            UiKit::MUTED, "privado");
    } else {
        chat->add_message("", jstr(reply, "error"), UiKit::RED, "privado");
    }
}

// ---- The player menu ------------------------------------------------------------------------

PlayerMenu* WorldSocial::player_menu() const {
    // The raw menu pointer may only be used while its lifetime watch holds, since the menu can be
    // freed without this object clearing _menu.
    return _menu_life.expired() ? nullptr : _menu;
}

// Goes from the clicked view to its session id and from there to the player's network record,
// which supplies the name and index for the menu. If either step finds nothing, no menu opens and
// one that is already open stays.
void WorldSocial::open_player_menu(Node2D* view) {
    if (!view || !_w._hud) return;
    std::string sid;
    for (const auto& [id, v] : _w.views()) {
        if (v == view) sid = id;
    }
    Json entry = Json::object();
    for (const Net::Record& rec : Net::instance().players) {
        // The test for an empty sid stops an unknown view from matching a record that has no
        // session id.
        if (rec && !sid.empty() && jstr(*rec, "session_id") == sid) entry = *rec;
    }
    if (entry.empty()) return;
    if (PlayerMenu* open = player_menu()) open->close();
    // True with no map loaded, with an empty safety value or with "safe"; other values make it
    // false.
    const bool safe = !_w._map || _w._map->safety.empty() || _w._map->safety == "safe";
    const std::string name = jstr(entry, "name", "?");
    const int64_t i = jint(entry, "i", -1);
    _menu = PlayerMenu::open(_w._hud, name, safe);
    _menu_life = _menu->lifetime().watch();
    // Name and index are captured by value because the record copy is gone by the time the player
    // picks an action.
    _menu->chosen.connect(
        &_w, [this, name, i](std::string action) { on_player_action(action, name, i); });
}

// Friend and whisper work by name, while duel, trade and group send the index, which is -1 if the
// record had none. Follow and attack pass neither and go through the world's own button handlers.
// An unknown action does nothing.
void WorldSocial::on_player_action(const std::string& action, const std::string& name, int64_t i) {
    Net& net = Net::instance();
    if (action == "friend") {
        _w.start(_add_friend(name));
    } else if (action == "whisper") {
        if (ChatBox* chat = _chat()) chat->whisper(name);
    } else if (action == "duel") {
        net.send_duel_invite(i);
    } else if (action == "trade") {
        net.send_trade_invite(i);
    } else if (action == "follow") {
        _w._on_follow_pressed();
    } else if (action == "group") {
        net.send_group_invite(i);
    } else if (action == "attack") {
        _w._on_attack_pressed();
    }
}

Task<void> WorldSocial::_add_friend(std::string name) {
    Json body = Json::object();
    body["name"] = name;
    const Json reply = co_await Net::instance().call_rpc("friend_add", std::move(body));
    if (!_w.is_inside_tree()) co_return;
    const bool ok = jbool(reply, "ok");
    std::string text = jstr(reply, "text");
    // Prefers the reply's text and uses its error only when that is empty; if both are empty
    // nothing is shown. The ok flag goes along with either one.
    if (text.empty()) text = jstr(reply, "error");
    if (!text.empty()) _w._on_system(ok, text);
}

// ---- Lines that arrive ----------------------------------------------------------------------

void WorldSocial::on_chat(const std::string& name, const std::string& text) {
    // The chat line and the bubble are independent: the bubble still appears without a chat box,
    // and the line is still added when the speaker has no view.
    if (ChatBox* chat = _chat()) chat->add_message(name, text, UiKit::TEXT, "local");
    speech_bubble(name, text);
}

void WorldSocial::speech_bubble(const std::string& name, const std::string& text) {
    // A line without a speaker belongs over no one.
    if (name.empty()) return;
    Node2D* view = nullptr;
    // The player's own view comes from the world directly. Others are found by name in the network
    // records, then by session id among the views; a speaker without a view gets no bubble.
    if (name == jstr(Account::instance().character, "name")) {
        view = _w._me;
    } else {
        std::string sid;
        for (const Net::Record& rec : Net::instance().players) {
            if (rec && jstr(*rec, "name") == name) sid = jstr(*rec, "session_id");
        }
        auto it = _w.views().find(sid);
        if (!sid.empty() && it != _w.views().end()) view = it->second;
    }
    if (!view) return;
    if (auto* old = view->find_child_as<Control>(BUBBLE_NAME, false)) {
        // Gone from sight and from the name at once; freed at the end of the frame.
        old->set_visible(false);
        // queue_free leaves the old node in place for now, so without the new name a second line
        // in the same frame could find it again instead of the current bubble.
        old->set_name("FalaOld");
        old->queue_free();
    }
    auto* bubble = view->add<PanelContainer>();
    bubble->set_name(std::string(BUBBLE_NAME));
    auto style = std::make_shared<StyleBoxFlat>();
    style->set_bg_color(BUBBLE_BACK);
    style->set_border_color(BUBBLE_EDGE);
    style->set_border_width_all(1);
    style->set_corner_radius_all(3);
    style->set_content_margin(Side::LEFT, 4);
    style->set_content_margin(Side::RIGHT, 4);
    style->set_content_margin(Side::TOP, 1);
    style->set_content_margin(Side::BOTTOM, 1);
    bubble->add_theme_stylebox_override("panel", style);
    bubble->set_mouse_filter(Control::MouseFilter::IGNORE);
    bubble->set_z_index(BUBBLE_Z);
    // Shortened before it is measured, so the width below is worked out from what is really shown.
    const std::string said = UiKit::printable(text, BUBBLE_MAX_BYTES);
    auto label = UiKit::label(said, 7, BUBBLE_TEXT);
    label->set_auto_translate(false);
    label->set_autowrap(true);
    label->set_mouse_filter(Control::MouseFilter::IGNORE);
    size_t chars = 0;
    for (unsigned char c : said)
        chars += (c & 0xC0) != 0x80;
    // Estimates the width from the character count, skipping UTF-8 continuation bytes so that
    // accented letters count once. Ten characters give 48, and from 35 on the value stays at 150
    // and the text wraps.
    label->set_custom_minimum_size({std::min(150.0f, 6.0f + 4.2f * float(chars)), 0});
    bubble->add_child(std::move(label));
    // Centred over the speaker, growing upwards from 46 px above its feet.
    bubble->set_grow(Control::Grow::BOTH, Control::Grow::BEGIN);
    bubble->set_offsets(0, -BUBBLE_RISE, 0, -BUBBLE_RISE);
    // Started on the bubble itself, so the wait is tied to that node and not to the speaker or the
    // world.
    bubble->start(expire(bubble, BUBBLE_MS));
}

void WorldSocial::on_social_message(const std::string& channel, const std::string& from,
                                    const std::string& text) {
    ChatBox* chat = _chat();
    if (!chat) return;
    // Only "privado" is treated as a private message; other channels are shown as friends' lines,
    // in green, but filed under the same "privado" channel.
    if (channel == "privado") {
        chat->private_received(from, text);
        return;
    }
    const std::string speaker = TextFormat::fill("[%s] %s", Lang::instance().t("Amigos"), from);
    chat->add_message(speaker, text, UiKit::GREEN, "privado");
}

void WorldSocial::on_announced(const std::string& from, const std::string& text) {
    ChatBox* chat = _chat();
    if (!chat) return;
    // An announcement without a sender keeps the bare tag, with no trailing space.
    chat->add_message(from.empty() ? std::string("[GM]") : "[GM] " + from, text, ANNOUNCE_COLOR,
                      "sistema");
}
