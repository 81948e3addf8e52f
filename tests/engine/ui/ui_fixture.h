#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/scene_tree.h"
#include "engine/ui/control.h"
#include "engine/ui/ui_root.h"
#include "tests/support/test_loop.h"

// A fresh tree and interface root on a 640 x 360 screen, with no window.
class UiFixture : public testing::Test {
  protected:
    UiFixture() {
        ui.reset();
        ui.set_screen_size({640, 360});
    }
    ~UiFixture() override { ui.reset(); }

    // Adds a node of type T under the tree's root.
    template <class T, class... A>
    T* add_root(A&&... args) {
        return SceneTree::instance().root()->add<T>(std::forward<A>(args)...);
    }
    void layout() { ui.update_layout(); }

    TestLoop loop;
    UiRoot& ui = UiRoot::instance();
};

// A control of a fixed minimum size.
inline std::unique_ptr<Control> sized(float w, float h) {
    auto c = std::make_unique<Control>();
    c->set_custom_minimum_size({w, h});
    return c;
}
