#include "engine/app/application.h"

int main(int argc, char** argv) {
    Application::Options options;
    int exit_code = 0;
    if (!Application::parse_args(argc, argv, options, exit_code)) return exit_code;
    options.escape_quits = true;
    Application app;
    return app.run(options, [] {});
}
