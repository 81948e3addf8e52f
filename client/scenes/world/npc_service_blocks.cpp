/*
 * Builds the buttons and text lines of one NPC conversation and keeps the changing ones current.
 * add() sends a service id to its builder, which puts controls into the body it is given; a press
 * sends an NPC action with the panel's NPC id and alters no player state here. Blocks that change
 * while the panel is open keep a pointer to their control, and null means the block was not added.
 * listen() looks at the tutorial and field pointers once, so it has to run after the services are
 * added. Signals are connected with the panel as receiver, because the handlers use both the panel
 * and this object.
 */
#include "client/scenes/world/npc_service_blocks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/records/field_mission.h"
#include "client/core/records/story_record.h"
#include "client/core/records/tutorial_record.h"
#include "client/core/text_format.h"
#include "client/scenes/world/npc_panel.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/vbox_container.h"

namespace {

constexpr float BUTTON_WIDTH = 200.0f;

// Formats are translated before TextFormat::fill puts the values in, so the lookup key is the text
// with its placeholders still in it.
std::string t(std::string_view text) {
    return Lang::instance().t(text);
}

const Json& character() {
    return Account::instance().character;
}

// The digits of a whole amount with "." between groups of three, without any unit.
std::string grouped(int64_t amount) {
    // The sign is kept apart and put back at the end, so the grouping works on digits only.
    const bool negative = amount < 0;
    // The magnitude of the most negative value does not fit; its digits are spelt out instead.
    std::string digits = amount == std::numeric_limits<int64_t>::min()
                             ? std::string("9223372036854775808")
                             : std::to_string(negative ? -amount : amount);
    std::string out;
    const size_t lead = digits.size() % 3;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (i - lead) % 3 == 0) out += '.';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

// The translated name of a zone of the world table, else its id.
std::string zone_name(std::string_view id) {
    // The first zone with this id wins. A zone without a name falls back to its id, and an unknown
    // id comes back untranslated.
    for (const Json& z : jarr(GameData::instance().world, "zones"))
        if (jstr(z, "id") == id) return t(jstr(z, "name", id));
    return std::string(id);
}

Label* add_text(VBoxContainer* body, const std::string& name, const std::string& text,
                Color color = UiKit::MUTED) {
    auto* label = static_cast<Label*>(body->add_child(UiKit::wrapped(text, 8, color)));
    label->set_name(name);
    // Callers pass text that is already translated and filled in, so the label must not look it up
    // again.
    label->set_auto_translate(false);
    return label;
}

// A stats or profile figure that may come as a real; a huge or broken one cannot overflow.
int64_t whole(const Json& rec, std::string_view key, int64_t def) {
    // The clamp comes before the cast because converting a double outside the int64_t range is
    // undefined. Whole numbers up to 1e15 are exact in a double, so the limit costs no precision;
    // a fraction is cut toward zero, 12.9 giving 12.
    const double v = jnum(rec, key, static_cast<double>(def));
    constexpr double LIMIT = 1e15;
    return static_cast<int64_t>(std::clamp(v, -LIMIT, LIMIT));
}

}  // namespace

std::string NpcServiceBlocks::price_text(int64_t amount) {
    // The free cases go first, so format_price only gets amounts above zero. A price computed as
    // 0, such as an early respec, therefore reads as free without a case of its own.
    if (amount <= 0 || jstr(character(), "realm") == "sandbox") return t("grátis");
    return GameData::format_price(amount);
}

// The result refers into the given array, so it is valid only as long as that array. With bands 1
// to 10 and 10 to 20, level 10 gets the second because max is exclusive, level 0 keeps the first,
// and level 25 gets the last.
const Json& NpcServiceBlocks::dropship_band(const Json& bands, int64_t level) {
    if (!bands.is_array() || bands.empty()) return jempty();
    const Json* chosen = &bands.front();
    // There is no break on purpose of the rule that a later band wins where two overlap; a level
    // in a gap between bands keeps the first one.
    for (const Json& band : bands) {
        if (jint(band, "min", 1) <= level && level < jint(band, "max", 10)) chosen = &band;
    }
    if (level >= jint(bands.back(), "max", 10)) chosen = &bands.back();
    return *chosen;
}

