/*
 * Turns the guide file's texts and the shared game tables into one page of widgets at a time.
 * Entering the tree runs _build once, which makes the title, the scrolled body and the navigation
 * row; a vocation set earlier waits until then. Every later change goes through show_page, which
 * clamps the page number, empties the body and calls the page method that matches the page's id.
 * Those methods append to _body through the small helpers above the class code and keep no
 * pointers to what they add. Texts are translated first and only then filled with values or
 * escaped.
 */
#include "client/scenes/world/profession_guide.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/ui/action_hud.h"
#include "client/ui/ui_kit.h"
#include "engine/io/vfs.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/rich_text_view.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/texture_rect.h"

namespace {

std::string t(std::string_view text) {
    return Lang::instance().t(text);
}

constexpr Color ATTACK = Color::from_rgba8(0xe8, 0x60, 0x50);
constexpr Color SUPPORT = Color::from_rgba8(0x60, 0xa8, 0xff);

// A wrapped text, already translated.
Label* add_text(Container* parent, const std::string& text, Color color = UiKit::TEXT,
                float size = 9) {
    auto* label = static_cast<Label*>(parent->add_child(UiKit::wrapped(text, size, color)));
    label->set_auto_translate(false);
    label->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    return label;
}

// `markup` is interpreted, so callers must pass plain text through RichTextView::escape first;
// bold() already does that for its own argument.
RichTextView* add_rich(Container* parent, const std::string& markup) {
    auto* view = parent->add<RichTextView>(markup);
    view->set_auto_translate(false);
    view->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    view->add_theme_font_size_override("font_size", 9);
    view->add_theme_color_override("default_color", UiKit::TEXT);
    return view;
}

// A guide picture at that height; a missing picture keeps its place, empty.
TextureRect* add_picture(Container* parent, const std::string& file, float height) {
    auto* pic = parent->add<TextureRect>();
    // Leaves the picture's own dimensions out of the layout, so the minimum height below decides
    // the space whatever the file measures.
    pic->set_ignore_texture_size(true);
    pic->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
    pic->set_custom_minimum_size({0, height});
    pic->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    pic->set_texture(GameData::instance().art("guide", file));
    return pic;
}

// Text on the left, picture with its caption on the right. Both sides expand, so they share the
// width of the row. An empty caption adds no label.
void text_and_picture(Container* body, const std::string& text, const std::string& picture,
                      float height, const std::string& caption) {
    auto* row = static_cast<HBoxContainer*>(body->add_child(UiKit::hbox(10)));
    add_text(row, text);
    auto* side = static_cast<VBoxContainer*>(row->add_child(UiKit::vbox(4)));
    side->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    add_picture(side, picture, height);
    if (!caption.empty()) add_text(side, caption, UiKit::GOLD, 8);
}

struct Column {
    std::string picture;
    std::string text;
};

// Puts each column's picture above its text. One height for the whole row keeps the texts starting
// on the same line.
void columns(Container* body, const std::vector<Column>& cols, float height) {
    auto* row = static_cast<HBoxContainer*>(body->add_child(UiKit::hbox(8)));
    for (const Column& c : cols) {
        auto* col = static_cast<VBoxContainer*>(row->add_child(UiKit::vbox(4)));
        col->set_h_size_flags(Control::SIZE_EXPAND_FILL);
        add_picture(col, c.picture, height);
        add_text(col, c.text);
    }
}

std::string bold(const std::string& text) {
    return "[b]" + RichTextView::escape(text) + "[/b]";
}

// The separator depends on what has been written so far, not on the position: {"", "a"} gives "a",
// while {"a", ""} gives "a, " with the separator at the end.
std::string joined(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += sep;
        out += p;
    }
    return out;
}

// A number read as one: itself, or the first element of a list.
const Json* number_of(const Json& v) {
    // The pointer reaches into `v` itself, so it must not outlive the record it came from.
    if (is_number(v)) return &v;
    if (v.is_array() && !v.empty() && is_number(v.front())) return &v.front();
    return nullptr;
}

}  // namespace

// A missing file and a failed parse both end in an empty object. The guide then has no pages:
// _build disables both buttons and show_page returns early.
Json ProfessionGuide::read_file() {
    auto text = Vfs::instance().read_data(std::string(FILE_PATH));
    if (!text) return Json::object();
    auto doc = JsonIo::parse_object(*text);
    return doc ? std::move(*doc) : Json::object();
}

