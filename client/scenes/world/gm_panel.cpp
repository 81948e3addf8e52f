/*
 * Turns button presses into slash-command lines and sends them through Net::say(), reading fields
 * and lists at the moment of the press. open() adds the panel and _build() reads the status first,
 * because the header, the set of tabs and the enabled commands depend on it; the pages follow,
 * then the output line. That line is shared by sent commands, system messages and the replies of
 * the players and events tabs. Tab buttons and pages are matched by index, so both must be made in
 * the same order. _close() stops the two sub-tabs, emits closed and queues the panel for freeing.
 */
#include "client/scenes/world/gm_panel.h"

#include "client/scenes/world/gm_events_tab.h"
#include "client/scenes/world/gm_players_tab.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/records/gm_status.h"
#include "client/core/text_case.h"
#include "client/core/text_format.h"
#include "client/ui/item_info.h"
#include "client/ui/number_field.h"
#include "client/ui/scroll_dropdown.h"
#include "engine/core/scene_tree.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/flow_container.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/tab_container.h"
#include "engine/ui/vbox_container.h"

namespace {

// The tab pages by node name, in the order they stand.
constexpr std::string_view CHARACTER_TAB = "Personagem";
constexpr std::string_view ITEMS_TAB = "Itens";
constexpr std::string_view WORLD_TAB = "Mundo";
constexpr std::string_view PLAYERS_TAB = "Jogadores";
constexpr std::string_view EVENTS_TAB = "Eventos";

// Longest id or name of a data entry that a line or a label takes.
constexpr size_t MAX_ID_BYTES = 64;
constexpr size_t MAX_NAME_BYTES = 80;

// Ids go into command lines word by word: one that would add words or break the line is no id.
bool plain_id(std::string_view id) {
    if (id.empty() || id.size() > MAX_ID_BYTES) return false;
    // The bytes are compared as unsigned char so that those of accented letters, above 0x7f, pass;
    // as signed values they would fall below the space. "a b" fails on its space, and a tab or
    // line break fails too.
    return std::all_of(id.begin(), id.end(), [](unsigned char c) { return c > ' ' && c != 0x7f; });
}

// An entry without a name shows its id.
std::string name_of(const Json& entry) {
    const std::string id = jstr(entry, "id");
    return UiKit::printable(jstr(entry, "name", id), MAX_NAME_BYTES);
}

FlowContainer* flow(Control* parent) {
    auto* row = parent->add<FlowContainer>();
    row->set_separation(4, 4);
    return row;
}

Label* heading(Control* parent, const std::string& text) {
    return static_cast<Label*>(parent->add_child(UiKit::label(text, 10, UiKit::GOLD)));
}

Label* caption(Control* parent, const std::string& text) {
    auto* l = static_cast<Label*>(parent->add_child(UiKit::label(text, 9, UiKit::TEXT)));
    l->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    return l;
}

// Commands put the field's whole() into their line with no further check here, so the limits
// passed in are the panel's limits for that command.
NumberField* number(Control* parent, const std::string& name, int64_t min, int64_t max,
                    int64_t first) {
    auto* field = parent->add<NumberField>(min, max, first);
    field->set_name(name);
    field->set_custom_minimum_size({84, float(UiKit::TOUCH_HEIGHT)});
    return field;
}

ScrollDropdown* dropdown(Control* parent, const std::string& name) {
    auto* d = parent->add<ScrollDropdown>();
    d->set_name(name);
    d->set_custom_minimum_size({150, float(UiKit::TOUCH_HEIGHT)});
    return d;
}

}  // namespace

// ---- Pure rules -------------------------------------------------------------------------------

