/*
 * Builds the house section of a conversation and fills it from "house" replies. add_to creates the
 * label and buttons first and starts _load last, because update writes to the label and the entry
 * button without checking them. Replies from an opened HousePanel pass through the same update.
 */
#include "client/scenes/world/npc_house_block.h"

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/scenes/world/house_geo.h"
#include "client/scenes/world/house_panel.h"
#include "client/scenes/world/npc_panel.h"
#include "client/ui/house_guide.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"

namespace {

// Uses nothing of the block, so it can go on after the conversation that started it has closed.
Task<void> tell_guide_seen() {
    Json body = Json::object();
    body["action"] = "guide_seen";
    co_await Net::instance().call_rpc("house", std::move(body));
}

}  // namespace

NpcHouseBlock* NpcHouseBlock::add_to(VBoxContainer* body, NpcPanel& panel) {
    auto* block = body->add<NpcHouseBlock>();
    block->set_name("HouseBlock");
    block->_panel = &panel;
    block->set_separation(6);
    block->_info = static_cast<Label*>(block->add_child(UiKit::wrapped("", 8, UiKit::TEXT)));
    block->_info->set_name("HouseInfo");
    block->_info->set_auto_translate(false);
    const std::string npc_id = panel.npc().id;
    for (const std::string mode : {"buy", "expand"}) {
        auto* b = static_cast<Button*>(
            block->add_child(UiKit::button(mode == "buy" ? "Comprar casa" : "Aumentar casa", 200)));
        b->set_name("House_" + mode);
        b->pressed.connect(block, [block, npc_id, mode] {
            Control* host = block->_host();
            if (!host || block->_panel->closing()) return;
            HousePanel* p = HousePanel::open(host, npc_id, mode);
            p->changed.connect(block, [block](const Json& reply) { block->update(reply); });
        });
    }
    block->_enter = static_cast<Button*>(block->add_child(UiKit::button("Entrar em casa", 200)));
    block->_enter->set_name("HouseEnter");
    // Stays hidden until a reply carries a house; a failed first call leaves it so.
    block->_enter->hide();
    block->_enter->pressed.connect(block, [block, npc_id] {
        // Closing only queues the panel for deletion, so a second press could still arrive and
        // would send the entry twice.
        if (block->_panel->closing()) return;
        Net::instance().send_house("enter", npc_id);
        block->_panel->_on_close();
    });
    block->start(block->_load());
    return block;
}

// Screens opened from the block become siblings of the conversation, not its children, so they do
// not go away with it. Null when the parent is not a Control.
Control* NpcHouseBlock::_host() const {
    return _panel ? dynamic_cast<Control*>(_panel->parent()) : nullptr;
}

Task<void> NpcHouseBlock::_load() {
    Json body = Json::object();
    body["npc_id"] = _panel->npc().id;
    body["action"] = "get";
    const Json reply = co_await Net::instance().call_rpc("house", std::move(body));
    // The conversation may have closed during the wait; the label and button must not be touched
    // then.
    if (!is_inside_tree()) co_return;
    update(reply);
    if (!jbool(reply, "ok") || jbool(reply, "guide_seen")) co_return;
    if (Control* host = _host()) HouseGuide::open(host);
    // The flag matters to the server only; nothing waits for its answer.
    Net::instance().keep_running(tell_guide_seen());
}

void NpcHouseBlock::update(const Json& reply) {
    if (!jbool(reply, "ok")) return;
    Lang& lang = Lang::instance();
    const Json& house = jget(reply, "house");
    // Set before the early return, so a reply without a house also hides a button shown earlier.
    _enter->set_visible(house.is_object());
    if (!house.is_object()) {
        _info->set_text(lang.t("Você ainda não tem casa."));
        return;
    }
    const std::string layout_id = jstr(house, "layout");
    const Json& layout = HouseGeo::layout(layout_id);
    const std::string name = layout.empty() ? layout_id : lang.t(jstr(layout, "name"));
    const std::string jeweler = jbool(house, "jeweler") ? " · " + lang.t("Joalheiro") : "";
    // The jeweler part brings its own separator: two rooms with a jeweler end in "2/3 ·
    // Joalheiro", without one in "2/3".
    _info->set_text(TextFormat::fill(lang.t("Sua casa: %s · cômodos: %d/3%s"), name,
                                     jint(house, "rooms", 0), jeweler));
}
