/*
 * Builds a screen of chat command buttons for one player and sends each resulting line by RPC
 * under that player's name. A press asks its line builder for the text at that moment, `send`
 * drops an empty line, and `_send` shows the line, awaits the reply, shows that in its place and
 * emits `changed`. Choice lists are kept as pairs, a dropdown of display names and a vector of ids
 * filled in the same order, so that the selected index finds the id. `_closing` is shared by all
 * paths: once it is set no new line goes out and a late reply is dropped.
 */
#include "client/scenes/world/gm_player_editor.h"

#include <algorithm>
#include <utility>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_case.h"
#include "client/core/text_format.h"
#include "client/ui/item_info.h"
#include "client/ui/number_field.h"
#include "client/ui/scroll_dropdown.h"
#include "engine/ui/button.h"
#include "engine/ui/flow_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/vbox_container.h"

namespace {

constexpr size_t MAX_ID_BYTES = 64;
constexpr size_t MAX_NAME_BYTES = 80;

// Ids go into command lines word by word: one that would add words or break the line is no id.
bool plain_id(std::string_view id) {
    // The limit is inclusive: an id of 64 bytes passes, one of 65 does not.
    if (id.empty() || id.size() > MAX_ID_BYTES) return false;
    // The parameter must stay unsigned char: bytes from 0x80 up, as in UTF-8 letters, then compare
    // as greater than a space and pass, while a signed char would make them negative and refuse
    // them. Space, tab, line break and DEL are refused.
    return std::all_of(id.begin(), id.end(), [](unsigned char c) { return c > ' ' && c != 0x7f; });
}

// An entry without a name shows its id instead, so a list row still tells what it stands for.
std::string name_of(const Json& entry) {
    return UiKit::printable(jstr(entry, "name", jstr(entry, "id")), MAX_NAME_BYTES);
}

// `to_string` writes the minus itself, so only the plus is added: 5 gives "+5", -10 gives "-10", 0
// gives "+0". The sign sets a step such as "/nivel +5" apart from the plain "/nivel 5" that
// "Definir" sends.
std::string signed_step(int64_t step) {
    return (step >= 0 ? "+" : "") + std::to_string(step);
}

FlowContainer* flow(Control* parent) {
    auto* row = parent->add<FlowContainer>();
    row->set_separation(4, 4);
    return row;
}

void heading(Control* parent, const std::string& text) {
    parent->add_child(UiKit::label(text, 10, UiKit::GOLD));
}

Label* caption(Control* parent, const std::string& text) {
    auto* l = static_cast<Label*>(parent->add_child(UiKit::label(text, 9, UiKit::TEXT)));
    l->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    return l;
}

NumberField* number(Control* parent, const std::string& name, int64_t min, int64_t max,
                    int64_t first) {
    auto* field = parent->add<NumberField>(min, max, first);
    field->set_name(name);
    field->set_custom_minimum_size({84, float(UiKit::TOUCH_HEIGHT)});
    return field;
}

ScrollDropdown* dropdown(Control* parent, const std::string& name, float width = 150) {
    auto* d = parent->add<ScrollDropdown>();
    d->set_name(name);
    d->set_custom_minimum_size({width, float(UiKit::TOUCH_HEIGHT)});
    return d;
}

// The chosen id of a list, "" without a choice.
std::string chosen(const ScrollDropdown* list, const std::vector<std::string>& ids) {
    // A missing list counts as no choice. The lower bound is tested before the cast, since -1 as
    // size_t would become a huge index; the upper bound covers a list whose ids are empty or
    // shorter.
    const int64_t i = list ? list->selected : -1;
    return i >= 0 && size_t(i) < ids.size() ? ids[size_t(i)] : "";
}

}  // namespace

std::string GmPlayerEditor::item_line(std::string_view item_id, int64_t grade, int64_t upgrade,
                                      int64_t qty, bool equip) {
    // For example ("katana_liga", 4, 5, 1, true) gives "/item katana_liga lendario +5 1 equipar";
    // with upgrade 0 and equip false it is "/item katana_liga lendario 1". The clamp keeps the
    // array index valid for any grade: -1 reads as "comum" and 7 as "lendario".
    std::string line = "/item " + std::string(item_id) + " " +
                       std::string(RARITY_ARGS[size_t(std::clamp<int64_t>(grade, 0, 4))]);
    if (upgrade > 0) line += " +" + std::to_string(upgrade);
    line += " " + std::to_string(qty);
    if (equip) line += " equipar";
    return line;
}

