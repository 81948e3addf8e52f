#pragma once
#include <cstdint>

#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/scene/canvas_layer.h"

class Button;
class ColorRect;
class Label;

// The full-screen loading cover of Account: a black layer above every screen that swallows the
// pointer, with a centred line of text and a way back that is offered only when the server
// stays silent. Each showing starts its own two stages (a "no answer" text at 10 s, the way
// back at 25 s); stages of an earlier showing never touch a later one. Made by Account on first
// use and kept under the tree's root for the whole run.
class LoadingOverlay : public CanvasLayer {
  public:
    static constexpr int LAYER = 100;
    static constexpr int64_t SLOW_MS = 10000;
    static constexpr int64_t GIVE_UP_MS = 25000;
    static constexpr float SEPARATION = 16.0f;
    static constexpr float FONT_SIZE = 14.0f;
    static constexpr float BUTTON_W = 180.0f;
    static constexpr float BUTTON_H = 40.0f;

    LoadingOverlay();

    // Shows the cover afresh: "Carregando...", the way back hidden, both stages restarted.
    void show_loading();
    // Hides the cover; its pending stages then do nothing.
    void hide_loading();
    // Whether the cover is up.
    bool is_loading() const { return is_visible(); }

    Label* label() const { return _label; }
    Button* back_button() const { return _back; }
    ColorRect* cover() const { return _cover; }

    // "Voltar ao início" was pressed (the cover has hidden itself already).
    Signal<> back_pressed;

  private:
    Task<void> _stage(uint64_t showing, int64_t after_ms, bool give_up);
    bool _same_showing(uint64_t showing, int64_t shown_ms) const;

    ColorRect* _cover = nullptr;
    Label* _label = nullptr;
    Button* _back = nullptr;
    // The moment of the current showing (monotonic ms) and its number: two showings within one
    // millisecond must still be told apart.
    int64_t _shown_ms = -1;
    uint64_t _showing = 0;
    Task<void> _slow_stage;
    Task<void> _give_up_stage;
};