int GmPanel::item_columns(float width) {
    // Written as a negated test so that NaN also lands here; width <= 0 would be false for it. A
    // holder that has no width yet gets the minimum too.
    if (!(width > 0.0f)) return MIN_ITEM_COLUMNS;
    // A width from layout is a few thousand pixels at most; anything beyond is held there.
    const float w = std::min(width, 100000.0f);
    // The cast drops the fraction, so a column that fits only in part is not counted: with a pitch
    // of 50, a width of 230 gives 4.6 and thus 4, unless the minimum is higher.
    return std::max(MIN_ITEM_COLUMNS, int(w / ITEM_PITCH));
}

// The sign tells a step from a fixed value in a command line: a step of 5 gives "/nivel +5", while
// "Definir" sends "/nivel 5". A negative number brings its own minus, and zero becomes "+0".
std::string GmPanel::signed_step(int64_t step) {
    return (step >= 0 ? "+" : "") + std::to_string(step);
}

// For "katana", grade 2, upgrade 3 and quantity 5 the line is "/item katana", the word at
// RARITY_ARGS[2], then "+3 5". An upgrade of 0 is left out, and the quantity always ends the line.
std::string GmPanel::item_line(std::string_view item_id, int64_t grade, int64_t upgrade,
                               int64_t qty) {
    // The grade is clamped before it indexes the table, so -1 from a list with no selection uses
    // the first word and anything above 4 the last.
    std::string line = "/item " + std::string(item_id) + " " +
                       std::string(RARITY_ARGS[size_t(std::clamp<int64_t>(grade, 0, 4))]);
    if (upgrade > 0) line += " +" + std::to_string(upgrade);
    return line + " " + std::to_string(qty);
}

// ---- Opening ----------------------------------------------------------------------------------

GmPanel* GmPanel::open(Node* parent, const Json& status) {
    if (!parent) return nullptr;
    auto* panel = parent->add<GmPanel>();
    panel->set_name("GmPanel");
    // A status that is not an object is replaced by an empty one, so the reader below is always
    // given an object.
    panel->_build(status.is_object() ? status : Json::object());
    return panel;
}

void GmPanel::_build(const Json& status) {
    // These three values must be set before the first widget is made: _header() and _world_tab()
    // branch on _sandbox, _tab_row() on _gm, and _command() looks up _available.
    const GmStatus read(status);
    _available = read.available();
    _gm = read.is_game_master();
    _sandbox = read.in_sandbox();
    // Every system message replaces the output line, whichever command it answers (or none).
    Net::instance().system_message.connect(
        this, [this](bool ok, const std::string& text, const std::string&) {
            // A message can still arrive between _close() and the moment the queued free takes
            // place.
            if (_closing) return;
            _show_output(text, ok ? UiKit::GREEN : UiKit::RED);
        });

    set_theme(UiKit::theme());
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    MarginContainer* content = UiKit::screen(this);
    // Any button standing directly under the panel now gets this name. The command and tab buttons
    // come later and sit deeper, inside the column, so the loop has to run before them only in
    // order of reading, not to avoid them.
    for (const auto& child : children()) {
        if (auto* b = dynamic_cast<Button*>(child.get())) b->set_name("GmClose");
    }
    auto* column = static_cast<VBoxContainer*>(content->add_child(UiKit::vbox(6)));
    column->set_v_size_flags(SIZE_EXPAND_FILL);
    _header(column);
    _tab_row(column);
    _tabs = column->add<TabContainer>();
    _tabs->set_name("GmTabs");
    // The container's own tabs are hidden because _tab_row() supplies the buttons.
    _tabs->set_tabs_visible(false);
    _tabs->set_v_size_flags(SIZE_EXPAND_FILL);
    _character_tab();
    _items_tab();
    _world_tab();
    // Must follow the same condition and order as _tab_row(). For a tester "Eventos" is index 3 in
    // both places, for a game master index 4; a mismatch would make a button open the wrong page.
    if (_gm) _players_tab();
    _events_tab();

    // Made after the pages so that it stands below them. Until this point _output is null and
    // _show_output() returns without doing anything.
    _output = static_cast<Label*>(column->add_child(UiKit::wrapped("", 8, UiKit::MUTED)));
    _output->set_name("GmOutput");
    // Command lines and server texts are shown as they are; the hint is translated here.
    _output->set_auto_translate(false);
    // Holds some height even for a short text, so the pages above move less when the text changes.
    _output->set_custom_minimum_size({0, OUTPUT_MIN_H});
    _show_output(Lang::instance().t(HINT), UiKit::MUTED);
    _show_tab(0);
}

