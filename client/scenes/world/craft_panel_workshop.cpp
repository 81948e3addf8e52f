// The parts of the crafting panel that deal with what the player owns: the workshop's repair
// and upgrade lists and the production-tool box of a profession's station.
#include <algorithm>
#include <functional>
#include <utility>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/records/inventory_entry.h"
#include "client/core/records/profile_record.h"
#include "client/core/text_format.h"
#include "client/scenes/world/craft_panel.h"
#include "client/ui/item_info.h"
#include "engine/ui/button.h"
#include "engine/ui/flow_container.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/vbox_container.h"

namespace {

std::string t(std::string_view text) {
    return Lang::instance().t(text);
}

// An item that has no name in the table is shown by its id.
std::string item_name(const std::string& id) {
    return jstr(GameData::instance().item(id), "name", id);
}

// Callers pass text that is already translated or put together from names and numbers, so
// automatic translation is off and the label shows the string exactly as built.
std::unique_ptr<Label> plain(std::string text, float size, Color color) {
    auto l = UiKit::label(std::move(text), size, color);
    l->set_auto_translate(false);
    return l;
}

// The suffix appears only above level 0: an item at level 3 reads as its name followed by " +3",
// an unimproved one as the name alone.
std::string title_of(const InventoryEntry& r) {
    std::string title = item_name(r.item_id());
    if (r.upgrade() > 0) title += TextFormat::fill(" +%d", r.upgrade());
    return title;
}

bool worn(const InventoryEntry& r) {
    return r.location() == "equipped";
}

// Worn rows first, each part in inventory order.
std::vector<const Json*> owned_rows(const std::function<bool(const InventoryEntry&)>& keep) {
    // The pointers lead into Net's inventory and hold only while that array stays unchanged. The
    // draw methods use them at once, and their buttons keep row ids instead of pointers.
    std::vector<const Json*> on, bag;
    const Json& inv = Net::instance().inventory;
    if (!inv.is_array()) return on;
    for (const Json& row : inv) {
        const InventoryEntry r(row);
        // Rows in other locations than the bag or the body are dropped before `keep` sees them.
        if (r.location() != "bag" && !worn(r)) continue;
        if (!keep(r)) continue;
        (worn(r) ? on : bag).push_back(&row);
    }
    on.insert(on.end(), bag.begin(), bag.end());
    return on;
}

// The row type handed to _draw_tiers, which reads the `tier` member by that name to put the cards
// under their tier bars.
struct Owned {
    const Json* row;
    int64_t tier;
};

// Looks up the tier of each row in the item table, 1 when it has none. The order is kept, so
// within one tier the worn items still come before those in the bag.
std::vector<Owned> by_tier(const std::vector<const Json*>& rows) {
    std::vector<Owned> out;
    for (const Json* r : rows)
        out.push_back(
            {r, jint(GameData::instance().item(InventoryEntry(*r).item_id()), "tier", 1)});
    return out;
}

// A card of an owned item: icon, then a column the caller fills, then a button column.
struct OwnedCard {
    // Both columns belong to the card inside the grid; these pointers only let the caller fill
    // them.
    VBoxContainer* text = nullptr;
    VBoxContainer* buttons = nullptr;
};

OwnedCard owned_card(GridContainer* grid, const Json& raw) {
    const InventoryEntry r(raw);
    auto* card = grid->add<PanelContainer>();
    card->set_name("Owned_" + std::to_string(r.id()));
    card->add_theme_stylebox_override("panel", UiKit::_box(UiKit::PANEL, UiKit::EDGE, 1, 3));
    card->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    auto* row = static_cast<HBoxContainer*>(card->add_child(UiKit::hbox(6)));
    auto icon = GameData::instance().icon_rect(r.item_id(), 32);
    icon->row = raw;
    row->add_child(std::move(icon));
    OwnedCard out;
    out.text = static_cast<VBoxContainer*>(row->add_child(UiKit::vbox(2)));
    out.text->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    out.buttons = static_cast<VBoxContainer*>(row->add_child(UiKit::vbox(3)));
    return out;
}

}  // namespace