GmPlayerEditor* GmPlayerEditor::open(Node* parent, const Json& player) {
    if (!parent) return nullptr;
    auto* editor = parent->add<GmPlayerEditor>();
    editor->set_name("GmPlayerEditor");
    // Anything but an object is built as an empty one: the title then shows "?" for the name and
    // the level starts at 1.
    editor->_build(player.is_object() ? player : Json::object());
    return editor;
}

void GmPlayerEditor::_build(const Json& player) {
    _name = UiKit::printable(jstr(player, "name"), MAX_NAME_BYTES);
    // Held to the same 1 to 200 as the level field below, which starts from this value.
    const int64_t level = std::clamp<int64_t>(jint(player, "level", 1), 1, 200);
    const GameData& data = GameData::instance();
    Lang& lang = Lang::instance();

    set_theme(UiKit::theme());
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    MarginContainer* content = UiKit::screen(this);
    // The close button is made inside `UiKit::screen`, so it is found here as a direct child of
    // the editor. The command buttons sit deeper, under the column, and are not touched by this
    // loop.
    for (const auto& child : children()) {
        if (auto* b = dynamic_cast<Button*>(child.get())) b->set_name("GmEditorClose");
    }
    auto* column = static_cast<VBoxContainer*>(content->add_child(UiKit::vbox(6)));
    column->set_v_size_flags(SIZE_EXPAND_FILL);

    auto* top = static_cast<HBoxContainer*>(column->add_child(UiKit::hbox(6)));
    _title = static_cast<Label*>(top->add_child(UiKit::label(
        TextFormat::fill(lang.t("Editar %s · Nv %d · %s"), _name.empty() ? "?" : _name, level,
                         UiKit::printable(jstr(player, "zone_name"), MAX_NAME_BYTES)),
        11, UiKit::GOLD)));
    _title->set_name("GmEditorTitle");
    _title->set_auto_translate(false);  // a player's name, as typed
    _title->set_h_size_flags(SIZE_EXPAND_FILL);
    top->add_child(UiKit::close_gap());

    auto* area = column->add<ScrollArea>();
    area->set_name("GmEditorBody");
    area->set_vertical_mode(ScrollArea::Mode::AUTO);
    area->set_v_size_flags(SIZE_EXPAND_FILL);
    auto* margin = area->add<MarginContainer>();
    margin->set_margin_all(4);
    margin->set_h_size_flags(SIZE_EXPAND_FILL);
    auto* body = static_cast<VBoxContainer*>(margin->add_child(UiKit::vbox(6)));
    body->set_h_size_flags(SIZE_EXPAND_FILL);
    // Turns a line known now into the builder that `_button` expects. The text is moved into the
    // closure, so it outlives the loop variables it was made from.
    auto fixed = [](std::string line) { return [line = std::move(line)] { return line; }; };

    heading(body, "Nível (os atributos vão junto, pela profissão)");
    FlowContainer* levels = flow(body);
    for (int step : LEVEL_STEPS) {
        const std::string s = signed_step(step);
        _button(levels, s, fixed("/nivel " + s), "Level" + s);
    }
    _level = number(levels, "LevelField", 1, 200, level);
    // The field is read at the press, not here, so the line carries whatever number stands in it
    // by then.
    _button(
        levels, "Definir", [this] { return "/nivel " + std::to_string(_level->whole()); },
        "LevelSet");

    heading(body, "Atributos");
    for (const AttrName& attr : ATTRS) {
        FlowContainer* row = flow(body);
        caption(row, std::string(attr.name))->set_custom_minimum_size({110, 0});
        for (int step : ATTR_STEPS) {
            const std::string s = signed_step(step);
            _button(row, s, fixed("/atributo " + std::string(attr.id) + " " + s),
                    "Attr_" + std::string(attr.id) + s);
        }
    }

    heading(body, "Skills e perícias");
    FlowContainer* skills = flow(body);
    _skill = dropdown(skills, "SkillPick");
    for (const Json& skill : data.skills) {
        const std::string id = jstr(skill, "id");
        if (!plain_id(id)) continue;
        // Name and id are added together, and a skipped skill adds neither; adding only one would
        // shift every later index and send the wrong id.
        _skill->add_item(name_of(skill));
        _skill_ids.push_back(id);
    }
    _skill_level = number(skills, "SkillField", 1, 100, 30);
    _button(
        skills, "Definir",
        [this]() -> std::string {
            const std::string id = chosen(_skill, _skill_ids);
            return id.empty() ? "" : "/skill " + id + " " + std::to_string(_skill_level->whole());
        },
        "SkillSet");
    // Made without `_button`, which sends one line per press; this one sends a line for every
    // skill id in the list.
    auto* all =
        static_cast<Button*>(skills->add_child(UiKit::button("Todas as perícias neste nível")));
    all->set_name("SkillAll");
    all->pressed.connect(this, [this] { send_all_skills(); });

    heading(body, "Habilidades");
    for (const Json& ability : jarr(jobj(data.abilities, "general"), "list")) {
        const std::string id = jstr(ability, "id");
        if (!plain_id(id)) continue;
        FlowContainer* row = flow(body);
        caption(row, lang.t(name_of(ability)))->set_custom_minimum_size({110, 0});
        // One button per level from 0 to 5, each with its whole line fixed, so a press sets that
        // level directly and needs no field.
        for (int n = 0; n <= 5; ++n) {
            const std::string line = "/habilidade " + id + " " + std::to_string(n);
            _button(row, std::to_string(n), fixed(line), "Ability_" + id + "_" + std::to_string(n));
        }
    }

    heading(body, "Itens (equipamento com \"Dar e equipar\" já vai para o corpo)");
    FlowContainer* items = flow(body);
    _search =
        static_cast<LineEdit*>(items->add_child(UiKit::line_edit("buscar item (ex.: katana)")));
    _search->set_name("EditorItemSearch");
    _search->set_custom_minimum_size({150, float(UiKit::TOUCH_HEIGHT)});
    _search->set_max_length(MAX_NAME_BYTES);
    // Each change of the search text rebuilds the list, and with it the choice goes back to the
    // first match.
    _search->text_changed.connect(this, [this](const std::string&) { _fill_items(); });
    _item = dropdown(items, "EditorItemPick", 180);
    _rarity = dropdown(items, "EditorRarityPick", 100);
    for (std::string_view name : ItemInfo::RARITY_NAMES)
        _rarity->add_item(std::string(name));
    caption(items, "+");
    _upgrade = number(items, "EditorUpgradeField", 0, 10, 0);
    caption(items, "qtd");
    _qty = number(items, "EditorQtyField", 1, 1000, 1);
    _button(
        items, "Dar", [this] { return _item_command(false); }, "EditorGive");
    _button(
        items, "Dar e equipar", [this] { return _item_command(true); }, "EditorGiveEquip");
    // The first fill, with an empty search, so there is an item to give before anything is typed.
    _fill_items();

    heading(body, "Dinheiro e vida");
    FlowContainer* money = flow(body);
    _cash = number(money, "EditorCashField", 0, 100000000, 10000);
    _button(
        money, "+ Banco", [this] { return "/cash +" + std::to_string(_cash->whole()); },
        "EditorCash");
    _button(money, "Curar", fixed("/curar"), "EditorHeal");
    _button(money, "Imortal: liga", fixed("/deus liga"), "EditorGodOn");
    _button(money, "Imortal: desliga", fixed("/deus desliga"), "EditorGodOff");

    heading(body, "Mandar para");
    FlowContainer* travel = flow(body);
    _zone = dropdown(travel, "EditorZonePick");
    for (const Json& zone : jarr(data.world, "zones")) {
        const std::string id = jstr(zone, "id");
        // Leaves out the sandbox and zones marked as planned, besides ids that cannot stand in a
        // command line.
        if (!plain_id(id) || id == "sandbox" || jbool(zone, "planned")) continue;
        _zone->add_item(name_of(zone));
        _zone_ids.push_back(id);
    }
    _button(
        travel, "Mandar",
        [this]() -> std::string {
            const std::string id = chosen(_zone, _zone_ids);
            return id.empty() ? "" : "/tp " + id;
        },
        "EditorSend");

    // Added to the column and not to the scrolled body, so the answer stays in view wherever the
    // button pressed was.
    _output = static_cast<Label*>(column->add_child(UiKit::wrapped("", 8, UiKit::MUTED)));
    _output->set_name("GmEditorOutput");
    _output->set_auto_translate(false);  // command lines and server texts, as they are
    _output->set_custom_minimum_size({0, OUTPUT_MIN_H});
    _show_output(lang.t(HINT), UiKit::MUTED);
}

