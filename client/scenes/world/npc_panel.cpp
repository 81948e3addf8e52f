/*
 * Builds an NPC conversation from its kind's entry in the game data: title, greeting, story
 * button, then the services in the order of the entry's actions. An action id is offered to
 * NpcServiceBlocks first and, if not taken there, to the branches of _add_service. Buttons made by
 * _request_button open nothing themselves; they emit a signal with the NPC's id. The _closing
 * flag, set by _on_close and exit_tree, holds back presses that come after.
 */
#include "client/scenes/world/npc_panel.h"

#include <array>
#include <utility>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/scenes/world/npc_house_block.h"
#include "client/scenes/world/npc_service_blocks.h"
#include "client/scenes/world/profession_panel.h"
#include "client/ui/fit_panel.h"
#include "client/ui/house_guide.h"
#include "client/ui/item_grid.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/label.h"
#include "engine/ui/vbox_container.h"

namespace {

// Ties an NPC kind to the id of its help pages in the game data: "medico" leads to "hospital".
struct KindGuide {
    std::string_view kind;
    std::string_view guide;
};
constexpr std::array<KindGuide, 10> GUIDES{{
    {"ferreiro", "workshop"},
    {"instrutor", "treinamento"},
    {"medico", "hospital"},
    {"fazendeiro", "fazenda"},
    {"chef", "cozinha"},
    {"mecanico_chefe", "oficina"},
    {"mestre_artesao", "artesao"},
    {"cientista_chefe", "laboratorio"},
    {"capitao", "bombeiros"},
    {"delegado", "delegacia"},
}};

// The estate agent's help is the house guide, whatever the guides file holds.
constexpr std::string_view HOUSE_AGENT = "corretor";

std::string t(std::string_view text) {
    return Lang::instance().t(text);
}

// A character still without a profession carries the survivor's vocation (or none at all).
bool is_survivor() {
    // The answer only picks the caption of the profession button; the same signal goes out either
    // way.
    const std::string vocation = jstr(Account::instance().character, "vocation");
    return vocation.empty() || vocation == ProfessionPanel::survivor_id();
}

}  // namespace

// An empty result means the kind has no pages of its own; _build then leaves the help out, except
// for the estate agent.
std::string_view NpcPanel::guide_of(std::string_view kind) {
    for (const KindGuide& g : GUIDES)
        if (g.kind == kind) return g.guide;
    return "";
}

// The blocks receive the panel before open has filled in _npc, so the NPC cannot be read during
// construction.
NpcPanel::NpcPanel() : _blocks(std::make_unique<NpcServiceBlocks>(*this)) {}
// Defaulted here, where NpcServiceBlocks is a complete type, as the unique_ptr needs it to delete
// the object.
NpcPanel::~NpcPanel() = default;

int NpcPanel::_tower_sectors_open() {
    return NpcServiceBlocks::tower_sectors_open();
}

NpcPanel* NpcPanel::open(Node* parent, const ZoneNpc& npc) {
    if (!parent) return nullptr;
    auto* panel = parent->add<NpcPanel>();
    panel->set_name("NpcPanel");
    // Must come before _build, which takes the kind, label and services from it.
    panel->_npc = npc;
    panel->_build();
    return panel;
}

void NpcPanel::_build() {
    const Json& kind = GameData::instance().npc_kind(_npc.kind);
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    set_mouse_filter(MouseFilter::STOP);
    auto* body = UiKit::modal_card(this, MIN_WIDTH);

    // An empty label is the map's word for a nameless NPC; only a missing one falls back.
    std::string title = _npc.label;
    // A label present but empty stays empty. Without a label the kind's title is used, and "NPC"
    // when that is missing or empty.
    if (!_npc.has_label) title = jstr(kind, "title", "NPC");
    if (!_npc.has_label && title.empty()) title = "NPC";
    std::function<void()> on_help;
    const std::string_view guide = guide_of(_npc.kind);
    // Help is offered only when there is something to open. The estate agent passes without a look
    // at the guides.
    if (_npc.kind == HOUSE_AGENT || (!guide.empty() && !GameData::instance().guide(guide).empty()))
        on_help = [this] { _open_help(); };
    ItemGrid::Header head = ItemGrid::header(
        body, title, [this] { _on_close(); }, std::move(on_help));
    _title = head.title;
    _title->set_name("Title");
    // Names come from the map as they are.
    _title->set_auto_translate(false);
    if (head.help) head.help->set_name("Help");
    head.close->set_name("Close");

    // Translated before the quotes go round it; the finished text would not match the
    // translation's key, so the label's own translation is off.
    const std::string greeting = t(jstr(kind, "greeting", "..."));
    auto* said = static_cast<Label*>(
        body->add_child(UiKit::wrapped(TextFormat::fill("“%s”", greeting), 9, UiKit::TEXT)));
    said->set_name("Greeting");
    said->set_auto_translate(false);

    _blocks->add_story_button(body);
    for (const Json& action : jarr(kind, "actions")) {
        // An action may be a plain string or an object with an "id"; one that yields no id is
        // skipped.
        const std::string id = action.is_string() ? action.get<std::string>() : jstr(action, "id");
        if (!id.empty()) _add_service(id, body);
    }
    _blocks->listen();
}

