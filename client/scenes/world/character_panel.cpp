/*
 * Builds the character sheet from the profile, stats and character held by the network and account
 * objects, with names from the game tables. Planned attribute points gather in `_pending`, and a
 * change to them, to the profile or to the money replaces the whole body, while the footer stays.
 * Pushed skill progress takes a lighter path and only updates the rows already shown. The label,
 * button and row pointers kept by the panel belong to the current body, so they are good only
 * until the next rebuild.
 */
#include "client/scenes/world/character_panel.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <utility>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/records/profile_record.h"
#include "client/core/records/stats_record.h"
#include "client/core/text_format.h"
#include "client/scenes/world/abilities_panel.h"
#include "client/scenes/world/bestiary_panel.h"
#include "client/scenes/world/ranking_panel.h"
#include "client/scenes/world/titles_panel.h"
#include "engine/core/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/vbox_container.h"

namespace {

std::string t(std::string_view text) {
    return Lang::instance().t(text);
}

// Server names shown on one label are kept short and printable.
constexpr size_t MAX_SHOWN_BYTES = 80;

Label* add_label(Control* parent, const std::string& text, float size, Color color) {
    auto* l = static_cast<Label*>(parent->add_child(UiKit::label(text, size, color)));
    // The text comes in already translated, or is a name or number; a second translation could
    // change a player's name that happens to match a phrase.
    l->set_auto_translate(false);
    return l;
}

// A small framed box holding one line.
Label* add_box(Control* parent, const std::string& text, float size, Color color,
               const std::string& name) {
    auto* box = parent->add<PanelContainer>();
    box->set_name(name);
    box->add_theme_stylebox_override("panel", UiKit::_box(UiKit::PANEL, UiKit::EDGE, 1, 3));
    box->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    Label* l = add_label(box, UiKit::printable(text, MAX_SHOWN_BYTES), size, color);
    // Boxes share their row's width, so a long name is cut with an ellipsis. The label is
    // returned, not the box around it.
    l->set_ellipsis(true);
    return l;
}

std::string weapon_name(const ProfileRecord& p) {
    const WornItem held = p.weapon();
    // Empty hands show the word for a punch; a held item whose record has no name shows "?".
    if (!held.present()) return t("Soco");
    return UiKit::printable(jstr(GameData::instance().item(held.item_id()), "name", "?"),
                            MAX_SHOWN_BYTES);
}

// Server values are whole numbers of any size: a sum never wraps.
int64_t sum(int64_t a, int64_t b) {
    int64_t out = 0;
    // Only two numbers of the same sign can overflow, so the sign of `a` tells which end to stop
    // at: INT64_MAX plus 1 stays INT64_MAX.
    if (__builtin_add_overflow(a, b, &out)) return a > 0 ? INT64_MAX : INT64_MIN;
    return out;
}

bool used(const Json& progress) {
    // Level 1 with no experience counts as never used; such rows are drawn muted.
    const SkillProgress s(progress);
    return s.level() > 1 || s.xp() > 0;
}

}  // namespace

// ---- Rules -----------------------------------------------------------------------------------

Json CharacterPanel::save_body(const Json& profile, const std::map<std::string, int64_t>& pending) {
    // The server takes the values before title and house bonuses: the current values already
    // hold them, and sending those would add the bonuses into the base on every save.
    const Json& attrs = jobj(profile, "attrs");
    const Json& base = jobj(profile, "base");
    // Without base values the current ones are the starting point.
    const Json& from = base.empty() ? attrs : base;
    Json out = Json::object();
    for (const auto& el : from.items())
        out[el.key()] = jint(from, el.key(), 0);
    // Attributes known only to the current values go in as 0, so the body names each one. With
    // base {a: 10}, attrs {a: 12, b: 3} and 2 points pending on a, the result is {a: 12, b: 0}.
    for (const auto& el : attrs.items())
        if (!out.contains(el.key())) out[el.key()] = 0;
    for (const auto& [key, points] : pending)
        out[key] = sum(jint(out, key, 0), points);
    return out;
}

