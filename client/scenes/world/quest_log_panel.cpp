/*
 * Builds the journal's controls, asks the server for the quests once, and from then on redraws
 * list and detail from the stored reply. Opening runs _build and then _load, which fills _quests
 * or _error and calls _draw; a press on a row or on the follow button changes _chosen or the
 * tracked quest and draws again. Between draws the chosen quest is remembered by the text of its
 * id and looked up anew by each handler that needs it. _closing is set both by closing and by
 * leaving the tree, and keeps a late reply, the Escape key and the GPS request from acting on a
 * panel that is going away.
 */
#include "client/scenes/world/quest_log_panel.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/screen_fit.h"
#include "client/core/text_format.h"
#include "client/scenes/world/quest_track.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox_container.h"

namespace {

std::string shown(const std::string& text) {
    return UiKit::printable(text, QuestLogPanel::MAX_TEXT);
}

Label* add_label(Control* box, const std::string& text, float size, Color color,
                 bool wrap = false) {
    auto* l = static_cast<Label*>(
        box->add_child(wrap ? UiKit::wrapped(text, size, color) : UiKit::label(text, size, color)));
    return l;
}

// A text from the server, shown as it came.
Label* add_server_text(Control* box, const std::string& text, float size, Color color,
                       bool wrap = false) {
    // The cut to MAX_TEXT happens here, so callers pass the raw text. Translation is switched off
    // because the text is either the server's own or already put together in the player's
    // language.
    Label* l = add_label(box, shown(text), size, color, wrap);
    l->set_auto_translate(false);
    return l;
}

void clear(Control* box) {
    // The child list shrinks with each removal, so it is read again on every pass instead of being
    // iterated.
    while (!box->children().empty())
        box->remove_child(box->children().back().get());
}

// Whether a screen that is not closing stands in the subtree.
bool holds_screen(const Node* n) {
    // A node waiting to be freed is skipped with its whole subtree, so a screen that has just been
    // closed no longer holds back the Escape key.
    if (n->is_queued_for_deletion()) return false;
    if (dynamic_cast<const ScreenPanel*>(n)) return true;
    for (const auto& c : n->children())
        if (holds_screen(c.get())) return true;
    return false;
}

// A quest without a numeric "progress" has no counter: it never counts as complete and its detail
// shows no bar.
bool has_progress(const Json& q) {
    return is_number(jget(q, "progress"));
}

}  // namespace

// The order matters: _build reads _side to place the panel, and _load writes its waiting line into
// the _list that _build makes.
QuestLogPanel* QuestLogPanel::open(Node* parent, std::string_view side) {
    if (!parent) return nullptr;
    auto* panel = parent->add<QuestLogPanel>();
    panel->set_name("QuestLogPanel");
    panel->_side = std::string(side);
    panel->_build();
    panel->start(panel->_load());
    return panel;
}

// With 5 needed, a progress of 3 is not complete, while 5 and 7 are.
bool QuestLogPanel::_complete(const Json& q) {
    return has_progress(q) && jint(q, "progress") >= jint(q, "needed");
}

bool QuestLogPanel::is_story(const Json& q) {
    return jstr(q, "kind").starts_with("historia_");
}

std::string QuestLogPanel::_title_of(const Json& q) {
    if (is_story(q)) {
        // A missing step number is looked up as -1. When the step found has no title, the quest's
        // own title is used, so the row still has a name.
        const Json& step = GameData::instance().story_step(jint(q, "step", -1));
        if (const std::string title = jstr(step, "title"); !title.empty()) return title;
    }
    return jstr(q, "title");
}

// The caller owns the icon until it hands it to a container. The texture's own size is ignored so
// that the square of `size` decides the space taken in the row.
std::unique_ptr<TextureRect> QuestLogPanel::_gps_icon(float size) {
    auto icon = std::make_unique<TextureRect>();
    icon->set_name("GpsIcon");
    icon->set_texture(UiKit::icon("mapa"));
    icon->set_ignore_texture_size(true);
    icon->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
    icon->set_custom_minimum_size({size, size});
    icon->set_tooltip_text("O GPS leva até lá");
    icon->set_mouse_filter(MouseFilter::PASS);
    return icon;
}

