/*
 * Renders small node trees through CanvasFrame into a NullRenderer and compares what was recorded:
 * draw order, colours, screen rectangles, lights and batch counts. Records and stats describe the
 * latest render only, so one renderer can serve several frames in a test. Most tests own a plain
 * root node, while the camera tests use the root of the SceneTree with a TestLoop alive around it.
 */
#include "engine/scene/canvas_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/render/null_renderer.h"
#include "engine/scene/camera_2d.h"
#include "engine/scene/canvas_layer.h"
#include "engine/scene/canvas_modulate.h"
#include "engine/scene/light_2d.h"
#include "engine/scene/node_2d.h"
#include "engine/scene/sprite.h"
#include "tests/support/test_loop.h"

namespace {
// A node that draws one tagged rectangle.
struct Box : Node2D {
    // The tag becomes the node's name, which order() reads back to tell the boxes apart.
    explicit Box(std::string tag, Rect2 r = Rect2(0, 0, 10, 10))
        : Node2D(std::move(tag)), rect(r) {}
    void draw() override { draw_rect(rect, Color(1, 1, 1, 1)); }
    Rect2 rect;
};

// Names of the drawn nodes in the order they were recorded. The cast relies on each record's
// source being the node that drew it.
std::vector<std::string> order(const NullRenderer& r) {
    std::vector<std::string> names;
    for (const auto& rec : r.records())
        names.push_back(static_cast<const Node*>(rec.source)->name());
    return names;
}

// At the default scale of 1 logical and physical pixels coincide, so the expected rectangles can
// be written in scene units.
FrameInfo frame(int w = 640, int h = 360, float scale = 1.0f) {
    FrameInfo f;
    f.physical_size = {w, h};
    f.scale = scale;
    return f;
}

std::shared_ptr<Texture> solid_texture(int w, int h, Color c) {
    Image img(w, h);
    img.fill(c);
    return Texture::create(img);
}
}  // namespace

TEST(CanvasFrame, ZOrdersWithinALayerAndLayersByNumber) {
    Node root;
    auto* a = root.add<Box>("a");
    auto* b = root.add<Box>("b");
    auto* c = root.add<Box>("c");
    a->set_z_index(5);
    b->set_z_index(-100);
    c->set_z_index(5);  // equal z keeps tree order: a before c
    // The child ends at 4 and its parent at 5, so it is drawn before the parent although it comes
    // later in the tree.
    auto* child = a->add<Box>("a_child");
    child->set_z_index(-1);  // relative: 5 - 1 = 4, still above b
    auto* abs = a->add<Box>("a_abs");
    abs->set_z_index(0);
    abs->set_z_as_relative(false);  // absolute 0: under a
    auto* overlay = root.add<CanvasLayer>(100);
    overlay->add<Box>("top")->set_z_index(-4000);  // any z on a higher layer draws above layer 0
    auto* under = root.add<CanvasLayer>(-1);
    under->add<Box>("under")->set_z_index(4090);
    auto* mid = root.add<CanvasLayer>(60);
    mid->add<Box>("mid");

    NullRenderer r;
    CanvasFrame().render(&root, r, frame());
    // Layers go first: -1, 0, 60, 100. Within layer 0 the order is b at -100, a_abs at 0, a_child
    // at 4, then a and c at 5.
    EXPECT_EQ(order(r),
              (std::vector<std::string>{"under", "b", "a_abs", "a_child", "a", "c", "mid", "top"}));
    EXPECT_EQ(child->effective_z(), 4);
    // The base canvas counts as a layer beside the three that were added.
    EXPECT_EQ(r.stats().layers, 4);
}

