/*
 * Shows one leaderboard at a time, chosen in a drop-down, and fetches it anew on each pick.
 * Opening builds the controls and starts the first load; pick changes _stat and loads again. Each
 * load empties the list, takes the next number from _loads and starts a task that hands its reply
 * to _on_reply, where the number decides whether it is still wanted. The frame must be built
 * before the first load, because loading works on _list.
 */
#include "client/scenes/world/ranking_panel.h"

#include <charconv>
#include <memory>
#include <utility>
#include <vector>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/ui/scroll_dropdown.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/vbox_container.h"

namespace {

std::string t(std::string_view text) {
    return Lang::instance().t(text);
}

Label* add_label(Control* parent, const std::string& text, float size, Color color) {
    auto* l = static_cast<Label*>(parent->add_child(UiKit::label(text, size, color)));
    l->set_auto_translate(false);  // composed from translated patterns, or a player's name
    return l;
}

}  // namespace

// ---- Rules -----------------------------------------------------------------------------------

std::string RankingPanel::season_name(std::string_view season) {
    const size_t dash = season.find('-');
    // Only a text with exactly one "-" is split; others are returned as they came. "2026-3" gives
    // the year "2026" and the month 3, which is MONTHS[2], "março".
    if (dash == std::string_view::npos || season.find('-', dash + 1) != std::string_view::npos)
        return std::string(season);
    const std::string_view year = season.substr(0, dash);
    const std::string_view month = UiKit::trimmed(season.substr(dash + 1));
    int64_t m = 1;
    const auto res = std::from_chars(month.data(), month.data() + month.size(), m);
    // On overflow from_chars leaves m as it was, so the value is chosen here: a month too large
    // for 64 bits ends as 12, just as "2026-13" does through the clamp.
    if (res.ec == std::errc::result_out_of_range) {
        m = month.starts_with('-') ? 1 : 12;
    } else if (res.ec != std::errc() || res.ptr != month.data() + month.size()) {
        // With trailing text, as in "2026-3x", m already holds 3, so it must be set back to 1.
        m = 1;
    }
    m = std::clamp<int64_t>(m, 1, 12);
    return TextFormat::fill(t("%s de %s"), t(MONTHS[size_t(m - 1)]), year);
}

Color RankingPanel::place_color(int64_t pos) {
    if (pos >= 1 && pos <= 3) return MEDALS[size_t(pos - 1)];
    return UiKit::MUTED;
}

std::string RankingPanel::grouped(int64_t value) {
    // The magnitude as unsigned: the lowest value has no positive twin.
    const bool negative = value < 0;
    // Subtracting from zero in unsigned arithmetic wraps in a defined way, while negating the
    // lowest int64_t would overflow.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    const std::string digits = std::to_string(magnitude);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A point goes in wherever the number of digits left is a multiple of three: for 1234567
        // before the digits at 1 and 4, where six and three are left. The test on i prevents a
        // leading point, as in 123.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

// ---- Opening -------------------------------------------------------------------------------

RankingPanel* RankingPanel::open(Control* parent) {
    if (!parent) return nullptr;
    auto* panel = parent->add<RankingPanel>();
    panel->set_name("RankingPanel");
    panel->_build_frame();
    panel->_load();
    return panel;
}

bool RankingPanel::_on_close() {
    if (_closing) return true;
    // Set before the signal, so a listener that closes the panel again returns at the first line
    // instead of emitting and freeing twice.
    _closing = true;
    closed.emit();
    queue_free();
    return true;
}

void RankingPanel::_build_frame() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    MarginContainer* content = UiKit::screen(this);
    auto* page = static_cast<VBoxContainer*>(content->add_child(UiKit::vbox(6)));
    page->set_name("RankingPage");
    page->set_h_size_flags(SIZE_EXPAND_FILL);
    auto* head = static_cast<HBoxContainer*>(page->add_child(UiKit::hbox(8)));
    add_label(head, t("Ranking"), 12, UiKit::GOLD);
    _board = head->add<ScrollDropdown>();
    _board->set_name("BoardPicker");
    _board->set_custom_minimum_size({PICKER_W, 0});
    // Entries are added in the order of BOARDS, so the index the drop-down reports is the index
    // pick looks up.
    for (const Board& b : BOARDS)
        _board->add_item(std::string(b.label));
    _board->item_selected.connect(this, [this](int64_t i) { pick(i); });
    _info = add_label(page, "", 8, UiKit::MUTED);
    _info->set_name("RankingInfo");
    _list = static_cast<VBoxContainer*>(page->add_child(UiKit::vbox(3)));
    _list->set_name("RankingList");
    _list->set_h_size_flags(SIZE_EXPAND_FILL);
}

void RankingPanel::pick(int64_t index) {
    // The negative test must come before the cast to size_t, which would turn -1 into a huge
    // number.
    if (_closing || index < 0 || size_t(index) >= BOARDS.size()) return;
    _stat = std::string(BOARDS[size_t(index)].stat);
    _board->select(index);
    _load();
}