void GmPanel::_header(VBoxContainer* column) {
    auto* row = static_cast<HBoxContainer*>(column->add_child(UiKit::hbox(6)));
    Lang& lang = Lang::instance();
    const std::string who = lang.t(_gm ? "Game Master" : "Testador");
    const std::string realm = lang.t(_sandbox ? "SANDBOX (nada vai para o mundo real)"
                                              : "MUNDO REAL (comandos ficam registrados)");
    // Kept in a member as well as given to the label; gold stands for the sandbox, red for the
    // real world.
    _title_color = _sandbox ? UiKit::GOLD : UiKit::RED;
    _title = static_cast<Label*>(
        row->add_child(UiKit::label(TextFormat::fill("%s · %s", who, realm), 11, _title_color)));
    _title->set_name("GmTitle");
    _title->set_auto_translate(false);
    // A narrow window wraps the title rather than widening the panel past the screen.
    _title->set_autowrap(true);
    _title->set_h_size_flags(SIZE_EXPAND_FILL);
    _title->set_v_size_flags(SIZE_SHRINK_CENTER);
    _command(row, "Quem sou", "quem", [] { return std::string("/quem"); });
    _command(row, "Registro", "log", [] { return std::string("/log"); });
    row->add_child(UiKit::close_gap());
}

void GmPanel::_tab_row(VBoxContainer* column) {
    auto* row = static_cast<HBoxContainer*>(column->add_child(UiKit::hbox(3)));
    row->set_name("GmTabRow");
    // The players are a game master's business only.
    std::vector<std::string_view> names{CHARACTER_TAB, ITEMS_TAB, WORLD_TAB};
    if (_gm) names.push_back(PLAYERS_TAB);
    names.push_back(EVENTS_TAB);
    for (std::string_view name : names) {
        auto* b = static_cast<Button*>(row->add_child(UiKit::button(std::string(name), 90)));
        b->set_name("Tab" + std::string(name));
        b->set_toggle_mode(true);
        // Taken before the push_back below, so it is the position this button is about to get: the
        // first button has index 0.
        const int index = int(_tab_buttons.size());
        b->pressed.connect(this, [this, index] { _show_tab(index); });
        _tab_buttons.push_back(b);
    }
}

// Builds the nest of a page, from scroll area to margin to column, and returns the column for the
// caller to fill. The name goes on the scroll area, the tab's own control, which is where
// tab_names() and show_tab() read it.
VBoxContainer* GmPanel::_page(const std::string& name) {
    auto* area = _tabs->add<ScrollArea>();
    area->set_name(name);
    area->set_horizontal_mode(ScrollArea::Mode::AUTO);
    area->set_vertical_mode(ScrollArea::Mode::AUTO);
    auto* margin = area->add<MarginContainer>();
    margin->set_margin_all(4);
    margin->set_h_size_flags(SIZE_EXPAND_FILL);
    auto* col = static_cast<VBoxContainer*>(margin->add_child(UiKit::vbox(6)));
    col->set_h_size_flags(SIZE_EXPAND_FILL);
    return col;
}

void GmPanel::_show_tab(int index) {
    if (!_tabs) return;
    _tabs->set_current_tab(index);
    // Read back from the container rather than trusting the argument, so the buttons mark the page
    // that is really shown.
    const int now = _tabs->current_tab();
    for (size_t i = 0; i < _tab_buttons.size(); ++i) {
        Button* b = _tab_buttons[i];
        // Set without a signal so that marking the buttons cannot start another _show_tab(). It
        // also puts back the pressed look of the current tab when its toggle button is pressed a
        // second time.
        b->set_pressed_no_signal(int(i) == now);
        b->set_text_color(int(i) == now ? UiKit::GOLD : UiKit::TEXT);
    }
}

