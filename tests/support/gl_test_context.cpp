/*
 * Pairs a hidden window with a GL renderer, draws node trees through it and compares the pixels
 * read back. open() must succeed before shoot(), which uses the renderer unchecked; the colour
 * checks and keep() need no context.
 */
#include "tests/support/gl_test_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/scene/canvas_frame.h"

bool GlTestContext::open(int width, int height, std::string* why) {
    Window::Options o;
    o.width = width;
    o.height = height;
    o.hidden = true;
    o.vsync = false;
    _window = Window::open(o, why);
    if (!_window) return false;
    _renderer = std::make_unique<GlRenderer>();
    if (!_renderer->ok()) {
        if (why) *why = "GL 3.3 renderer unavailable";
        return false;
    }
    return true;
}

// The renderer goes first, while the window it was opened after still exists.
void GlTestContext::close() {
    _renderer.reset();
    _window.reset();
}

Image GlTestContext::shoot(Node* root, const FrameInfo& frame) {
    CanvasFrame().render(root, *_renderer, frame);
    Image img;
    EXPECT_TRUE(_renderer->read_pixels(img));
    return img;
}

// Alpha is ignored, and a difference equal to tol is already a mismatch.
bool GlTestContext::near(Color a, Color b, float tol) {
    return std::fabs(a.r - b.r) < tol && std::fabs(a.g - b.g) < tol && std::fabs(a.b - b.b) < tol;
}

bool GlTestContext::any_near(const Image& img, Rect2 logical, int scale, Color c, float tol) {
    // The far edges are left out: a span from 10 to 15 at scale 2 probes pixels 20 to 29.
    for (int y = int(logical.position.y * scale); y < int(logical.end().y * scale); ++y) {
        for (int x = int(logical.position.x * scale); x < int(logical.end().x * scale); ++x) {
            if (near(img.get_pixel(x, y), c, tol)) return true;
        }
    }
    return false;
}

void GlTestContext::keep(const Image& img, const std::string& name) {
    if (const char* dir = std::getenv("VELDRUN_SCREENSHOT_DIR"); dir && *dir) {
        std::filesystem::create_directories(dir);
        img.save_png((std::filesystem::path(dir) / name).string());
    }
}