void RankingPanel::_empty() {
    // The old lines go at the end of the frame: one of them may be under the pointer.
    std::vector<std::shared_ptr<Node>> gone;
    while (_list->child_count() > 0)
        gone.push_back(std::shared_ptr<Node>(_list->remove_child(_list->child(0))));
    // The deferred function does nothing when run; it only owns the removed nodes, which are freed
    // when it is destroyed. Shared pointers keep the lambda copyable, which unique ones would not.
    if (!gone.empty()) SceneTree::instance().defer([gone = std::move(gone)] {});
}

void RankingPanel::_load() {
    // The old board goes at once, so its lines are not read under the newly picked name while the
    // reply is out.
    _empty();
    start(_fetch(++_loads, _stat));
}

// Both parameters are taken by value: the coroutine goes on after _load has returned, and _stat
// may change while it waits.
Task<void> RankingPanel::_fetch(int64_t load, std::string stat) {
    Json body = Json::object();
    body["stat"] = std::move(stat);
    // The task dies with the screen: a reply after the close is never seen.
    const Json reply = co_await Net::instance().call_rpc("ranking", std::move(body));
    _on_reply(load, reply);
}

void RankingPanel::_on_reply(int64_t load, const Json& reply) {
    // A pick since this call went out owns the list now.
    if (_closing || load != _loads) return;
    // Emptied again although _load did so, because this method can also be called directly and
    // must not add to lines already drawn.
    _empty();
    if (!jbool(reply, "ok")) {
        std::string error = jstr(reply, "error");
        if (error.empty()) error = t("O servidor não respondeu.");
        add_label(_list, UiKit::printable(error, 200), 10, UiKit::RED)->set_name("RankingError");
        return;
    }
    // Since replies to older loads were dropped above, _stat is still the board this reply was
    // asked for.
    _info->set_text(_stat == "level"
                        ? t("Todos os tempos")
                        : TextFormat::fill(t("Temporada %s (zera no começo de cada mês)"),
                                           season_name(jstr(reply, "season"))));
    const Json& rows = jarr(reply, "rows");
    if (rows.empty()) {
        add_label(_list, t("Ninguém pontuou ainda nesta temporada. Seja o primeiro!"), 9,
                  UiKit::MUTED)
            ->set_name("RankingEmpty");
    }
    // Counts drawn lines, so entries that are not objects use up none of MAX_ROWS.
    size_t shown = 0;
    for (const Json& row : rows) {
        if (shown >= MAX_ROWS) break;
        if (!row.is_object()) continue;
        _line(row);
        ++shown;
    }
    const Json& mine = jget(reply, "mine");
    // The player's own line is added below a rule only when its place lies beyond the rows
    // received: with 100 rows, place 340 is added, while place 12 is already in the list.
    if (mine.is_object() && !mine.empty() && jint(mine, "pos") > int64_t(rows.size())) {
        auto* rule = _list->add<ColorRect>();
        rule->set_name("MineSeparator");
        rule->set_color(UiKit::EDGE);
        rule->set_custom_minimum_size({0, 1});
        _line(mine);
    }
}

// Draws both the ranked rows and the player's own line, which therefore need the same keys.
void RankingPanel::_line(const Json& row) {
    const int64_t pos = jint(row, "pos");
    const bool me = jbool(row, "me");
    auto* line = static_cast<HBoxContainer*>(_list->add_child(UiKit::hbox(6)));
    line->set_name("Place_" + std::to_string(pos));
    Label* place = add_label(line, TextFormat::fill("%d.", pos), 10, place_color(pos));
    place->set_name("Pos");
    place->set_custom_minimum_size({34, 0});
    place->set_horizontal_alignment(HAlign::RIGHT);
    // A player's name as its player wrote it: never looked up in the language table.
    Label* name = add_label(line, UiKit::printable(jstr(row, "name"), MAX_NAME_BYTES), 10,
                            me ? UiKit::GOLD : UiKit::TEXT);
    name->set_name("Name");
    name->set_ellipsis(true);
    name->set_h_size_flags(SIZE_EXPAND_FILL);
    // The row carries the vocation's id; its name comes from the game data and is then translated,
    // unlike the player's name.
    const std::string vocation = UiKit::printable(
        jstr(GameData::instance().vocation(jstr(row, "vocation")), "name"), MAX_NAME_BYTES);
    add_label(line, TextFormat::fill(t("%s · nível %d"), t(vocation), jint(row, "level", 1)), 8,
              UiKit::MUTED)
        ->set_name("Detail");
    // The level already stands in the detail text, so the level board has no value column.
    if (_stat == "level") return;
    Label* value = add_label(line, grouped(jint(row, "value")), 10, me ? UiKit::GOLD : UiKit::TEXT);
    value->set_name("Value");
    value->set_custom_minimum_size({70, 0});
    value->set_horizontal_alignment(HAlign::RIGHT);
}