// Rounds first and picks the format from the rounded value: 12.34 becomes 12.3 and prints "12.3",
// while 4.96 becomes 5.0 and prints "5". Infinity and NaN print "0".
std::string ProfessionGuide::tenth(double value) {
    if (!std::isfinite(value)) return "0";
    const double r = std::round(value * 10.0) / 10.0;
    char buf[64];
    // The tolerance absorbs the binary remainder of the division by ten, and the upper bound keeps
    // the value within what llround can return. The integer format also turns a negative zero, as
    // from -0.04, into "0".
    if (std::fabs(r - std::round(r)) < 1e-9 && std::fabs(r) < 9.0e15)
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(std::llround(r)));
    else
        std::snprintf(buf, sizeof buf, "%.1f", r);
    return buf;
}

// Scans once from left to right and never looks again at a number it has inserted. With "pct" at
// 12.5, "{x{pct}%" first yields the key "x{pct", which holds a brace and is refused; the first "{"
// is copied, the scan goes on behind it, finds "pct" and ends with "{x12.5%".
std::string ProfessionGuide::fill_values(std::string_view text, const Json& record) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('{', i);
        if (open == std::string_view::npos) break;
        const size_t close = text.find('}', open + 1);
        if (close == std::string_view::npos) break;
        const std::string_view key = text.substr(open + 1, close - open - 1);
        out.append(text.substr(i, open - i));
        const Json* n = (key.empty() || key.find('{') != std::string_view::npos)
                            ? nullptr
                            : number_of(jget(record, key));
        if (n) {
            out += tenth(as_num(*n));
            i = close + 1;
        } else {
            // Left as written; the next brace may open a placeholder of its own.
            out += '{';
            i = open + 1;
        }
    }
    // Copies what follows the last placeholder, including a brace that is never closed. Without
    // any brace this is the whole text.
    out.append(text.substr(i));
    return out;
}

// Names are translated here, but tools stay as ids because _coleta uses them to look up
// "tool_names". An oak and a pine that need "axe" with a berry between them that needs nothing
// give by_hand {berry} and by_tool {axe: {oak, pine}}.
ProfessionGuide::Gathering ProfessionGuide::gathering(const Json& node_kinds) {
    Gathering g;
    if (!node_kinds.is_object()) return g;
    for (const auto& [id, kind] : node_kinds.items()) {
        const std::string name = t(jstr(kind, "name", id));
        const std::string tool = jstr(kind, "tool");
        if (tool.empty()) {
            g.by_hand.push_back(name);
            continue;
        }
        auto it = std::find_if(g.by_tool.begin(), g.by_tool.end(),
                               [&](const auto& entry) { return entry.first == tool; });
        if (it == g.by_tool.end()) {
            g.by_tool.push_back({tool, {}});
            // push_back may move the vector's storage, so the iterator from the search has to be
            // taken anew.
            it = std::prev(g.by_tool.end());
        }
        it->second.push_back(name);
    }
    return g;
}

std::vector<std::string> ProfessionGuide::death_lines(const Json& texts, int64_t level) {
    // Each pair is a band's key in the combat table and the key of its text. _morte colours the
    // lines by index, so a change of order or number here needs the same change in its COLORS.
    static constexpr std::pair<std::string_view, std::string_view> BANDS[] = {
        {"verde", "morte_verde"},
        {"amarela", "morte_amarela"},
        {"vermelha", "morte_vermelha"},
        {"dead_land", "morte_preta"}};
    const double base = GameData::instance().death_xp_pct(level);
    const Json& bands = jobj(jobj(jobj(GameData::instance().combat, "player"), "death"), "bands");
    std::vector<std::string> lines;
    for (const auto& [band, key] : BANDS) {
        // A band without a multiplier loses the plain base. With a base of 5 and a multiplier of
        // 0.5 the line shows "2.5".
        const double mult = jnum(jobj(bands, band), "xp_mult", 1.0);
        lines.push_back(TextFormat::fill(t(jstr(texts, key)), tenth(base * mult)));
    }
    return lines;
}

// Each divine entry overwrites the one before it, so one without "price_coins" sets the result
// back to 0.
int64_t ProfessionGuide::divine_price() {
    int64_t price = 0;
    for (const Json& b : jarr(GameData::instance().npcs, "blessings"))
        if (jbool(b, "divine")) price = jint(b, "price_coins", 0);
    return price;
}

