#include "engine/render/shader_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"

TEST(ShaderLibrary, FindsProgramsByNameAndReportsMissingOnesOnce) {
    ShaderLibrary lib;
    std::vector<std::string> asked;
    lib.set_reader([&](const std::string& path) -> std::optional<std::string> {
        asked.push_back(path);
        if (path == "client/shaders/palette_swap.glsl") return std::string("// program");
        return std::nullopt;
    });
    std::vector<std::string> lines;
    auto old = Log::set_sink([&](Log::Level, std::string_view l) { lines.emplace_back(l); });
    EXPECT_TRUE(lib.source("palette_swap"));
    EXPECT_FALSE(lib.source("lava"));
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
        EXPECT_NE(text->find("vec4 shade()"), std::string::npos) << name;
    }
}