std::string CharacterPanel::zone_name(const std::string& zone_id) {
    if (zone_id.empty()) return "—";
    for (const Json& z : jarr(GameData::instance().world, "zones")) {
        if (jstr(z, "id") == zone_id) return jstr(z, "name", zone_id);
    }
    // An id the world table lacks is made readable: "old_mine" becomes "Old Mine". `start` is true
    // at the first letter and after each space.
    std::string out = zone_id;
    bool start = true;
    for (char& c : out) {
        if (c == '_') c = ' ';
        // The cast matters: toupper is undefined for negative values, and bytes of accented
        // letters can be negative in a plain char.
        if (start && c != ' ') c = char(std::toupper(static_cast<unsigned char>(c)));
        start = c == ' ';
    }
    return out;
}

// ---- Opening -----------------------------------------------------------------------------

CharacterPanel* CharacterPanel::open(Control* parent, const std::string& side) {
    if (!parent) return nullptr;
    auto* panel = parent->add<CharacterPanel>();
    panel->set_name("CharacterPanel");
    // The side must be set before building, because the layout, the title bar and the font sizes
    // depend on it.
    panel->_side = side;
    panel->_build();
    return panel;
}

bool CharacterPanel::_on_close() {
    // A second close is accepted but does nothing, so `closed` is emitted once. Listeners run
    // before the panel is queued for deletion, and `_closing` already stops rebuilds and skill
    // updates by then.
    if (_closing) return true;
    _closing = true;
    closed.emit();
    queue_free();
    return true;
}

void CharacterPanel::_build() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    MarginContainer* content = UiKit::screen(this);
    _page = static_cast<VBoxContainer*>(content->add_child(UiKit::vbox(6)));
    _page->set_name("Page");
    _page->set_h_size_flags(SIZE_EXPAND_FILL);
    if (_side != "game") _page->add_child(UiKit::title_bar("Personagem"));
    _body = _page->add<Control>("Body");

    auto* footer = static_cast<HBoxContainer*>(_page->add_child(UiKit::hbox(4)));
    footer->set_name("Footer");
    const bool game = _side == "game";
    for (const char* text : {"Bestiário", "Habilidades", "Títulos", "Ranking"}) {
        auto* b = static_cast<Button*>(footer->add_child(UiKit::button(text)));
        b->set_name(std::string("Sheet") + text);
        if (!game) b->set_h_size_flags(SIZE_EXPAND_FILL);
        // This button only emits a signal and leaves the opening to whoever listens; the other
        // three open a panel here.
        if (std::string_view(text) == "Habilidades") {
            _abilities = b;
            b->pressed.connect(this, [this] { abilities_requested.emit(); });
        } else {
            // The sheet's own children: they cover it and close with it.
            b->pressed.connect(this, [this, text = std::string(text)] { open_record(text); });
        }
    }

    Net& net = Net::instance();
    net.profile_changed.connect(this, [this](const Json&) {
        // A new profile drops the planned points whatever caused it. After a save it already
        // contains them, and keeping them would count them twice.
        _pending.clear();
        rebuild();
    });
    net.skills_changed.connect(this, [this](const Json& body) { _on_skills(body); });
    net.system_message.connect(
        this, [](bool ok, const std::string& text, const std::string&) { UiKit::tell(text, ok); });
    net.money_changed.connect(this, [this] { rebuild(); });
    start(net.fetch_wallet());
    // The first drawing uses the values at hand and does not wait for the wallet; a later money
    // change draws the sheet again.
    rebuild();
}

Control* CharacterPanel::open_record(const std::string& button) {
    // No record opens on a sheet that is going away. A name not listed here, "Habilidades"
    // included, also gives null.
    if (_closing) return nullptr;
    if (button == "Bestiário") return BestiaryPanel::open(this);
    if (button == "Títulos") return TitlesPanel::open(this);
    if (button == "Ranking") return RankingPanel::open(this);
    return nullptr;
}

// ---- Points ------------------------------------------------------------------------------