void QuestLogPanel::_build() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    UiKit::half(this, _side);
    set_theme(UiKit::theme());
    // Has to come before the loop below, which finds the close button among the panel's direct
    // children by its tooltip. If that tooltip text changes, the button stays without its name.
    MarginContainer* content = UiKit::screen(this);
    // The corner close, by name, for the scripts that drive the program.
    for (const auto& child : children())
        if (auto* b = dynamic_cast<Button*>(child.get()); b && b->tooltip_text() == "Fechar")
            b->set_name("Close");
    auto* col = static_cast<VBoxContainer*>(content->add_child(UiKit::vbox(6)));
    col->set_v_size_flags(SIZE_EXPAND_FILL);
    col->add_child(UiKit::title_bar("Quests"));

    // Phones stack the list over the detail; wider screens put them side by side.
    const bool phone = ScreenFit::instance().is_phone();
    // Both arms are cast to the shared base, so the code below adds its two scroll areas without
    // knowing the direction.
    BoxContainer* panes = phone ? static_cast<BoxContainer*>(col->add_child(UiKit::vbox(6)))
                                : static_cast<BoxContainer*>(col->add_child(UiKit::hbox(8)));
    panes->set_v_size_flags(SIZE_EXPAND_FILL);

    auto* list_scroll = panes->add<ScrollArea>();
    list_scroll->set_name("QuestListScroll");
    list_scroll->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    list_scroll->set_v_size_flags(SIZE_EXPAND_FILL);
    // Stacked, the list takes the full width. Side by side it asks only for LIST_W and the detail,
    // which expands, takes what remains.
    if (phone)
        list_scroll->set_h_size_flags(SIZE_EXPAND_FILL);
    else
        list_scroll->set_custom_minimum_size({LIST_W, 0});
    _list = static_cast<VBoxContainer*>(list_scroll->add_child(UiKit::vbox(3)));
    _list->set_name("QuestList");
    _list->set_h_size_flags(SIZE_EXPAND_FILL);

    auto* detail_scroll = panes->add<ScrollArea>();
    detail_scroll->set_name("QuestDetailScroll");
    detail_scroll->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    detail_scroll->set_h_size_flags(SIZE_EXPAND_FILL);
    detail_scroll->set_v_size_flags(SIZE_EXPAND_FILL);
    _detail = static_cast<VBoxContainer*>(detail_scroll->add_child(UiKit::vbox(4)));
    _detail->set_name("QuestDetail");
    _detail->set_h_size_flags(SIZE_EXPAND_FILL);

    // The signal belongs to the UI root and not to this panel, so a key can still arrive after
    // closing has begun; _on_key checks _closing for that reason.
    UiRoot::instance().unhandled_input.connect(this, [this](const InputEvent& e) { _on_key(e); });
}

Task<void> QuestLogPanel::_load() {
    _loading = true;
    add_label(_list, "Carregando…", 9, UiKit::MUTED);
    const Json reply = co_await Net::instance().call_rpc("quest_log");
    _loading = false;
    // The panel may have been closed during the wait. Then the reply is dropped and nothing is
    // drawn.
    if (_closing) co_return;
    // Both results are reset first, so a failed reply leaves an error and no quests, and a good
    // one leaves quests and no error.
    _quests = Json::array();
    _error.clear();
    if (!jbool(reply, "ok")) {
        // A journal that could not be read is not an empty one.
        _error = jstr(reply, "error");
        if (_error.empty()) _error = Lang::instance().t("O diário não respondeu.");
    } else {
        for (const Json& q : jarr(reply, "quests")) {
            // Only entries that were kept count towards the limit; one that is not an object is
            // passed over without using up a place.
            if (_quests.size() >= MAX_QUESTS) break;
            if (q.is_object()) _quests.push_back(q);
        }
    }
    // The first quest is chosen only when nothing is chosen yet. Its id is stored in the same text
    // form that _chosen_quest and the rows compare with.
    if (_chosen.empty() && !_quests.empty()) _chosen = QuestTrack::text_of(jget(_quests[0], "id"));
    _draw();
}

