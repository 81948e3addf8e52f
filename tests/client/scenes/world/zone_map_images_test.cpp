// The run-long pictures of zones built from their tile layers: the one-pixel-per-tile base image
// (colour means and how much of a tile its art covers), the detail texture and both caches.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "client/scenes/world/zone_map_panel.h"
#include "client/scripts/zone_map.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/render/texture_page.h"
#include "engine/scene/tile_layer.h"
#include "engine/scene/tile_set.h"

namespace {

constexpr uint32_t RED = 0xff0000ffu;  // packed RGBA, red in the lowest byte
constexpr uint32_t GREEN = 0xff00ff00u;
constexpr uint32_t BLUE = 0xffff0000u;
constexpr uint32_t EMPTY = 0xff1f1a1bu;  // #1b1a1f

// Paints the pixels of one 32 x 32 tile of the atlas for which `on(x, y)` holds.
template <class F>
void paint(Image& atlas, int column, uint32_t rgba, F on) {
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (on(x, y)) atlas.set_rgba8(column * 32 + x, y, rgba);
}

// The atlas of these tests, one row of tiles:
// 0 solid red; 1 left half green; 2 solid blue at alpha 127 (not above one half);
// 3 blue on 214 of the 256 samples; 4 blue on 200; 5 left half red, right half blue.
Image test_atlas() {
    Image a(6 * 32, 32);
    paint(a, 0, RED, [](int, int) { return true; });
    paint(a, 1, GREEN, [](int x, int) { return x < 16; });
    paint(a, 2, 0x7fff0000u, [](int, int) { return true; });
    paint(a, 3, BLUE, [](int x, int y) { return y < 26 || (y == 26 && x < 12); });
    paint(a, 4, BLUE, [](int x, int y) { return y < 24 || (y == 24 && x < 16); });
    paint(a, 5, RED, [](int x, int) { return x < 16; });
    paint(a, 5, BLUE, [](int x, int) { return x >= 16; });
    return a;
}

struct Cell {
    const char* layer;
    Vec2i at;
    int column;
    int alternative = 0;
};

class ZoneImages : public ::testing::Test {
  protected:
    void SetUp() override {
        ZoneMapPanel::_forget_caches();
        set = std::make_shared<TileSet>(Vec2i{32, 32});
        source = set->add_source(Texture::create(test_atlas()));
    }
    void TearDown() override { ZoneMapPanel::_forget_caches(); }

    std::shared_ptr<ZoneMap> zone(const std::string& id, int w, int h,
                                  const std::vector<Cell>& cells) {
        auto map = std::make_shared<ZoneMap>();
        map->id = id;
        map->width = w;
        map->height = h;
        for (const char* name : {"ground", "walls", "above"}) {
            auto layer = std::make_unique<TileLayer>(set);
            bool used = false;
            for (const Cell& c : cells) {
                if (std::string(c.layer) != name) continue;
                set->ensure_tile(source, {c.column, 0}, c.alternative);
                layer->set_cell(c.at, source, {c.column, 0}, c.alternative);
                used = true;
            }
            if (used) map->put_layer(name, std::move(layer));
        }
        return map;
    }
    static uint32_t px(const Image& img, int x, int y) { return img.get_rgba8(x, y); }
    // The texture's pixels as its page holds them.
    static Image pixels(const Texture& tex) {
        const Rect2i r = tex.page_rect();
        for (const auto& piece : tex.page()->pieces()) {
            if (r.x >= piece.at.x && r.y >= piece.at.y &&
                r.x + r.w <= piece.at.x + piece.image.width() &&
                r.y + r.h <= piece.at.y + piece.image.height())
                return piece.image.region({r.x - piece.at.x, r.y - piece.at.y, r.w, r.h});
        }
        return {};
    }

    std::shared_ptr<TileSet> set;
    int source = -1;
};

}  // namespace

TEST_F(ZoneImages, EachPixelIsTheMeanOfTheArtLaidOverTheLayersBelowByCover) {
    struct Case {
        const char* name;
        std::vector<Cell> cells;
        uint32_t expected;
    };
    const std::vector<Case> cases = {
        {"a solid tile gives its colour", {{"ground", {0, 0}, 0}}, RED},
        {"a half-covering tile moves 0.6 of the way",
         {{"ground", {0, 0}, 0}, {"walls", {0, 0}, 1}},
         0xff009966u},
        {"samples at alpha 127 count as empty", {{"ground", {0, 0}, 0}, {"walls", {0, 0}, 2}}, RED},
        {"214 samples of 256 hide what lies below",
         {{"ground", {0, 0}, 0}, {"above", {0, 0}, 3}},
         BLUE},
        {"200 samples let a trace through",
         {{"ground", {0, 0}, 0}, {"above", {0, 0}, 4}},
         0xffef0010u},
        {"a tile alone on the empty colour", {{"walls", {0, 0}, 1}}, 0xff0ca30bu},
        {"a mirrored tile has the plain tile's colour", {{"ground", {0, 0}, 5, 1}}, 0xff800080u},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = zone("z" + std::to_string(n++), 2, 1, c.cells);
        auto img = ZoneMapPanel::base_image(*map);
        ASSERT_TRUE(img);
        ASSERT_EQ(img->size(), Vec2i(2, 1));
        EXPECT_EQ(px(*img, 0, 0), c.expected) << std::hex << px(*img, 0, 0);
        EXPECT_EQ(px(*img, 1, 0), EMPTY);
    }
}