int64_t CharacterPanel::points_left() const {
    int64_t spent = 0;
    for (const auto& [key, n] : _pending)
        spent += n;
    // Free points come from the last profile and the planned ones are taken off here: 5 free with
    // 3 and 1 planned leaves 1.
    return sum(ProfileRecord(Net::instance().my_profile).free_points(), -spent);
}

void CharacterPanel::add_points(const std::string& key, int64_t step) {
    // Tested before the map is touched, because `_pending[key]` creates an entry. Saving and
    // undoing judge by whether the map is empty, so an entry of 0 would enable both buttons with
    // nothing planned.
    if (step <= 0 || points_left() < step) return;
    int64_t& n = _pending[key];
    // The plan for one attribute stops at MAX_POINTS, however often the button is pressed.
    n = std::min(MAX_POINTS, n + step);
    rebuild();
}

void CharacterPanel::undo() {
    _pending.clear();
    rebuild();
}

void CharacterPanel::save() {
    // With nothing planned no message goes out. Otherwise the full set of attributes is sent, not
    // just the changed ones.
    if (_pending.empty()) return;
    // The pending values stay until the server's next profile shows the saved ones.
    Net::instance().send_set_attrs(save_body(Net::instance().my_profile, _pending));
}

// ---- Building ----------------------------------------------------------------------------

const CharacterPanel::AttrLine& CharacterPanel::attr_line(std::string_view key) const {
    // An unknown key gives a shared empty line, so the caller gets a valid reference; the two
    // skill lookups below answer null instead.
    static const AttrLine none;
    auto it = _attrs.find(std::string(key));
    return it == _attrs.end() ? none : it->second;
}

const CharacterPanel::SkillRow* CharacterPanel::combat_row(const std::string& id) const {
    auto it = _combat.find(id);
    return it == _combat.end() ? nullptr : &it->second;
}

const CharacterPanel::SkillRow* CharacterPanel::trade_row(const std::string& id) const {
    auto it = _trade.find(id);
    return it == _trade.end() ? nullptr : &it->second;
}

void CharacterPanel::rebuild() {
    if (_closing || is_queued_for_deletion() || !_body) return;
    // Cleared first because these maps point into the body about to go. _build_right() also skips
    // ids already in `_combat`, so a map left full would leave the new combat list empty.
    _attrs.clear();
    _combat.clear();
    _trade.clear();
    // A press on the sheet ends in this rebuild: the old columns go at the frame's end,
    // hidden meanwhile, and the new ones take their place.
    const bool game = _side == "game";
    Control* old = _body;
    old->set_visible(false);
    old->queue_free();
    std::unique_ptr<Control> body;
    if (game) {
        body = UiKit::hbox(10);
    } else {
        body = UiKit::vbox(10);
    }
    _body = static_cast<Control*>(_page->add_child(std::move(body)));
    _body->set_name("Body");
    // The new body was added last, behind the footer; this index puts it just before. On the
    // "game" side the children are old body, footer, new body: 3 - 2 = 1, giving old, new, footer.
    // The count includes hidden old bodies, so several rebuilds in one frame still work.
    _page->move_child(_body, int(_page->children().size()) - 2);
    auto* left = static_cast<VBoxContainer*>(_body->add_child(UiKit::vbox(5)));
    left->set_name("Left");
    left->set_h_size_flags(SIZE_EXPAND_FILL);
    auto* right = static_cast<VBoxContainer*>(_body->add_child(UiKit::vbox(4)));
    right->set_name("Right");
    right->set_h_size_flags(SIZE_EXPAND_FILL);
    _build_left(left);
    _build_right(right);
}