std::vector<std::string> GmPanel::tab_names() const {
    std::vector<std::string> out;
    if (!_tabs) return out;
    for (int i = 0; i < _tabs->tab_count(); ++i)
        out.push_back(_tabs->tab_control(i)->name());
    return out;
}

// An unknown name returns false and leaves the current page as it is, for example "Jogadores" when
// the user is not a game master.
bool GmPanel::show_tab(std::string_view name) {
    const std::vector<std::string> names = tab_names();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] != name) continue;
        _show_tab(int(i));
        return true;
    }
    return false;
}

// ---- Commands ---------------------------------------------------------------------------------

Button* GmPanel::_command(Control* row, const std::string& text, const std::string& command,
                          LineOf line, const std::string& name) {
    auto* b = static_cast<Button*>(row->add_child(UiKit::button(text)));
    if (!name.empty()) b->set_name(name);
    // A command missing from the status stays visible but cannot be pressed.
    b->set_disabled(!is_available(command));
    // The line is built on each press, not when the button is made, so it carries the current
    // values of fields and lists. An empty line is the builder's way to say that there is nothing
    // to send.
    b->pressed.connect(this, [this, line = std::move(line)] {
        const std::string out = line();
        if (!out.empty()) _send(out);
    });
    _commands.push_back({b, command});
    return b;
}

bool GmPanel::is_available(std::string_view command) const {
    // The lookup takes the bare command word, without the slash: "item" for a line that starts
    // with "/item".
    return _available.count(std::string(command)) > 0;
}

void GmPanel::_send(const std::string& line) {
    // Shown before sending, so that it cannot overwrite an answer: the system message that follows
    // replaces this text.
    _show_output(line + " …", UiKit::MUTED);
    // Without a joined zone the line is dropped, and the output line keeps showing it.
    Net::instance().say(line);
}

void GmPanel::_show_output(const std::string& text, Color color) {
    if (!_output) return;
    _output_color = color;
    // Server text passes through here too, so it is made printable and held to MAX_OUTPUT_BYTES.
    _output->set_text(UiKit::printable(text, MAX_OUTPUT_BYTES, true));
    _output->set_color(color);
}

std::string GmPanel::output_text() const {
    return _output ? _output->text() : "";
}

std::string GmPanel::title_text() const {
    return _title ? _title->text() : "";
}

// ---- Personagem -------------------------------------------------------------------------------