// Lists the owned rows that report needs_repair, grouped by tier, each with its durability, price
// and button. A press only sends the row id; the card itself stays as it is until the list is
// redrawn.
void CraftPanel::_draw_repair() {
    const auto rows = owned_rows([](const InventoryEntry& r) { return r.needs_repair(); });
    if (rows.empty()) {
        _muted(t("Nada precisa de conserto."));
        return;
    }
    _draw_tiers(
        by_tier(rows), std::min(_cols, OWNED_MAX_COLS),
        [this](GridContainer* grid, const Owned& o) {
            const InventoryEntry r(*o.row);
            // A negative maximum becomes 0. A row without a durability value counts as intact, so
            // `now` takes the maximum: with a maximum of 40 it shows 40/40 rather than 0/40.
            const int64_t max = std::clamp<int64_t>(r.durability_max(), 0, BIG);
            const int64_t now =
                r.has_durability() ? std::clamp<int64_t>(r.durability(), -BIG, BIG) : max;
            OwnedCard card = owned_card(grid, *o.row);
            auto* title = static_cast<Label*>(
                card.text->add_child(plain(title_of(r), 9, now <= 0 ? UiKit::RED : UiKit::TEXT)));
            title->set_name("OwnedTitle");
            std::string line = TextFormat::fill(t("Durabilidade %d/%d"), now, max);
            if (worn(r)) line += " · " + t("vestido");
            card.text->add_child(plain(line, 7, UiKit::MUTED));
            auto* bar = card.text->add<ProgressBar>();
            bar->set_name("Durability");
            bar->set_show_percentage(false);
            // The range ends at 1 or higher, so a maximum of 0 gives a bar from 0 to 1 instead of
            // one with no length.
            bar->set_range(0, double(std::max<int64_t>(1, max)), 0);
            bar->set_value(double(now));
            bar->set_custom_minimum_size({0, 4});
            const Color fill = durability_color(now, max);
            bar->add_theme_stylebox_override("fill", UiKit::_box(fill, fill, 0, 1));
            card.text->add_child(plain(GameData::format_price(r.repair_coins()), 8, UiKit::GOLD));
            auto* b = static_cast<Button*>(card.buttons->add_child(UiKit::button("Consertar")));
            // The id is copied into the handler because the inventory row may have been replaced
            // by the time the button is pressed.
            const int64_t id = r.id();
            b->set_name("Mend_" + std::to_string(id));
            b->pressed.connect(this, [id] { Net::instance().send_repair(id); });
        });
}

