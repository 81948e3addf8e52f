/*
 * Runs the screen on which a player browses the vocations and asks an NPC for one. open() reads
 * the guide file, builds the widgets and selects a first vocation; select() then updates the
 * heading, the embedded guide and the button together. choose() takes two presses, the first to
 * arm and the second to send the request, after which _rearm makes the button usable again. The
 * panel never changes the vocation itself but compares with the character record at each refresh.
 * _role_of points into _file, so _file must stay untouched once _build has run.
 */
#include "client/scenes/world/profession_panel.h"

#include <memory>
#include <utility>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/scenes/world/profession_guide.h"
#include "engine/core/scheduler.h"
#include "engine/ui/button.h"
#include "engine/ui/flow_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/vbox_container.h"

namespace {

std::string t(std::string_view text) {
    return Lang::instance().t(text);
}

// Every "{name}" of the text replaced by the name, which is copied as it stands.
std::string with_name(std::string text, const std::string& name) {
    static constexpr std::string_view KEY = "{name}";
    // The search goes on behind the inserted name. Starting again at `at` would never end for a
    // player whose name itself contains "{name}".
    for (size_t at = text.find(KEY); at != std::string::npos; at = text.find(KEY, at + name.size()))
        text.replace(at, KEY.size(), name);
    return text;
}

// Shows the raw id when the vocation table has no name for it.
std::string vocation_name(const std::string& id) {
    const std::string name = jstr(GameData::instance().vocation(id), "name");
    return name.empty() ? id : t(name);
}

// Read anew on each call, so a refresh sees the vocation the character has at that moment.
std::string current_vocation() {
    return jstr(Account::instance().character, "vocation");
}

}  // namespace

// The id of the starting state without a profession, with a built-in value for rules that do not
// name one.
std::string ProfessionPanel::survivor_id() {
    const Json& rules = GameData::instance().character_rules;
    const std::string id = jstr(jobj(rules, "profession"), "survivor");
    return id.empty() ? std::string("sobrevivente") : id;
}

bool ProfessionPanel::is_survivor() {
    return current_vocation() == survivor_id();
}

// The parent owns the panel; the returned pointer is only a reference to it. The file has to be
// read before _build, which makes the buttons from its roles.
ProfessionPanel* ProfessionPanel::open(Node* parent, const std::string& npc_id) {
    if (!parent) return nullptr;
    auto* panel = parent->add<ProfessionPanel>();
    panel->set_name("ProfessionPanel");
    panel->_npc_id = npc_id;
    panel->add_to_group(GROUP);
    panel->_file = ProfessionGuide::read_file();
    panel->_build();
    // The own vocation when a button stands for it, else the first of the first role.
    std::string first;
    const Json& roles = jarr(panel->_file, "roles");
    if (!roles.empty()) {
        const Json& list = jarr(roles.front(), "vocations");
        if (!list.empty()) first = as_str(list.front());
    }
    const std::string own = current_vocation();
    // Only vocations with a button can be preselected. A character whose vocation is not listed
    // starts on the first listed one, and with no usable entry the choose button stays disabled
    // and blank.
    if (panel->_buttons.count(own))
        panel->select(own);
    else if (!first.empty() && panel->_buttons.count(first))
        panel->select(first);
    else
        panel->_refresh_button();
    return panel;
}

void ProfessionPanel::_build() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    MarginContainer* content = UiKit::screen(this);
    // UiKit::screen adds its widgets to this node, so a button among the direct children at this
    // point gets the name by which it can be found.
    for (const auto& c : children())
        if (auto* b = dynamic_cast<Button*>(c.get())) b->set_name("Close");
    auto* row = static_cast<HBoxContainer*>(content->add_child(UiKit::hbox(12)));
    row->set_v_size_flags(SIZE_EXPAND_FILL);

    auto* left = static_cast<VBoxContainer*>(row->add_child(UiKit::vbox(6)));
    left->set_h_size_flags(SIZE_EXPAND_FILL);
    left->add_child(UiKit::label("Guia · Profissão", 12, UiKit::GOLD));
    const std::string name = jstr(Account::instance().character, "name");
    const std::string intro = is_survivor() ? jstr(_file, "welcome") : jstr(_file, "change");
    _intro = static_cast<Label*>(left->add_child(
        UiKit::wrapped(intro.empty() ? "" : with_name(t(intro), name), 9, UiKit::TEXT)));
    _intro->set_name("Intro");
    _intro->set_auto_translate(false);
    for (const Json& role : jarr(_file, "roles")) {
        auto* role_name = static_cast<Label*>(
            left->add_child(UiKit::label(t(jstr(role, "name")), 10, UiKit::GOLD)));
        role_name->set_auto_translate(false);
        auto* flow = left->add<FlowContainer>();
        flow->set_separation(6, 6);
        flow->set_h_size_flags(SIZE_EXPAND_FILL);
        for (const Json& v : jarr(role, "vocations")) {
            const std::string id = as_str(v);
            // A vocation listed under two roles keeps its first button and first role, so each id
            // has exactly one entry in both maps.
            if (id.empty() || _buttons.count(id)) continue;
            auto* b = static_cast<Button*>(flow->add_child(UiKit::button(vocation_name(id))));
            b->set_name("Vocation_" + id);
            b->set_auto_translate(false);
            b->set_toggle_mode(true);
            // The id is captured by value because the loop variable is gone by the time the button
            // is pressed.
            b->pressed.connect(this, [this, id] { select(id); });
            _buttons[id] = b;
            // Points at the element inside _file rather than at a copy; replacing or editing _file
            // would leave it dangling.
            _role_of[id] = &role;
        }
    }

    auto* right = static_cast<VBoxContainer*>(row->add_child(UiKit::vbox(6)));
    right->set_h_size_flags(SIZE_EXPAND_FILL);
    right->set_v_size_flags(SIZE_EXPAND_FILL);
    _heading = static_cast<Label*>(right->add_child(UiKit::label("", 12, UiKit::GOLD)));
    _heading->set_name("Heading");
    _heading->set_auto_translate(false);
    _description = static_cast<Label*>(right->add_child(UiKit::wrapped("", 9, UiKit::MUTED)));
    _description->set_name("Description");
    _description->set_auto_translate(false);
    auto* frame = right->add<PanelContainer>();
    frame->add_theme_stylebox_override(
        "panel", UiKit::style("inset", UiKit::_box(UiKit::PANEL, UiKit::EDGE, 1, 4)));
    frame->set_v_size_flags(SIZE_EXPAND_FILL);
    // Given the file before it enters the tree, where it builds itself.
    auto guide = std::make_unique<ProfessionGuide>();
    // Passes a copy, so the panel's own _file stays in place for the pointers in _role_of.
    guide->use_file(_file);
    _guide = static_cast<ProfessionGuide*>(frame->add_child(std::move(guide)));
    _choose = static_cast<Button*>(right->add_child(UiKit::primary_button("")));
    _choose->set_name("Choose");
    _choose->set_auto_translate(false);
    _choose->set_h_size_flags(SIZE_EXPAND_FILL);
    _choose->pressed.connect(this, [this] { choose(); });
}