ProfessionGuide::ProfessionGuide() {
    set_name("ProfessionGuide");
}

// The flag lets the node leave the tree and come back without a second set of widgets and with its
// page kept.
void ProfessionGuide::enter_tree() {
    VBoxContainer::enter_tree();
    if (!_built) _build();
}

void ProfessionGuide::_build() {
    // Set before anything else because show_page, called at the end, returns at once while the
    // flag is false.
    _built = true;
    // A file handed in through use_file counts even when it is empty; only its absence leads to a
    // read from disk.
    if (!_file_given) _file = read_file();
    add_theme_constant_override("separation", 6);
    _title = static_cast<Label*>(add_child(UiKit::label("", 11, UiKit::GOLD)));
    _title->set_name("GuideTitle");
    _title->set_auto_translate(false);
    _scroll = add<ScrollArea>();
    _scroll->set_name("GuideScroll");
    // With sideways scrolling off, the wrapped texts break at the width of the area.
    _scroll->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    _scroll->set_v_size_flags(SIZE_EXPAND_FILL);
    _body = static_cast<VBoxContainer*>(_scroll->add_child(UiKit::vbox(6)));
    _body->set_name("GuideBody");
    _body->set_h_size_flags(SIZE_EXPAND_FILL);
    auto* nav = static_cast<HBoxContainer*>(add_child(UiKit::hbox(6)));
    _back = static_cast<Button*>(nav->add_child(UiKit::button("‹  Voltar")));
    _back->set_name("GuideBack");
    _back->pressed.connect(this, [this] { show_page(_page - 1); });
    _counter = static_cast<Label*>(nav->add_child(UiKit::label("", 9, UiKit::MUTED)));
    _counter->set_name("GuideCounter");
    _counter->set_auto_translate(false);
    _counter->set_h_size_flags(SIZE_EXPAND_FILL);
    _counter->set_horizontal_alignment(HAlign::CENTER);
    _next = static_cast<Button*>(nav->add_child(UiKit::button("Avançar  ›")));
    _next->set_name("GuideNext");
    _next->pressed.connect(this, [this] { show_page(_page + 1); });
    const bool any = !jarr(_file, "pages").empty();
    // The state for a guide that has no vocation yet; show_page sets both buttons again for the
    // page it shows.
    _back->set_disabled(true);
    _next->set_disabled(!any);
    if (!_vocation.empty()) show_page(_page);
}

// Only stores the content and redraws nothing, so it belongs before the node enters the tree,
// where _build checks the flag.
void ProfessionGuide::use_file(Json file) {
    _file = file.is_object() ? std::move(file) : Json::object();
    _file_given = true;
}

// Before the build the id is just remembered, and _build shows the page for it. Afterwards the
// same page number is drawn again with the new vocation's content.
void ProfessionGuide::set_vocation(const std::string& vocation_id) {
    _vocation = vocation_id;
    if (_built) show_page(_page);
}

// Redraws even when the number stays the same, which set_vocation relies on. A call before the
// build is dropped without keeping the number.
void ProfessionGuide::show_page(int64_t n) {
    if (!_built) return;
    const Json& pages = jarr(_file, "pages");
    // The clamp below needs at least one page: with none its upper bound would be -1, under the
    // lower bound of 0, which std::clamp does not allow.
    if (pages.empty()) return;
    const int64_t count = static_cast<int64_t>(pages.size());
    // Numbers past either end stop there: with 7 pages, 7 becomes 6 and -1 becomes 0. The counter
    // counts from one, so page 6 reads "7/7".
    _page = std::clamp<int64_t>(n, 0, count - 1);
    const std::string id = as_str(pages[static_cast<size_t>(_page)]);
    _title->set_text(t(jstr(jobj(_file, "titles"), id, id)));
    _counter->set_text(TextFormat::fill("%d/%d", _page + 1, count));
    _back->set_disabled(_page == 0);
    _next->set_disabled(_page == count - 1);
    // Takes children from the back until none is left, since the list shrinks with every removal
    // and could not be iterated meanwhile.
    while (!_body->children().empty())
        _body->remove_child(_body->children().back().get());
    // The ids come from the file's "pages" list. One without a branch here still gets its title
    // and counter, over an empty body.
    if (id == "historia")
        _historia();
    else if (id == "habilidades")
        _habilidades();
    else if (id == "coleta")
        _coleta();
    else if (id == "producao")
        _producao();
    else if (id == "skills")
        _skills();
    else if (id == "morte")
        _morte();
    else if (id == "cidade")
        _cidade();
    // The scroll area outlives the pages, so without this a new page would open at the offset of
    // the last one.
    _scroll->set_scroll({0, 0});
}

