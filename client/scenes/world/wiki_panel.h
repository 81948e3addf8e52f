#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/ui/ui_kit.h"
#include "engine/core/signal.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Button;
class Label;
class LineEdit;
class RichTextView;
class Texture;
class VBoxContainer;
struct InputEvent;

// The in-game library: a searchable list of articles on the left and the chosen article on
// the right, from the library table (`wiki` of GameData, already in the current language).
// An article may name a generated section (WikiSections), composed anew whenever its body is
// needed, so that what it says always matches the tables. The article text is outside input
// shown through the rich-text view, whose tags are bounded there. Frees itself when closed.
class WikiPanel : public Control, public ScreenPanel {
  public:
    static constexpr float LIST_W = 190.0f;
    static constexpr float TEXT_SIZE = 9.0f;
    // The most categories and articles per category the list takes from the table.
    static constexpr size_t MAX_CATEGORIES = 32;
    static constexpr size_t MAX_ARTICLES = 128;
    // The most paragraphs of one article, the most bytes of one paragraph and of a whole
    // body (about what the text view shows; the search looks no further either).
    static constexpr size_t MAX_PARAGRAPHS = 64;
    static constexpr size_t MAX_PARAGRAPH_BYTES = 4096;
    static constexpr size_t MAX_BODY_BYTES = 16384;

    // The library over the whole parent, or over its "left" or "right" half; showing the
    // article of that id, or the first article when it names none.
    static WikiPanel* open(Node* parent, std::string_view side = "", std::string_view article = "");

    // The article of that id in the library, or nullptr.
    static const Json* find_article(std::string_view id);
    // The id of the first article of the first category that has one; "" for none.
    static std::string first_article_id();
    // The article's title, or its id when it has none.
    static std::string title_of(const Json& article);
    // The article's paragraphs joined by an empty line, then its generated section.
    static std::string body_of(const Json& article);
    // Whether the article matches a query already trimmed and in lower case.
    static bool matches(const Json& article, std::string_view query);

    // Emitted when the panel closes, just before it is freed.
    Signal<> closed;

    // Emits closed and frees the panel (once).
    bool _close() override;
    Signal<>* closed_signal() override { return &closed; }

    // Shows the article of that id (its button disabled); an unknown id empties the text.
    void _show(const std::string& id);
    // Lists the categories and articles that match the search text.
    void _build_list();

    const std::string& article_id() const { return _article; }
    const std::string& side() const { return _side; }
    LineEdit* search_field() const { return _search; }
    RichTextView* text_view() const { return _text; }
    VBoxContainer* list() const { return _list; }
    // The texts of the list, headings and buttons, in order.
    std::vector<std::string> listed() const;
    // The list button showing that text, or nullptr.
    Button* list_button(std::string_view text) const;
    bool closing() const { return _closing; }

  protected:
    void exit_tree() override;

  private:
    void _build();
    void _on_key(const InputEvent& e);
    static std::shared_ptr<Texture> _picture(const std::string& path);

    std::string _article;
    std::string _side;
    LineEdit* _search = nullptr;
    VBoxContainer* _list = nullptr;
    RichTextView* _text = nullptr;
    std::vector<Button*> _buttons;
    std::vector<std::string> _button_ids;  // the article of each button
    bool _closing = false;
};