// The handler keeps a reference to the signal, not a copy, so the signal passed in must live as
// long as the button.
Button* NpcPanel::_request_button(VBoxContainer* body, const std::string& id, std::string text,
                                  Signal<std::string>& request) {
    auto* b = static_cast<Button*>(body->add_child(UiKit::button(std::move(text), 200)));
    b->set_name(id);
    b->pressed.connect(this, [this, &request] {
        // After _on_close the panel lives on until the queued deletion, and its buttons can still
        // fire.
        if (!_closing) request.emit(_npc.id);
    });
    return b;
}

void NpcPanel::_add_service(const std::string& id, VBoxContainer* body) {
    // An id taken here never reaches the branches below, and one that neither side knows adds
    // nothing.
    if (_blocks->add(id, body)) return;
    if (id == "missions") {
        // The giver's entry decides the caption alone: "craft" reads as production missions,
        // anything else as the level ladder. Both emit missions_requested.
        const Json& giver = jobj(jobj(GameData::instance().missions, "npcs"), _npc.kind);
        _request_button(
            body, id,
            jstr(giver, "kind") == "craft" ? "Missões de produção" : "Missões (level 1 a 10)",
            missions_requested);
    } else if (id == "house") {
        NpcHouseBlock::add_to(body, *this);
    } else if (id == "bank") {
        _request_button(body, id, "Depositar e sacar dinheiro", bank_requested);
    } else if (id == "storage") {
        _request_button(body, id, "Abrir o armazém (depósito de itens)", storage_requested);
    } else if (id == "quests") {
        _request_button(body, id, "Quadro de missões (contratos do dia)", quests_requested);
    } else if (id == "market") {
        _request_button(body, id, "Mercado: comprar, vender na hora ou colocar à venda",
                        market_requested);
    } else if (id == "auction") {
        _request_button(body, id, "Leilão: dar lances e leiloar itens", auction_requested);
    } else if (id == "profession") {
        _request_button(body, id,
                        is_survivor() ? "Escolher minha profissão" : "Trocar de profissão",
                        profession_requested);
    } else if (id == "daily") {
        _add_daily(body);
    } else if (id == "city") {
        // This is the character's home city, which need not be the one the NPC stands in. A city
        // without a name shows as "?".
        const std::string home = jstr(Account::instance().character, "city_id");
        std::string name = jstr(GameData::instance().city(home), "name");
        if (name.empty()) name = "?";
        auto* text = static_cast<Label*>(body->add_child(UiKit::wrapped(
            TextFormat::fill(
                t("Você é morador de %s. A cidade sobe de tier com a prosperidade que todos "
                  "juntam: doações para as obras, doações ao cofre, missões e as vendas no "
                  "mercado. No painel estão as obras, o que falta e quem mais contribuiu."),
                t(name)),
            8, UiKit::MUTED)));
        text->set_name("CityText");
        text->set_auto_translate(false);
        auto* b = static_cast<Button*>(
            body->add_child(UiKit::button("Painel da cidade: obras, doações e ranking", 200)));
        b->set_name(id);
        // Connected by hand because city_requested carries no NPC id, so _request_button does not
        // fit; the closing check is repeated for that reason.
        b->pressed.connect(this, [this] {
            if (!_closing) city_requested.emit();
        });
    }
}

void NpcPanel::_open_help() {
    // The help opens beside this panel under the same parent, so without a Control as parent there
    // is nowhere to show it.
    auto* parent = dynamic_cast<Control*>(this->parent());
    if (!parent) return;
    if (_npc.kind == HOUSE_AGENT) {
        HouseGuide::open(parent);
        return;
    }
    const Json pages = GameData::instance().guide(guide_of(_npc.kind));
    if (!pages.empty()) HouseGuide::open_pages(parent, pages);
}

std::string NpcPanel::title_text() const {
    // Empty until _build has made the header.
    return _title ? _title->text() : "";
}

bool NpcPanel::_on_close() {
    // A repeated call still answers true but does not emit closed again.
    if (_closing) return true;
    _closing = true;
    Net::instance().tutorial_line.clear();
    // Emitted before the deletion is queued, so listeners still find the panel whole.
    closed.emit();
    queue_free();
    return true;
}

void NpcPanel::exit_tree() {
    // Covers a panel taken out of the tree without _on_close: its buttons go quiet, and a later
    // _on_close emits nothing.
    _closing = true;
    Control::exit_tree();
}