void GmPanel::_character_tab() {
    VBoxContainer* page = _page(std::string(CHARACTER_TAB));
    // Wraps a ready-made line as the builder that _command() expects; the returned lambda owns its
    // text and so outlives this function.
    auto fixed = [](std::string line) { return [line = std::move(line)] { return line; }; };

    heading(page, "Poderes");
    FlowContainer* powers = flow(page);
    _command(powers, "Deus: liga", "deus", fixed("/deus liga"));
    _command(powers, "Deus: desliga", "deus", fixed("/deus desliga"));
    _command(powers, "Invisível: liga", "invisivel", fixed("/invisivel liga"));
    _command(powers, "Invisível: desliga", "invisivel", fixed("/invisivel desliga"));
    // Speed 2 makes the button "Speed2", which sends "/velocidade 2". The label is translated here
    // with its number filled in, hence no second translation by the widget.
    for (int speed = 1; speed <= 3; ++speed) {
        _command(powers, TextFormat::fill(Lang::instance().t("Andar %d×"), speed), "velocidade",
                 fixed("/velocidade " + std::to_string(speed)), "Speed" + std::to_string(speed))
            ->set_auto_translate(false);
    }
    _command(powers, "Curar", "curar", fixed("/curar"));
    _hp = number(powers, "HpField", 1, 5000, 10);
    // The handler goes through the member and reads the field when pressed; the same holds for the
    // other number fields.
    _command(powers, "Vida", "vida", [this] { return "/vida " + std::to_string(_hp->whole()); });

    heading(page, "Nível (os atributos acompanham, na proporção da profissão)");
    FlowContainer* levels = flow(page);
    for (int step : STEPS_LEVEL) {
        const std::string s = signed_step(step);
        _command(levels, s, "nivel", fixed("/nivel " + s), "Level" + s);
    }
    _level = number(levels, "LevelField", 1, 200, 50);
    _command(
        levels, "Definir", "nivel", [this] { return "/nivel " + std::to_string(_level->whole()); },
        "LevelSet");

    heading(page, "Atributos");
    for (const AttrName& attr : ATTR_NAMES) {
        FlowContainer* row = flow(page);
        caption(row, std::string(attr.name))->set_custom_minimum_size({120, 0});
        // Node names carry the attribute's id and the signed step, which keeps the buttons of
        // different rows apart: a step of 1 is named "Attr_<id>+1".
        for (int step : STEPS_SMALL) {
            const std::string s = signed_step(step);
            _command(row, s, "atributo", fixed("/atributo " + std::string(attr.id) + " " + s),
                     "Attr_" + std::string(attr.id) + s);
        }
    }

    heading(page, "Skills e perícias");
    FlowContainer* skills = flow(page);
    _skill = dropdown(skills, "SkillPick");
    for (const Json& skill : GameData::instance().skills) {
        const std::string id = jstr(skill, "id");
        if (!plain_id(id)) continue;
        // The name and the id are added together, after the check, so a position in the list is
        // also the position in _skill_ids. Adding one without the other would send the wrong
        // skill.
        _skill->add_item(name_of(skill));
        _skill_ids.push_back(id);
    }
    // With no skill to choose there is nothing to send.
    auto skill_id = [this]() -> std::string {
        // The range check covers both an empty list and no selection, and the empty id then keeps
        // the handlers below from sending.
        const int64_t i = _skill->selected;
        return i >= 0 && size_t(i) < _skill_ids.size() ? _skill_ids[size_t(i)] : "";
    };
    for (int step : STEPS_SMALL) {
        const std::string s = signed_step(step);
        _command(
            skills, s, "skill",
            [skill_id, s] {
                const std::string id = skill_id();
                return id.empty() ? "" : "/skill " + id + " " + s;
            },
            "Skill" + s);
    }
    _skill_level = number(skills, "SkillField", 1, 100, 25);
    _command(
        skills, "Definir", "skill",
        [this, skill_id] {
            const std::string id = skill_id();
            return id.empty() ? "" : "/skill " + id + " " + std::to_string(_skill_level->whole());
        },
        "SkillSet");

    FlowContainer* money = flow(page);
    caption(money, "Banco (cash)");
    _cash = number(money, "CashField", 0, 100000000, 10000);
    // The sign chooses the action. With 10000 in the field the three buttons send "/cash +10000",
    // "/cash -10000" and "/cash 10000": add, take and set.
    _command(
        money, "+ Adicionar", "cash", [this] { return "/cash +" + std::to_string(_cash->whole()); },
        "CashAdd");
    _command(
        money, "− Tirar", "cash", [this] { return "/cash -" + std::to_string(_cash->whole()); },
        "CashTake");
    _command(
        money, "Definir", "cash", [this] { return "/cash " + std::to_string(_cash->whole()); },
        "CashSet");
}

// ---- Itens ------------------------------------------------------------------------------------

