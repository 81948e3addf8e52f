#include "client/scenes/world/placeholder_panel.h"

#include <utility>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/records/corpse_loot.h"
#include "client/core/text_format.h"
#include "engine/ui/button.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox_container.h"

namespace {

// The services a conversation can lead to, by the action names of the NPC kinds table.
struct Service {
    std::string_view action;
    PlaceholderPanel::Screen screen;
};
constexpr Service SERVICES[]{
    {"storage", PlaceholderPanel::Screen::STORAGE},
    {"quests", PlaceholderPanel::Screen::QUESTS},
    {"missions", PlaceholderPanel::Screen::MISSIONS},
    {"bank", PlaceholderPanel::Screen::BANK},
    {"city", PlaceholderPanel::Screen::CITY},
    {"market", PlaceholderPanel::Screen::MARKET},
    {"auction", PlaceholderPanel::Screen::AUCTION},
    {"profession", PlaceholderPanel::Screen::PROFESSION},
};

// The most item rows one corpse window lists; a longer list from the server is cut.
constexpr size_t MAX_ITEM_LINES = 64;

}  // namespace

std::string PlaceholderPanel::heading(Screen screen) {
    switch (screen) {
        case Screen::SHOP:
            return "Loja";
        case Screen::CONVERSATION:
            return "Conversa";
        case Screen::STORAGE:
            return "Depósito";
        case Screen::QUESTS:
            return "Contratos";
        case Screen::MISSIONS:
            return "Missões";
        case Screen::BANK:
            return "Banco";
        case Screen::CITY:
            return "Cidade";
        case Screen::MARKET:
            return "Mercado";
        case Screen::AUCTION:
            return "Leilão";
        case Screen::PROFESSION:
            return "Profissão";
        case Screen::CORPSE:
            return "Corpo";
        case Screen::LIBRARY:
            return "Biblioteca";
        case Screen::SETTINGS:
            return "Config.";
    }
    return "";
}

PlaceholderPanel* PlaceholderPanel::_make(Node* parent, Screen screen, std::string npc_id,
                                          const std::string& title) {
    if (!parent) return nullptr;
    auto* panel = parent->add<PlaceholderPanel>();
    panel->set_name("PlaceholderPanel");
    panel->_screen = screen;
    panel->_npc_id = std::move(npc_id);
    panel->_build(title);
    return panel;
}

PlaceholderPanel* PlaceholderPanel::open_conversation(Node* parent, const ZoneNpc& npc,
                                                      const std::string& name) {
    PlaceholderPanel* panel = _make(parent, Screen::CONVERSATION, npc.id, name);
    if (panel) panel->_add_services(npc);
    return panel;
}

PlaceholderPanel* PlaceholderPanel::open_service(Node* parent, Screen screen,
                                                 const std::string& npc_id,
                                                 const std::string& name) {
    return _make(parent, screen, npc_id, name);
}

PlaceholderPanel* PlaceholderPanel::open_notice(Node* parent, Screen screen,
                                                const std::string& text) {
    return _make(parent, screen, "", text);
}

PlaceholderPanel* PlaceholderPanel::open_corpse(Node* parent, int64_t corpse_id,
                                                const std::string& owner) {
    PlaceholderPanel* panel = _make(parent, Screen::CORPSE, "",
                                    TextFormat::fill(Lang::instance().t("Corpo de %s"), owner));
    if (!panel) return nullptr;
    panel->_corpse_id = corpse_id;
    Net& net = Net::instance();
    net.corpse_items.connect(panel, [panel](const Json& body) { panel->_on_corpse_items(body); });
    net.send_corpse_open(corpse_id);
    return panel;
}

void PlaceholderPanel::_build(const std::string& title) {
    set_theme(UiKit::theme());
    if (_screen == Screen::CORPSE) {
        // A small window at the side: the world stays in sight and in reach of taps.
        set_anchors_and_offsets_preset(Preset::CENTER_RIGHT);
        set_custom_minimum_size({CORPSE_W, CORPSE_H});
        set_offset(Side::LEFT, -CORPSE_W - 8);
        set_offset(Side::RIGHT, -8);
        set_offset(Side::TOP, -CORPSE_H / 2);
        set_offset(Side::BOTTOM, CORPSE_H / 2);
        set_mouse_filter(MouseFilter::STOP);
        auto* frame = add<PanelContainer>();
        frame->add_theme_stylebox_override(
            "panel", UiKit::style("panel", UiKit::_box(UiKit::PANEL, UiKit::EDGE, 1, 4)));
        frame->set_anchors_and_offsets_preset(Preset::FULL_RECT);
        auto* margin = frame->add<MarginContainer>();
        margin->set_margin_all(6);
        _body = static_cast<VBoxContainer*>(margin->add_child(UiKit::vbox(4)));
    } else {
        set_anchors_and_offsets_preset(Preset::FULL_RECT);
        MarginContainer* content = UiKit::screen(this);
        _body = static_cast<VBoxContainer*>(content->add_child(UiKit::vbox(6)));
    }
    _heading =
        static_cast<Label*>(_body->add_child(UiKit::label(heading(_screen), 9, UiKit::MUTED)));
    _heading->set_name("Heading");
    if (_screen == Screen::CORPSE) {
        auto close = UiKit::close_button();
        close->set_name("Close");
        close->pressed.connect(this, [this] { _close(); });
        UiKit::top_close(_body, std::move(close));
    }
    _title = static_cast<Label*>(_body->add_child(UiKit::label(title, 12, UiKit::GOLD)));
    _title->set_name("Title");
    // Names come from the map or the server as they are.
    _title->set_auto_translate(false);
    UiRoot::instance().unhandled_input.connect(this, [this](const InputEvent& e) { _on_key(e); });
}

