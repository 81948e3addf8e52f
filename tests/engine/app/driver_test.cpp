// The driver plays scripts against a small sample screen in the real main loop: a hidden
// window on the software GL renderer (SDL_VIDEODRIVER=offscreen), events through SDL's queue.
// Every run is a child process, since the main loop's services live once per program; a run
// is skipped when no GL 3.3 context can be made.
#include "engine/app/driver.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/app/application.h"
#include "engine/core/scene_tree.h"
#include "engine/render/font.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/window.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/vbox_container.h"

namespace fs = std::filesystem;

namespace {

constexpr int NO_GL = 77;

// A title, a counter button (under a label of the same text), a name field that greets on Enter, a
// hidden password field, a disabled button, a button under a cover, a hidden label, a short
// scrolled list and a quit button.
// The screen's background: writes down where the pointer touched it or what it dragged over it,
// and which keys reached the world untaken.
struct Pad : Control {
    Label* pointer = nullptr;
    Label* keys = nullptr;
    Vec2 down;
    int moves = 0;
    void _gui_input(InputEvent& e) override {
        auto at = [](Vec2 p) {
            return std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y));
        };
        if (e.is_button(MouseButton::LEFT, true)) {
            down = e.position;
            moves = 0;
        } else if (e.kind == InputEvent::Kind::MOUSE_MOTION &&
                   (e.button_mask & InputEvent::mask_of(MouseButton::LEFT))) {
            ++moves;
        } else if (e.is_button(MouseButton::LEFT, false)) {
            pointer->set_text(moves == 0 ? "Toque em " + at(e.position)
                                         : "Arrasto de " + at(down) + " a " + at(e.position) +
                                               " em " + std::to_string(moves) + " passos");
        }
    }
};

void build_sample() {
    auto* screen = SceneTree::instance().root()->add<Pad>();
    screen->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    auto* backdrop = screen->add<ColorRect>(Color::from_hex("1f1e24"));
    backdrop->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    backdrop->set_mouse_filter(Control::MouseFilter::IGNORE);
    screen->pointer = screen->add<Label>("Ponteiro: nada");
    screen->pointer->set_position({8, 8});
    screen->keys = screen->add<Label>("Teclas:");
    screen->keys->set_position({8, 24});
    UiRoot::instance().unhandled_input.connect(screen, [keys = screen->keys](const InputEvent& e) {
        if (e.kind != InputEvent::Kind::KEY || !e.pressed) return;
        const std::string name = e.key == Key::SHIFT  ? "⇧"
                                 : e.key == Key::CTRL ? "⌃"
                                 : e.key == Key::ALT  ? "⌥"
                                                      : DriveScript::key_name(e.key, e.mods);
        keys->set_text(keys->text() + " " + name);
    });
    auto* centre = screen->add<CenterContainer>();
    centre->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    centre->set_mouse_filter(Control::MouseFilter::IGNORE);
    auto* col = centre->add<VBoxContainer>();
    col->set_separation(4);
    col->add<Label>("Amostra");
    // The same text as the button below: a click goes to the control that takes the pointer.
    col->add<Label>("Contar");

    auto* count_row = col->add<HBoxContainer>();
    auto* count = count_row->add<Button>("Contar");
    auto* counted = count_row->add<Label>("Contagem: 0");
    count->pressed.connect(
        [counted, n = 0]() mutable { counted->set_text("Contagem: " + std::to_string(++n)); });

    auto* name = col->add<LineEdit>("seu nome");
    name->set_custom_minimum_size({220, 20});
    auto* greeting = col->add<Label>();
    name->text_submitted.connect(
        [greeting](const std::string& text) { greeting->set_text("Olá, " + text + "!"); });
    auto* password = col->add<LineEdit>("senha");
    password->set_name("Senha");
    password->set_secret(true);
    password->set_custom_minimum_size({220, 20});

    auto* row = col->add<HBoxContainer>();
    row->add<Button>("Desligado")->set_disabled(true);
    auto* stack = row->add<Control>();
    stack->set_custom_minimum_size({70, 20});
    stack->add<Button>("Coberto")->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    auto* cover = stack->add<ColorRect>(Color(0, 0, 0, 0.5f));
    cover->set_name("Tampa");
    cover->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    row->add<Button>("Sair")->pressed.connect([] { Application::quit(0); });

    col->add<Label>("Escondido")->set_visible(false);
    auto* fading = col->add<Label>("Some logo");
    auto* fade = col->add<Button>("Sumir");
    fade->pressed.connect([fading] { fading->set_visible(false); });
    auto* list = col->add<ScrollArea>();
    list->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    list->set_custom_minimum_size({0, 30});
    auto* rows = list->add<VBoxContainer>();
    rows->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    for (int i = 1; i <= 9; ++i)
        rows->add<Label>("Linha " + std::to_string(i));
}

