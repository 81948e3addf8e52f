/*
 * Shows the library table as a filtered list beside one article. `open` builds the controls,
 * settles which article to show, fills the list and then shows the text, in that order, because
 * `_build_list` reads `_article` and `_show` updates the buttons the list has made. Typing in the
 * search field runs `_build_list` again and leaves the shown text alone, while pressing a list
 * button runs only `_show`. Escape or a call to `_close` ends the panel, and `_closing` keeps that
 * to one time.
 */
#include "client/scenes/world/wiki_panel.h"

#include <utility>

#include "client/core/game_data.h"
#include "client/core/text_case.h"
#include "client/scenes/world/wiki_sections.h"
#include "client/scenes/world/wiki_text.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/rich_text_view.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox_container.h"

namespace {

// The categories of the library, at most MAX_CATEGORIES.
std::vector<const Json*> categories() {
    // The pointers lead into the `wiki` table itself, so they are used at once and not stored in
    // the panel.
    std::vector<const Json*> out;
    for (const Json& c : jarr(GameData::instance().wiki, "categories")) {
        if (out.size() >= WikiPanel::MAX_CATEGORIES) break;
        out.push_back(&c);
    }
    return out;
}

// The articles of a category, at most MAX_ARTICLES.
std::vector<const Json*> articles(const Json& category) {
    std::vector<const Json*> out;
    for (const Json& a : jarr(category, "articles")) {
        if (out.size() >= WikiPanel::MAX_ARTICLES) break;
        out.push_back(&a);
    }
    return out;
}

}  // namespace

WikiPanel* WikiPanel::open(Node* parent, std::string_view side, std::string_view article) {
    if (!parent) return nullptr;
    auto* panel = parent->add<WikiPanel>();
    panel->set_name("WikiPanel");
    panel->_side = std::string(side);
    panel->_build();
    // An unknown or missing id opens the first article instead.
    std::string id(article);
    // This fallback may still be "" when the library holds no article.
    if (id.empty() || !find_article(id)) id = first_article_id();
    panel->_article = id;
    panel->_build_list();
    panel->_show(id);
    return panel;
}

// Only object entries within the category and article limits are searched, the same ones the list
// can show, so an article beyond them cannot be opened by id either. When two articles share an
// id, the first one wins.
const Json* WikiPanel::find_article(std::string_view id) {
    for (const Json* c : categories())
        for (const Json* a : articles(*c))
            if (a->is_object() && jstr(*a, "id") == id) return a;
    return nullptr;
}

std::string WikiPanel::first_article_id() {
    for (const Json* c : categories())
        for (const Json* a : articles(*c))
            if (a->is_object()) return jstr(*a, "id");
    return "";
}

std::string WikiPanel::title_of(const Json& article) {
    std::string title = jstr(article, "title");
    if (title.empty()) title = jstr(article, "id");
    return UiKit::printable(title, MAX_PARAGRAPH_BYTES);
}

std::string WikiPanel::body_of(const Json& article) {
    std::string body;
    size_t count = 0;
    for (const Json& p : jarr(article, "body")) {
        if (count >= MAX_PARAGRAPHS) break;
        if (!p.is_string()) continue;
        // The count is raised only for text paragraphs, so a skipped entry leaves no gap: ["a", 5,
        // "b"] gives "a", one empty line, "b".
        if (count++) body += "\n\n";
        body += UiKit::printable(p.get_ref<const std::string&>(), MAX_PARAGRAPH_BYTES, true);
    }
    // The generated section follows even when the article has no paragraphs of its own, in which
    // case no empty line leads it.
    const std::string section = WikiSections::compose(jstr(article, "auto"));
    if (!section.empty()) {
        if (count) body += "\n\n";
        body += section;
    }
    // The limits per paragraph are not enough: 64 paragraphs of 4096 bytes come to 262144, so the
    // joined text, section included, is held to 16384 as well.
    if (body.size() > MAX_BODY_BYTES) body = UiKit::printable(body, MAX_BODY_BYTES, true);
    return body;
}

