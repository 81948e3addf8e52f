#pragma once
#include <cstdint>
#include <string>

#include "engine/core/color.h"
#include "engine/ui/overlay_layer.h"

class Button;
class Label;
class ProgressBar;
class VBoxContainer;

// The window of the update check: an overlay above every screen (and below the rotate notice)
// that dims everything beneath it and centres a fitted panel with a title and a text, then the
// parts that the download or the new-app offer add to its column. It lives above the screens,
// not in one, so that screens may change beneath it. Built and driven by AppUpdate.
class UpdateWindow : public OverlayLayer {
  public:
    // Above the loading overlay (100) and the item popup, below the rotate notice.
    static constexpr int LAYER = 120;
    static constexpr float DIM_ALPHA = 0.9f;
    static constexpr float MIN_WIDTH = 320.0f;

    // Adds a window with the title and the text (both already translated) to `holder`.
    static UpdateWindow* open(Node* holder, const std::string& title, const std::string& text);

    // An empty window on its layer; open() builds its content.
    UpdateWindow();

    // Adds the progress bar (0 to 100) and the empty information line under the text.
    void add_progress();
    // Shows a share of 0 to 100 on the bar (held in that range).
    void set_progress(double percent);
    // Writes the information line (already final text: it is not translated again).
    void set_info(const std::string& text, Color color);
    // Adds a button at the end of the column; its text is translated on display.
    Button* add_button(const std::string& text, bool primary = false);

    // The parts of the window (bar and info are nullptr until add_progress).
    Label* title() const { return _title; }
    Label* text() const { return _text; }
    ProgressBar* bar() const { return _bar; }
    Label* info() const { return _info; }
    VBoxContainer* column() const { return _column; }

  private:
    void _build(const std::string& title, const std::string& text);

    VBoxContainer* _column = nullptr;
    Label* _title = nullptr;
    Label* _text = nullptr;
    ProgressBar* _bar = nullptr;
    Label* _info = nullptr;
};
