/*
 * Builds the titles screen and its dialogs from one server reply. open() lays out an empty page
 * and starts the request; _on_reply() trims the lists, stores them and adds the filter, whose rows
 * go hand in hand with _filter_ids. From then on each filter change runs _rebuild(), which throws
 * all rows away and makes headings and cards again from the stored reply, without asking the
 * server. Until a successful reply there is no filter, and set_filter() does nothing. Cards open a
 * dialog from their own copy of the record.
 */
#include "client/scenes/world/titles_panel.h"

#include <map>
#include <memory>
#include <utility>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/scenes/world/mission_panel.h"
#include "client/ui/item_grid.h"
#include "client/ui/item_info.h"
#include "client/ui/scroll_dropdown.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox_container.h"

namespace {

std::string t(std::string_view text) {
    return Lang::instance().t(text);
}

// A server text shown on one label: short and printable.
std::string shown(const Json& rec, std::string_view key, std::string_view def = "") {
    return UiKit::printable(jstr(rec, key, def), TitlesPanel::MAX_SHOWN_BYTES);
}

// A server text that names something of the tables: translated on display.
std::string translated(const Json& rec, std::string_view key, std::string_view def = "") {
    // The text is shortened before the lookup, so an overlong one is looked up in its short form.
    return t(shown(rec, key, def));
}

Label* add_label(Control* parent, const std::string& text, float size, Color color) {
    auto* l = static_cast<Label*>(parent->add_child(UiKit::label(text, size, color)));
    l->set_auto_translate(false);  // composed from translated parts already
    // Lets a tap go through the text to whatever lies below, such as the card that holds the
    // label.
    l->set_mouse_filter(Control::MouseFilter::IGNORE);
    return l;
}

// The list's old rows go at the end of the frame: one of them may be under the pointer.
void empty(Control* list) {
    // The rows leave the list at once, so new ones can be added in the same call, but they live on
    // in the deferred function and are freed with it. Shared pointers let that function be copied,
    // which unique ones would not.
    std::vector<std::shared_ptr<Node>> gone;
    while (list->child_count() > 0)
        gone.push_back(std::shared_ptr<Node>(list->remove_child(list->child(0))));
    if (!gone.empty()) SceneTree::instance().defer([gone = std::move(gone)] {});
}

std::string family_attr(const Json& title) {
    // A record without family fields falls back to the title's own attribute, here and in the name
    // below.
    return jstr(title, "family_attr", jstr(title, "attr"));
}

std::string family_attr_name(const Json& title) {
    return translated(title, "family_attr_name", jstr(title, "attr_name"));
}

}  // namespace

// ---- Rules -----------------------------------------------------------------------------------

std::string TitlesPanel::summary_text(const Json& reply) {
    // Both lists count together: 2 of 5 titles and 1 of 3 story entries give 3 of 8.
    int64_t earned = 0, all = 0;
    for (const char* list : {"titles", "story"}) {
        for (const Json& e : jarr(reply, list)) {
            ++all;
            if (jbool(e, "unlocked")) ++earned;
        }
    }
    std::string out = TextFormat::fill(t("Conquistados: %d de %d"), earned, all);
    const Json& bonus = jobj(reply, "bonus");
    std::string parts;
    // SUMMARY_ORDER fixes both the order and the choice of attributes: a bonus under another key
    // is not shown, nor is one of zero or less. Values 2, 0 and 1 give two parts joined by a
    // comma.
    for (std::string_view key : SUMMARY_ORDER) {
        const int64_t points = jint(bonus, key);
        if (points <= 0) continue;
        if (!parts.empty()) parts += ", ";
        parts += TextFormat::fill("+%d %s", points, t(MissionPanel::attr_name(key)));
    }
    if (!parts.empty()) out += "  ·  " + parts;
    if (jbool(reply, "sandbox")) out += "  ·  " + t("na sandbox os títulos não dão atributos");
    return out;
}

int TitlesPanel::columns_for(float window_width) {
    // A window exactly WIDE across already gets three columns.
    return window_width >= WIDE ? 3 : 2;
}

