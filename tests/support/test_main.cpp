// Test entry point: a quiet, headless, per-process environment. ctest runs each test in its own
// process, so global services start fresh for every test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/io/vfs.h"

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("LP_NUM_THREADS", "4", 0);
    const auto user_dir =
        std::filesystem::temp_directory_path() / ("veldrun-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(user_dir);
    std::filesystem::create_directories(user_dir);
    setenv("VELDRUN_USER_DIR", user_dir.c_str(), 1);
    Vfs::instance().set_user_root(user_dir);
    testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(user_dir, ec);
    return rc;
}