// The pointer leads into _quests and holds only until that list changes. If two quests share an
// id, the first one is found; an unknown or empty choice gives nullptr unless a quest's id has
// that same text.
const Json* QuestLogPanel::_chosen_quest() const {
    for (const Json& q : _quests)
        if (QuestTrack::text_of(jget(q, "id")) == _chosen) return &q;
    return nullptr;
}

void QuestLogPanel::_draw() {
    _draw_list();
    _draw_detail();
}

void QuestLogPanel::_draw_list() {
    clear(_list);
    // Tested before the empty list, because a failed load leaves _quests empty too and would
    // otherwise read as a journal without quests.
    if (!_error.empty()) {
        add_server_text(_list, _error, 9, UiKit::RED, true)->set_name("QuestError");
        return;
    }
    if (_quests.empty()) {
        add_label(_list, "Nenhuma quest aceita.", 9, UiKit::MUTED);
        return;
    }
    bool first = true;
    std::string group;
    for (const Json& q : _quests) {
        const std::string g = jstr(q, "group");
        // A heading is drawn whenever the group differs from the row before, in the server's order
        // and without sorting: groups A, A, B, A give the headings A, B, A. `first` is needed
        // because `group` starts empty, and a first quest with an empty group would otherwise get
        // no heading line.
        if (first || g != group) add_server_text(_list, g, 8, UiKit::GOLD);
        first = false;
        group = g;

        const std::string id = QuestTrack::text_of(jget(q, "id"));
        const bool done = _complete(q);
        auto* row = static_cast<HBoxContainer*>(_list->add_child(UiKit::hbox(3)));
        auto* b = static_cast<Button*>(row->add_child(UiKit::button("  " + shown(_title_of(q)))));
        b->set_name("QuestRow");
        b->set_auto_translate(false);
        b->set_alignment(HAlign::LEFT);
        b->set_clip_text(true, true);
        b->set_font_size(9);
        b->set_h_size_flags(SIZE_EXPAND_FILL);
        // Completion wins over following: a followed quest that is complete shows the check in
        // green, not the play icon in gold.
        if (done) {
            UiKit::with_icon(b, "check", 12);
            b->set_text_color(UiKit::GREEN);
        } else if (QuestTrack::is_tracked(q)) {
            UiKit::with_icon(b, "btn_play", 12);
            b->set_text_color(UiKit::GOLD);
        }
        // The chosen quest stands out as a held button.
        b->set_toggle_mode(true);
        // Each row's held state is set from _chosen on every draw, which also releases the row
        // chosen before. No signal is raised, since this is not a press.
        b->set_pressed_no_signal(id == _chosen);
        // Drawn again after the press is over: the redraw frees the pressed button.
        b->pressed.connect(this, [this, id] { call_deferred([this, id] { _choose(id); }); });
        // The same condition decides whether the detail offers the button that leads there.
        if (jbool(q, "gps") && !done) row->add_child(_gps_icon(12));
    }
}

