#pragma once
#include <memory>
#include <string>

#include "engine/scene/canvas_layer.h"

class Control;
class Theme;

// A canvas layer above the screen tree, by its number, holding one full-screen control that
// lets the pointer through (so only what is put in it takes input): popups, pickers, toasts.
class OverlayLayer : public CanvasLayer {
  public:
    explicit OverlayLayer(int layer, std::string name = "Overlay");

    // The full-screen control to build the overlay's content in.
    Control* root() const { return _root; }
    // Sets the theme of everything in the overlay.
    void set_theme(std::shared_ptr<Theme> theme);

  private:
    Control* _root = nullptr;
};