// For each single piece of equipment this works out the next level, its chance at the player's
// workshop level, what it adds and the materials against the bag counts. The button is enabled
// only when the bag covers the listed materials.
void CraftPanel::_draw_upgrade() {
    GameData& data = GameData::instance();
    const int64_t max_level = jint(jobj(data.quality, "upgrade"), "max_level", DEFAULT_MAX_LEVEL);
    const int64_t workshop = _trade_level(WORKSHOP);
    _muted(TextFormat::fill(
        t("Cada tentativa gasta os ingredientes da receita do item. Se falhar, o material é "
          "perdido e o item fica como está. Workshop nível %d."),
        workshop));
    const auto rows = owned_rows([&data](const InventoryEntry& r) {
        const std::string category = jstr(data.item(r.item_id()), "category");
        const bool kind = category == "weapon" || category == "armor" || category == "tool" ||
                          category == "backpack";
        // Stacks are left out: the request names a whole row, so the row has to stand for exactly
        // one piece.
        return kind && r.qty() == 1;
    });
    if (rows.empty()) {
        _muted(t("Nenhum equipamento para melhorar."));
        return;
    }
    _draw_tiers(
        by_tier(rows), std::min(_cols, OWNED_MAX_COLS), [&](GridContainer* grid, const Owned& o) {
            const InventoryEntry r(*o.row);
            const int64_t level = std::clamp<int64_t>(r.upgrade(), 0, BIG);
            const std::string where = worn(r) ? t("vestido") : t("na mochila");
            OwnedCard card = owned_card(grid, *o.row);
            // At the top level the card ends here, with no chance, materials or button. With a
            // maximum of 10, an item at +10 takes this branch, while one at +9 goes on with target
            // 10.
            if (level >= max_level) {
                auto* title = static_cast<Label*>(card.text->add_child(plain(
                    TextFormat::fill("%s +%d", item_name(r.item_id()), level), 9, UiKit::GOLD)));
                title->set_name("OwnedTitle");
                card.text->add_child(plain(t("No máximo") + " · " + where, 7, UiKit::MUTED));
                return;
            }
            const int64_t target = level + 1;
            const int64_t chance = data.upgrade_chance(target, workshop);
            const std::string category = jstr(data.item(r.item_id()), "category");
            auto* title =
                static_cast<Label*>(card.text->add_child(plain(title_of(r), 9, UiKit::TEXT)));
            title->set_name("OwnedTitle");
            std::string line = TextFormat::fill(t("Para +%d · chance %d%%"), target, chance);
            // An empty gain is skipped together with its separator, so the line does not show two
            // dots in a row.
            if (const std::string gain = upgrade_gain(target, category); !gain.empty())
                line += " · " + gain;
            line += " · " + where;
            auto* small = static_cast<Label*>(card.text->add_child(plain(line, 7, UiKit::MUTED)));
            small->set_name("OwnedLine");
            auto* chips = card.text->add<FlowContainer>();
            chips->set_name("Materials");
            chips->set_separation(6, 2);
            bool enough = true;
            for (const Json& in : data.upgrade_inputs(r.item_id())) {
                if (!in.is_array() || in.empty() || !in[0].is_string()) continue;
                const std::string id = in[0].get<std::string>();
                const int64_t need = in.size() > 1 ? as_int(in[1], 0) : 0;
                // The count leaves out the row being upgraded, so an item whose recipe takes its
                // own kind cannot pay for itself: with two alike in the bag, upgrading one finds a
                // single piece of material.
                const int64_t have = upgrade_material_count(id, *o.row, _bag);
                // One short material settles it: 5 held of 4 and then 2 held of 3 leaves `enough`
                // false, whatever follows.
                enough = enough && have >= need;
                chips->add_child(_chip(id, have, need));
            }
            auto* b = static_cast<Button*>(card.buttons->add_child(UiKit::button("Melhorar")));
            const int64_t id = r.id();
            b->set_name("Raise_" + std::to_string(id));
            b->set_disabled(!enough);
            b->pressed.connect(this, [id] { Net::instance().send_upgrade(id); });
        });
}