Button* ProfessionPanel::vocation_button(const std::string& vocation_id) const {
    auto it = _buttons.find(vocation_id);
    return it == _buttons.end() ? nullptr : it->second;
}

// Dropping the confirmation here keeps a first press made for one vocation from counting for the
// next one selected.
void ProfessionPanel::select(const std::string& vocation_id) {
    _selected = vocation_id;
    _confirming = false;
    // Sets every button, the clicked one included, because a toggle button pressed a second time
    // would otherwise pop out. The silent setter keeps this from calling select again.
    for (const auto& [id, b] : _buttons)
        b->set_pressed_no_signal(id == vocation_id);
    auto it = _role_of.find(vocation_id);
    // An id without a role gets an empty one, so its role name and text are simply left out.
    const Json& role = it == _role_of.end() ? jempty() : *it->second;
    const std::string role_name = t(jstr(role, "name"));
    _heading->set_text(TextFormat::fill("%s  ·  %s", vocation_name(vocation_id), role_name));
    const std::string role_text = jstr(role, "text");
    const std::string what = jstr(GameData::instance().vocation(vocation_id), "role");
    _description->set_text((role_text.empty() ? "" : t(role_text)) + "\n" +
                           (what.empty() ? "" : t(what)));
    if (_guide) _guide->set_vocation(vocation_id);
    _refresh_button();
}

// Derives both the enabled state and the label from _selected, _confirming and the character
// record. The order of the cases matters: the current vocation wins over a pending confirmation.
// For another one the label goes from "Trocar para" or "Quero ser" to "Confirmar: ser".
void ProfessionPanel::_refresh_button() {
    if (!_choose) return;
    const bool current = !_selected.empty() && _selected == current_vocation();
    _choose->set_disabled(_selected.empty() || current);
    const std::string name = vocation_name(_selected);
    std::string label;
    if (_selected.empty())
        label = "";
    else if (current)
        label = t("Sua profissão atual");
    else if (_confirming)
        label = TextFormat::fill(t("Confirmar: ser %s"), name);
    else if (is_survivor())
        label = TextFormat::fill(t("Quero ser %s"), name);
    else
        label = TextFormat::fill(t("Trocar para %s"), name);
    _choose->set_text(label);
}

void ProfessionPanel::choose() {
    if (_closing || !_choose || _choose->is_disabled() || _selected.empty()) return;
    if (!_confirming) {
        _confirming = true;
        _refresh_button();
        return;
    }
    // The check at the top refuses a disabled button, so further presses send nothing until a
    // refresh enables it again.
    _choose->set_disabled(true);
    Net::instance().send_npc_action(_npc_id, "profession", _selected);
    start(_rearm());
}

// Returns the button to its unconfirmed state after the wait. If the character has taken on the
// selected vocation by then, the refresh leaves it disabled with the "current" label; otherwise
// the player can try again.
Task<void> ProfessionPanel::_rearm() {
    // The task goes with the panel, so a closed panel is never touched again.
    co_await delay_ms(REARM_MS);
    _confirming = false;
    _refresh_button();
}

// The flag makes `closed` fire once however often this is called, and it also stops choose() while
// the queued removal is pending.
bool ProfessionPanel::_on_close() {
    if (_closing) return true;
    _closing = true;
    closed.emit();
    queue_free();
    return true;
}

// Covers a panel taken out of the tree by its parent: later calls to choose() or _on_close() do
// nothing, and `closed` is not emitted.
void ProfessionPanel::exit_tree() {
    _closing = true;
    Control::exit_tree();
}