// Rebuilds the detail from the top for the chosen quest. `q` refers into _quests, which stays
// unchanged during the draw; the button handlers do not capture it but look the quest up again
// when pressed.
void QuestLogPanel::_draw_detail() {
    clear(_detail);
    const Json* chosen = _chosen_quest();
    if (!chosen) {
        add_label(_detail, "Escolha uma quest na lista.", 9, UiKit::MUTED, true);
        return;
    }
    const Json& q = *chosen;
    Lang& lang = Lang::instance();
    GameData& data = GameData::instance();
    const bool story = is_story(q);
    // Quests outside the story get an empty value for step and act, so the reads further down need
    // no separate branch and fall back to the quest's own fields.
    const Json& step = story ? data.story_step(jint(q, "step", -1)) : jempty();
    const Json& act = story && jhas(step, "act") ? data.story_act(jint(step, "act", -1)) : jempty();

    // Head: the step's picture, the title and what it belongs to.
    auto* head = static_cast<HBoxContainer*>(_detail->add_child(UiKit::hbox(6)));
    if (const std::string icon = jstr(step, "icon"); story && !icon.empty()) {
        // Without a picture nothing is added to the head, and the names take its whole width.
        if (auto picture = data.art("story", "icon_" + icon + ".png")) {
            auto* pic = head->add<TextureRect>();
            pic->set_texture(picture);
            pic->set_ignore_texture_size(true);
            pic->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
            pic->set_custom_minimum_size({48, 48});
            pic->set_texture_filter(TextureFilter::NEAREST);
        }
    }
    auto* names = static_cast<VBoxContainer*>(head->add_child(UiKit::vbox(2)));
    names->set_h_size_flags(SIZE_EXPAND_FILL);
    add_server_text(names, _title_of(q), 12, UiKit::GOLD, true);
    const std::string act_title = jstr(act, "title");
    add_server_text(
        names,
        act_title.empty() ? jstr(q, "group") : TextFormat::fill(lang.t("História · %s"), act_title),
        8, UiKit::MUTED);

    // Follow and the way there.
    // One above the other: the journal often has half the window only.
    auto* buttons = static_cast<VBoxContainer*>(_detail->add_child(UiKit::vbox(3)));
    const bool followed = QuestTrack::is_tracked(q);
    auto* follow = static_cast<Button*>(
        buttons->add_child(UiKit::button(followed ? "Seguindo (parar)" : "Seguir esta missão")));
    follow->set_name("FollowButton");
    follow->set_h_size_flags(SIZE_SHRINK_BEGIN);
    UiKit::with_icon(follow, "btn_play", 14);
    if (followed) follow->set_text_color(UiKit::GOLD);
    // Deferred because _toggle_follow redraws the detail, and that removes this very button while
    // its press is still being handled.
    follow->pressed.connect(this, [this] { call_deferred([this] { _toggle_follow(); }); });
    const bool done = _complete(q);
    if (jbool(q, "gps") && !done) {
        auto* go = static_cast<Button*>(buttons->add_child(UiKit::button("Ir até lá")));
        go->set_name("GoButton");
        go->set_h_size_flags(SIZE_SHRINK_BEGIN);
        UiKit::with_icon(go, "mapa", 14);
        // Called directly, unlike the follow button: it draws nothing again, and closing only
        // queues the panel to be freed.
        go->pressed.connect(this, [this] { _go_there(); });
    }

    add_label(_detail, "Objetivo", 9, UiKit::GOLD);
    const std::string step_text = jstr(step, "text");
    add_server_text(_detail, story && !step_text.empty() ? step_text : jstr(q, "goal"), 9,
                    UiKit::TEXT, true);

    if (has_progress(q)) {
        // The goal is raised to at least 1 so the bar has a range, and the count is capped at the
        // goal. Progress 3 of 5 fills three fifths and reads "3 / 5"; progress 7 of 5 is drawn as
        // 5 of 5 and gets the finished line instead of the numbers.
        const int64_t needed = std::max<int64_t>(1, jint(q, "needed"));
        const int64_t count = std::min(jint(q, "progress"), needed);
        auto* bar = _detail->add<ProgressBar>();
        bar->set_name("QuestProgress");
        bar->set_show_percentage(false);
        bar->set_range(0, double(needed));
        bar->set_value(double(count));
        bar->set_custom_minimum_size({0, 8});
        if (count >= needed) {
            auto line =
                UiKit::label(jstr(q, "kind") == "tutorial" ? "Concluída" : "Pronto para entregar!",
                             9, UiKit::GREEN);
            _detail->add_child(UiKit::checked(std::move(line), true, 10));
        } else {
            auto* l =
                add_label(_detail, TextFormat::fill("%d / %d", count, needed), 9, UiKit::TEXT);
            l->set_auto_translate(false);
        }
    } else if (!story) {
        // Reached only by quests that have no counter and are not story quests; a story quest
        // without a counter gets neither bar nor hint.
        add_label(_detail, "Junte os itens na mochila e entregue.", 8, UiKit::MUTED, true);
    }

    add_label(_detail, "Recompensa", 9, UiKit::GOLD);
    const Json& reward = jobj(q, "reward");
    // Collects the reward pieces that are present and joins them below. With 50 XP, no coins and
    // the item pair ["corda", 2], the line reads "+50 XP · 2× corda" in Portuguese.
    std::vector<std::string> parts;
    if (const int64_t xp = jint(reward, "xp"); xp > 0)
        parts.push_back(TextFormat::fill(lang.t("+%d XP"), xp));
    if (const int64_t coins = jint(reward, "coins"); coins > 0)
        parts.push_back(GameData::format_price(coins) + lang.t(" no banco"));
    size_t items = 0;
    for (const Json& pair : jarr(reward, "items")) {
        // The count rises before the shape check, so malformed pairs use up the limit too. A
        // usable pair holds the item first and its quantity second.
        if (++items > MAX_QUESTS) break;
        if (!pair.is_array() || pair.size() < 2) continue;
        parts.push_back(TextFormat::fill(lang.t("%d× %s"), as_int(pair[1]),
                                         shown(QuestTrack::text_of(pair[0]))));
    }
    if (const int64_t p = jint(reward, "prosperity"); p > 0)
        parts.push_back(TextFormat::fill(lang.t("+%d de prosperidade da cidade"), p));
    std::string line;
    for (const std::string& part : parts)
        line += (line.empty() ? "" : " · ") + part;
    // The joined line is cut to MAX_TEXT as a whole, on top of the cut already made to each item
    // name. A dash stands for a reward without any listed piece.
    add_server_text(_detail, line.empty() ? std::string("—") : line, 9, UiKit::TEXT, true);

    if (const std::string where = jstr(q, "where"); !where.empty()) {
        add_label(_detail, story ? "Onde" : "Onde entregar", 9, UiKit::GOLD);
        add_server_text(_detail, where, 9, UiKit::TEXT, true);
    }
}

