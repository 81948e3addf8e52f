// Test entry point: a quiet, headless, per-process environment. ctest runs each test in its own
// process, so global services start fresh for every test.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/io/vfs.h"

namespace {
// The software GL driver keeps allocations that only its own globals point at; when the video
// subsystem closes, the driver is unloaded and the leak checker reports them. Kept loaded, they
// stay reachable. Only the sanitizer build needs this.
void pin_gl_driver() {
#if defined(__SANITIZE_ADDRESS__)
    for (const char* lib : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "libgbm.so.1",
                            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                            "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"}) {
        dlopen(lib, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    }
#endif
}
}  // namespace

int main(int argc, char** argv) {
    pin_gl_driver();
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