void GmPanel::_items_tab() {
    VBoxContainer* page = _page(std::string(ITEMS_TAB));
    const GameData& data = GameData::instance();

    FlowContainer* filter = flow(page);
    _type = dropdown(filter, "TypePick");
    _type->add_item("Todos os tipos");
    _type_ids.push_back("");
    for (const Json& item : data.items) {
        const std::string category = jstr(item, "category");
        // Each category is listed once, in the order the items first use it; one that is not a
        // plain id is left out.
        if (!plain_id(category) ||
            std::find(_type_ids.begin(), _type_ids.end(), category) != _type_ids.end())
            continue;
        // A category without an entry in CATEGORY_NAMES is shown by its raw id.
        std::string shown = category;
        for (const auto& [id, name] : ItemInfo::CATEGORY_NAMES)
            if (id == category) shown = std::string(name);
        _type->add_item(shown);
        _type_ids.push_back(category);
    }
    // A change of type or of search text refills the whole grid. Until _grid is made further down,
    // _fill_grid() returns at once.
    _type->item_selected.connect(this, [this](int64_t) { _fill_grid(); });
    _search = static_cast<LineEdit*>(filter->add_child(UiKit::line_edit("buscar (ex.: katana)")));
    _search->set_name("ItemSearch");
    _search->set_custom_minimum_size({150, float(UiKit::TOUCH_HEIGHT)});
    _search->set_max_length(MAX_NAME_BYTES);
    _search->text_changed.connect(this, [this](const std::string&) { _fill_grid(); });

    FlowContainer* give = flow(page);
    _item_label =
        static_cast<Label*>(give->add_child(UiKit::label("Toque num item", 10, UiKit::GOLD)));
    _item_label->set_name("ChosenItem");
    _item_label->set_v_size_flags(SIZE_SHRINK_CENTER);
    _rarity = dropdown(give, "RarityPick");
    _rarity->set_custom_minimum_size({100, float(UiKit::TOUCH_HEIGHT)});
    // The selected position goes to item_line() as the grade, so these names must stand in the
    // same order as RARITY_ARGS.
    for (std::string_view name : ItemInfo::RARITY_NAMES)
        _rarity->add_item(std::string(name));
    caption(give, "melhoria +");
    _upgrade = number(give, "UpgradeField", 0, 10, 0);
    caption(give, "qtd");
    _qty = number(give, "QtyField", 1, 1000, 1);
    _command(
        give, "Dar", "item",
        [this]() -> std::string {
            // The notice is shown here and the empty return keeps _command() from sending, which
            // would replace the notice with the command line.
            if (_item.empty()) {
                _show_output(Lang::instance().t(NO_ITEM), UiKit::RED);
                return "";
            }
            return item_line(_item, _rarity->selected, _upgrade->whole(), _qty->whole());
        },
        "GiveItem");

    // The grid's holder takes the page's width; the grid follows it with its column count.
    _grid_area = page->add<ScrollArea>();
    _grid_area->set_name("ItemGridArea");
    _grid_area->set_horizontal_mode(ScrollArea::Mode::NEVER);
    _grid_area->set_vertical_mode(ScrollArea::Mode::DISABLED);
    _grid_area->set_h_size_flags(SIZE_EXPAND_FILL);
    _grid = _grid_area->add<GridContainer>(FIRST_ITEM_COLUMNS);
    _grid->set_name("ItemGrid");
    // The gap is the pitch less the button's size, so each column takes ITEM_PITCH in all, the
    // figure item_columns() divides by.
    _grid->set_separation(ITEM_PITCH - ITEM_SIZE, ITEM_PITCH - ITEM_SIZE);
    // The first column count is a placeholder that holds until the holder reports a size.
    _grid_area->resized.connect(this, [this] { _fit_grid_columns(); });
    _fill_grid();
}

void GmPanel::_fit_grid_columns() {
    if (!_grid || !_grid_area) return;
    const int columns = item_columns(_grid_area->size().x);
    // Set only on a real change, which spares the grid a new layout for each resize that keeps the
    // same count.
    if (columns != _grid->columns()) _grid->set_columns(columns);
}

