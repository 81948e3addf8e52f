#pragma once
#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/core/rect2.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"

class Node;

// A hidden window with the GL renderer, for tests that draw on the software renderer and probe
// pixels. Tests skip when no context can be made (no GL on the machine).
class GlTestContext {
  public:
    // Opens a hidden window of that size; false with the reason when GL 3.3 is not available.
    bool open(int width, int height, std::string* why);
    void close();
    GlRenderer& renderer() { return *_renderer; }
    // Draws the tree as one frame and reads it back.
    Image shoot(Node* root, const FrameInfo& frame);

    // Whether two colours match in red, green and blue within the tolerance.
    static bool near(Color a, Color b, float tol);
    // Whether any pixel of a logical rectangle (drawn at `scale`) matches the colour.
    static bool any_near(const Image& img, Rect2 logical, int scale, Color c, float tol);
    // Keeps the picture as a PNG in VELDRUN_SCREENSHOT_DIR, when that is set.
    static void keep(const Image& img, const std::string& name);

  private:
    std::unique_ptr<Window> _window;
    std::unique_ptr<GlRenderer> _renderer;
};
