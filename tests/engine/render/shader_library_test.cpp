/*
 * Checks how shader programs are found by name: through a reader put in by the test, and through
 * the real files under the data root. A missing or unacceptable name gives no text and is logged
 * once.
 */
#include "engine/render/shader_library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/vfs.h"

TEST(ShaderLibrary, FindsProgramsByNameAndReportsMissingOnesOnce) {
    ShaderLibrary lib;
    std::vector<std::string> asked;
    // Stands in for the file system and records each path asked for, so the test can tell a
    // remembered answer from a new read.
    lib.set_reader([&](const std::string& path) -> std::optional<std::string> {
        asked.push_back(path);
        if (path == "client/shaders/palette_swap.glsl") return std::string("// program");
        return std::nullopt;
    });
    std::vector<std::string> lines;
    auto old = Log::set_sink([&](Log::Level, std::string_view l) { lines.emplace_back(l); });
    EXPECT_TRUE(lib.source("palette_swap"));
    EXPECT_FALSE(lib.source("lava"));
    // The second request must neither reach the reader nor log again: a miss is remembered as
    // well.
    EXPECT_FALSE(lib.source("lava"));
    // Names that could leave the folder never reach the file system.
    EXPECT_FALSE(lib.source("../secret"));
    EXPECT_FALSE(lib.source("a/b"));
    Log::set_sink(old);
    EXPECT_EQ(asked, (std::vector<std::string>{"client/shaders/palette_swap.glsl",
                                               "client/shaders/lava.glsl"}));
    EXPECT_EQ(lines.size(), 3u);  // lava once, and each bad name once
}

TEST(ShaderLibrary, EveryProgramTheGameNamesExists) {
    ShaderLibrary lib;
    for (const char* name : {"palette_swap", "anim_strip", "anim_strip_lit", "lava", "fire",
                             "water", "sway", "halo", "screen_grade"}) {
        auto text = lib.source(name);
        ASSERT_TRUE(text) << name;
        // Finding the file is not enough; its text must also define this function.
        EXPECT_NE(text->find("vec4 shade()"), std::string::npos) << name;
    }
}

TEST(ShaderLibrary, ProgramsComeFromTheDataRootWhereverTheProgramRuns) {
    // Data root and working directory belong to the whole process, so both are saved here and put
    // back before the assertions, where a failure would leave the test early.
    const auto old_root = Vfs::instance().data_root();
    const auto old_cwd = std::filesystem::current_path();
    const auto dir =
        std::filesystem::temp_directory_path() / ("veldrun-shaders-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "data" / "client" / "shaders");
    std::filesystem::create_directories(dir / "elsewhere");
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before it is read.
    std::ofstream(dir / "data" / "client" / "shaders" / "tint.glsl") << "// from the data root";
    Vfs::instance().set_data_root(dir / "data");
    // This folder holds no shaders, so a path taken from the working directory would find nothing.
    std::filesystem::current_path(dir / "elsewhere");
    ShaderLibrary lib;
    auto text = lib.source("tint");
    std::filesystem::current_path(old_cwd);
    Vfs::instance().set_data_root(old_root);
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "// from the data root");
}