TEST(CanvasFrame, HiddenItemsHideTheirChildren) {
    Node root;
    auto* a = root.add<Box>("a");
    a->add<Box>("a1");
    root.add<Box>("b");
    a->hide();
    NullRenderer r;
    CanvasFrame().render(&root, r, frame());
    EXPECT_EQ(order(r), (std::vector<std::string>{"b"}));
    // a1 was never hidden itself; it is invisible through its parent alone.
    EXPECT_FALSE(a->find_child_as<CanvasItem>("a1")->is_visible_in_tree());
    auto* layer = root.add<CanvasLayer>(90);
    layer->add<Box>("in_layer");
    // A hidden layer takes its items with it, just as a hidden item does.
    layer->set_visible(false);
    CanvasFrame().render(&root, r, frame());
    EXPECT_EQ(order(r), (std::vector<std::string>{"b"}));
}

TEST(CanvasFrame, ModulateIsInheritedAndSelfModulateIsNot) {
    Node root;
    auto* parent = root.add<Box>("p");
    auto* kid = parent->add<Box>("k");
    auto* grandkid = kid->add<Box>("g");
    // modulate multiplies into the whole subtree, alpha included, while self_modulate touches only
    // the node's own drawing.
    parent->set_modulate(Color(0.5f, 1, 1, 0.5f));
    kid->set_self_modulate(Color(2.2f, 2.2f, 2.2f, 1));  // brightening above 1 is kept
    NullRenderer r;
    CanvasFrame().render(&root, r, frame());
    ASSERT_EQ(r.records().size(), 3u);
    EXPECT_EQ(r.records()[0].color, Color(0.5f, 1, 1, 0.5f));
    // Parent times self: 0.5 * 2.2 = 1.1 for red, 1 * 2.2 = 2.2 for green and blue, and 0.5 * 1
    // for alpha.
    EXPECT_EQ(r.records()[1].color, Color(1.1f, 2.2f, 2.2f, 0.5f));
    // The grandchild has the parent's tint without the 2.2 of the node between them.
    EXPECT_EQ(r.records()[2].color, Color(0.5f, 1, 1, 0.5f));
    (void)grandkid;
}

TEST(CanvasFrame, CameraMovesTheBaseCanvasAndFollowingLayersOnly) {
    TestLoop loop;
    Node* root = SceneTree::instance().root();
    auto* world = root->add<Node2D>("world");
    auto* thing = world->add<Box>("thing", Rect2(0, 0, 2, 2));
    thing->set_position({100, 100});
    auto* cam = world->add<Camera2D>();
    cam->set_position({100, 100});
    cam->set_zoom({2, 2});
    cam->make_current();
    auto* hud = root->add<CanvasLayer>(1);
    hud->add<Box>("hud", Rect2(5, 5, 2, 2));
    auto* follow = root->add<CanvasLayer>(2);
    follow->set_follow_viewport(true);
    follow->add<Box>("follow", Rect2(100, 100, 2, 2));

    NullRenderer r;
    CanvasFrame().render(root, r, frame(640, 360));
    auto recs = r.records();
    ASSERT_EQ(recs.size(), 3u);
    // The camera's position lands in the middle of the viewport, magnified twice.
    EXPECT_EQ(recs[0].rect, Rect2(320, 180, 4, 4));
    // This layer does not follow the viewport, so the camera leaves its rectangle where it was
    // put.
    EXPECT_EQ(recs[1].rect, Rect2(5, 5, 2, 2));
    // The following layer gets the same transform as the world: (100 - 100) * 2 + 320 = 320 across
    // and (100 - 100) * 2 + 180 = 180 down.
    EXPECT_EQ(recs[2].rect, Rect2(320, 180, 4, 4));
    Vec2 world_pt = cam->screen_to_world({0, 0});
    // At zoom 2 the 640 x 360 viewport shows 320 x 180 world units. Half of that taken from the
    // camera's position gives 100 - 160 = -60 and 100 - 90 = 10.
    EXPECT_EQ(world_pt, Vec2(-60, 10));
    EXPECT_EQ(cam->world_to_screen(world_pt), Vec2(0, 0));
    EXPECT_EQ(thing->screen_transform().xform({0, 0}), Vec2(320, 180));
    EXPECT_EQ(cam->view().visible_rect(), Rect2(-60, 10, 320, 180));

    // A window of another shape shows more of the world instead of cropping.
    CanvasFrame().render(root, r, frame(1000, 360, 1.0f));
    // The camera's point stays in the middle, 1000 / 2 = 500, with the zoom unchanged.
    EXPECT_EQ(r.records()[0].rect.position, Vec2(500, 180));
}

