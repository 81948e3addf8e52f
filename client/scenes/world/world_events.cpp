/*
 * Turns pushed JSON events into feed lines, rising texts, sounds and HUD updates. Gathering and
 * loot each have two handlers, one for the feed and one for the rest, and both draw their item
 * texts from item_rows. Carried cash passes through the account's character record: a loot writes
 * it there and the money line is then redrawn from it. Sounds leave through a replaceable
 * function. Missing numbers read as defaults, and absent HUD parts are skipped.
 */
#include "client/scenes/world/world_events.h"

#include <array>
#include <utility>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/scenes/world/world.h"
#include "client/scripts/sound.h"
#include "client/scripts/zone_map.h"
#include "client/ui/notify_feed.h"
#include "client/ui/status_hud.h"
#include "client/scenes/world/world_hud.h"
#include "engine/host/host.h"
#include "engine/ui/label.h"

namespace {

// A sound and the word pieces that choose it. Rules with fewer than five words leave the remaining
// slots empty.
struct SoundRule {
    std::string_view sound;
    std::array<std::string_view, 5> words;
};
// First match wins; a kind matching none sounds like plants.
constexpr std::array<SoundRule, 3> GATHER_SOUNDS{{
    {"chop", {"arvore", "madeira", "galho"}},
    {"mine", {"rocha", "veio", "pedra", "minerio", "cristal"}},
    {"scrap", {"entulho", "sucata", "barril", "carro"}},
}};
constexpr std::string_view OTHER_GATHER_SOUND = "herb";

}  // namespace

WorldEvents::WorldEvents(World& world)
    : _w(world), _play([](std::string_view name, std::optional<Vec2> at, double db, double jitter) {
          Sound::play(name, at, db, jitter);
      }) {}

std::string WorldEvents::item_name(const std::string& id) {
    return jstr(GameData::instance().item(id), "name", id);
}

// The flag name_first must match the order of the placeholders in the pattern, translations
// included: "+%d %s" takes false, "%s ×%d" takes true. Anything but an array gives no lines.
std::vector<std::string> WorldEvents::item_rows(const Json& rows, const std::string& pattern,
                                                bool name_first) {
    std::vector<std::string> out;
    if (!rows.is_array()) return out;
    size_t valid = 0;
    for (const Json& row : rows) {
        if (!row.is_array() || row.size() < 2 || !row[0].is_string()) continue;
        // Counting goes on past the limit so that the last line can tell the rest: ten valid rows
        // give eight texts and "… +2". Malformed rows do not count.
        if (++valid > MAX_ITEM_ROWS) continue;
        const std::string name = item_name(row[0].get<std::string>());
        const int64_t qty = as_int(row[1], 0);
        out.push_back(name_first ? TextFormat::fill(pattern, name, qty)
                                 : TextFormat::fill(pattern, qty, name));
    }
    if (valid > MAX_ITEM_ROWS) out.push_back("… +" + std::to_string(valid - MAX_ITEM_ROWS));
    return out;
}

// ---- Gathering ------------------------------------------------------------------------------

void WorldEvents::on_gathered_lines(const Json& event) {
    NotifyFeed* feed = _w.notify_feed();
    if (!feed) return;
    feed->add_lines(item_rows(jarr(event, "items"), Lang::instance().t("Coletou %s × %d"), true));
}

void WorldEvents::on_gathered(const Json& event) {
    // Missing coordinates read as 0. Tile (3, 2) puts the text at x = 3 * 32 + 16 = 112 and y =
    // 64.
    const Vec2i tile{static_cast<int>(jint(event, "x", 0)), static_cast<int>(jint(event, "y", 0))};
    // The top centre of the node's tile: the text rises from above the node, not from it.
    const Vec2 at{static_cast<float>(tile.x) * TILE + TILE / 2.0f,
                  static_cast<float>(tile.y) * TILE};
    play_gather_sound(tile, at, OWN_GATHER_DB);
    const std::vector<std::string> lines =
        item_rows(jarr(event, "items"), Lang::instance().t("+%d %s"), false);
    // Also reached when every row was malformed, so the player still sees an answer over the node.
    if (lines.empty()) {
        _w._float_text(at, "...", NOTHING_FOUND);
        return;
    }
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    _w._float_text(at, text, GATHER_GREEN);
}

// Matches pieces of the kind's name, so a kind containing "pedra" anywhere gives "mine". One
// containing both "madeira" and "carro" gives "chop", the earlier rule. A null map or a tile
// without a node leaves the kind empty and ends at the fallback.
std::string WorldEvents::gather_sound(const ZoneMap* map, Vec2i tile) {
    std::string kind;
    if (map) {
        const auto it = map->nodes.find(tile);
        if (it != map->nodes.end()) kind = it->second;
    }
    for (const SoundRule& rule : GATHER_SOUNDS) {
        for (std::string_view word : rule.words) {
            // An empty word is found in any string; without this test the unused slots of the
            // first rule would match every kind.
            if (!word.empty() && kind.find(word) != std::string::npos)
                return std::string(rule.sound);
        }
    }
    return std::string(OTHER_GATHER_SOUND);
}

