/*
 * Builds the city screen, runs its requests and draws their replies. Opening the panel and both
 * kinds of donation go through _request(), which starts a call only when none is out. _call()
 * awaits the answer, refreshes the bag counts and only then draws, so the donation buttons reflect
 * the bag after the donation. _draw() empties the list and fills it again through _project() and
 * _material(), whose buttons lead back to donate_items().
 */
#include "client/scenes/world/city_panel.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/scenes/world/trade_rows.h"
#include "client/ui/item_info.h"
#include "engine/ui/button.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/vbox_container.h"

namespace {

std::string t(std::string_view text) {
    return Lang::instance().t(text);
}

std::string money(int64_t coins) {
    return GameData::format_price(coins);
}

// Figures of a reply are counts and amounts: never below 0.
int64_t amount(const Json& rec, std::string_view key, int64_t def = 0) {
    return std::max<int64_t>(0, jint(rec, key, def));
}

// Players' names are shown as they typed them, within a line's reach.
std::string player(const Json& rec) {
    return UiKit::printable(jstr(rec, "name"), 60);
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 3> STATUS{{
    {"materiais", "recebendo materiais"},
    {"obra", "em obra"},
    {"pronta", "pronta"},
}};

// The error of a failed reply, or the panel's own words when the reply names none.
std::string error_of(const Json& reply) {
    const std::string error = jstr(reply, "error");
    return error.empty() ? t(CityPanel::NO_ANSWER) : error;
}

constexpr int64_t MAX_TIER = 1'000'000;

// More units of one item than anyone carries: keeps a hostile reply's sums from overflowing.
constexpr int64_t MAX_UNITS = 1'000'000'000;

}  // namespace

// ---- Class-level rules -----------------------------------------------------------------------

std::string_view CityPanel::status_word(std::string_view status) {
    for (const auto& [id, word] : STATUS)
        if (id == status) return word;
    // For an unknown status the result points into the caller's own string, so it must not outlive
    // that string.
    return status;
}

std::string CityPanel::time_left(int64_t s) {
    s = std::max<int64_t>(0, s);
    // 93784 seconds give 26 h and 03 min; the 4 seconds left over are dropped. A negative time
    // reads as 0 h 00 min.
    return TextFormat::fill(t(" (falta %dh %02dmin)"), s / 3600, s % 3600 / 60);
}

std::map<std::string, int64_t, std::less<>> CityPanel::bag_counts(const Json& inventory) {
    std::map<std::string, int64_t, std::less<>> counts;
    for (const Json& r : jarr(inventory, "items")) {
        if (!r.is_object() || jstr(r, "location") != "bag") continue;
        // Missing fields read as 0, so a row that names neither rarity nor upgrade counts as
        // plain.
        if (jint(r, "rarity", 0) != 0 || jint(r, "upgrade", 0) != 0) continue;
        const std::string id = jstr(r, "item_id");
        if (id.empty()) continue;
        int64_t& n = counts[id];
        // Several rows of one item add up: 30 and 12 give 42. Each row is limited before the
        // addition and the sum after it, so the addition itself never passes 2,000,000,000. A row
        // without a quantity counts as one unit, and a negative one adds nothing.
        n = std::min(MAX_UNITS, n + std::clamp<int64_t>(jint(r, "qty", 1), 0, MAX_UNITS));
    }
    return counts;
}

std::string CityPanel::city_name(const std::string& city_id) {
    std::string name = jstr(GameData::instance().city(city_id), "name");
    // The game data's name comes first; an id it does not name is shown as it stands, except for
    // the sandbox.
    if (!name.empty()) return name;
    return city_id == "sandbox" ? "Sandbox" : city_id;
}

// ---- Building --------------------------------------------------------------------------------

CityPanel* CityPanel::open(Control* parent) {
    if (!parent) return nullptr;
    auto* panel = parent->add<CityPanel>();
    panel->set_name("CityPanel");
    panel->_build();
    // Comes after _build(), since the reply is drawn into the labels and list made there.
    // _request() refuses a panel outside the tree, so the parent must already be in it for the
    // city to be asked for.
    panel->_request("city_panel", Json::object());
    return panel;
}

// Asked before a request starts and after each await in _call(): the panel may have closed while a
// reply was on its way, and then nothing of it may be drawn or changed.
bool CityPanel::_gone() const {
    return _closing || is_queued_for_deletion() || !is_inside_tree();
}

void CityPanel::_build() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    MarginContainer* content = UiKit::screen(this);
    // The frame's corner "X" is the panel's only way out; named so it can be found.
    for (Control* c : child_controls())
        if (auto* b = dynamic_cast<Button*>(c)) b->set_name("Close");
    auto* col = static_cast<VBoxContainer*>(content->add_child(UiKit::vbox(5)));
    col->set_v_size_flags(SIZE_EXPAND_FILL);