void CharacterPanel::_build_left(VBoxContainer* col) {
    const bool game = _side == "game";
    const float font = game ? 9.0f : 10.0f;
    const Json& profile = Net::instance().my_profile;
    const ProfileRecord p(profile);
    const StatsRecord stats(Net::instance().my_stats);
    const Json& character = Account::instance().character;

    auto* row1 = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(4)));
    add_box(row1, jstr(character, "name", "?"), font, UiKit::GOLD, "NameBox");
    add_box(row1, zone_name(Net::instance().zone_id), font, UiKit::TEXT, "ZoneBox");
    const int64_t level = stats.level(jint(character, "level", 1));
    add_box(row1, TextFormat::fill(t("Nível %d"), level), font, UiKit::GOLD, "LevelBox");

    auto* row2 = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(4)));
    const std::string vocation = jstr(character, "vocation");
    const std::string profession =
        vocation.empty() ? "?" : jstr(GameData::instance().vocation(vocation), "name", "?");
    add_box(row2, t(profession), font, UiKit::MUTED, "ProfessionBox");
    add_box(row2, TextFormat::fill(t("Vida %d/%d"), stats.hp(0), stats.hp_max(0)), font, LIGHT_RED,
            "HpBox");
    add_box(row2, TextFormat::fill(t("XP %d/%d"), stats.xp(), stats.xp_next()), font, LIGHT_BLUE,
            "XpBox");

    // The old label goes with the old body, and a new one is made only if the profile has a
    // summary. Without this reset the pointer would outlive its label.
    _summary = nullptr;
    if (!jobj(profile, "summary").empty()) {
        // The arguments follow the order of the placeholders, so a translation must keep the same
        // ones in the same order; %% prints one percent sign. The attack time turns from
        // milliseconds into seconds: 1500 shows as 1.5.
        const std::string line = TextFormat::fill(
            t("%s: dano %d–%d, acerto %d%%, um golpe a cada %.1f s, alcance %d · Defesa %d "
              "(contra tiro -%d%%) · Movimento %+d%%"),
            weapon_name(p), p.atk(), p.atk_max(), p.hit_pct(), double(p.attack_ms()) / 1000.0,
            p.attack_range(), p.def(), p.fire_red_pct(), p.move_pct());
        auto* box = col->add<PanelContainer>();
        box->set_name("SummaryBox");
        box->add_theme_stylebox_override("panel", UiKit::_box(UiKit::PANEL, UiKit::EDGE, 1, 3));
        _summary = static_cast<Label*>(box->add_child(UiKit::wrapped(line, 8, UiKit::TEXT)));
        _summary->set_auto_translate(false);
    }

    // Already reduced by the planned points, and read once so that the buttons of all attributes
    // are judged by the same number.
    const int64_t left = points_left();
    auto* head = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(4)));
    head->add_child(UiKit::label("Pontos de atributo disponíveis:", font, UiKit::TEXT));
    _points = add_label(head, std::to_string(left), font, left > 0 ? UiKit::GOLD : UiKit::MUTED);
    _points->set_name("PointsLeft");

    const AttributeSet attrs = p.attrs(), base = p.base(), title = p.title_bonus();
    for (const Attr& a : ATTRS) {
        const std::string key(a.key);
        auto it = _pending.find(key);
        const int64_t pending = it == _pending.end() ? 0 : it->second;
        AttrLine line;
        auto* box = static_cast<VBoxContainer*>(col->add_child(UiKit::vbox(1)));
        box->set_name(std::string("Attr_") + key);
        auto* row = static_cast<HBoxContainer*>(box->add_child(UiKit::hbox(4)));
        row->set_tooltip_text(t(a.description));
        auto* name = static_cast<Label*>(row->add_child(UiKit::label(std::string(a.name), font)));
        name->set_custom_minimum_size({game ? 62.0f : 80.0f, 0});
        // Shows the value as it would be after saving: 12 now and 3 planned gives 15, in green.
        // The base figure further along the row leaves the plan out.
        line.value = add_label(row, std::to_string(sum(attrs.value(a.key), pending)), font,
                               pending > 0 ? UiKit::GREEN : UiKit::TEXT);
        line.value->set_custom_minimum_size({24, 0});
        for (const int64_t step : {int64_t(1), int64_t(5)}) {
            auto* b = static_cast<Button*>(row->add_child(UiKit::button(step == 1 ? "+" : "+5")));
            b->set_name(std::string(step == 1 ? "Plus_" : "Plus5_") + key);
            b->set_auto_translate(false);
            if (game) b->set_font_size(8);
            // With 3 points left, "+" works and "+5" is disabled. add_points() makes the same test
            // again when pressed.
            const bool on = left >= step;
            b->set_disabled(!on);
            if (on) {
                b->set_text_color(UiKit::GOLD);
                AbilitiesPanel::glow(b);
            }
            // Key and step are copied into the handler, since both are gone when the loop moves
            // on. The press rebuilds the sheet and so replaces this very button, which is why the
            // old body is freed late.
            b->pressed.connect(this, [this, key, step] { add_points(key, step); });
            (step == 1 ? line.plus : line.plus5) = b;
        }
        line.base =
            add_label(row, TextFormat::fill(t("base %d"), base.value(a.key)), 8, UiKit::MUTED);
        const int64_t bonus = title.value(a.key);
        // Only a positive title bonus gets a label; otherwise `line.title` keeps its initial
        // value.
        if (bonus > 0) {
            line.title = add_label(row, TextFormat::fill(t("+%d título"), bonus), 8, UiKit::GREEN);
        }
        // The "game" side has the description only as the row's tooltip; the other layout prints
        // it under the row as well.
        if (!game) box->add_child(UiKit::wrapped(std::string(a.description), 7, UiKit::MUTED));
        // Stored last, because the map takes a copy: a pointer set on `line` after this would not
        // reach it.
        _attrs[key] = line;
    }

    auto* buttons = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(6)));
    _save = static_cast<Button*>(buttons->add_child(UiKit::primary_button("Salvar pontos")));
    _save->set_name("SaveAttrs");
    // Save and undo are enabled only while points are planned; each added point rebuilds the sheet
    // and so refreshes both.
    _save->set_disabled(_pending.empty());
    _save->pressed.connect(this, [this] { save(); });
    _undo = static_cast<Button*>(buttons->add_child(UiKit::button("Desfazer")));
    _undo->set_name("UndoAttrs");
    _undo->set_disabled(_pending.empty());
    _undo->pressed.connect(this, [this] { undo(); });
    constexpr const char* RULE =
        "Pontos salvos não voltam. Cada nível dá 1 ponto; acima de 100 num atributo, cada ponto "
        "vale a metade.";
    if (game) {
        _save->set_tooltip_text(RULE);
    } else {
        col->add_child(UiKit::wrapped(RULE, 7, UiKit::MUTED));
    }
}

