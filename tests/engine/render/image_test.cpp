/*
 * Checks pictures held in memory: reading and writing pixels, copying, blending, resizing,
 * flipping, PNG files and generated textures. Bad sizes and bad bytes must end in an empty
 * picture, which callers detect with empty().
 */
#include "engine/render/image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

TEST(Image, PixelsFillAndOutOfRangeReads) {
    Image img(4, 3);
    ASSERT_FALSE(img.empty());
    EXPECT_EQ(img.get_pixel(0, 0), Color(0, 0, 0, 0));
    img.fill(Color(1, 0, 0, 1));
    img.set_pixel(2, 1, Color::from_rgba8(10, 20, 30, 40));
    // Opaque red reads the same from either end, so this value does not show the byte order.
    EXPECT_EQ(img.get_rgba8(0, 0), 0xff0000ffu);
    EXPECT_EQ(img.get_pixel(2, 1), Color::from_rgba8(10, 20, 30, 40));
    // Outside the picture: reads are transparent, writes are ignored.
    img.set_pixel(-1, 0, Color());
    img.set_pixel(4, 0, Color());
    EXPECT_EQ(img.get_rgba8(4, 0), 0u);
    EXPECT_EQ(img.get_rgba8(0, -1), 0u);
    // Hostile sizes give an empty picture instead of a huge allocation.
    EXPECT_TRUE(Image(0, 5).empty());
    EXPECT_TRUE(Image(Image::MAX_SIDE + 1, 1).empty());
}

TEST(Image, BlitIsClippedOnBothSides) {
    Image src(3, 3);
    src.fill(Color(0, 1, 0, 1));
    Image dst(4, 4);
    dst.blit(src, {0, 0, 3, 3}, {2, 2});  // only 2 x 2 fits
    EXPECT_EQ(dst.get_pixel(3, 3), Color(0, 1, 0, 1));
    EXPECT_EQ(dst.get_pixel(1, 1), Color(0, 0, 0, 0));
    Image other(4, 4);
    // Cutting the source also moves the target: source pixel (0, 0) lands on (1, 1) and (2, 2) on
    // (3, 3), while (0, 0) stays untouched.
    other.blit(src, {-1, -1, 100, 100}, {0, 0});  // a source area reaching outside is cut
    EXPECT_EQ(other.get_pixel(0, 0), Color(0, 0, 0, 0));
    EXPECT_EQ(other.get_pixel(1, 1), Color(0, 1, 0, 1));
    EXPECT_EQ(other.get_pixel(3, 3), Color(0, 1, 0, 1));
}

TEST(Image, BlendMixesByAlpha) {
    Image dst(1, 1);
    dst.fill(Color(0, 0, 1, 1));
    Image src(1, 1);
    src.fill(Color(1, 0, 0, 0.5f));
    dst.blend(src, {0, 0, 1, 1}, {0, 0});
    Color c = dst.get_pixel(0, 0);
    // Half of the source's red over none gives 0.5, and blue keeps the other half. Alpha is 0.5 +
    // 1 × 0.5 = 1. The tolerance covers rounding to 8 bits.
    EXPECT_NEAR(c.r, 0.5f, 0.01f);
    EXPECT_NEAR(c.b, 0.5f, 0.01f);
    EXPECT_NEAR(c.a, 1.0f, 0.01f);
}

TEST(Image, BilinearResizeAndFlips) {
    Image img(2, 1);
    img.set_pixel(0, 0, Color(0, 0, 0, 1));
    img.set_pixel(1, 0, Color(1, 1, 1, 1));
    Image wide = img.resized(4, 1);
    ASSERT_EQ(wide.width(), 4);
    // Ends keep the end colours; the middle is blended.
    EXPECT_NEAR(wide.get_pixel(0, 0).r, 0.0f, 0.01f);
    EXPECT_NEAR(wide.get_pixel(3, 0).r, 1.0f, 0.01f);
    // Sampling at pixel centres would put column 1 at 1.5 × 2 / 4 − 0.5 = 0.25, inside these
    // bounds.
    EXPECT_GT(wide.get_pixel(1, 0).r, 0.1f);
    EXPECT_LT(wide.get_pixel(1, 0).r, 0.5f);
    img.flip_x();
    EXPECT_EQ(img.get_pixel(0, 0), Color(1, 1, 1, 1));
    Image tall(1, 3);
    tall.set_pixel(0, 0, Color(1, 0, 0, 1));
    tall.flip_y();
    EXPECT_EQ(tall.get_pixel(0, 2), Color(1, 0, 0, 1));
    EXPECT_EQ(tall.get_pixel(0, 0), Color(0, 0, 0, 0));
}

TEST(Image, PngRoundTripAndBadBytes) {
    Image img(5, 4);
    img.fill(Color(0.2f, 0.4f, 0.6f, 1));
    img.set_pixel(4, 3, Color(1, 0, 0, 0.5f));
    std::string path = (std::filesystem::temp_directory_path() / "veldrun_image_test.png").string();
    ASSERT_TRUE(img.save_png(path));
    Image back = Image::load(path);
    ASSERT_EQ(back.size(), img.size());
    // PNG loses nothing, so the bytes must match exactly, including those of the half transparent
    // pixel.
    EXPECT_EQ(back.data(), img.data());
    std::filesystem::remove(path);

    EXPECT_TRUE(Image::load("/nonexistent/file.png").empty());
    std::vector<uint8_t> junk(100, 0x42);
    EXPECT_TRUE(Image::decode(junk.data(), junk.size()).empty());
    EXPECT_TRUE(Image::decode(nullptr, 0).empty());
}

TEST(Image, GeneratedTextures) {
    Image g = Image::radial_gradient(32, Color(1, 1, 1, 1), Color(1, 1, 1, 0));
    EXPECT_GT(g.get_pixel(16, 16).a, 0.9f);
    EXPECT_LT(g.get_pixel(0, 16).a, 0.1f);
    // Seamless: the left column continues the right one as well as its own neighbour does.
    Image n = Image::seamless_noise(64, 8, 7);
    // Differences are summed over all 64 rows, since one row alone could be large or small by
    // chance. The added 1.0 allows about 1/64 per row when the inner sum is tiny.
    float wrap = 0, inner = 0;
    for (int y = 0; y < 64; ++y) {
        wrap += std::fabs(n.get_pixel(63, y).r - n.get_pixel(0, y).r);
        inner += std::fabs(n.get_pixel(31, y).r - n.get_pixel(32, y).r);
    }
    EXPECT_LT(wrap, inner * 3 + 1.0f);
    // The same arguments must give the same bytes, so the noise cannot draw on any changing state.
    EXPECT_EQ(Image::seamless_noise(16, 4, 3).data(), Image::seamless_noise(16, 4, 3).data());
}