// Refers into _file, so the result must not be kept across use_file.
const Json& ProfessionGuide::_entry() const {
    return jobj(jobj(_file, "vocations"), _vocation);
}

// Falls back to the raw station id when no station with that id has a name.
std::string ProfessionGuide::_station_name() const {
    const std::string station = jstr(_entry(), "station");
    for (const Json& s : GameData::instance().stations)
        if (jstr(s, "id") == station && !jstr(s, "name").empty()) return t(jstr(s, "name"));
    return station;
}

// A "photo" in the entry replaces the vocation id in the file name: "forge" gives
// "local_forge.png".
std::string ProfessionGuide::_workplace() const {
    return "local_" + jstr(_entry(), "photo", _vocation) + ".png";
}

// The text is looked up as it stands in the file, placeholders included, and callers fill those in
// afterwards; a translation therefore has to keep them.
std::string ProfessionGuide::_text(std::string_view key) const {
    return t(jstr(jobj(_file, "texts"), key));
}

void ProfessionGuide::_historia() {
    const std::string caption = TextFormat::fill(_text("historia_tail"), _station_name()) + " " +
                                t(jstr(_entry(), "makes"));
    text_and_picture(_body, t(jstr(_entry(), "story")), _workplace(), 110, caption);
}

// The vocation's own abilities come first, one row each, then the general ones in a grid of three
// columns. A vocation without abilities gets neither rows nor their intro.
void ProfessionGuide::_habilidades() {
    const Json& abilities = GameData::instance().abilities;
    const Json& own = jarr(jobj(abilities, "professions"), _vocation);
    if (!own.empty()) {
        add_text(_body, _text("habilidades_prof_intro"));
        for (const Json& a : own) {
            const std::string kind = jstr(a, "kind");
            std::string word;
            // Also the colour for a kind that none of the branches knows; its word then stays
            // empty.
            Color color = SUPPORT;
            if (kind == "attack") {
                word = t("Ataque");
                color = ATTACK;
            } else if (kind == "support") {
                word = t("Suporte");
            } else if (kind == "ultimate") {
                word = t("SUPREMA");
                color = UiKit::GOLD;
            }
            auto* row = static_cast<HBoxContainer*>(_body->add_child(UiKit::hbox(8)));
            auto* icon = row->add<TextureRect>();
            icon->set_ignore_texture_size(true);
            icon->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
            icon->set_custom_minimum_size({36, 36});
            icon->set_texture(ActionHud::ability_icon(jstr(a, "id")));
            auto* col = static_cast<VBoxContainer*>(row->add_child(UiKit::vbox(2)));
            col->set_h_size_flags(SIZE_EXPAND_FILL);
            const std::string level = TextFormat::fill(t("nível %d"), jint(a, "level", 1));
            add_text(col,
                     TextFormat::fill("%s  ·  %s  ·  %s", t(jstr(a, "name", jstr(a, "id"))), word,
                                      level),
                     color, 10);
            add_text(col, t(jstr(a, "text")), UiKit::MUTED, 8);
        }
    }
    add_text(_body, _text("habilidades_intro"), UiKit::MUTED, 8);
    auto* grid = _body->add<GridContainer>(3);
    grid->set_name("GeneralAbilities");
    grid->set_separation(8, 8);
    grid->set_h_size_flags(SIZE_EXPAND_FILL);
    for (const Json& a : jarr(jobj(abilities, "general"), "list")) {
        auto* cell = static_cast<VBoxContainer*>(grid->add_child(UiKit::vbox(2)));
        cell->set_h_size_flags(SIZE_EXPAND_FILL);
        auto* icon = cell->add<TextureRect>();
        icon->set_ignore_texture_size(true);
        icon->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
        icon->set_custom_minimum_size({30, 30});
        icon->set_texture(ActionHud::ability_icon(jstr(a, "id")));
        add_text(cell, t(jstr(a, "name", jstr(a, "id"))), UiKit::GOLD, 9);
        // The ability's own record supplies the numbers for the placeholders, so the description
        // follows the table when a value is changed there.
        add_text(cell, fill_values(t(jstr(a, "text")), a), UiKit::MUTED, 8);
    }
}

