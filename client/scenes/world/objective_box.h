#pragma once
#include <cstdint>
#include <string>

#include "engine/io/json.h"

class Control;
class HBoxContainer;
class Label;
class TextureRect;

// The objective box in the game area's top-left corner: the tutorial step with its progress, a
// large centre line for the very first step, and a short "done" line with a check mark for the
// step just completed. The story fills the same box through `show_text` when no tutorial runs.
// The box label lives in the HUD's guide holder, which is moved and sized with it, so that what
// stands below it (the tracker) reads its place from that holder. Main thread only.
class ObjectiveBox {
  public:
    static constexpr float LEFT = 24.0f;
    static constexpr float RIGHT = 300.0f;
    static constexpr float CENTER_W = 520.0f;
    static constexpr int64_t DONE_MS = 3000;
    // Longest title shown; the texts come from the server and the data tables.
    static constexpr size_t MAX_TEXT = 240;

    // Builds the widgets in the game area and its guide holder; all hidden.
    ObjectiveBox(Control* game_area, Control* holder);

    // The progress shown for a tutorial step: "have" and "equip" are counted from what the
    // player holds (the step's "items" pairs against the inventory rows), any other kind takes
    // the record's "progress".
    static int64_t tutorial_progress(const Json& record, const Json& step, const Json& inventory);

    // Renders the tutorial record; `free` is false while a presentation covers the screen.
    // `top` is where the box starts in this layout.
    void show_tutorial(const Json& record, const Json& inventory, bool free, float top,
                       int64_t now);
    // Shows a text in the box (gold), below a showing done line; used by the story.
    void show_text(const std::string& text, bool free, float top, int64_t now);
    // Hides everything.
    void hide();
    // Shows the done line with that title until now + DONE_MS.
    void start_done(const std::string& title, int64_t now);
    int64_t done_until() const { return _done_until; }

    Label* center() const { return _center; }
    Label* box() const { return _box; }
    TextureRect* check() const { return _check; }
    HBoxContainer* done_row() const { return _done; }
    Label* done_label() const { return _done_label; }
    Control* holder() const { return _holder; }
    // The box's bottom in game-area coordinates (its top when hidden).
    float bottom() const;

  private:
    // Places the done line and the box from the top; the box's top.
    float _place(bool done_shows, float top);

    Control* _holder = nullptr;
    Label* _center = nullptr;
    Label* _box = nullptr;
    TextureRect* _check = nullptr;
    HBoxContainer* _done = nullptr;
    Label* _done_label = nullptr;
    int64_t _done_until = 0;
};
