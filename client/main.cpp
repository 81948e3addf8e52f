#include "engine/app/application.h"
#include "engine/host/host.h"

int main(int argc, char** argv) {
    Host::instance().set_command_line(argc, argv);
    Application::Options options;
    int exit_code = 0;
    if (!Application::parse_args(argc, argv, options, exit_code)) return exit_code;
    options.escape_quits = true;
    Host::instance().set_user_args(options.user_args);
    Application app;
    const int code = app.run(options, [] {});
    Host::instance().exec_restart();  // returns only when no restart was asked for
    return code;
}