Color TitlesPanel::attr_color(std::string_view key, Color fallback) {
    for (const AttrColor& a : ATTR_COLORS)
        if (a.key == key) return a.color;
    return fallback;
}

std::string TitlesPanel::reward_text(const Json& title) {
    const int64_t bonus = jint(title, "bonus");
    // A title without a bonus is its own reward, so the word for a title stands in place of the
    // points.
    if (bonus <= 0) return t("Título");
    return TextFormat::fill("+%d %s", bonus, translated(title, "attr_name"));
}

// ---- Opening -------------------------------------------------------------------------------

TitlesPanel* TitlesPanel::open(Control* parent) {
    if (!parent) return nullptr;
    auto* panel = parent->add<TitlesPanel>();
    panel->set_name("TitlesPanel");
    // The frame comes before the request, because the reply is written into the list and the head
    // built here.
    panel->_build_frame();
    panel->start(panel->_fetch());
    return panel;
}

bool TitlesPanel::_on_close() {
    // The panel lives on until the end of the frame after queue_free(), so a second close may
    // still arrive. The flag keeps `closed` from being emitted twice and also stops late replies
    // and new dialogs.
    if (_closing) return true;
    _closing = true;
    closed.emit();
    queue_free();
    return true;
}

void TitlesPanel::_build_frame() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    MarginContainer* content = UiKit::screen(this);
    auto* page = static_cast<VBoxContainer*>(content->add_child(UiKit::vbox(6)));
    page->set_name("TitlesPage");
    page->set_h_size_flags(SIZE_EXPAND_FILL);
    auto* head = static_cast<HBoxContainer*>(page->add_child(UiKit::hbox(8)));
    head->set_name("TitlesHead");
    add_label(head, t("Títulos"), 12, UiKit::GOLD);
    // Kept so that the filter can be added beside the heading once the reply is in.
    _head = head;
    _summary = add_label(page, "", 9, UiKit::GREEN);
    _summary->set_name("TitlesSummary");
    _summary->set_autowrap(true);
    _summary->set_h_size_flags(SIZE_EXPAND_FILL);
    _list = static_cast<VBoxContainer*>(page->add_child(UiKit::vbox(6)));
    _list->set_name("TitlesList");
    _list->set_h_size_flags(SIZE_EXPAND_FILL);
}

Task<void> TitlesPanel::_fetch() {
    // The task dies with the screen: a reply after the close is never seen.
    const Json reply = co_await Net::instance().call_rpc("titles_get");
    _on_reply(reply);
}

void TitlesPanel::_on_reply(const Json& reply) {
    // The filter exists only after a successful reply, so it also marks that the page is already
    // filled; a second reply would add another filter.
    if (_closing || _filter_pick) return;
    if (!jbool(reply, "ok")) {
        // Only the error: a failed call is not a player without titles.
        empty(_list);
        std::string error = jstr(reply, "error");
        if (error.empty()) error = t("O servidor não respondeu.");
        add_label(_list, UiKit::printable(error, 200), 10, UiKit::RED)->set_name("TitlesError");
        return;
    }
    _reply = reply.is_object() ? reply : Json::object();
    // Bound the lists once, so every build and count works on the same records.
    for (const char* key : {"titles", "story", "groups"}) {
        Json kept = Json::array();
        const size_t cap = std::string_view(key) == "groups" ? MAX_GROUPS : MAX_TITLES;
        for (const Json& e : jarr(_reply, key)) {
            if (kept.size() >= cap) break;
            // Entries that are not objects are dropped and do not count towards the cap, so the
            // code below can read fields from each record.
            if (e.is_object()) kept.push_back(e);
        }
        // Written back only after the loop, which still walks the old list under the same key.
        _reply[key] = std::move(kept);
    }
    _filter_pick = _head->add<ScrollDropdown>();
    _filter_pick->set_name("TitlesFilter");
    _filter_pick->set_auto_translate(false);  // its rows are translated once, below
    _filter_pick->set_custom_minimum_size({PICKER_W, 0});
    // Row number and index must stay equal, so every add_item() is paired with a push_back(). With
    // a story and two groups, row 2 is the first group; without a story the first group is row 1.
    _filter_ids.clear();
    _filter_pick->add_item(t("Todos os workshops"));
    _filter_ids.push_back("");
    // The story row is left out when it would lead to an empty page.
    if (!jarr(_reply, "story").empty()) {
        _filter_pick->add_item(t("História"));
        _filter_ids.push_back(std::string(STORY_GROUP));
    }
    for (const Json& g : jarr(_reply, "groups")) {
        _filter_pick->add_item(translated(g, "name", jstr(g, "id")));
        _filter_ids.push_back(jstr(g, "id"));
    }
    _filter_pick->item_selected.connect(this, [this](int64_t i) {
        // The row number comes from the widget, so it is checked before it is used as an index.
        if (i >= 0 && size_t(i) < _filter_ids.size()) set_filter(_filter_ids[size_t(i)]);
    });
    _rebuild();
}