TEST(CanvasFrame, CameraSmoothingEasesAndResets) {
    TestLoop loop;
    Node* root = SceneTree::instance().root();
    auto* cam = root->add<Camera2D>();
    cam->set_position_smoothing(true, 5.0f);
    // One frame runs before the camera is moved, so the easing below starts from the origin.
    loop.frame();
    cam->set_position({100, 0});
    cam->process(0.1);
    // A step covers speed * delta of the remaining distance: 5 * 0.1 = 0.5, and half of 100 is 50.
    // An exponential decay would give about 39 here.
    EXPECT_NEAR(cam->screen_center().x, 50.0f, 0.01f);
    cam->reset_smoothing();
    EXPECT_EQ(cam->screen_center(), Vec2(100, 0));
    cam->set_offset({0, -10});
    // The offset shows at once, with no process() call in between: it is added on top of the eased
    // position.
    EXPECT_EQ(cam->screen_center(), Vec2(100, -10));
}

TEST(CanvasFrame, LightsAndCanvasModulateBelongToTheirLayer) {
    Node root;
    root.add<CanvasModulate>(Color(0.1f, 0.1f, 0.2f, 1));
    auto* light = root.add<Light2D>();
    light->set_texture(solid_texture(8, 8, Color(1, 1, 1, 1)));
    light->set_position({50, 60});
    light->set_texture_scale(2.0f);
    light->set_energy(1.6f);
    auto* off = root.add<Light2D>();
    // The second light has the same picture as the first, so being disabled is the only reason for
    // it to be missing from the layer's list.
    off->set_texture(light->texture());
    off->set_enabled(false);
    root.add<Box>("lit");
    auto* hud = root.add<CanvasLayer>(100);
    hud->add<Box>("hud");
    NullRenderer r;
    CanvasFrame().render(&root, r, frame());
    ASSERT_EQ(r.layers().size(), 2u);
    EXPECT_EQ(r.layers()[0].canvas_modulate, Color(0.1f, 0.1f, 0.2f, 1));
    ASSERT_EQ(r.layers()[0].lights.size(), 1u);
    EXPECT_EQ(r.layers()[0].lights[0].position, Vec2(50, 60));
    EXPECT_FLOAT_EQ(r.layers()[0].lights[0].scale, 2.0f);
    EXPECT_FLOAT_EQ(r.layers()[0].lights[0].energy, 1.6f);
    // The HUD layer has no CanvasModulate of its own and falls back to white instead of taking
    // over the tint of the base canvas.
    EXPECT_EQ(r.layers()[1].canvas_modulate, Color(1, 1, 1, 1));
    EXPECT_TRUE(r.layers()[1].lights.empty());
}

TEST(CanvasFrame, SharedPageAndMaterialGoOutInOneBatch) {
    Node root;
    auto tex = solid_texture(16, 16, Color(1, 0, 0, 1));
    // Fifty sprites with a shape under each make a hundred items in alternating order, and they
    // must still go out in one call.
    for (int i = 0; i < 50; ++i) {
        auto* s = root.add<Sprite>(tex);
        s->set_position({static_cast<float>(i * 4), 0});
        // Shapes between the sprites take the page's white spot: no break.
        s->add<Box>("shape");
    }
    NullRenderer r;
    CanvasFrame().render(&root, r, frame());
    EXPECT_EQ(r.stats().draw_calls, 1);

    // A material of its own breaks the run; a shared material does not split it further.
    auto mat = Material::create("palette_swap");
    // These sprites come after the plain items in tree order, so there are two runs: everything
    // without a material, then these ten.
    for (int i = 0; i < 10; ++i)
        root.add<Sprite>(tex)->set_material(mat);
    CanvasFrame().render(&root, r, frame());
    EXPECT_EQ(r.stats().draw_calls, 2);
    // Clipping rectangles and filters are part of the batch key.
    auto* clipper = root.add<Box>("clip");
    clipper->set_clip_children(true);
    // The clipping box itself goes back to no material, which makes a third run. Its sprite is
    // clipped and has another filter, which makes the fourth.
    clipper->add<Sprite>(tex)->set_texture_filter(TextureFilter::NEAREST);
    CanvasFrame().render(&root, r, frame());
    EXPECT_EQ(r.stats().draw_calls, 4);
}