void ProfessionGuide::_coleta() {
    add_text(_body, _text("coleta_intro"));
    const Gathering g = gathering(jobj(GameData::instance().gathering, "node_kinds"));
    const Json& tool_names = jobj(_file, "tool_names");
    std::vector<std::string> tools;
    // Builds entries such as "Axe (Oak, Pine)". The escaping happens piece by piece because the
    // finished line below mixes these names with real bold tags.
    for (const auto& [tool, names] : g.by_tool)
        tools.push_back(RichTextView::escape(t(jstr(tool_names, tool, tool)) + " (" +
                                             joined(names, ", ") + ")"));
    add_rich(_body, bold(_text("coleta_maos")) + " " +
                        RichTextView::escape(joined(g.by_hand, ", ")) + "\n" +
                        bold(_text("coleta_ferramenta")) + " " + joined(tools, "; "));
    add_text(_body, _text("coleta_producao"));
    auto* grid = _body->add<GridContainer>(2);
    grid->set_name("Producers");
    grid->set_separation(8, 6);
    grid->set_h_size_flags(SIZE_EXPAND_FILL);
    const Json& vocations = jobj(_file, "vocations");
    // Lists every vocation, so the station name is resolved per entry here; _station_name covers
    // just the one being shown.
    for (const auto& [id, entry] : vocations.items()) {
        std::string station = jstr(entry, "station");
        for (const Json& s : GameData::instance().stations)
            if (jstr(s, "id") == station && !jstr(s, "name").empty()) station = t(jstr(s, "name"));
        std::string markup = "[color=#e0a93a]" + bold(station) + "[/color]";
        if (id == _vocation) markup += " " + RichTextView::escape(_text("coleta_sua"));
        markup += ": " + RichTextView::escape(t(jstr(entry, "makes")));
        add_rich(grid, markup);
    }
}

// Of the three columns only the first depends on the vocation, through its workplace picture and
// station name.
void ProfessionGuide::_producao() {
    columns(_body,
            {{_workplace(), TextFormat::fill(_text("producao_local"), _station_name())},
             {"producao_tela.png", _text("producao_tela")},
             {"producao_ferramenta.png", _text("producao_ferramenta")}},
            80);
    add_text(_body, _text("producao_tiers"), UiKit::MUTED, 8);
}

// Uses nothing of the vocation's entry, so the page reads the same for all of them.
void ProfessionGuide::_skills() {
    columns(_body,
            {{"skills_pericias.png", _text("skills_pericias")},
             {"skills_producao.png", _text("skills_producao")}},
            85);
}

void ProfessionGuide::_morte() {
    // In the order of BANDS in death_lines: green, yellow, red, dead land.
    static constexpr Color COLORS[] = {
        Color::from_rgba8(0x6f, 0xbf, 0x5a), Color::from_rgba8(0xe0, 0xc0, 0x50),
        Color::from_rgba8(0xd8, 0x60, 0x50), Color::from_rgba8(0xa0, 0x80, 0xc0)};
    add_text(_body, _text("morte_intro"));
    // The live stats come first. While they hold no positive level, the character record is used,
    // and level 1 if that has none either.
    int64_t level = jint(Net::instance().my_stats, "level", 0);
    if (level <= 0) level = jint(Account::instance().character, "level", 1);
    const std::vector<std::string> lines = death_lines(jobj(_file, "texts"), level);
    for (size_t i = 0; i < lines.size(); ++i)
        add_text(_body, "• " + lines[i], COLORS[i % 4])->set_name("DeathLine" + std::to_string(i));
    const Json& death = jobj(jobj(GameData::instance().combat, "player"), "death");
    add_text(_body, TextFormat::fill(
                        _text("morte_corpo"),
                        std::to_string(jint(death, "corpse_minutes", DEFAULT_CORPSE_MINUTES))));
    add_text(_body, TextFormat::fill(_text("morte_divina"), GameData::format_price(divine_price())),
             UiKit::GOLD)
        ->set_name("DivinePrice");
}

// Two texts joined by a blank line, with no caption under the picture.
void ProfessionGuide::_cidade() {
    text_and_picture(_body, _text("cidade_prefeito") + "\n\n" + _text("cidade_como"),
                     "prefeito.png", 130, "");
}