void TitlesPanel::set_filter(const std::string& filter) {
    if (!_filter_pick) return;
    // An id without a row leaves the picker where it was, but the page is still filtered by it and
    // then shows no matching titles.
    _filter = filter;
    for (size_t i = 0; i < _filter_ids.size(); ++i)
        if (_filter_ids[i] == filter) _filter_pick->select(int64_t(i));
    _rebuild();
}

// ---- Building ------------------------------------------------------------------------------

void TitlesPanel::_rebuild() {
    empty(_list);
    _blocks.clear();
    // Counts the whole reply, whatever the filter shows.
    _summary->set_text(summary_text(_reply));
    // The width is read anew on each rebuild, so a resized window gets its new column count at the
    // next filter change.
    _columns = columns_for(UiRoot::instance().screen_size().x);

    const Json& story = jarr(_reply, "story");
    if (!story.empty() && (_filter.empty() || _filter == STORY_GROUP)) {
        int64_t earned = 0;
        for (const Json& s : story)
            if (jbool(s, "unlocked")) ++earned;
        _heading(t("História"), t("Título"), UiKit::TEXT, earned, int64_t(story.size()));
        auto* grid = _list->add<GridContainer>(_columns);
        grid->set_name("StoryGrid");
        grid->set_h_size_flags(SIZE_EXPAND_FILL);
        for (const Json& s : story) {
            const bool won = jbool(s, "unlocked");
            Button* card = _card(grid, jstr(s, "icon"), translated(s, "title"), won, t("Título"),
                                 UiKit::TEXT, won ? t("Conquistado") : translated(s, "act"));
            // Captures the record by value, so the card does not depend on the stored reply.
            card->pressed.connect(this, [this, s] { open_story_dialog(s); });
        }
    }
    // Without this the story filter would be compared with the titles' groups below.
    if (_filter == STORY_GROUP) return;

    // Families by the pair of NPC and family, in the order of their first title.
    std::vector<std::vector<const Json*>> families;
    // Maps each pair to its place in `families`; the sorted map only finds the place and does not
    // set the order. Titles of families B, A, B give B with two titles and then A with one.
    std::map<std::pair<std::string, std::string>, size_t> index;
    for (const Json& title : jarr(_reply, "titles")) {
        if (!_filter.empty() && jstr(title, "group") != _filter) continue;
        const auto key = std::make_pair(jstr(title, "npc"), jstr(title, "family"));
        // The size before growing is the place of the family about to be added. For a known pair
        // emplace() changes nothing and returns the place stored earlier.
        auto [it, fresh] = index.emplace(key, families.size());
        if (fresh) families.emplace_back();
        // Points into _reply, which must not change while the families are in use.
        families[it->second].push_back(&title);
    }
    for (const auto& family : families) {
        // A family is created together with its first title, so front() exists. That title gives
        // the heading its names and attribute for the whole family.
        const Json& first = *family.front();
        int64_t earned = 0;
        for (const Json* title : family)
            if (jbool(*title, "unlocked")) ++earned;
        _heading(TextFormat::fill("%s · %s", translated(first, "npc_name"),
                                  translated(first, "family_name")),
                 "+" + family_attr_name(first), attr_color(family_attr(first), UiKit::GOLD), earned,
                 int64_t(family.size()));
        auto* grid = _list->add<GridContainer>(_columns);
        grid->set_name("FamilyGrid");
        grid->set_h_size_flags(SIZE_EXPAND_FILL);
        for (const Json* title : family) {
            const bool won = jbool(*title, "unlocked");
            const Color reward = won ? attr_color(jstr(*title, "attr"), UiKit::TEXT) : UiKit::MUTED;
            // A title in progress shows its level, such as "Level 4/10"; 10 is also the total when
            // the record names none.
            const std::string state = won ? t("Conquistado")
                                          : TextFormat::fill(t("Level %d/%d"), jint(*title, "done"),
                                                             jint(*title, "levels", 10));
            Button* card = _card(grid, jstr(*title, "item"), shown(*title, "title"), won,
                                 reward_text(*title), reward, state);
            // Copies the record, because `title` is only a pointer into the stored reply.
            card->pressed.connect(this, [this, copy = *title] { open_title_dialog(copy); });
        }
    }
}