bool gl_available() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    bool ok = false;
    {
        Window::Options o;
        o.width = 64;
        o.height = 64;
        o.hidden = true;
        o.vsync = false;
        auto window = Window::open(o);
        if (window) {
            GlRenderer renderer;
            ok = renderer.ok() && Font::default_font() != nullptr;
        }
    }
    SDL_Quit();
    return ok;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
    fs::path dir;
};

// Plays the script against the sample screen in a child process, in a fresh folder that is
// also its working directory; the window is 960 x 720 with a logical screen of half that.
Outcome drive_sample(const std::string& script, bool manual_clock = true) {
    static int runs = 0;
    Outcome o;
    o.dir = fs::temp_directory_path() /
            ("veldrun-drive-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
    fs::remove_all(o.dir);
    fs::create_directories(o.dir);
    std::ofstream(o.dir / "sample.drive") << script;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(o.dir.c_str()) != 0) ::_exit(125);
        if (!std::freopen("out.txt", "w", stdout) || !std::freopen("err.txt", "w", stderr))
            ::_exit(125);
        if (!gl_available()) ::_exit(NO_GL);
        Application::Options options;
        options.width = 960;
        options.height = 720;
        options.drive = "sample.drive";
        options.drive_failure_shot = "failed.png";
        options.manual_clock = manual_clock;
        Application app;
        app.set_fit_rule([](Vec2i) { return 2.0f; });
        const int code = app.run(options, build_sample);
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    o.out = slurp(o.dir / "out.txt");
    o.err = slurp(o.dir / "err.txt");
    return o;
}

bool is_png(const fs::path& p) {
    return slurp(p).rfind("\x89PNG", 0) == 0;
}

class DriverRun : public testing::Test {
  protected:
    void TearDown() override {
        for (const auto& d : _dirs) {
            std::error_code ec;
            fs::remove_all(d, ec);
        }
    }
    // Runs a script; skips the test when the machine has no GL.
    Outcome run(const std::string& script, bool manual_clock = true) {
        Outcome o = drive_sample(script, manual_clock);
        _dirs.push_back(o.dir);
        return o;
    }
    std::vector<fs::path> _dirs;
};

#define SKIP_WITHOUT_GL(o) \
    if ((o).code == NO_GL) GTEST_SKIP() << "no GL 3.3 context or no default font"

}  // namespace

TEST_F(DriverRun, PlaysAPersonsRoadThroughTheWindowsEventQueue) {
    const Outcome o =
        run("wait \"Amostra\" 2s\n"
            "click \"Contar\"\n"
            "click \"Contar\"\n"
            "expect \"Contagem: 2\"\n"
            "click \"seu nome\"\n"
            // Longer than one text event holds, with accents across the cut.
            "type \"Ana Lúcia da Conceição Ferreira Souzax\"\n"
            "key backspace\n"
            "key enter\n"
            "wait \"Olá, Ana Lúcia da Conceição Ferreira Souza!\" 1s\n"
            "click name:Senha\n"
            "type \"segredo123\"\n"
            "sleep 100\n"
            "screenshot shot.png\n"
            "quit\n"
            "wait \"never reached\"\n");
    SKIP_WITHOUT_GL(o);
    EXPECT_EQ(o.code, 0) << o.out << o.err;
    std::istringstream lines(o.out);
    std::vector<std::string> said;
    for (std::string l; std::getline(lines, l);)
        said.push_back(l);
    ASSERT_EQ(said.size(), 14u) << o.out;
    EXPECT_EQ(said[0].rfind("drive: line 1: wait \"Amostra\" 2000ms: shown (after ", 0), 0u);
    // Centres in logical pixels: the window is twice as large.
    EXPECT_EQ(
        said[1].rfind("drive: line 2: click \"Contar\" 5000ms: clicked Button \"Contar\" at ", 0),
        0u);
    EXPECT_EQ(said[3].rfind("drive: line 4: expect \"Contagem: 2\": shown", 0), 0u);
    EXPECT_EQ(said[5],
              "drive: line 6: type \"Ana Lúcia da Conceição Ferreira Souzax\" into "
              "LineEdit \"seu nome\"");
    EXPECT_EQ(said[6], "drive: line 7: key backspace");
    EXPECT_EQ(
        said[9].rfind("drive: line 10: click name:Senha 5000ms: clicked LineEdit \"senha\"", 0),
        0u);
    // What goes into a hidden field is never written out.
    EXPECT_EQ(said[10], "drive: line 11: type (10 bytes into a hidden field)");
    EXPECT_EQ(o.out.find("segredo"), std::string::npos);
    EXPECT_EQ(said[11], "drive: line 12: sleep 100ms");
    EXPECT_EQ(said[12], "drive: line 13: screenshot \"shot.png\"");
    EXPECT_EQ(said[13], "drive: line 14: quit");
    EXPECT_TRUE(is_png(o.dir / "shot.png"));
    EXPECT_FALSE(fs::exists(o.dir / "failed.png"));
}