void GmPanel::_fill_grid() {
    if (!_grid) return;
    // Out of the grid at once, freed at the end of the frame: the press that asked for the
    // refill may still be running.
    std::vector<std::shared_ptr<Node>> gone;
    while (_grid->child_count() > 0)
        gone.push_back(std::shared_ptr<Node>(_grid->remove_child(_grid->child(0))));
    if (!gone.empty()) SceneTree::instance().defer([gone = std::move(gone)] {});
    // Rebuilt along with the buttons, so that the ids list just what the grid shows, in the same
    // order.
    _grid_ids.clear();

    const std::string query = TextCase::lower(UiKit::trimmed(_search ? _search->text() : ""));
    const int64_t t = _type ? _type->selected : 0;
    // Position 0, no selection and a position out of range all give an empty type, which lets
    // every category through.
    const std::string type = t > 0 && size_t(t) < _type_ids.size() ? _type_ids[size_t(t)] : "";
    const GameData& data = GameData::instance();
    for (const Json& item : data.items) {
        const std::string id = jstr(item, "id");
        if (!plain_id(id)) continue;
        if (!type.empty() && jstr(item, "category") != type) continue;
        const std::string name = name_of(item);
        // The query is already in lower case, so the name is lowered to match it, while the id is
        // compared as written. A hit anywhere in either keeps the item: "tan" finds "katana".
        if (!query.empty() && id.find(query) == std::string::npos &&
            TextCase::lower(name).find(query) == std::string::npos)
            continue;
        auto* b = _grid->add<Button>();
        b->set_name("Item_" + id);
        b->set_custom_minimum_size({ITEM_SIZE, ITEM_SIZE});
        b->set_tooltip_text(TextFormat::fill("%s (T%d)", name, jint(item, "tier", 1)));
        if (auto icon = data.item_icon(id)) {
            b->set_icon(icon);
            b->set_expand_icon(true);
        } else {
            // Without its picture the item shows the start of its name.
            b->set_text(UiKit::printable(name, 2));
            b->set_auto_translate(false);
            b->set_clip_text(true);
            b->set_font_size(8);
        }
        // The id is captured by value because the item loop's variable is gone when the press
        // comes.
        b->pressed.connect(this, [this, id] { choose_item(id); });
        _grid_ids.push_back(id);
    }
}

void GmPanel::choose_item(const std::string& item_id) {
    const Json& item = GameData::instance().item(item_id);
    // An unknown or unusable id leaves the earlier choice and its label in place.
    if (item.empty() || !plain_id(item_id)) return;
    _item = item_id;
    _item_label->set_text(TextFormat::fill("%s (T%d)", name_of(item), jint(item, "tier", 1)));
    // The starting prompt was left to the label's own translation; from the first choice on the
    // text is an item's name and is shown as it is.
    _item_label->set_auto_translate(false);
}

// ---- Mundo ------------------------------------------------------------------------------------