void TitlesPanel::_heading(const std::string& text, const std::string& attr, Color color,
                           int64_t earned, int64_t all) {
    // Records the heading's text in display order; _rebuild() clears the list first.
    _blocks.push_back(text);
    auto* bar = static_cast<HBoxContainer*>(_list->add_child(UiKit::hbox(6)));
    bar->set_name("Heading");
    add_label(bar, text, 10, UiKit::GOLD);
    add_label(bar, attr, 9, color);
    add_label(bar, TextFormat::fill("%d/%d", earned, all), 9, UiKit::MUTED);
    auto* rule = bar->add<ColorRect>();
    rule->set_color(UiKit::GOLD);
    rule->set_custom_minimum_size({0, 1});
    // The thin line takes the width that the three labels leave over.
    rule->set_h_size_flags(SIZE_EXPAND_FILL);
    rule->set_v_size_flags(SIZE_SHRINK_CENTER);
    rule->set_mouse_filter(MouseFilter::IGNORE);
}

Button* TitlesPanel::_card(Control* grid, const std::string& item, const std::string& title,
                           bool earned, const std::string& reward, Color reward_color,
                           const std::string& state) {
    auto* card = grid->add<Button>();
    card->set_name("TitleCard");
    card->set_h_size_flags(SIZE_EXPAND_FILL);
    card->set_custom_minimum_size({0, 48});
    card->set_clip_contents(true);
    auto* row = static_cast<HBoxContainer*>(card->add_child(UiKit::hbox(6)));
    row->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    // Insets the row by 4 pixels at the sides and 2 above and below.
    row->set_offsets(4, 2, -4, -2);
    // The row covers the card's whole face, so it has to let taps through to the button, as do the
    // column and the pictures inside it.
    row->set_mouse_filter(MouseFilter::IGNORE);
    // An item without an icon leaves the card with its text only.
    if (auto icon = GameData::instance().icon_rect(item, 30)) {
        icon->tap_popup = false;
        icon->set_mouse_filter(MouseFilter::IGNORE);  // the card takes the tap
        icon->set_v_size_flags(SIZE_SHRINK_CENTER);
        // An unearned title keeps its icon, faded to 30 percent.
        if (!earned) icon->set_modulate(Color(1, 1, 1, 0.3f));
        row->add_child(std::move(icon));
    }
    auto* col = static_cast<VBoxContainer*>(row->add_child(UiKit::vbox(0)));
    col->set_h_size_flags(SIZE_EXPAND_FILL);
    col->set_mouse_filter(MouseFilter::IGNORE);
    Label* name = add_label(col, title, 9, earned ? UiKit::GOLD : UiKit::MUTED);
    name->set_name("CardTitle");
    // A title too long for the column is cut with an ellipsis.
    name->set_ellipsis(true);
    add_label(col, reward, 8, reward_color)->set_name("CardReward");
    add_label(col, state, 8, earned ? UiKit::GREEN : UiKit::MUTED)->set_name("CardState");
    if (!earned) {
        if (auto lock = UiKit::icon("btn_cadeado")) {
            auto* pic = row->add<TextureRect>(std::move(lock));
            pic->set_name("CardLock");
            pic->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
            // Lets the 14 by 14 minimum below decide the size and not the picture's own.
            pic->set_ignore_texture_size(true);
            pic->set_custom_minimum_size({14, 14});
            pic->set_mouse_filter(MouseFilter::IGNORE);
        }
    }
    return card;
}