    auto* head = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(6)));
    head->set_name("Header");
    auto* titles = static_cast<VBoxContainer*>(head->add_child(UiKit::vbox(2)));
    titles->set_h_size_flags(SIZE_EXPAND_FILL);
    // The title and the empty summary below it stand only until the first successful reply fills
    // them in.
    _head = static_cast<Label*>(titles->add_child(TradeRows::plain(t("Cidade"), 12, UiKit::GOLD)));
    _head->set_name("CityHead");
    _summary = static_cast<Label*>(titles->add_child(TradeRows::plain("", 8, UiKit::MUTED)));
    _summary->set_name("CitySummary");
    _summary->set_autowrap(true);
    _coins = static_cast<LineEdit*>(head->add_child(UiKit::line_edit("cash")));
    _coins->set_name("Coins");
    _coins->set_custom_minimum_size({70, 0});
    _give_coins = static_cast<Button*>(head->add_child(UiKit::button("Doar ao cofre")));
    _give_coins->set_name("DonateCoins");
    _give_coins->pressed.connect(this, [this] { donate_coins(); });
    head->add_child(UiKit::close_gap());

    auto* scroll = col->add<ScrollArea>();
    scroll->set_name("CityScroll");
    scroll->set_h_size_flags(SIZE_EXPAND_FILL);
    scroll->set_v_size_flags(SIZE_EXPAND_FILL);
    scroll->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    _list = scroll->add<VBoxContainer>();
    _list->set_name("CityRows");
    _list->set_h_size_flags(SIZE_EXPAND_FILL);
    _list->add_theme_constant_override("separation", 4);
}

// ---- Requests --------------------------------------------------------------------------------

void CityPanel::donate_coins() {
    // A press while a request is out is ignored whole: the typed amount stays for the next.
    if (_busy || _gone()) return;
    const int64_t coins = GameData::parse_cash(_coins->text());
    // An amount below 1 ends here with a notice: no request goes out and the field keeps its text.
    if (coins < 1) {
        UiKit::tell(t("Informe quanto doar, em cash (mínimo 1)."), false);
        return;
    }
    // _request() refuses for the same two reasons already ruled out above, so the field is cleared
    // only when the donation really goes out.
    _coins->set_text("");
    Json body = Json::object();
    body["coins"] = coins;
    _request("city_donate_coins", std::move(body));
}

void CityPanel::donate_items(const std::string& project_id, const std::string& item_id,
                             int64_t qty) {
    // No notice here, unlike the coin field: the quantity comes from a button, not from typing.
    if (qty < 1) return;
    Json body = Json::object();
    body["project_id"] = project_id;
    body["item_id"] = item_id;
    body["qty"] = qty;
    _request("city_donate_items", std::move(body));
}

void CityPanel::_request(std::string id, Json body) {
    if (_busy || _gone()) return;
    // Taken before the coroutine starts, so a second press cannot slip in ahead of the first
    // await.
    _busy = true;
    start(_call(std::move(id), std::move(body)));
}

