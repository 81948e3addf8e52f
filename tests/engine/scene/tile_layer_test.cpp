/*
 * Checks how tiles are defined, placed and drawn. A TileSet hands out source ids and knows which
 * atlas tiles exist; a TileLayer stores cells that point to them by source, atlas coordinates and
 * alternative, and groups them in chunks. Drawing through CanvasFrame builds the meshes, so
 * rebuild_count and the NullRenderer's records mean something only after a render.
 */
#include "engine/scene/tile_layer.h"

#include <gtest/gtest.h>

#include "engine/render/null_renderer.h"
#include "engine/scene/canvas_frame.h"

namespace {
// The atlas is sized for tiles of 32 pixels, the size the expected grids and cell coordinates rest
// on.
std::shared_ptr<Texture> atlas(int cols, int rows) {
    Image img(cols * 32, rows * 32);
    img.fill(Color(1, 1, 1, 1));
    return Texture::create(img);
}
}  // namespace

TEST(TileSet, SourcesHaveStableIdsAndTilesExistOnceCreated) {
    TileSet ts;
    int a = ts.add_source(atlas(4, 2));
    int b = ts.add_source(atlas(1, 1));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    // Cells refer to a source by its id, so handing out 0 again would let old cells draw from the
    // new texture.
    ts.remove_source(a);
    EXPECT_EQ(ts.add_source(atlas(1, 1)), 2);  // ids are never reused
    EXPECT_EQ(ts.grid_size(b), Vec2i(1, 1));

    int s = 2;
    EXPECT_FALSE(ts.has_tile(s, {0, 0}));
    // Asking for an alternative creates the plain tile as well, as the next two checks show.
    ts.ensure_tile(s, {0, 0}, TileSet::ALT_FLIP_H);
    EXPECT_TRUE(ts.has_tile(s, {0, 0}));
    EXPECT_TRUE(ts.has_alternative(s, {0, 0}, TileSet::ALT_FLIP_H));
    ts.ensure_tile(s, {5, 0});  // outside the grid: nothing
    EXPECT_FALSE(ts.has_tile(s, {5, 0}));
    ts.ensure_tile(99, {0, 0});  // unknown source: nothing
    EXPECT_FALSE(ts.create_alternative(s, {0, 0}, 2));
}

TEST(TileLayer, MirroredAlternativeSharesThePlainMaterial) {
    auto ts = std::make_shared<TileSet>();
    int src = ts->add_source(atlas(4, 4));
    ts->ensure_tile(src, {1, 2});
    auto water = Material::create("water");
    // The material is set on the plain tile before the mirrored one exists, and both must still
    // end up in a single mesh that uses it.
    ts->set_tile_material(src, {1, 2}, water);
    ts->ensure_tile(src, {1, 2}, TileSet::ALT_FLIP_H);
    Node root;
    auto* layer = root.add<TileLayer>(ts);
    layer->set_cell({0, 0}, src, {1, 2}, 0);
    layer->set_cell({1, 0}, src, {1, 2}, TileSet::ALT_FLIP_H);
    layer->set_cell({2, 0}, src, {3, 3}, 0);  // tile never created: kept, not drawn
    EXPECT_EQ(layer->cell_source({2, 0}), src);
    EXPECT_EQ(layer->cell_alternative({1, 0}), 1);
    EXPECT_EQ(layer->cell_atlas_coords({0, 0}), Vec2i(1, 2));
    // A cell that was never set reports source -1.
    EXPECT_EQ(layer->cell_source({7, 7}), -1);

    NullRenderer r;
    CanvasFrame().render(&root, r, FrameInfo{});
    auto meshes = r.records_of(DrawKind::MESH);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0].material, water.get());
    // Two quads; the mirrored one has its texture coordinates swapped left to right.
    ASSERT_EQ(r.batches().size(), 1u);
    ASSERT_EQ(r.batches()[0].size(), 1u);
    // Six indices for each quad: 2 * 6 = 12, so the cell without a created tile adds nothing.
    EXPECT_EQ(r.batches()[0][0].index_count, 12u);
}

TEST(TileLayer, OnlyChangedChunksRebuild) {
    auto ts = std::make_shared<TileSet>();
    int src = ts->add_source(atlas(2, 2));
    ts->ensure_tile(src, {0, 0});
    Node root;
    auto* layer = root.add<TileLayer>(ts);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x)
            layer->set_cell({x, y}, src, {0, 0});
    }
    layer->set_cell({-1, -1}, src, {0, 0});  // negative cells live in their own chunk
    // The 40 cells along each axis reach into 3 chunks, giving 3 * 3 = 9, and the cell at (-1, -1)
    // adds one.
    EXPECT_EQ(layer->chunk_count(), 9 + 1);
    NullRenderer r;
    CanvasFrame f;
    f.render(&root, r, FrameInfo{});
    EXPECT_EQ(layer->rebuild_count(), 10);
    // Nothing changed since the last render, so the count must stand still.
    f.render(&root, r, FrameInfo{});
    EXPECT_EQ(layer->rebuild_count(), 10);
    // One changed cell costs one rebuild, that of its own chunk: 10 + 1 = 11.
    layer->set_cell({3, 3}, src, {0, 0}, TileSet::ALT_FLIP_H);
    f.render(&root, r, FrameInfo{});
    EXPECT_EQ(layer->rebuild_count(), 11);
    layer->erase_cell({-1, -1});
    EXPECT_EQ(layer->chunk_count(), 9);  // an emptied chunk is dropped
    EXPECT_EQ(layer->used_cells().size(), 1600u);
    // Division by the tile size rounds down: -0.5 / 32 falls in cell -1, where cutting off the
    // fraction would give 0, and 33 / 32 falls in cell 1.
    EXPECT_EQ(layer->local_to_cell({-0.5f, 33}), Vec2i(-1, 1));
    // Everything shares one page: the whole layer goes out in one batch.
    f.render(&root, r, FrameInfo{});
    EXPECT_EQ(r.stats().draw_calls, 1);
}