CharacterPanel::SkillRow CharacterPanel::_skill_row(VBoxContainer* col, const std::string& title,
                                                    const Json& progress,
                                                    const std::string& tooltip) {
    const SkillProgress s(progress);
    const bool is_used = used(progress);
    // At least 1, so the bar never gets an empty range: with no experience and a next value of 0,
    // the row shows "0/1" and an empty bar. _on_skills() uses the same floor.
    const int64_t next = std::max<int64_t>(1, s.xp_next());
    SkillRow r;
    auto* line = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(4)));
    line->set_name("SkillRow");
    if (!tooltip.empty()) line->set_tooltip_text(tooltip);
    r.title = add_label(line, UiKit::printable(title, MAX_SHOWN_BYTES), 8,
                        is_used ? UiKit::TEXT : UiKit::MUTED);
    r.title->set_custom_minimum_size({84, 0});
    r.title->set_ellipsis(true);
    r.level = add_label(line, TextFormat::fill(t("Nível %d"), s.level()), 8,
                        is_used ? UiKit::GOLD : UiKit::MUTED);
    r.level->set_custom_minimum_size({40, 0});
    r.bar = line->add<ProgressBar>();
    r.bar->set_show_percentage(false);
    r.bar->set_range(0, double(next), 0);
    r.bar->set_value(double(s.xp()));
    r.bar->set_custom_minimum_size({40, 6});
    r.bar->set_h_size_flags(SIZE_EXPAND_FILL);
    r.bar->set_v_size_flags(SIZE_SHRINK_CENTER);
    r.bar->add_theme_stylebox_override("fill", UiKit::_box(UiKit::GREEN, UiKit::GREEN, 0, 1));
    r.count = add_label(line, TextFormat::fill("%d/%d", s.xp(), next), 7, UiKit::MUTED);
    // The caller files these pointers under the skill's id, which is how later progress finds the
    // row.
    return r;
}