// The arguments are taken by value because the coroutine outlives the call that started it;
// references would dangle after the first await.
Task<void> CityPanel::_call(std::string id, Json body) {
    const Json reply = co_await Net::instance().call_rpc(std::move(id), std::move(body));
    if (_gone()) co_return;
    // The bag is asked for even when the first reply failed. The panel stays busy across both
    // calls, so no donation can start from counts about to be replaced.
    const Json inventory = co_await Net::instance().call_rpc("inventory_get");
    _busy = false;
    if (_gone()) co_return;
    // A lost inventory is no empty bag: the counts drawn before stay.
    if (jbool(inventory, "ok", true)) {
        _bag = bag_counts(inventory);
        _bag_known = true;
    } else {
        UiKit::tell(error_of(inventory), false);
    }
    // A refused request only tells its error: the list stays as it was drawn, and the new bag
    // counts show with the next successful reply.
    if (!jbool(reply, "ok")) {
        UiKit::tell(error_of(reply), false);
        co_return;
    }
    if (const std::string text = jstr(reply, "text"); !text.empty()) UiKit::tell(text, true);
    // A donation's reply is drawn like the opening one, so it has to carry the whole city: fields
    // it lacks are drawn with their defaults.
    _draw(reply);
}

// ---- Drawing ---------------------------------------------------------------------------------

Label* CityPanel::_text(const std::string& text, float size, Color color, const char* name) {
    // Appends at the end of the list, so the order of the calls is the order on the screen.
    auto* label = static_cast<Label*>(_list->add_child(TradeRows::plain(text, size, color)));
    label->set_name(name);
    label->set_autowrap(true);
    return label;
}

void CityPanel::_draw(const Json& reply) {
    TradeRows::clear(_list);
    // Within reach of any real tier, so that the next one is always a number too.
    const int64_t tier = std::clamp<int64_t>(jint(reply, "tier", 1), -MAX_TIER, MAX_TIER);
    _head->set_text(TextFormat::fill(t("%s · tier %d"), city_name(jstr(reply, "city_id")), tier));
    std::string next = t(" (tier máximo)");
    // With tier 3, prosperity 120 and a goal of 500, the summary reads "120 / 500 para o tier 4".
    // A goal that is missing or not a number means the highest tier is reached.
    if (jhas(reply, "next_tier_goal") && reply.at("next_tier_goal").is_number())
        next =
            TextFormat::fill(t(" / %d para o tier %d"), amount(reply, "next_tier_goal"), tier + 1);
    _summary->set_text(
        TextFormat::fill(t("Prosperidade %d%s · Cofre %s · Sua contribuição %d · Banco %s"),
                         amount(reply, "prosperity"), next, money(amount(reply, "treasury_coins")),
                         amount(reply, "mine"), money(amount(reply, "bank_coins"))));

    _text(t("Obras"), 10, UiKit::GOLD, "WorksHeading");
    size_t works = 0;
    for (const Json& p : jarr(reply, "projects")) {
        // Counted before the type check, so malformed entries use up the limit too and a huge list
        // cannot keep the loop running.
        if (works++ >= MAX_PROJECTS) break;
        if (p.is_object()) _project(p);
    }

    _text(t("Maiores contribuintes"), 10, UiKit::GOLD, "TopHeading");
    const Json& top = jarr(reply, "top");
    if (top.empty()) {
        _text(TextFormat::fill(t("Ninguém contribuiu ainda. Doe materiais para as obras ou "
                                 "dinheiro ao cofre (1 ponto por cash; a cidade recebe até %d "
                                 "pontos por dia de cada jogador)."),
                               amount(reply, "daily_cap")),
              8, UiKit::MUTED, "NobodyYet");
    }
    size_t place = 0;
    for (const Json& e : top) {
        // The rank is the position in the reply: names are numbered in the order they arrive and
        // are not sorted here.
        if (place >= MAX_RANKED) break;
        _text(TextFormat::fill("%d. %s · %d", ++place, player(e), amount(e, "points")), 8,
              UiKit::TEXT, "TopLine");
    }
    const Json& by_level = jarr(reply, "top_level");
    // Without a level ranking its heading is left out too, whereas an empty contributor list gets
    // a line telling how to contribute.
    if (by_level.empty()) return;
    _text(t("Ranking por level"), 10, UiKit::GOLD, "LevelHeading");
    place = 0;
    for (const Json& e : by_level) {
        if (place >= MAX_RANKED) break;
        _text(TextFormat::fill(t("%d. %s · level %d"), ++place, player(e), amount(e, "level")), 8,
              UiKit::TEXT, "LevelLine");
    }
}