// Walks the story steps in order with k as the position; a step counts as passed when the player's
// step number is greater than k. Passing "a4_entrega" opens sector 1, and passing a step whose id
// starts with BOSS opens the sector after the number that follows. So "a5_chefe2" opens sector 3,
// while "a5_chefe5" gives 6 and is cut to 5 at the return.
int NpcServiceBlocks::tower_sectors_open() {
    const StoryRecord story(Net::instance().story);
    // Any "done" at all means the story is over, whatever value the server gave it.
    const int64_t step = story.done_present() ? (int64_t{1} << 30) : story.step();
    constexpr std::string_view BOSS = "a5_chefe";
    int64_t open = 0;
    int64_t k = 0;
    for (const Json* s : GameData::instance().story_steps()) {
        const std::string id = jstr(*s, "id");
        if (id == "a4_entrega" && step > k) open = std::max<int64_t>(open, 1);
        if (id.rfind(BOSS, 0) == 0 && step > k) {
            int64_t n = 0;
            // Reads the digits right after the prefix and stops at the first other character.
            // Capping n in each round keeps a long run of digits from overflowing; no digits
            // leaves n at 0, which opens sector 1.
            for (size_t i = BOSS.size(); i < id.size() && id[i] >= '0' && id[i] <= '9'; ++i)
                n = std::min<int64_t>(n * 10 + (id[i] - '0'), TOWER_SECTORS);
            // Taking the maximum makes the result independent of the order in which the passed
            // steps appear.
            open = std::max(open, n + 1);
        }
        ++k;
    }
    return static_cast<int>(std::min<int64_t>(open, TOWER_SECTORS));
}

// Makes a button whose press sends one NPC action. The text may be empty when refresh_prices is
// going to fill it; the button is returned so that callers can keep or disable it.
Button* NpcServiceBlocks::_action_button(VBoxContainer* body, const std::string& name,
                                         std::string text, std::string action, std::string arg) {
    auto* b = static_cast<Button*>(body->add_child(UiKit::button(std::move(text), BUTTON_WIDTH)));
    b->set_name(name);
    b->set_auto_translate(false);
    // The strings are moved into the handler because the parameters end with this call, while the
    // press comes later. Capturing this relies on the panel owning this object and being the
    // receiver.
    b->pressed.connect(&_panel, [this, action = std::move(action), arg = std::move(arg)] {
        if (_panel.closing()) return;
        Net::instance().send_npc_action(_panel.npc().id, action, arg);
    });
    return b;
}

// Reads the story record at the moment of the call and connects to no story signal, so the button
// reflects the step the player was on when the conversation was built.
void NpcServiceBlocks::add_story_button(VBoxContainer* body) {
    const StoryRecord story(Net::instance().story);
    if (story.done()) return;
    const Json& step = GameData::instance().story_step(story.step());
    const std::string kind = jstr(step, "kind");
    if (step.empty() || (kind != "talk" && kind != "deliver")) return;
    // The step names an NPC kind, not an id, so each NPC of that kind offers the button.
    if (jstr(step, "npc") != _panel.npc().kind) return;
    auto* b = static_cast<Button*>(body->add_child(
        UiKit::button(TextFormat::fill(t("Conversar: %s"), t(jstr(step, "title"))), BUTTON_WIDTH)));
    b->set_name("story");
    b->set_auto_translate(false);
    b->set_text_color(UiKit::GOLD);
    b->pressed.connect(&_panel, [this] {
        if (_panel.closing()) return;
        // The send has to come before the close: _on_close frees the panel, and this handler must
        // not use the panel or this object after that.
        Net::instance().send_npc_action(_panel.npc().id, "story", "");
        _panel._on_close();
    });
}

// Heal, respec and repair start with an empty text and get their wording and enabled state from
// refresh_prices at the end. An unknown id returns before that and leaves the body untouched, so
// the caller can try the id elsewhere.
bool NpcServiceBlocks::add(const std::string& id, VBoxContainer* body) {
    if (id == "heal") {
        _heal = _action_button(body, id, "", "heal");
    } else if (id == "bless") {
        _add_blessings(body);
    } else if (id == "respec") {
        _respec = _action_button(body, id, "", "respec");
    } else if (id == "repair") {
        _repair = _action_button(body, id, "", "repair");
    } else if (id == "dropship") {
        _add_dropship(body);
    } else if (id == "field") {
        // The container is stored before the refresh because _refresh_field does nothing while
        // _field is null. It keeps the block's place in the body when its contents are rebuilt.
        _field = body->add<VBoxContainer>();
        _field->set_name("Field");
        _refresh_field();
    } else if (id == "tutorial") {
        _tutorial = add_text(body, "Tutorial", "", UiKit::TEXT);
        _refresh_tutorial();
        _action_button(body, id, t("O que devo fazer?"), "tutorial");
    } else if (id == "tower") {
        _action_button(body, id, t("Entrar na Torre"), "tower");
    } else if (id == "elevator") {
        _add_elevator(body);
    } else if (id == "guide") {
        _add_guide(body);
    } else if (id == "city_info") {
        _add_city_text(body);
    } else {
        return false;
    }
    refresh_prices();
    return true;
}