bool WikiPanel::matches(const Json& article, std::string_view query) {
    if (query.empty()) return true;
    // The title is tried first because a hit spares composing the body, which may mean building a
    // whole generated section.
    if (TextCase::lower(title_of(article)).find(query) != std::string::npos) return true;
    return WikiText::found_in(body_of(article), query);
}

void WikiPanel::_build() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    UiKit::half(this, _side);
    set_theme(UiKit::theme());
    MarginContainer* content = UiKit::screen(this);
    auto* col = static_cast<VBoxContainer*>(content->add_child(UiKit::vbox(6)));
    col->set_v_size_flags(SIZE_EXPAND_FILL);
    col->add_child(UiKit::title_bar("Biblioteca"));

    auto* row = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(8)));
    row->set_v_size_flags(SIZE_EXPAND_FILL);

    auto* left = static_cast<VBoxContainer*>(row->add_child(UiKit::vbox(4)));
    left->set_custom_minimum_size({LIST_W, 0});
    _search = static_cast<LineEdit*>(left->add_child(UiKit::line_edit("Buscar…")));
    _search->set_name("WikiSearch");
    _search->set_font_size(9);
    // Each edit filters anew. Every article whose title does not match has its body composed for
    // the search.
    _search->text_changed.connect(this, [this](const std::string&) { _build_list(); });
    auto* inset = left->add<PanelContainer>();
    inset->add_theme_stylebox_override(
        "panel",
        UiKit::style("inset", UiKit::_box(Color::from_rgba8(0x1b, 0x1a, 0x1f), UiKit::EDGE, 1, 4)));
    inset->set_v_size_flags(SIZE_EXPAND_FILL);
    auto* list_scroll = inset->add<ScrollArea>();
    list_scroll->set_name("WikiListScroll");
    list_scroll->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    list_scroll->set_v_size_flags(SIZE_EXPAND_FILL);
    _list = static_cast<VBoxContainer*>(list_scroll->add_child(UiKit::vbox(3)));
    _list->set_name("WikiList");
    _list->set_h_size_flags(SIZE_EXPAND_FILL);

    auto* text_scroll = row->add<ScrollArea>();
    text_scroll->set_name("WikiTextScroll");
    text_scroll->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    text_scroll->set_h_size_flags(SIZE_EXPAND_FILL);
    text_scroll->set_v_size_flags(SIZE_EXPAND_FILL);
    _text = text_scroll->add<RichTextView>();
    _text->set_name("WikiText");
    // The library is written in the current language already.
    _text->set_auto_translate(false);
    _text->set_h_size_flags(SIZE_EXPAND_FILL);
    _text->add_theme_font_size_override("font_size", TEXT_SIZE);
    _text->add_theme_color_override("default_color", UiKit::TEXT);
    // The lookup captures nothing, so it does not depend on the panel being alive.
    _text->set_image_lookup([](const std::string& path) { return _picture(path); });

    UiRoot::instance().unhandled_input.connect(this, [this](const InputEvent& e) { _on_key(e); });
}

std::shared_ptr<Texture> WikiPanel::_picture(const std::string& path) {
    // Pictures of the library come from the art folders alone.
    const std::string_view prefix = GameData::ART_DIR;
    if (!std::string_view(path).starts_with(prefix)) return nullptr;
    const std::string_view rest = std::string_view(path).substr(prefix.size());
    // The last slash parts folder from file: after the prefix, "a/b/c.png" becomes folder "a/b"
    // and file "c.png". A bare file name has no folder to pass on and gives no picture.
    const size_t slash = rest.rfind('/');
    if (slash == std::string_view::npos) return nullptr;
    return GameData::instance().art(rest.substr(0, slash), rest.substr(slash + 1));
}