// ---- Dialogs -------------------------------------------------------------------------------

VBoxContainer* TitlesPanel::_dialog(const std::string& title, Control** out) {
    // A child of the screen: it closes with it, and several can stand one over another.
    auto* dialog = add<Control>("TitleDialog");
    dialog->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    VBoxContainer* col = UiKit::modal_card(dialog, DIALOG_MIN_WIDTH);
    // The button frees this dialog alone; the screen and any other dialog stay open.
    ItemGrid::header(col, title, [dialog] { dialog->queue_free(); });
    *out = dialog;
    return col;
}

Control* TitlesPanel::open_title_dialog(const Json& title) {
    // A closing panel is about to be freed, so it takes no new children; callers have to expect
    // null.
    if (_closing) return nullptr;
    const bool won = jbool(title, "unlocked");
    Control* dialog = nullptr;
    // Shown as sent, without translation, like the title on the card; story titles are translated
    // in both places.
    VBoxContainer* col = _dialog(shown(title, "title"), &dialog);
    auto* row = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(8)));
    if (auto icon = GameData::instance().icon_rect(jstr(title, "item"), 40)) {
        row->add_child(std::move(icon));
    }
    auto* state = static_cast<VBoxContainer*>(row->add_child(UiKit::vbox(2)));
    add_label(state, won ? t("Conquistado") : t("Inativo"), 10, won ? UiKit::GREEN : UiKit::MUTED);
    add_label(state,
              TextFormat::fill(t("Progresso: level %d/%d"), jint(title, "done"),
                               jint(title, "levels", 10)),
              9, UiKit::TEXT);
    add_label(col, t("Como conseguir:"), 10, UiKit::GOLD);
    Label* how =
        add_label(col,
                  TextFormat::fill(t("Complete o level %d da missão de produção de %s no %s."),
                                   jint(title, "levels", 10), translated(title, "item_name"),
                                   translated(title, "npc_name")),
                  9, UiKit::TEXT);
    how->set_autowrap(true);
    add_label(col, t("Recompensa:"), 10, UiKit::GOLD);
    const int64_t bonus = jint(title, "bonus");
    // The same test as in reward_text(), but a title without a bonus gets a full sentence here,
    // which says that each later step of the family gives +1 of the family's attribute.
    const std::string reward =
        bonus > 0
            ? TextFormat::fill("+%d %s", bonus, translated(title, "attr_name"))
            : TextFormat::fill(t("O título. A partir dele, cada etapa seguinte de %s dá +1 %s."),
                               translated(title, "family_name"), family_attr_name(title));
    // Coloured by the title's own attribute even if it is not earned yet, while the card shows the
    // reward muted until then.
    Label* gives = add_label(col, reward, 9, attr_color(jstr(title, "attr"), UiKit::TEXT));
    gives->set_name("DialogReward");
    gives->set_autowrap(true);
    return dialog;
}

Control* TitlesPanel::open_story_dialog(const Json& story) {
    if (_closing) return nullptr;
    const bool won = jbool(story, "unlocked");
    Control* dialog = nullptr;
    VBoxContainer* col = _dialog(translated(story, "title"), &dialog);
    // Story entries have no level or bonus to show, so the dialog goes straight from the state to
    // the way to earn it.
    add_label(col, won ? t("Conquistado") : t("Inativo"), 10, won ? UiKit::GREEN : UiKit::MUTED);
    add_label(col, t("Como conseguir:"), 10, UiKit::GOLD);
    Label* how =
        add_label(col,
                  TextFormat::fill(t("Termine o %s da história principal (\"%s\")."),
                                   translated(story, "act"), translated(story, "question")),
                  9, UiKit::TEXT);
    how->set_name("DialogHow");
    how->set_autowrap(true);
    return dialog;
}
