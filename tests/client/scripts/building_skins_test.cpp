/*
 * Checks how a building's key is formed and which sprites the zone's building layers get from it.
 * The key picks a picture file, and build_interiors lays that picture over the building's tile
 * rectangle as a hidden sprite, listed by rectangle in by_rect. Pictures are written and the map
 * is filled before the call, since the result depends on both. Facades yield an empty layer.
 */
#include "client/scripts/building_skins.h"

#include <gtest/gtest.h>

#include "engine/scene/sprite.h"
#include "tests/client/scripts/city_fixture.h"

namespace {

class BuildingSkinsTest : public CityFixture {};

// The service defaults to empty, which leaves the name to decide the key.
ZoneMap::Building building(Rect2i r, std::string name, std::string service = "") {
    return {r, std::move(name), std::move(service)};
}

}  // namespace

TEST_F(BuildingSkinsTest, TheKeyIsTheServiceElseTheNameInLowerCaseWithBlanksTurnedToUnderscores) {
    struct Case {
        const char* name;
        const char* service;
        const char* key;
    };
    for (const Case& c :
         {Case{"Banco Central", "banco", "banco"}, Case{"Loja de Armas", "", "loja_de_armas"},
          Case{"OFICINA", "", "oficina"}, Case{"", "", ""}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildingSkins::key_of(building({}, c.name, c.service)), c.key);
    }
}

TEST_F(BuildingSkinsTest, InteriorsCoverTheirBuildingHiddenAndTheZonesOwnPictureWins) {
    picture("client/assets/interiors/loja_velha.png", 64, 32);
    picture("client/assets/interiors/banco.png", 48, 48);
    picture("client/assets/interiors/banco_cidade.png", 96, 96);
    picture("client/assets/interiors/banco_deserto.png", 16, 16);  // another zone's
    auto map = zone(30, 20, "cidade");
    // The last two buildings have no picture on disk, so four buildings give only two sprites.
    map->buildings = {building({2, 3, 4, 2}, "Loja Velha"), building({10, 1, 3, 3}, "B", "banco"),
                      building({0, 0, 2, 2}, "C", "sem_arte"), building({5, 5, 1, 1}, "../x y")};
    auto skins = BuildingSkins::build_interiors(*map);
    ASSERT_NE(skins.node, nullptr);
    EXPECT_EQ(skins.node->name(), "InteriorSkins");
    EXPECT_EQ(skins.node->child_count(), 2u);
    ASSERT_EQ(skins.by_rect.size(), 2u);

    Sprite* shop = skins.by_rect.at({2, 3, 4, 2});
    EXPECT_FALSE(shop->is_visible());
    EXPECT_FALSE(shop->is_centered());
    // The sprite is not centred, so its position is the top left corner: tile (2, 3) at 32 px a
    // tile is (64, 96).
    EXPECT_EQ(shop->position(), Vec2(64, 96));
    EXPECT_EQ(shop->scale(), Vec2(2, 2));  // 4 x 2 tiles over 64 x 32 pixels
    EXPECT_EQ(shop->texture_filter(), TextureFilter::NEAREST);

    Sprite* bank = skins.by_rect.at({10, 1, 3, 3});
    // A width of 96 tells banco_cidade.png from the plain banco.png, which is 48 wide.
    EXPECT_EQ(bank->texture()->width(), 96);
    EXPECT_EQ(bank->scale(), Vec2(1, 1));
    EXPECT_EQ(bank->position(), Vec2(320, 32));
}

TEST_F(BuildingSkinsTest, FacadesAreOffSoBuildIsAnEmptyLayerAndChangesNoTile) {
    picture("client/assets/interiors/banco.png", 48, 48);
    auto map = zone(10, 10);
    layers(*map, {"walls", "above"});
    // This tile lies inside the building's rectangle, where a facade would have been drawn.
    map->layer("above")->set_cell({2, 2}, source, {1, 1});
    map->buildings = {building({2, 2, 2, 2}, "B", "banco")};
    auto skins = BuildingSkins::build(*map);
    ASSERT_NE(skins.node, nullptr);
    EXPECT_EQ(skins.node->name(), "BuildingSkins");
    EXPECT_EQ(skins.node->child_count(), 0u);
    EXPECT_TRUE(skins.by_rect.empty());
    EXPECT_EQ(cell(*map, "above", {2, 2}), (std::array<int, 4>{source, 1, 1, 0}));
    EXPECT_EQ(map->layer("walls")->used_cells().size(), 0u);
}
