// A bag-like screen of 400 controls: a framed panel with a title and a scrolling grid of 100
// item cells, each a slot panel holding an icon and a quantity label. Measured per frame on the
// CPU: the layout pass and the build of the canvas draw lists, when nothing changed, after a
// resize (the containers place their children again), after a resize that also redraws every
// control, and after a change of the shared theme (every minimum size measured again, every
// control laid out and redrawn: the worst case). No GL: the draw lists are what the renderer
// would be handed.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/scene_tree.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/scene/canvas_frame.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/theme.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox_container.h"

namespace {
// Laid out ten to a row, so ten rows; with four controls a cell and six around them the screen has
// 406 controls.
constexpr int CELLS = 100;

// Builds the screen inside the process-wide SceneTree and UiRoot, resetting both first, so two of
// these must not be alive at once. The tree owns the nodes and screen merely points into it. Each
// benchmark makes its own before the timed loop, so one run's changes don't reach the next.
struct BagScreen {
    Control* screen = nullptr;
    // Kept so that a benchmark can alter the theme in place while the controls go on using it.
    std::shared_ptr<Theme> theme;
    int controls = 0;

    BagScreen() {
        SceneTree::instance().reset();
        UiRoot::instance().reset();
        UiRoot::instance().set_screen_size({640, 360});
        theme = std::make_shared<Theme>();
        theme->set_default_font_size(10);
        theme->set_stylebox("PanelContainer", "panel",
                            std::make_shared<StyleBoxFlat>(Color::from_hex("26262b"),
                                                           Color::from_hex("5c5a55"), 2, 6));
        theme->set_color("Label", "font_color", Color::from_hex("e8e4dc"));
        theme->set_constant("Label", "outline_size", 2);
        // One style object shared by the 100 cells; it overrides the theme's "panel" style, which
        // is left to the outer frame.
        auto slot = std::make_shared<StyleBoxFlat>(Color::from_hex("16151a"),
                                                   Color::from_hex("5c5a55"), 1, 2);
        Image icon_img(32, 32);
        icon_img.fill(Color(0.6f, 0.4f, 0.2f, 1));
        auto icon = Texture::create(icon_img);

        screen = SceneTree::instance().root()->add<Control>("Bag");
        // Ties the screen to the full UI area, so a new screen size reaches the containers below
        // it.
        screen->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
        screen->set_theme(theme);
        auto* frame = screen->add<PanelContainer>();
        frame->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT,
                                              Control::PresetMode::MINSIZE, 8);
        auto* col = frame->add<VBoxContainer>();
        col->add<Label>("Mochila 100/100");
        auto* scroll = col->add<ScrollArea>();
        scroll->set_horizontal_mode(ScrollArea::Mode::DISABLED);
        scroll->set_v_size_flags(Control::SIZE_EXPAND_FILL);
        // Ten cells of at least 44 px and nine gaps of 3 make 467 px each way: it fits the 640 px
        // width but not the 360 px height, so the rows really scroll.
        auto* grid = scroll->add<GridContainer>(10);
        grid->set_separation(3, 3);
        // The screen, the frame, the column, the title, the scroll area and the grid. The count is
        // kept by hand, so change it along with the tree.
        controls = 6;
        for (int i = 0; i < CELLS; ++i) {
            auto* cell = grid->add<PanelContainer>();
            cell->add_theme_stylebox_override("panel", slot);
            cell->set_custom_minimum_size({44, 44});
            // A plain Control rather than a container, so the icon and the quantity are placed by
            // their own anchors and can overlap.
            auto* holder = cell->add<Control>();
            auto* pic = holder->add<TextureRect>(icon);
            pic->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
            pic->set_ignore_texture_size(true);
            pic->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
            auto* qty = holder->add<Label>(std::to_string(i % 7 + 1));
            qty->set_font_size(7);
            qty->set_anchors_and_offsets_preset(Control::Preset::BOTTOM_RIGHT);
            // Anchored at the bottom right, the label has to grow up and to the left to stay
            // inside the cell.
            qty->set_grow(Control::Grow::BEGIN, Control::Grow::BEGIN);
            controls += 4;
        }
        // One layout and one build before any timing, to keep first-time work out of the measured
        // frames.
        UiRoot::instance().update_layout();
        CanvasFrame f;
        f.build(SceneTree::instance().root(), {640, 360});
    }
    ~BagScreen() { SceneTree::instance().reset(); }

    // Walks the subtree depth first. A node that is no CanvasItem is not queued, but its children
    // are still visited. The node passed in must not be null.
    void redraw_all(Node* n) {
        if (auto* item = dynamic_cast<CanvasItem*>(n)) item->queue_redraw();
        for (const auto& c : n->children())
            redraw_all(c.get());
    }
};

// The timed step shared by the four runs, which make their change just before calling it. Layout
// comes before the build so the draw lists see the new places, and the size is read back from
// UiRoot so that a resize carries through.
void frame(BagScreen& bag, CanvasFrame& f, benchmark::State& state) {
    UiRoot::instance().update_layout();
    f.build(SceneTree::instance().root(), UiRoot::instance().screen_size());
    if (f.layers().empty()) state.SkipWithError("the screen drew nothing");
    state.counters["controls"] = bag.controls;
}

void BM_UiFrameUnchanged(benchmark::State& state) {
    BagScreen bag;
    CanvasFrame f;
    for (auto _ : state)
        frame(bag, f, state);
}
BENCHMARK(BM_UiFrameUnchanged)->Unit(benchmark::kMicrosecond);

void BM_UiFrameRelayout(benchmark::State& state) {
    BagScreen bag;
    CanvasFrame f;
    bool wide = false;
    for (auto _ : state) {
        // Flips before use, so the first frame already differs from the 640 x 360 set up by
        // BagScreen and no frame repeats the size before it.
        wide = !wide;
        UiRoot::instance().set_screen_size(wide ? Vec2{660, 370} : Vec2{640, 360});
        frame(bag, f, state);
    }
}
BENCHMARK(BM_UiFrameRelayout)->Unit(benchmark::kMicrosecond);

void BM_UiFrameRelayoutAndRedraw(benchmark::State& state) {
    BagScreen bag;
    CanvasFrame f;
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        UiRoot::instance().set_screen_size(wide ? Vec2{660, 370} : Vec2{640, 360});
        // Queued after the resize and before the frame, so layout and redraw fall into the same
        // measured step.
        bag.redraw_all(bag.screen);
        frame(bag, f, state);
    }
}
BENCHMARK(BM_UiFrameRelayoutAndRedraw)->Unit(benchmark::kMicrosecond);

void BM_UiFrameThemeChanged(benchmark::State& state) {
    BagScreen bag;
    CanvasFrame f;
    bool gold = false;
    for (auto _ : state) {
        gold = !gold;
        // The shared theme is edited in place, and the colour differs from the previous one each
        // time, starting with gold against the colour set in the constructor. Setting the same
        // colour twice might not count as a change.
        bag.theme->set_color("Label", "font_color",
                             gold ? Color::from_hex("e0a93a") : Color::from_hex("e8e4dc"));
        frame(bag, f, state);
    }
}
BENCHMARK(BM_UiFrameThemeChanged)->Unit(benchmark::kMicrosecond);
}  // namespace