void CharacterPanel::_build_right(VBoxContainer* col) {
    const bool game = _side == "game";
    const ProfileRecord p(Net::instance().my_profile);
    col->add_child(
        UiKit::label(game ? "Skills" : "Perícias (sobem usando cada tipo de arma e de armadura)",
                     10, UiKit::GOLD));
    std::unique_ptr<Control> lists_box;
    if (game) {
        lists_box = UiKit::hbox(8);
    } else {
        lists_box = UiKit::vbox(4);
    }
    auto* lists = static_cast<Control*>(col->add_child(std::move(lists_box)));
    auto* combat = static_cast<VBoxContainer*>(lists->add_child(UiKit::vbox(2)));
    combat->set_name("CombatSkills");
    combat->set_h_size_flags(SIZE_EXPAND_FILL);
    if (game) combat->add_child(UiKit::label("Perícias de combate", 9, UiKit::TEXT));
    const std::string prefix = "Perícia: ";
    for (const Json* skill : GameData::instance().skills_in_group("pericia")) {
        const std::string id = jstr(*skill, "id");
        // A repeated id would overwrite the first row's pointers, leaving that row on screen but
        // out of reach of later updates.
        if (id.empty() || _combat.count(id)) continue;
        std::string title = jstr(*skill, "name", id);
        // The group heading already says what these are, so "Perícia: X" becomes "X". The cut
        // comes before translation, so the short name is the text looked up.
        if (title.rfind(prefix, 0) == 0) title = title.substr(prefix.size());
        _combat[id] = _skill_row(combat, t(title), jobj(p.skills(), id), "");
    }
    auto* trade = static_cast<VBoxContainer*>(lists->add_child(UiKit::vbox(2)));
    trade->set_name("TradeSkills");
    trade->set_h_size_flags(SIZE_EXPAND_FILL);
    trade->add_child(UiKit::label("Produção e coleta", 9, UiKit::TEXT));
    for (const Work& w : WORK) {
        const std::string id(w.id);
        // The title is the short name from the fixed work list; the tooltip carries the name from
        // the skill table.
        _trade[id] = _skill_row(trade, t(w.name), jobj(p.trade(), id),
                                t(GameData::instance().skill_name(id)));
    }
    trade->add_child(
        UiKit::wrapped("Nível 20 abre o T2, 40 o T3, 60 o T4 e 80 o T5. Na coleta, o "
                       "nível dá a chance de acertar e de vir mais de uma unidade.",
                       7, UiKit::MUTED));
    // The seconds left are those of the profile at the time of building; nothing here counts them
    // down between rebuilds.
    if (p.has_book()) {
        Label* book = add_label(
            col,
            TextFormat::fill(t("Livro de treino ativo: %s (%d s)"),
                             UiKit::printable(p.book_skill(), MAX_SHOWN_BYTES), p.book_left_s()),
            8, UiKit::GREEN);
        book->set_name("BookLine");
    }
}

// ---- Live skills -------------------------------------------------------------------------

void CharacterPanel::_on_skills(const Json& body) {
    // Rows are changed in place, with no rebuild, so planned points and the buttons stay as they
    // are while progress comes in.
    if (_closing) return;
    auto update = [](std::map<std::string, SkillRow>& rows, const Json& pushed) {
        for (const auto& el : pushed.items()) {
            auto it = rows.find(el.key());
            // Progress for an id without a row is ignored; rows are created only by a rebuild.
            if (it == rows.end()) continue;
            const SkillProgress s(el.value());
            const int64_t next = std::max<int64_t>(1, s.xp_next());
            SkillRow& r = it->second;
            r.bar->set_range(0, double(next), 0);
            r.bar->set_value(double(s.xp()));
            r.level->set_text(TextFormat::fill(t("Nível %d"), s.level()));
            r.count->set_text(TextFormat::fill("%d/%d", s.xp(), next));
        }
    };
    // The two groups are updated separately, so an id is looked up only among the rows of its own
    // group.
    update(_combat, jobj(body, "skills"));
    update(_trade, jobj(body, "trade"));
}
