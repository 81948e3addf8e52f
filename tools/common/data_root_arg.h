#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

// The data root a generator writes into: its one argument, else VELDRUN_DATA_DIR, else the
// current folder. For --help or -h it prints the usage and leaves *exit_code at 0; for more
// than one argument it prints the usage and sets 2; in both cases there is no root.
inline std::optional<std::filesystem::path> data_root_arg(int argc, char** argv, const char* usage,
                                                          int* exit_code) {
    if (argc > 2 ||
        (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))) {
        std::printf("%s", usage);
        *exit_code = argc > 2 ? 2 : 0;
        return std::nullopt;
    }
    if (argc == 2) return std::filesystem::path(argv[1]);
    if (const char* env = std::getenv("VELDRUN_DATA_DIR"); env && *env)
        return std::filesystem::path(env);
    return std::filesystem::path(".");
}
