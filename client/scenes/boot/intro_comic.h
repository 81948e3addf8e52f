#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/render/image.h"
#include "engine/ui/control.h"

class Button;

// The opening story told as a comic: pages of up to three framed panels, each a picture with
// a caption that types itself out, shown one after another on a timer, then a closing card
// with the logo. Its owner adds it as a full-screen child, waits for `finished` and frees it
// (with queue_free). A press anywhere hurries the current wait along; "Pular" leaves at once.
class IntroComic : public Control {
  public:
    static constexpr std::string_view DATA = "shared/data/intro.json";
    static constexpr std::string_view ART_DIR = "client/assets/intro/";
    static constexpr std::string_view SPLASH = "client/assets/ui/splash_logo.png";
    // Written with "1" whenever the comic ends; nothing reads it to skip the comic.
    static constexpr std::string_view SEEN_PATH = "intro_seen";

    static constexpr Color BG = Color::from_rgba8(0x0e, 0x0d, 0x10);
    static constexpr Color BORDER = Color::from_rgba8(0xe8, 0xe0, 0xc8);
    static constexpr Color CAPTION_BG = Color::from_rgba8(0xe8, 0xe0, 0xc8);
    static constexpr Color CAPTION_TEXT = Color::from_rgba8(0x1b, 0x1a, 0x1f);
    // How far a panel side inside the page moves inwards: neighbours stand 6 px apart.
    static constexpr float GUTTER = 3.0f;
    // The inset of a page from every screen edge.
    static constexpr float MARGIN = 8.0f;

    // Panel rectangles as left, top, right and bottom fractions of the page.
    using Fractions = std::array<float, 4>;
    struct Layout {
        std::string_view name;
        std::array<Fractions, 3> panels;
    };
    static constexpr std::array<Layout, 4> LAYOUTS{{
        {"top", {{{0, 0, 1, 0.56f}, {0, 0.56f, 0.5f, 1}, {0.5f, 0.56f, 1, 1}}}},
        {"bottom", {{{0, 0, 0.5f, 0.44f}, {0.5f, 0, 1, 0.44f}, {0, 0.44f, 1, 1}}}},
        {"columns", {{{0, 0, 0.333f, 1}, {0.333f, 0, 0.667f, 1}, {0.667f, 0, 1, 1}}}},
        {"steps", {{{0, 0, 0.7f, 0.333f}, {0.15f, 0.333f, 0.85f, 0.667f}, {0.3f, 0.667f, 1, 1}}}},
    }};

    // Timings of the movements, in seconds.
    static constexpr double FRAME_FADE_S = 0.45;
    static constexpr double CAPTION_DELAY_S = 0.3;
    static constexpr double CAPTION_MAX_S = 1.4;
    static constexpr float ZOOM_FROM = 1.12f;
    static constexpr double PAGE_FADE_S = 0.5;
    static constexpr double CARD_FADE_S = 1.0;
    static constexpr double CARD_HOLD_S = 2.2;
    // Longest hold a data file may ask for; longer values are cut to it.
    static constexpr double MAX_HOLD_S = 60.0;

    // One panel of the data file.
    struct PanelData {
        std::string art;
        Color tint;
        std::string text;
    };
    // One page of the data file, its layout already resolved.
    struct PageData {
        const Layout* layout = nullptr;
        std::vector<PanelData> panels;
    };
    // The whole data file with its defaults applied.
    struct Script {
        double panel_seconds = 3.2;
        double page_pause = 1.6;
        std::vector<PageData> pages;
    };

    // Starts playing once it enters the tree.
    IntroComic();

    // Emitted once, when the comic ends by "Pular" or after the closing card.
    Signal<> finished;

    // Writes "1" into the flag file (nothing when it cannot be written).
    static void mark_seen();
    // Whether the comic has ended once on this device (the flag file is there).
    static bool seen();
    // The data file read with its defaults (an unreadable file gives no pages).
    static Script read_script(std::string_view text);
    // The layout of that name, "top" for a name it does not know.
    static const Layout& layout_named(std::string_view name);
    // The stand-in picture of a panel without its file: a 64 x 64 radial gradient of its tint.
    static Image placeholder(Color tint);

    // Whether the comic has ended (by "Pular" or after the closing card).
    bool has_ended() const { return _ended; }

  protected:
    void ready() override;
    void process(double delta) override;
    void _gui_input(InputEvent& event) override;

  private:
    Task<void> _play(Script script);
    // Waits seconds of frame time, or less when hurried or ended; clears the hurry first.
    Task<void> _wait(double seconds);
    Control* _new_page(float margin);
    void _build_panel(Control* page, const Fractions& f, const PanelData& panel,
                      double panel_seconds, int number);
    void _end();

    Button* _skip = nullptr;
    Control* _page = nullptr;
    double _clock_s = 0.0;
    bool _hurry = false;
    bool _ended = false;
};