void NpcServiceBlocks::listen() {
    Net& net = Net::instance();
    // The closing check keeps a panel on its way out from showing the notice. The other handlers
    // have no such check, since they only redraw controls.
    net.system_message.connect(&_panel, [this](bool ok, std::string text, std::string) {
        if (_panel.closing()) return;
        UiKit::tell(text, ok);
        refresh_prices();
    });
    net.stats_changed.connect(&_panel, [this](const Json&) { refresh_prices(); });
    net.profile_changed.connect(&_panel, [this](const Json&) { refresh_prices(); });
    // These two are connected only if their block was added; both refresh methods also return
    // early on a null pointer.
    if (_tutorial)
        net.tutorial_changed.connect(&_panel, [this](const Json&) { _refresh_tutorial(); });
    if (_field) net.field_changed.connect(&_panel, [this](const Json&) { _refresh_field(); });
}

// Can be called at any time, since each part is skipped while its button is null. The figures are
// for display: a press sends no price along.
void NpcServiceBlocks::refresh_prices() {
    const Net& net = Net::instance();
    const Json& npcs = GameData::instance().npcs;
    if (_heal) {
        const double lost = jnum(net.my_stats, "hp_max") - jnum(net.my_stats, "hp");
        // Rounding up makes a partly lost point count as a whole one: with 100 at most and 87.4
        // left, 12.6 is lost and 13 is shown and priced.
        const int64_t missing =
            static_cast<int64_t>(std::clamp(std::ceil(lost), 0.0, 1e12));  // NaN clamps to 0
        if (missing == 0) {
            _heal->set_text(t("Vida cheia"));
            _heal->set_disabled(true);
        } else {
            const int64_t per_hp = whole(npcs, "heal_coins_per_hp", 0);
            // The minimum applies to small wounds: with 3 coins per point and a minimum of 50, 13
            // points cost 50 instead of 39, while 40 points cost 120.
            const int64_t cost = std::max(whole(npcs, "heal_min_coins", 0), missing * per_hp);
            _heal->set_text(
                TextFormat::fill(t("Curar %d de vida (%s)"), missing, price_text(cost)));
            // Enabled again explicitly, because an earlier refresh at full life may have disabled
            // the button.
            _heal->set_disabled(false);
        }
    }
    if (_respec) {
        const int64_t level = whole(net.my_stats, "level", 1);
        // Past the free limit the price covers the whole level, not just the levels above it. With
        // a limit of 10 and 100 coins per level, level 10 pays nothing and level 11 pays 1100.
        const int64_t cost = level <= whole(npcs, "respec_free_until_level", 0)
                                 ? 0
                                 : whole(npcs, "respec_coins_per_level", 0) * level;
        _respec->set_text(
            TextFormat::fill(t("Devolver todos os pontos de atributo (%s)"), price_text(cost)));
    }
    if (_repair) {
        // The cost comes ready in the profile. The raw amount decides whether there is anything to
        // repair, so a sandbox player with worn gear still gets an active button, marked as free.
        const int64_t cost = whole(net.my_profile, "repair_all_coins", 0);
        if (cost <= 0) {
            _repair->set_text(t("Nada precisa de conserto"));
            _repair->set_disabled(true);
        } else {
            _repair->set_text(
                TextFormat::fill(t("Consertar tudo o que está equipado (%s)"), price_text(cost)));
            _repair->set_disabled(false);
        }
    }
}