void GmPanel::_world_tab() {
    VBoxContainer* page = _page(std::string(WORLD_TAB));
    auto fixed = [](std::string line) { return [line = std::move(line)] { return line; }; };
    const GameData& data = GameData::instance();

    FlowContainer* realm = flow(page);
    // Chosen once from the status the panel was opened with; the buttons do not switch while it
    // stays open.
    if (_sandbox) {
        _command(realm, "Sair da sandbox", "sair", fixed("/sair"));
        _command(realm, "Zerar sandbox", "reset", fixed("/reset"));
        _command(realm, "Produção rápida", "tempo", fixed("/tempo rapido"));
        _command(realm, "Produção normal", "tempo", fixed("/tempo normal"));
    } else {
        _command(realm, "Entrar na sandbox", "sandbox", fixed("/sandbox"));
    }
    _command(realm, "Renascer coleta", "recursos", fixed("/recursos"));

    // In the sandbox _zone stays null. The one handler that reads it is made inside this block, so
    // the two must stay together.
    if (!_sandbox) {
        heading(page, "Teleporte (também dá para tocar numa zona no mapa-múndi)");
        FlowContainer* travel = flow(page);
        _zone = dropdown(travel, "ZonePick");
        for (const Json& zone : jarr(data.world, "zones")) {
            const std::string id = jstr(zone, "id");
            // The sandbox has its own command above, and planned zones are not offered. Skipping
            // happens before either list grows, which keeps _zone and _zone_ids in step.
            if (!plain_id(id) || id == "sandbox" || jbool(zone, "planned")) continue;
            std::string shown = name_of(zone);
            if (jbool(zone, "hidden")) shown += Lang::instance().t(" (caverna)");
            _zone->add_item(shown);
            _zone_ids.push_back(id);
        }
        _command(
            travel, "Ir", "tp",
            [this]() -> std::string {
                const int64_t i = _zone->selected;
                if (i < 0 || size_t(i) >= _zone_ids.size()) return "";
                return "/tp " + _zone_ids[size_t(i)];
            },
            "Travel");
    }

    heading(page, "Cidade");
    FlowContainer* city = flow(page);
    caption(city, "Tier da cidade");
    _tier = number(city, "TierField", 1, 5, 1);
    _command(
        city, "Definir", "cidade",
        [this] { return "/cidade tier " + std::to_string(_tier->whole()); }, "TierSet");

    heading(page, "Criaturas (somem em 10 min)");
    FlowContainer* creatures = flow(page);
    _creature = dropdown(creatures, "CreaturePick");
    // Same pairing as the skills: a creature's name and id are added together or not at all, so
    // the selected position finds its id.
    for (const Json& creature : data.creatures) {
        const std::string id = jstr(creature, "id");
        if (!plain_id(id)) continue;
        _creature->add_item(name_of(creature));
        _creature_ids.push_back(id);
    }
    _count = number(creatures, "CountField", 1, 20, 1);
    // With a count of 3 this sends "/spawn <id> 3"; with no creature selected the empty line sends
    // nothing.
    _command(
        creatures, "Criar", "spawn",
        [this]() -> std::string {
            const int64_t i = _creature->selected;
            if (i < 0 || size_t(i) >= _creature_ids.size()) return "";
            return "/spawn " + _creature_ids[size_t(i)] + " " + std::to_string(_count->whole());
        },
        "Spawn");
    _command(creatures, "Limpar", "limpar", fixed("/limpar"));
}

// ---- Jogadores and Eventos -------------------------------------------------------------------

void GmPanel::_players_tab() {
    VBoxContainer* page = _page(std::string(PLAYERS_TAB));
    // Stays null for anyone who is not a game master, which is why _close() tests it.
    _players = page->add<GmPlayersTab>();
    _players->set_name("GmPlayersTab");
    // The output line is made after the tabs; the replies come later still.
    _players->build(
        {[this](const std::string& text, Color color) { _show_output(text, color); }, parent()});
}

void GmPanel::_events_tab() {
    VBoxContainer* page = _page(std::string(EVENTS_TAB));
    _events = page->add<GmEventsTab>();
    _events->set_name("GmEventsTab");
    // Connected before build(), which sends the first city request, and passed on as the panel's
    // own signal unless the panel is closing.
    _events->city_changed.connect(this, [this] {
        if (!_closing) city_changed.emit();
    });
    _events->build(
        {[this](const std::string& text, Color color) { _show_output(text, color); }, _sandbox});
}

// ---- Closing ----------------------------------------------------------------------------------

bool GmPanel::_close() {
    // A second call reports success without emitting closed again. The flag is set before the
    // signal, so a listener that calls back in here also stops at this line.
    if (_closing) return true;
    _closing = true;
    if (_players) _players->stop();
    if (_events) _events->stop();
    closed.emit();
    // Queued rather than freed on the spot, as the press or the signal that led here may still be
    // running on the panel.
    queue_free();
    return true;
}

void GmPanel::exit_tree() {
    // Reached also when the parent removes the panel without _close(): closed is not emitted then,
    // but late system messages and city changes are still ignored.
    _closing = true;
    Control::exit_tree();
}