TEST_F(ZoneImages, CellsOutsideTheZoneAndZonesWithoutLayersLeaveNoTrace) {
    auto map =
        zone("edge", 2, 2, {{"ground", {2, 0}, 0}, {"ground", {0, 2}, 0}, {"ground", {-1, 0}, 0}});
    auto img = ZoneMapPanel::base_image(*map);
    auto tex = ZoneMapPanel::detail_texture(*map);
    ASSERT_TRUE(tex);
    const Image detail = pixels(*tex);
    ASSERT_EQ(detail.size(), Vec2i(16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(px(detail, x, y), EMPTY) << x << "," << y;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(px(*img, x, y), EMPTY);

    // A record without any size still gets a picture of one cell.
    ZoneMap bare;
    bare.id = "bare";
    auto one = ZoneMapPanel::base_image(bare);
    ASSERT_EQ(one->size(), Vec2i(1, 1));
    EXPECT_EQ(px(*one, 0, 0), EMPTY);
}

TEST_F(ZoneImages, TheDetailTextureIsASmallCopyOfEveryTileMirroredWhereTheCellSaysSo) {
    auto map = zone("detail", 4, 1,
                    {{"ground", {0, 0}, 5},
                     {"ground", {1, 0}, 5, 1},
                     {"ground", {2, 0}, 1},
                     {"ground", {3, 0}, 2}});
    auto tex = ZoneMapPanel::detail_texture(*map);
    ASSERT_TRUE(tex);
    const Image img = pixels(*tex);
    ASSERT_EQ(img.size(), Vec2i(4 * ZoneMapPanel::DETAIL, ZoneMapPanel::DETAIL));
    EXPECT_EQ(px(img, 0, 4), RED);
    EXPECT_EQ(px(img, 7, 4), BLUE);
    EXPECT_EQ(px(img, 8, 4), BLUE);  // mirrored
    EXPECT_EQ(px(img, 15, 4), RED);
    // The transparent half of a tile shows the empty colour beneath.
    EXPECT_EQ(px(img, 16, 4), GREEN);
    EXPECT_EQ(px(img, 23, 4), EMPTY);
    // Half-transparent art is blended over what lies beneath.
    EXPECT_EQ(px(img, 28, 4), 0xff8f0d0eu) << std::hex << px(img, 28, 4);
}

TEST_F(ZoneImages, AFourthDetailZoneEmptiesTheCacheAndForgetRebuildsOnlyTheBaseImage) {
    std::vector<std::shared_ptr<ZoneMap>> maps;
    for (const char* id : {"a", "b", "c", "d"})
        maps.push_back(zone(id, 1, 1, {{"ground", {0, 0}, 0}}));
    auto first = ZoneMapPanel::detail_texture(*maps[0]);
    EXPECT_EQ(ZoneMapPanel::detail_texture(*maps[0]), first);  // cached
    ZoneMapPanel::detail_texture(*maps[1]);
    ZoneMapPanel::detail_texture(*maps[2]);
    EXPECT_EQ(ZoneMapPanel::_detail_count(), 3u);
    ZoneMapPanel::detail_texture(*maps[3]);
    EXPECT_EQ(ZoneMapPanel::_detail_count(), 1u);
    EXPECT_NE(ZoneMapPanel::detail_texture(*maps[0]), first);  // built again

    // The house drawing rewrites a tile and forgets the zone.
    auto map = zone("house", 1, 1, {{"ground", {0, 0}, 0}});
    auto before = ZoneMapPanel::base_image(*map);
    auto detail = ZoneMapPanel::detail_texture(*map);
    map->layer("ground")->set_cell({0, 0}, source, {3, 0});
    EXPECT_EQ(ZoneMapPanel::base_image(*map), before);  // unchanged until forgotten
    ZoneMapPanel::forget("house");
    auto after = ZoneMapPanel::base_image(*map);
    EXPECT_EQ(px(*after, 0, 0), BLUE);
    EXPECT_EQ(px(*before, 0, 0), RED);
    EXPECT_EQ(ZoneMapPanel::detail_texture(*map), detail);
}

TEST_F(ZoneImages, ArtThatCannotBeReadGivesNeitherColourNorDetail) {
    auto other = std::make_shared<TileSet>(Vec2i{32, 32});
    auto map = std::make_shared<ZoneMap>();
    map->id = "unread";
    map->width = map->height = 1;
    auto layer = std::make_unique<TileLayer>(other);
    layer->set_cell({0, 0}, 7, {0, 0});  // a source the tile set lacks
    map->put_layer("ground", std::move(layer));
    EXPECT_EQ(px(*ZoneMapPanel::base_image(*map), 0, 0), EMPTY);
    auto tex = ZoneMapPanel::detail_texture(*map);
    ASSERT_TRUE(tex);
    EXPECT_EQ(px(pixels(*tex), 3, 3), EMPTY);
}

TEST_F(ZoneImages, AZoneTooBigToPictureGetsNoDetailTexture) {
    ZoneMap huge;
    huge.id = "huge";
    huge.width = 4000;
    huge.height = 4000;
    EXPECT_EQ(ZoneMapPanel::detail_texture(huge), nullptr);
}