// An id that matches no quest is kept all the same; the detail then shows the line asking for a
// choice.
void QuestLogPanel::_choose(const std::string& id) {
    _chosen = id;
    _draw();
}

void QuestLogPanel::_toggle_follow() {
    const Json* q = _chosen_quest();
    if (!q) return;
    // An empty object is handed over to follow nothing. The redraw afterwards updates the row's
    // icon and the button's text together.
    if (QuestTrack::is_tracked(*q))
        QuestTrack::set_tracked(Json::object());
    else
        QuestTrack::set_tracked(*q);
    _draw();
}

void QuestLogPanel::_go_there() {
    const Json* q = _chosen_quest();
    if (!q || _closing) return;
    // Listeners receive a reference to this local copy, so it holds even if one of them changes
    // the panel. They hear the request before `closed` is emitted.
    const Json quest = *q;
    gps_requested.emit(quest);
    _on_close();
}

void QuestLogPanel::_on_key(const InputEvent& e) {
    if (_closing || !e.is_key_press(Key::ESCAPE)) return;
    // A screen drawn over the journal takes the Escape first.
    for (const Node* n = this; n->parent(); n = n->parent()) {
        // Climbs from the journal to the root and, at each level, looks only at the siblings that
        // come later in the child order. With children [map, journal, dialog] the dialog is
        // checked and the walk stops at the journal, so the map is not asked.
        const auto& kids = n->parent()->children();
        for (auto it = kids.rbegin(); it != kids.rend() && it->get() != n; ++it)
            if (holds_screen(it->get())) return;
    }
    _on_close();
}

bool QuestLogPanel::_on_close() {
    if (_closing) return true;
    // Set before the signal, so a listener that closes the journal again returns at the top and
    // `closed` is emitted once. The panel is queued for freeing only after the listeners have run.
    _closing = true;
    closed.emit();
    queue_free();
    return true;
}

void QuestLogPanel::exit_tree() {
    // Covers a panel taken out of the tree without _on_close: a reply still on its way is then
    // ignored, and `closed` is not emitted.
    _closing = true;
    Control::exit_tree();
}