// Points, offsets and drags reach what lies under them through the window's events; the
// modifiers go down before their key; a text that goes away ends a wait-gone.
TEST_F(DriverRun, PointsOffsetsDragsModifiersAndVanishingTexts) {
    const Outcome o =
        run("click at 5,300\n"
            "expect \"Toque em 5,300\"\n"
            // Beside the label's centre, on the background under it.
            "click \"Toque em 5,300\" +0,+40\n"
            "drag at 20,250 at 100,290\n"
            "expect \"Arrasto de 20,250 a 100,290 em 8 passos\"\n"
            "key shift+1\n"
            "key ctrl+alt+x\n"
            "wait \"Teclas: ⇧ shift+1 ⌃ ⌥ ctrl+alt+x\" 1s\n"
            "click \"Sumir\"\n"
            "wait-gone \"Some logo\" 1s\n"
            "wait-gone \"Amostra\" 100ms\n");
    SKIP_WITHOUT_GL(o);
    EXPECT_EQ(o.code, 1) << o.out << o.err;
    EXPECT_NE(o.out.find("drive: line 1: click at 5,300: clicked\n"), std::string::npos) << o.out;
    // The label's centre is the pointer's mark; 40 pixels below it the background is touched.
    const size_t third =
        o.out.find("drive: line 3: click \"Toque em 5,300\" +0,+40 5000ms: clicked ");
    ASSERT_NE(third, std::string::npos) << o.out;
    EXPECT_NE(o.out.find("drive: line 4: drag at 20,250 at 100,290 5000ms: dragged from 20,250 to "
                         "100,290\n"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("drive: line 10: wait-gone \"Some logo\" 1000ms: gone"), std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("drive: line 11: FAILED wait-gone \"Amostra\" 100ms: still on screen "
                         "after 1"),
              std::string::npos)
        << o.out;
}

TEST_F(DriverRun, TheEndOfTheScriptEndsTheProgramOnTheRealClock) {
    const Outcome o = run("sleep 150\nexpect \"Amostra\"\n", false);
    SKIP_WITHOUT_GL(o);
    EXPECT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_NE(o.out.find("drive: line 1: sleep 150ms\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("drive: end of the script\n"), std::string::npos) << o.out;
}

// The first failing step says what it waited for and lists what was on screen, saves a
// screenshot and ends the program with exit code 1; the steps after it never run.
TEST_F(DriverRun, ABrokenScriptReportsWhatItAwaitedAndWhatWasVisible) {
    const Outcome o =
        run("click name:Senha\n"
            "type \"segredo123\"\n"
            "click \"Contar\"\n"
            "wait \"Tela final\" 300ms\n"
            "click \"Contar\"\n");
    SKIP_WITHOUT_GL(o);
    EXPECT_EQ(o.code, 1) << o.out << o.err;
    EXPECT_NE(o.out.find("drive: line 4: FAILED wait \"Tela final\" 300ms: not on screen after 30"),
              std::string::npos)
        << o.out;
    const size_t listed = o.out.find("drive: on screen, ");
    ASSERT_NE(listed, std::string::npos) << o.out;
    const std::string report = o.out.substr(listed);
    for (const char* shown : {"Amostra", "Contar", "Contagem: 1", "seu nome", "Desligado",
                              "Coberto", "Sair", "Linha 1"}) {
        EXPECT_NE(report.find(std::string("drive:   \"") + shown + "\"\n"), std::string::npos)
            << shown << "\n"
            << report;
    }
    // Hidden controls and rows scrolled out of the list are not on screen; the password
    // shows as its mask.
    EXPECT_EQ(report.find("Escondido"), std::string::npos) << report;
    EXPECT_EQ(report.find("Linha 9"), std::string::npos) << report;
    EXPECT_EQ(o.out.find("segredo"), std::string::npos) << o.out;
    EXPECT_NE(report.find("\"••••••••••\""), std::string::npos) << report;
    EXPECT_NE(report.find("drive: screenshot of the failure: failed.png"), std::string::npos);
    EXPECT_TRUE(is_png(o.dir / "failed.png"));
    EXPECT_EQ(o.out.find("line 5"), std::string::npos) << o.out;
}

TEST_F(DriverRun, EachKindOfFailingStepSaysWhy) {
    struct Case {
        const char* script;
        const char* report;
    };
    for (const Case c : std::initializer_list<Case>{
             {"click \"Coberto\" 200ms",
              "FAILED click \"Coberto\" 200ms: shown but covered by ColorRect named \"Tampa\" "
              "after 2"},
             {"click \"Desligado\" 100ms",
              "FAILED click \"Desligado\" 100ms: shown but disabled after "},
             {"click \"Linha 9\" 100ms", "FAILED click \"Linha 9\" 100ms: not on screen after "},
             {"click \"Contar\"\nexpect \"Contagem: 5\"",
              "drive: line 2: FAILED expect \"Contagem: 5\": not on screen\n"},
             {"expect name:Nada", "FAILED expect name:Nada: not on screen"},
             {"type \"sem campo\"", "FAILED type (9 bytes): no text field holds the keyboard"},
             {"click \"Sair\"\nwait \"Amostra\"",
              "drive: line 2: FAILED wait \"Amostra\" 5000ms: the program ended first"},
         }) {
        SCOPED_TRACE(c.script);
        const Outcome o = run(c.script);
        SKIP_WITHOUT_GL(o);
        EXPECT_EQ(o.code, 1) << o.out << o.err;
        EXPECT_NE(o.out.find(c.report), std::string::npos) << o.out;
        EXPECT_NE(o.out.find("drive:   \"Amostra\""), std::string::npos) << o.out;
        EXPECT_TRUE(is_png(o.dir / "failed.png"));
    }
}

TEST_F(DriverRun, ABadScriptEndsTheProgramBeforeItStarts) {
    const Outcome o = run("wait \"Amostra\"\nclik \"Contar\"\n");
    EXPECT_EQ(o.code, 2) << o.out << o.err;
    EXPECT_EQ(o.err, "veldrun: sample.drive line 2: unknown step \"clik\"\n");
    EXPECT_TRUE(o.out.empty()) << o.out;
}

TEST(DriverArguments, DriveTakesAFileAndDoesNotGoWithScreenshot) {
    struct Case {
        std::vector<const char*> args;
        bool go_on;
        int code;
    };
    for (const Case& c : std::initializer_list<Case>{
             {{"veldrun", "--drive", "a.drive", "--manual-clock"}, true, -1},
             {{"veldrun", "--drive"}, false, 2},
             {{"veldrun", "--drive", ""}, false, 2},
             {{"veldrun", "--drive", "a.drive", "--screenshot", "a.png"}, false, 2},
         }) {
        std::vector<char*> argv;
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        Application::Options options;
        int code = -1;
        EXPECT_EQ(
            Application::parse_args(static_cast<int>(argv.size()), argv.data(), options, code),
            c.go_on);
        EXPECT_EQ(code, c.code);
        if (c.go_on) {
            EXPECT_EQ(options.drive, "a.drive");
            EXPECT_TRUE(options.manual_clock);
            EXPECT_TRUE(options.user_args.empty());
        }
    }
}