void PlaceholderPanel::_add_services(const ZoneNpc& npc) {
    const Json& kind = GameData::instance().npc_kind(npc.kind);
    if (const std::string greeting = jstr(kind, "greeting"); !greeting.empty())
        _body->add_child(UiKit::wrapped(greeting, 8, UiKit::TEXT));
    for (const Json& action : jarr(kind, "actions")) {
        const std::string name =
            action.is_string() ? action.get<std::string>() : jstr(action, "id");
        for (const Service& s : SERVICES) {
            if (s.action != name) continue;
            // The market's button already reads as the conversation's will.
            auto* b = static_cast<Button*>(_body->add_child(UiKit::button(
                s.screen == Screen::MARKET ? "Mercado: comprar, vender na hora ou colocar à venda"
                                           : heading(s.screen),
                120)));
            b->set_name(std::string(s.action));
            const Screen screen = s.screen;
            b->pressed.connect(this, [this, screen] {
                const std::string id = _npc_id;
                switch (screen) {
                    case Screen::STORAGE:
                        storage_requested.emit(id);
                        break;
                    case Screen::QUESTS:
                        quests_requested.emit(id);
                        break;
                    case Screen::MISSIONS:
                        missions_requested.emit(id);
                        break;
                    case Screen::BANK:
                        bank_requested.emit(id);
                        break;
                    case Screen::CITY:
                        city_requested.emit();
                        break;
                    case Screen::MARKET:
                        market_requested.emit(id);
                        break;
                    case Screen::AUCTION:
                        auction_requested.emit(id);
                        break;
                    case Screen::PROFESSION:
                        profession_requested.emit(id);
                        break;
                    default:
                        break;
                }
            });
        }
    }
}

void PlaceholderPanel::_on_corpse_items(const Json& body) {
    const CorpseLoot loot(body);
    if (_closing || loot.id() != _corpse_id) return;
    if (loot.gone()) {
        _close();
        return;
    }
    for (Label* l : _items)
        l->queue_free();
    _items.clear();
    const GameData& data = GameData::instance();
    for (const Json& row : loot.items()) {
        if (_items.size() >= MAX_ITEM_LINES) break;
        const std::string id = jstr(row, "item_id");
        if (id.empty()) continue;
        const std::string name = jstr(data.item(id), "name", id);
        auto* line = static_cast<Label*>(_body->add_child(
            UiKit::label(TextFormat::fill("%s × %d", name, jint(row, "qty", 1)), 9, UiKit::TEXT)));
        line->set_auto_translate(false);
        _items.push_back(line);
    }
}

std::string PlaceholderPanel::heading_text() const {
    return _heading ? _heading->text() : "";
}

std::string PlaceholderPanel::title_text() const {
    return _title ? _title->text() : "";
}

std::vector<std::string> PlaceholderPanel::item_lines() const {
    std::vector<std::string> out;
    for (const Label* l : _items)
        out.push_back(l->text());
    return out;
}

void PlaceholderPanel::_on_key(const InputEvent& e) {
    if (_closing || !e.is_key_press(Key::ESCAPE)) return;
    // One Escape closes one screen: the one opened last.
    if (Node* p = parent()) {
        for (auto it = p->children().rbegin(); it != p->children().rend(); ++it) {
            if (it->get() == this) break;
            if (auto* later = dynamic_cast<PlaceholderPanel*>(it->get()); later && !later->_closing)
                return;
        }
    }
    _close();
}

bool PlaceholderPanel::_close() {
    if (_closing) return true;
    _closing = true;
    closed.emit();
    queue_free();
    return true;
}

void PlaceholderPanel::exit_tree() {
    _closing = true;
    Control::exit_tree();
}
