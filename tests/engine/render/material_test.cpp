#include "engine/render/material.h"

#include <gtest/gtest.h>

#include <set>

// Renderers skip re-sending the uniforms of the material they applied last, known by its address
// and version; a new material built the same way where a freed one lived must not pass for it.
TEST(Material, VersionsNeverRepeatAcrossMaterials) {
    std::set<uint64_t> seen;
    for (int i = 0; i < 50; ++i) {
        auto m = Material::create("palette_swap");
        m->set_param("color_count", 1);
        m->set_param("from_colors", std::vector<Color>{Color(1, 0, 0)});
        EXPECT_TRUE(seen.insert(m->version()).second);
        auto copy = m->duplicate();
        EXPECT_TRUE(seen.insert(copy->version()).second);
        EXPECT_EQ(copy->params().size(), 2u);
    }
    auto m = Material::create();
    const uint64_t before = m->version();
    m->set_blend(BlendMode::ADD);
    EXPECT_NE(m->version(), before);
}