Button* GmPlayerEditor::_button(Control* row, const std::string& text,
                                std::function<std::string()> line, const std::string& name) {
    auto* b = static_cast<Button*>(row->add_child(UiKit::button(text)));
    if (!name.empty()) b->set_name(name);
    // The builder runs first and may itself write to the output line, as `_item_command` does; its
    // empty result then makes `send` do nothing.
    b->pressed.connect(this, [this, line = std::move(line)] { send(line()); });
    return b;
}

void GmPlayerEditor::_fill_items() {
    // The search field is connected before the dropdown is made, so a call may find none.
    if (!_item) return;
    _item->clear();
    _item_ids.clear();
    const std::string query = TextCase::lower(UiKit::trimmed(_search ? _search->text() : ""));
    for (const Json& item : GameData::instance().items) {
        // Only matches count towards the limit, so with more than MAX_ITEMS of them the later ones
        // in data order appear once the search is narrower.
        if (_item_ids.size() >= MAX_ITEMS) break;
        const std::string id = jstr(item, "id");
        if (!plain_id(id)) continue;
        const std::string name = name_of(item);
        // An item stays when the query is part of its id or of its lowercased name; an empty query
        // keeps all. So "kat" finds "katana_liga" by its id whatever its display name is.
        if (!query.empty() && id.find(query) == std::string::npos &&
            TextCase::lower(name).find(query) == std::string::npos)
            continue;
        _item->add_item(TextFormat::fill("%s (T%d)", name, jint(item, "tier", 1)));
        _item_ids.push_back(id);
    }
    if (!_item_ids.empty()) _item->select(0);
}

