#pragma once
#include <functional>
#include <string>
#include <vector>

// The program's main loop: window, events, the scene tree's frames, drawing. The game hands it
// a function that builds the first screen; everything after that is driven by the tree.
class Application {
  public:
    struct Options {
        std::string title = "Veldrun";
        int width = 1280;
        int height = 720;
        // Render this many frames headless and save the last one as PNG ("" = windowed run).
        std::string screenshot;
        int frames = 1;
        std::vector<std::string> user_args;
    };

    // Parses the command line; returns false and fills `exit_code` when the program should end
    // at once (--help, a bad argument).
    static bool parse_args(int argc, char** argv, Options& out, int& exit_code);
    static std::string usage();

    // Runs until the window closes or quit() is called; returns the process exit code.
    int run(const Options& options, const std::function<void()>& build_first_screen);
    // Ends the loop after the current frame.
    static void quit(int code = 0);
};
