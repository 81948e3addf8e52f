/*
 * Checks the rectangle packer by itself, then the textures that share pages through packing. The
 * packer must keep rectangles inside the page and apart, and take a whole page again after a
 * reset. Textures add a gap between neighbours and a size limit for sharing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/atlas_packer.h"
#include "engine/render/texture.h"
#include "engine/render/texture_atlas.h"

TEST(AtlasPacker, PlacedRectanglesNeverOverlapAndStayInside) {
    AtlasPacker p(128, 128);
    std::vector<Rect2i> placed;
    int sizes[][2] = {{30, 10}, {10, 30}, {64, 64}, {5, 5}, {40, 12}, {12, 40}, {33, 33}, {7, 60}};
    for (int round = 0; round < 4; ++round) {
        for (auto& s : sizes) {
            auto r = p.insert(s[0], s[1]);
            // A refusal is expected here: the four rounds ask for 28760 pixels and the page has
            // 16384.
            if (!r) continue;
            EXPECT_GE(r->x, 0);
            EXPECT_GE(r->y, 0);
            EXPECT_LE(r->x + r->w, 128);
            EXPECT_LE(r->y + r->h, 128);
            for (const Rect2i& o : placed) {
                bool apart = r->x + r->w <= o.x || o.x + o.w <= r->x || r->y + r->h <= o.y ||
                             o.y + o.h <= r->y;
                EXPECT_TRUE(apart);
            }
            placed.push_back(*r);
        }
    }
    EXPECT_GT(p.occupancy(), 0.5f);
    EXPECT_FALSE(p.insert(129, 1));
    p.reset();
    EXPECT_TRUE(p.insert(128, 128));
}

TEST(Texture, SmallPicturesShareAPageWithABorder) {
    Image a(8, 8), b(20, 4);
    a.fill(Color(1, 0, 0, 1));
    b.fill(Color(0, 0, 1, 1));
    auto ta = Texture::create(a);
    auto tb = Texture::create(b);
    ASSERT_TRUE(ta && tb);
    EXPECT_EQ(ta->page(), tb->page());
    EXPECT_TRUE(ta->page()->shared());
    EXPECT_EQ(ta->width(), 8);
    // Inner rectangles keep a pixel apart so linear filtering never bleeds across.
    Rect2i ra = ta->page_rect(), rb = tb->page_rect();
    // Strictly less, unlike the packer's test above: rectangles that merely touch fail here.
    bool apart =
        ra.x + ra.w < rb.x || rb.x + rb.w < ra.x || ra.y + ra.h < rb.y || rb.y + rb.h < ra.y;
    EXPECT_TRUE(apart);
    // One pixel over the limit on one side is enough to get a page that is not shared.
    Image big(Texture::PACK_LIMIT + 1, 2);
    auto tbig = Texture::create(big);
    ASSERT_TRUE(tbig);
    EXPECT_FALSE(tbig->page()->shared());
    EXPECT_EQ(Texture::create(Image()), nullptr);
}