std::string GmPlayerEditor::_item_command(bool equip) {
    const std::string id = chosen(_item, _item_ids);
    if (id.empty()) {
        // The empty line returned next is never sent, so this message is not overwritten by a
        // "sending" text.
        _show_output(Lang::instance().t(NO_ITEM), UiKit::RED);
        return "";
    }
    return item_line(id, _rarity->selected, _upgrade->whole(), _qty->whole(), equip);
}

void GmPlayerEditor::send(const std::string& line) {
    if (_closing || line.empty()) return;
    start(_send_alone(line));
}

// Drops the bool of `_send` for a single line, where nothing follows that would need it. The line
// is taken by value so that the coroutine owns it while it waits; a reference could outlive the
// caller's string.
Task<void> GmPlayerEditor::_send_alone(std::string line) {
    co_await _send(std::move(line));
}

Task<bool> GmPlayerEditor::_send(std::string line) {
    // Shows the line with an ellipsis until the reply replaces it.
    _show_output(line + " …", UiKit::GREEN);
    Json body = Json::object();
    body["name"] = _name;
    body["command"] = line;
    const Json reply = co_await Net::instance().call_rpc("gm_player_command", std::move(body));
    // The editor may have been closed during the wait; the labels are then left alone and
    // `changed` is not emitted.
    if (_closing) co_return false;
    const bool ok = jbool(reply, "ok");
    std::string text = jstr(reply, "text");
    // The server's text comes first, then its error, then a general failure text, so a reply with
    // neither still shows something. The colour depends on "ok" alone.
    if (text.empty()) text = jstr(reply, "error");
    if (text.empty()) text = Lang::instance().t("Não deu.");
    _show_output(text, ok ? UiKit::GREEN : UiKit::RED);
    changed.emit();
    // A listener may have closed the editor.
    co_return !_closing;
}

void GmPlayerEditor::send_all_skills() {
    if (_closing) return;
    // The level is read once, so editing the field while the lines are going out does not change
    // the ones still waiting. At level 30 each line reads "/skill <id> 30".
    const std::string level = std::to_string(_skill_level->whole());
    std::vector<std::string> lines;
    for (const std::string& id : _skill_ids)
        lines.push_back("/skill " + id + " " + level);
    if (!lines.empty()) start(_all_skills(std::move(lines)));
}

Task<void> GmPlayerEditor::_all_skills(std::vector<std::string> lines) {
    // One after another: each line waits for the reply to the one before.
    for (std::string& line : lines) {
        if (_closing) co_return;
        // False means that the editor is closing, not that the server refused: a refused skill
        // does not stop the ones after it, and the output ends up showing the last reply.
        if (!co_await _send(std::move(line))) co_return;
    }
}

void GmPlayerEditor::_show_output(const std::string& text, Color color) {
    if (!_output) return;
    _output_color = color;
    _output->set_text(UiKit::printable(text, MAX_OUTPUT_BYTES, true));
    _output->set_color(color);
}

std::string GmPlayerEditor::output_text() const {
    return _output ? _output->text() : "";
}

std::string GmPlayerEditor::title_text() const {
    return _title ? _title->text() : "";
}

bool GmPlayerEditor::_close() {
    if (_closing) return true;
    // Set before the free is queued, so that code still running until then sees the editor as
    // closed. A second call reports success without queueing another free.
    _closing = true;
    queue_free();
    return true;
}

void GmPlayerEditor::exit_tree() {
    // The editor can also leave the tree without `_close`, for instance along with its parent; a
    // pending reply must find the flag set in that case too.
    _closing = true;
    Control::exit_tree();
}