// The buttons are not kept in members, so refresh_prices leaves them as built: the price and the
// active state are those of the moment the block was added.
void NpcServiceBlocks::_add_blessings(VBoxContainer* body) {
    const bool divine_on = jint(Net::instance().my_profile, "divine") == 1;
    int i = 0;
    for (const Json& b : jarr(GameData::instance().npcs, "blessings")) {
        if (!b.is_object()) continue;
        const std::string name = t(jstr(b, "name"));
        const std::string price = price_text(whole(b, "price_coins", 0));
        const bool divine = jbool(b, "divine", false);
        std::string text;
        if (divine && divine_on) {
            text = TextFormat::fill(t("%s (ativa)"), name);
        } else if (divine) {
            text = TextFormat::fill(t("%s: a próxima morte não tira nada (%s)"), name, price);
        } else {
            text = TextFormat::fill(t("%s: +%d%% por %d min (%s)"), name, whole(b, "pct", 0),
                                    whole(b, "minutes", 0), price);
        }
        // The counter moves only for valid entries, so the names run without gaps. It serves the
        // name alone; the action carries the blessing's own id.
        Button* button =
            _action_button(body, "bless_" + std::to_string(i++), text, "bless", jstr(b, "id"));
        if (divine && divine_on) button->set_disabled(true);
    }
}

// Shows one of three states, chosen once when the block is built: no dropship record gives the
// offer with an accept button, a picked one gives the delivery button, and one still lying out
// gives its place and the time left, without a button.
void NpcServiceBlocks::_add_dropship(VBoxContainer* body) {
    const Net& net = Net::instance();
    add_text(body, "DropshipTitle", t("Dropship de recursos"), UiKit::GOLD);
    const Json& ship = net.dropship;
    if (!ship.is_object() || ship.empty()) {
        int64_t level = 1;
        // The character record is asked first, then the stats; with neither, level 1 selects the
        // band.
        if (jhas(character(), "level")) {
            level = jint(character(), "level", 1);
        } else if (jhas(net.my_stats, "level")) {
            level = jint(net.my_stats, "level", 1);
        }
        const Json& dropship = GameData::instance().dropship;
        const Json& band = dropship_band(jarr(dropship, "bands"), level);
        std::string zones;
        for (const Json& z : jarr(band, "zones")) {
            const std::string id = as_str(z);
            if (!zones.empty()) zones += ", ";
            // "@city" is a marker in the zone list and not a zone id, so it must be caught before
            // the name lookup.
            zones += id == "@city" ? t("esta cidade") : zone_name(id);
        }
        const Json& reward = jobj(band, "reward");
        add_text(body, "DropshipText",
                 t("Uma caixa de recursos caiu de paraquedas. Encontre e traga para cá sem "
                   "morrer: bandidos e criminosos vão atrás de você."));
        add_text(body, "DropshipBand",
                 TextFormat::fill(t("Nível %d a %d · onde pode cair: %s"), jint(band, "min", 1),
                                  jint(band, "max", 10), zones));
        add_text(body, "DropshipReward",
                 TextFormat::fill(
                     t("Recompensa: %s cash, %d de XP e os recursos da caixa · tempo: %d min"),
                     grouped(jint(reward, "coins", 0)), jint(reward, "xp", 0),
                     jint(dropship, "time_limit_s", 1200) / 60));
        _action_button(body, "dropship_accept", t("Aceitar a missão do dropship"),
                       "dropship_accept");
    } else if (jbool(ship, "picked", false)) {
        add_text(body, "DropshipText", t("Você trouxe o dropship!"));
        _action_button(body, "dropship_deliver", t("Entregar o dropship"), "dropship_deliver");
    } else {
        // The time is taken once and split into minutes and two-digit seconds: 125 seconds read as
        // 2:05.
        const int64_t left = net.dropship_left_s();
        add_text(body, "DropshipText",
                 TextFormat::fill(t("O dropship está em %s (x: %d - y: %d). Faltam %d:%02d."),
                                  jstr(ship, "zone_name"), jint(ship, "x"), jint(ship, "y"),
                                  left / 60, left % 60));
    }
}

// Offers each open sector except the one the player stands in. With three sectors open and the
// player in "torre_2", buttons 1 and 3 appear. Sector 2 is labelled with floors 21 to 40, from (2
// - 1) * 20 + 1 to 2 * 20, and the sector number goes out as the action's argument.
void NpcServiceBlocks::_add_elevator(VBoxContainer* body) {
    std::string here = jstr(character(), "zone_id");
    // The zone known to Net stands in when the character record carries none.
    if (here.empty()) here = Net::instance().zone_id;
    const int open = tower_sectors_open();
    for (int k = 1; k <= open; ++k) {
        if (here == "torre_" + std::to_string(k)) continue;
        _action_button(body, "elevator_" + std::to_string(k),
                       TextFormat::fill(t("Elevador: Setor %d (andares %d–%d)"), k,
                                        (k - 1) * FLOORS_PER_SECTOR + 1, k * FLOORS_PER_SECTOR),
                       "elevator", std::to_string(k));
    }
}