TEST(CanvasFrame, ItemsRedrawOnlyWhenAsked) {
    struct Counter : Node2D {
        int draws = 0;
        void draw() override {
            ++draws;
            draw_circle({0, 0}, 4, Color());
        }
    };
    Node root;
    auto* c = root.add<Counter>();
    NullRenderer r;
    // One CanvasFrame serves all three renders, so the count shows what is kept from frame to
    // frame.
    CanvasFrame f;
    f.render(&root, r, frame());
    f.render(&root, r, frame());
    // The second frame reuses the commands recorded in the first and does not call draw() again.
    EXPECT_EQ(c->draws, 1);
    c->queue_redraw();
    f.render(&root, r, frame());
    EXPECT_EQ(c->draws, 2);
    // The redraw replaced the old commands; had it appended to them, there would be two circles.
    ASSERT_EQ(r.records_of(DrawKind::ELLIPSE).size(), 1u);
}

TEST(CanvasFrame, PrimitivesAreRecordedOnScreen) {
    struct Painter : Node2D {
        void draw() override {
            draw_line({0, 0}, {10, 0}, Color(1, 0, 0, 1), 2);
            draw_polyline_widths({{0, 0}, {5, 5}, {10, 0}}, {0.2f, 2, 0.2f}, Color());
            draw_arc({0, 0}, 9, -1, 1, 6, Color());
            draw_pie({0, 0}, 9, 0, 1, Color());
            draw_polygon({{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}}, Color());
            // The transform applies to the calls after it, here the circle and the string. The
            // shapes above keep the node's plain coordinates.
            draw_set_transform({0, 8}, 0, {1, 0.55f});
            draw_circle({0, 0}, 14, Color(), false, 2.5f, 28);
            draw_string({0, 0}, "Olá", TextStyle{12, Color(1, 1, 0, 1), 2});
        }
    };
    Node root;
    auto* p = root.add<Painter>();
    p->set_position({100, 50});
    NullRenderer r;
    CanvasFrame().render(&root, r, frame());
    auto lines = r.records_of(DrawKind::LINE);
    ASSERT_EQ(lines.size(), 1u);
    // Points are recorded on screen, with the node's position of (100, 50) already added.
    EXPECT_EQ(lines[0].points, (std::vector<Vec2>{{100, 50}, {110, 50}}));
    EXPECT_EQ(lines[0].color, Color(1, 0, 0, 1));
    EXPECT_EQ(r.records_of(DrawKind::POLYLINE).size(), 1u);
    // The arc and the pie are both recorded as ARC.
    EXPECT_EQ(r.records_of(DrawKind::ARC).size(), 2u);
    EXPECT_EQ(r.records_of(DrawKind::POLYGON).size(), 1u);
    auto ring = r.records_of(DrawKind::ELLIPSE);
    ASSERT_EQ(ring.size(), 1u);
    // Squashed by the draw transform: 28 wide, 0.55 of that high, moved 8 down.
    EXPECT_NEAR(ring[0].rect.size.y, 28 * 0.55f, 1e-3f);
    // 50 from the node's position plus 8 from the draw transform.
    EXPECT_NEAR(ring[0].rect.center().y, 58, 1e-3f);
    auto text = r.records_of(DrawKind::STRING);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].text, "Olá");
    EXPECT_EQ(text[0].outline, 2);
    EXPECT_GT(r.stats().vertices, 100u);
}