// Rebuilds the box from nothing: collects the production tools this station can make for its
// profession, finds the installed one among them and offers the following one with its level and
// materials.
void CraftPanel::_draw_tool_box() {
    for (const auto& child : _tool_box->children())
        child->queue_free();
    // Children queued for deletion are still in the box while the new ones are added below, so
    // they are hidden to keep old and new from showing side by side.
    for (const auto& child : _tool_box->children())
        if (auto* c = dynamic_cast<Control*>(child.get())) c->hide();
    const Json* st = _station();
    // The box starts hidden and is shown only once a tool line has been found, so each early
    // return before that leaves it out of sight.
    _tool_box->hide();
    if (!st || Net::instance().zone_id == TUTORIAL_ZONE) return;
    GameData& data = GameData::instance();
    const std::string station = jstr(*st, "id");
    const std::string profession = jstr(*st, "profession");
    struct Tool {
        std::string item;
        const Json* recipe;
        int64_t tier;
    };
    std::vector<Tool> line;
    // A recipe joins the line when it belongs to this station, is not bound to a zone and yields a
    // production tool whose user is the station's profession.
    for (const Json& r : data.recipes) {
        if (!r.is_object() || jstr(r, "station") != station || !jstr(r, "zone_only").empty())
            continue;
        const Json& out = jget(r, "output");
        if (!out.is_array() || out.empty() || !out[0].is_string()) continue;
        const std::string id = out[0].get<std::string>();
        const Json& item = data.item(id);
        if (!_is_production_tool(item) || jstr(item, "used_by", "todos") != profession) continue;
        line.push_back({id, &r, jint(item, "tier", 1)});
    }
    if (line.empty()) return;
    // The sorted order is the upgrade path that the search below walks. Being stable, it keeps
    // tools of equal tier in table order.
    std::stable_sort(line.begin(), line.end(),
                     [](const Tool& a, const Tool& b) { return a.tier < b.tier; });
    const std::string installed = ProfileRecord(Net::instance().my_profile).station_tool(station);
    // With a line of tiers 1, 2 and 3: nothing installed, or a tool not in the line, leaves
    // `current` null and `next` at tier 1; tier 2 installed gives `next` tier 3; tier 3 installed
    // makes `next` null. The two are never null together, which the icon choice below relies on.
    const Tool* current = nullptr;
    const Tool* next = &line.front();
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i].item != installed) continue;
        current = &line[i];
        next = i + 1 < line.size() ? &line[i + 1] : nullptr;
        break;
    }
    _tool_box->show();
    auto icon = data.icon_rect(current ? current->item : next->item, 30);
    // The faded icon stands for a tool the player does not have yet.
    if (!current) icon->set_modulate(Color(1, 1, 1, 0.35f));
    _tool_box->add_child(std::move(icon));
    auto* col = static_cast<VBoxContainer*>(_tool_box->add_child(UiKit::vbox(1)));
    if (current) {
        const int64_t pct = jint(jobj(data.item(current->item), "stats"), "craft_speed_pct", 0);
        col->add_child(
            plain(TextFormat::fill(t("%s · -%d%% de tempo"), item_name(current->item), pct), 8,
                  UiKit::GOLD));
    } else {
        col->add_child(plain(t("Sem ferramenta"), 8, UiKit::MUTED));
    }
    // Reached only with the last tool of the line installed, so there is nothing left to produce.
    if (!next) {
        auto* top =
            static_cast<Label*>(col->add_child(plain(t("Ferramenta máxima"), 8, UiKit::GREEN)));
        top->set_name("ToolTop");
        return;
    }
    const std::string skill = jstr(*st, "skill");
    const int64_t need_level = jint(*next->recipe, "min_skill", 1);
    // A station without a skill never blocks on level. Otherwise level 4 against a required 5
    // turns the title red and disables the button.
    const bool hard = !skill.empty() && _trade_level(skill) < need_level;
    std::string title =
        current ? TextFormat::fill(t("Próxima: %s"), item_name(next->item)) : item_name(next->item);
    if (hard) title += TextFormat::fill(t(" · nv %d"), need_level);
    col->add_child(plain(title, 8, hard ? UiKit::RED : UiKit::TEXT));
    std::string mats;
    bool all = true;
    for (const Json& in : jarr(*next->recipe, "inputs")) {
        if (!in.is_array() || in.empty() || !in[0].is_string()) continue;
        const std::string id = in[0].get<std::string>();
        const int64_t qty = in.size() > 1 ? as_int(in[1], 0) : 0;
        const int64_t have = bag_count(id);
        // An input with no positive quantity counts as unmet, so an incomplete recipe entry keeps
        // the button disabled instead of looking free.
        all = all && qty > 0 && have >= qty;
        if (!mats.empty()) mats += " · ";
        mats += TextFormat::fill("%d/%d %s", have, qty, item_name(id));
    }
    col->add_child(plain(mats, 7, all ? UiKit::GREEN : UiKit::MUTED));
    auto* b = static_cast<Button*>(
        _tool_box->add_child(UiKit::button(current ? "Melhorar" : "Produzir")));
    b->set_name("ToolMake");
    b->set_font_size(8);
    b->set_disabled(!all || hard);
    // The handler keeps its own copy of the recipe id, since `line` and its entries end with this
    // call.
    const std::string recipe = jstr(*next->recipe, "id");
    b->pressed.connect(this, [recipe] { Net::instance().send_station_tool(recipe); });
}