void WikiPanel::_build_list() {
    while (!_list->children().empty())
        _list->remove_child(_list->children().back().get());
    // These pointers belonged to the rows just removed. Both vectors are emptied and refilled
    // together, because `_show` pairs them by index.
    _buttons.clear();
    _button_ids.clear();
    const std::string query = WikiText::query(_search ? _search->text() : "");
    for (const Json* c : categories()) {
        std::vector<const Json*> found;
        for (const Json* a : articles(*c))
            if (a->is_object() && matches(*a, query)) found.push_back(a);
        // The articles are gathered before the heading is made, so a category without a match
        // leaves no lone heading.
        if (found.empty()) continue;
        auto* heading = static_cast<Label*>(_list->add_child(
            UiKit::label(UiKit::printable(jstr(*c, "name"), MAX_PARAGRAPH_BYTES), 8, UiKit::GOLD)));
        heading->set_auto_translate(false);
        for (const Json* a : found) {
            const std::string id = jstr(*a, "id");
            auto* b = static_cast<Button*>(_list->add_child(UiKit::button(title_of(*a))));
            b->set_auto_translate(false);
            b->set_alignment(HAlign::LEFT);
            b->set_clip_text(true, true);
            b->set_font_size(9);
            b->set_h_size_flags(SIZE_EXPAND_FILL);
            // The shown article's button must come out disabled here too, since a search rebuilds
            // the list without a call to `_show`.
            b->set_disabled(id == _article);
            // The id is captured by value because the local one ends with this turn of the loop.
            b->pressed.connect(this, [this, id] { _show(id); });
            _buttons.push_back(b);
            _button_ids.push_back(id);
        }
    }
    if (_buttons.empty()) _list->add_child(UiKit::label("Nada encontrado.", 9, UiKit::MUTED));
}

// Switches the text and the buttons' state without rebuilding the list, so the button whose press
// led here stays in place while its signal is still running.
void WikiPanel::_show(const std::string& id) {
    _article = id;
    const Json* article = find_article(id);
    if (!article) {
        _text->set_text("");
        return;
    }
    _text->set_text("[font_size=12][color=" + std::string(WikiSections::GOLD_HEX) + "]" +
                    title_of(*article) + "[/color][/font_size]\n\n" + body_of(*article));
    for (size_t i = 0; i < _buttons.size(); ++i)
        _buttons[i]->set_disabled(_button_ids[i] == id);
}

// Reads the controls themselves, so after a search without a match the result is the single text
// "Nada encontrado.".
std::vector<std::string> WikiPanel::listed() const {
    std::vector<std::string> out;
    for (const auto& child : _list->children()) {
        if (auto* l = dynamic_cast<Label*>(child.get())) out.push_back(l->text());
        if (auto* b = dynamic_cast<Button*>(child.get())) out.push_back(b->text());
    }
    return out;
}

Button* WikiPanel::list_button(std::string_view text) const {
    for (Button* b : _buttons)
        if (b->text() == text) return b;
    return nullptr;
}

namespace {

// Whether a screen that is not closing stands in the subtree.
bool holds_screen(const Node* n) {
    // A closing screen is skipped with its whole subtree, so it no longer holds back the Escape
    // during the time before it is freed.
    if (n->is_queued_for_deletion()) return false;
    if (dynamic_cast<const ScreenPanel*>(n)) return true;
    for (const auto& c : n->children())
        if (holds_screen(c.get())) return true;
    return false;
}

}  // namespace

void WikiPanel::_on_key(const InputEvent& e) {
    // The handler can still be called between `queue_free` and the actual freeing, hence the test
    // of `_closing`.
    if (_closing || !e.is_key_press(Key::ESCAPE)) return;
    // A screen drawn over the library (opened after it, here or on a higher layer) takes the
    // Escape first.
    for (const Node* n = this; n->parent(); n = n->parent()) {
        // Climbs from the panel to the root. At each level only the siblings after the current
        // node are searched, from the last one back, since those are drawn later. With children A,
        // this panel, B, a screen in B keeps the Escape and one in A does not.
        const auto& kids = n->parent()->children();
        for (auto it = kids.rbegin(); it != kids.rend() && it->get() != n; ++it)
            if (holds_screen(it->get())) return;
    }
    _close();
}

bool WikiPanel::_close() {
    if (_closing) return true;
    // Set before the signal goes out, so a listener that calls `_close` again returns at the check
    // above instead of emitting twice.
    _closing = true;
    closed.emit();
    queue_free();
    return true;
}

// Covers a panel taken out of the tree by other means, such as its parent being freed: from then
// on `_close` neither emits `closed` nor queues the panel again.
void WikiPanel::exit_tree() {
    _closing = true;
    Control::exit_tree();
}