void NpcServiceBlocks::_add_guide(VBoxContainer* body) {
    int i = 0;
    // The running number only tells the labels' names apart; the lines keep the order of the
    // table.
    for (const Json& entry : jarr(GameData::instance().npcs, "guide"))
        add_text(body, "Guide_" + std::to_string(i++), "• " + t(jstr(entry, "text")), UiKit::TEXT);
}

void NpcServiceBlocks::_add_city_text(VBoxContainer* body) {
    std::string name = jstr(GameData::instance().city(jstr(character(), "city_id")), "name");
    // An unknown city or one without a name shows as "?", so the sentence does not end up with a
    // hole.
    if (name.empty()) name = "?";
    add_text(body, "CityText",
             TextFormat::fill(
                 t("Você é morador de %s. A cidade sobe de tier com a prosperidade que todos "
                   "juntam: doações para as obras, doações ao cofre, missões e as vendas no "
                   "mercado. No painel estão as obras, o que falta e quem mais contribuiu."),
                 t(name)));
}

// Rewrites the whole text from the current record. The finished state is tested first, so it wins
// whatever step the record still holds; step 0 then means that no mission has begun.
void NpcServiceBlocks::_refresh_tutorial() {
    if (!_tutorial) return;
    const Net& net = Net::instance();
    const TutorialRecord rec(net.tutorial);
    std::string text;
    if (rec.over()) {
        text = t("Você já terminou o tutorial. Boa sorte lá fora!");
    } else if (rec.step(0) == 0) {
        text = t("Toque em 'O que devo fazer?' para começar as missões da ilha.");
    } else {
        // The instructor's latest line is quoted above the mission, and only while a mission is
        // running.
        if (!net.tutorial_line.empty()) text = "\"" + t(net.tutorial_line) + "\"\n\n";
        const Json& step = GameData::instance().tutorial_step(rec.id());
        // The local table's wording comes first; the title and text carried by the record fill in
        // when the table lacks them.
        const std::string title = jstr(step, "title", rec.title());
        const std::string body = jstr(step, "text", rec.text());
        text += TextFormat::fill(t("Missão %d/%d: %s"), rec.step(0), rec.total(), t(title)) + "\n" +
                t(body);
    }
    _tutorial->set_text(text);
}

// Rebuilds the block from nothing on each call, so a new record can change which lines and buttons
// exist. The states are tested in order, finished, not accepted, running, and the first two return
// early.
void NpcServiceBlocks::_refresh_field() {
    if (!_field) return;
    // Removal takes child 0 until none is left, because the remaining children move up after each
    // one. Without this step the lines of every refresh would pile up.
    while (_field->child_count() > 0)
        _field->remove_child(_field->child(0));
    // The mission is looked up by the NPC's kind, so givers of the same kind show the same one.
    const Json m = Net::instance().field_mission(_panel.npc().kind);
    // Without a record the giver's own kind decides what line it hands out.
    const std::string kind = jhas(m, "kind")
                                 ? jstr(m, "kind")
                                 : (_panel.npc().kind == "delegado" ? "capture" : "rescue");
    const bool capture = kind == "capture";
    const FieldMission mission(m);
    add_text(_field, "FieldTitle", t(capture ? "Mandados de captura" : "Chamados de resgate"),
             UiKit::GOLD);
    if (mission.done()) {
        add_text(_field, "FieldLine", t("Todas as missões desta linha estão completas."));
        return;
    }
    if (!mission.accepted()) {
        add_text(_field, "FieldLine",
                 TextFormat::fill(t("Level %d: nenhuma missão aceita."), mission.level()));
        _action_button(_field, "field_accept", t(capture ? "Aceitar mandado" : "Aceitar chamado"),
                       "field_accept");
        return;
    }
    add_text(_field, "FieldLine",
             TextFormat::fill(t("Level %d: %d/%d em %s."), mission.level(), mission.progress(),
                              mission.needed(), zone_name(mission.zone())));
    add_text(_field, "FieldHint",
             t(capture ? "Equipe as algemas no encaixe da ferramenta: o golpe final prende o "
                         "foragido."
                       : "Leve um machado de bombeiro, machado de resgate ou halligan na mão "
                         "para abrir os escombros."));
    // Turning in is offered only once the mission is complete, while giving up stays possible for
    // as long as it is accepted.
    if (mission.complete()) _action_button(_field, "field_turnin", t("Entregar"), "field_turnin");
    _action_button(_field, "field_cancel", t("Desistir"), "field_cancel");
}