void WorldEvents::play_gather_sound(Vec2i tile, Vec2 at, double db) {
    if (_play) _play(gather_sound(_w._map.get(), tile), at, db, 0.08);
}

// ---- Loot, stats and money ------------------------------------------------------------------

void WorldEvents::on_loot_lines(const Json& event) {
    NotifyFeed* feed = _w.notify_feed();
    if (!feed) return;
    const Lang& lang = Lang::instance();
    std::vector<std::string> lines;
    if (const int64_t xp = jint(event, "xp", 0); xp > 0)
        lines.push_back(TextFormat::fill(lang.t("+%d de XP"), xp));
    if (const int64_t coins = jint(event, "coins", 0); coins > 0)
        lines.push_back(TextFormat::fill(lang.t("+%s de cash"), format_cash(coins)));
    for (std::string& line : item_rows(jarr(event, "items"), lang.t("Loot: %s × %d"), true))
        lines.push_back(std::move(line));
    feed->add_lines(lines);
}

void WorldEvents::on_loot(const Json& event) {
    if (jhas(event, "carried")) {
        Json& character = Account::instance().character;
        // Writing by key needs an object, so a record of any other type is replaced by an empty
        // one.
        if (!character.is_object()) character = Json::object();
        // The event carries the new total, which replaces the old value and is not added to it.
        character["cash_carried_coins"] = jint(event, "carried", 0);
        update_money();
    }
    // A loot left on the ground has been told by its feed lines already.
    if (jint(event, "dropped", 0) == 1) return;

    const Lang& lang = Lang::instance();
    const int64_t coins = jint(event, "coins", 0);
    const int64_t level_up = jint(event, "level_up", 0);
    // Experience is listed even at 0, unlike in the feed, so the summary is never empty.
    std::vector<std::string> parts{TextFormat::fill(lang.t("+%d XP"), jint(event, "xp", 0))};
    if (coins > 0)
        parts.push_back(TextFormat::fill(lang.t("+%s na mochila"), GameData::format_price(coins)));
    for (std::string& part : item_rows(jarr(event, "items"), lang.t("%s ×%d"), true))
        parts.push_back(std::move(part));
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : " · ") + part;

    // One sound at most: a level-up silences the coins. The level shown is read from the current
    // stats, while the event's value only tells that a level was gained.
    if (level_up > 0) {
        _play("levelup", std::nullopt, 0.0, 0.0);
        text += "\n" + TextFormat::fill(lang.t("Subiu para o nível %d!"),
                                        jint(Net::instance().my_stats, "level", 0));
    } else if (coins > 0) {
        _play("coins", std::nullopt, COINS_DB, 0.08);
    }
    _w._on_system(true, text);
}

void WorldEvents::on_stats(const Json& stats) {
    WorldHud* hud = _w.hud();
    if (hud && hud->status_hud()) hud->status_hud()->set_stats(stats);
}

// Whoever changes the carried cash must write the record before calling this. A missing amount
// shows as 0.
void WorldEvents::update_money() {
    Label* line = _w.money_line();
    if (!line) return;
    const int64_t cash = jint(Account::instance().character, "cash_carried_coins", 0);
    line->set_text(TextFormat::fill(Lang::instance().t("Cash: %s"), format_cash(cash)));
}

std::string WorldEvents::format_cash(int64_t amount) {
    const bool negative = amount < 0;
    // The magnitude as unsigned, so that the most negative amount has one too.
    const uint64_t magnitude =
        negative ? uint64_t(0) - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
    const std::string digits = std::to_string(magnitude);
    std::string out;
    const size_t n = digits.size();
    for (size_t k = 0; k < n; ++k) {
        // A dot goes in wherever a multiple of three digits remains: 1234567 has seven, so dots
        // precede the digits at k = 1 and k = 4, giving "1.234.567". The test on k keeps 123 from
        // starting with a dot.
        if (k > 0 && (n - k) % 3 == 0) out += '.';
        out += digits[k];
    }
    return negative ? "-" + out : out;
}

// ---- Automation and notices -----------------------------------------------------------------

void WorldEvents::on_auto_changed(AutoModes modes) {
    _w._show_auto_switches(modes.hunting, modes.exploring, modes.gathering);
    // A phone that dims and locks mid-hunt stops the game; awake only while something runs.
    Host::instance().set_keep_screen_on(modes.any());
}

// Without a feed the notice is dropped, not kept for later.
void WorldEvents::notify(const std::string& text) {
    if (NotifyFeed* feed = _w.notify_feed()) feed->add(text);
}