void CityPanel::_project(const Json& p) {
    const std::string status = jstr(p, "status");
    const std::string lock = jstr(p, "lock");
    const bool finished = status == "pronta";
    // A finished work ignores its lock, so it is shown in green and without the lock's text.
    const bool locked = !lock.empty() && !finished;
    std::string head = TextFormat::fill("%s · %s", t(jstr(p, "name")), t(status_word(status)));
    if (status == "obra" && jhas(p, "ends_in_s") && p.at("ends_in_s").is_number())
        head += time_left(jint(p, "ends_in_s", 0));
    if (locked) head += " · " + t(lock);
    _text(head, 9, finished ? UiKit::GREEN : locked ? UiKit::MUTED : UiKit::TEXT, "WorkHead");
    _text(TextFormat::fill(t("%s Custa %s do cofre e leva %d h depois dos materiais."),
                           t(jstr(p, "text")), money(amount(p, "coins")), amount(p, "hours")),
          7, UiKit::MUTED, "WorkAbout");
    // Only a work still receiving materials lists them; in the other stages its two lines are all
    // it gets.
    if (status != "materiais") return;
    const std::string project_id = jstr(p, "id");
    size_t shown = 0;
    for (const Json& m : jarr(p, "materials")) {
        if (shown++ >= MAX_MATERIALS) break;
        if (m.is_object()) _material(m, project_id, locked);
    }
}

void CityPanel::_material(const Json& m, const std::string& project_id, bool locked) {
    const std::string item_id = jstr(m, "item_id");
    const int64_t needed = amount(m, "needed");
    const int64_t delivered = amount(m, "delivered");
    // Compared before subtracting, so a delivery past the need, such as 12 of 10, leaves 0 and not
    // -2.
    const int64_t left = needed > delivered ? needed - delivered : 0;
    auto* row = static_cast<HBoxContainer*>(_list->add_child(UiKit::hbox(6)));
    row->set_name("Material_" + item_id);
    row->add_child(GameData::instance().icon_rect(item_id, ICON));
    const std::string name = jstr(GameData::instance().item(item_id), "name", item_id);
    auto* label = static_cast<Label*>(
        row->add_child(TradeRows::plain(TextFormat::fill("%s  %d/%d", name, delivered, needed), 8,
                                        left == 0 ? UiKit::GREEN : UiKit::TEXT)));
    label->set_name("MaterialLine");
    // Until an inventory reply has succeeded the bag is unknown, and a count of 0 would be a false
    // statement; the row then shows only the progress. A locked work shows its needs but takes no
    // donation.
    if (left == 0 || locked || !_bag_known) return;
    auto it = _bag.find(item_id);
    const int64_t carried = it == _bag.end() ? 0 : it->second;
    auto* in_bag = static_cast<Label*>(row->add_child(
        TradeRows::plain(TextFormat::fill(t("na mochila: %d"), carried), 8, UiKit::MUTED)));
    in_bag->set_name("InBag");
    // With 50 needed, 20 delivered and 45 carried, 30 are offered; with 12 carried, 12 are. As
    // something is still needed here, this is 0 only when none is carried, which is when the
    // button is disabled.
    const int64_t give = std::min(carried, left);
    auto* b =
        static_cast<Button*>(row->add_child(UiKit::button(TextFormat::fill(t("Doar %d"), give))));
    b->set_name("Donate");
    // The text is already translated and has its number filled in, so it must not be looked up
    // again.
    b->set_auto_translate(false);
    b->set_disabled(carried == 0);
    // The ids and the quantity are captured by value, since the reply they were read from is gone
    // by the time the button is pressed. The amount sent is thus the one on the button, even if
    // the bag counts have changed since.
    b->pressed.connect(
        this, [this, project_id, item_id, give] { donate_items(project_id, item_id, give); });
}
