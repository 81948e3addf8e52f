#pragma once
#include <cstddef>

#include "engine/core/signal.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Button;
class HBoxContainer;
class Label;
class TextureRect;
class VBoxContainer;

// The one dialog in which short illustrated guides and spoken lines are read page by page: a
// dimmed screen with a centred card holding a title, an optional picture, an optional row of
// icons, a text and the page navigation. Without pages of its own it shows the housing guide.
// Each page is a record {"title", "text", "image", "items", "icons"}, all optional. Frees
// itself when closed. Main thread only.
class HouseGuide : public Control {
  public:
    static constexpr float MIN_WIDTH = 420.0f;
    static constexpr Vec2 PICTURE{400, 150};
    static constexpr float PICTURE_MIN_H = 60.0f;
    static constexpr float ICON = 44.0f;
    static constexpr const char* GUIDE_DIR = "client/assets/guide/";
    // A page list longer than this is read as its first pages.
    static constexpr size_t MAX_PAGES = 200;
    static constexpr size_t MAX_ICONS = 24;

    // The housing guide.
    static HouseGuide* open(Control* parent);
    // The pages given (the housing guide when the list is empty).
    static HouseGuide* open_pages(Control* parent, Json pages);

    Signal<> closed;

    // Emits closed and frees the viewer (once).
    void _on_close();
    // Shows page n, held within the pages.
    void show_page(int n);

    size_t page() const { return _page; }
    size_t page_count() const { return _pages.size(); }
    Label* title() const { return _title; }
    Label* text() const { return _text; }
    Label* counter() const { return _counter; }
    Button* back_button() const { return _back; }
    Button* next_button() const { return _next; }
    HBoxContainer* icon_row() const { return _icons; }
    TextureRect* picture() const { return _picture; }

  private:
    void _build(Json pages);
    void _fit_picture();

    Json _pages = Json::array();
    size_t _page = 0;
    bool _closing = false;
    VBoxContainer* _card = nullptr;
    Label* _title = nullptr;
    TextureRect* _picture = nullptr;
    HBoxContainer* _icons = nullptr;
    Label* _text = nullptr;
    Label* _counter = nullptr;
    Button* _back = nullptr;
    Button* _next = nullptr;
};
