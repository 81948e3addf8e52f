/*
 * Stores tiles sparsely in square chunks of cells and draws each chunk from cached meshes. Edits
 * go to one chunk, mark it dirty and queue a redraw; draw() rebuilds the dirty chunks through
 * _rebuild() and then pushes one command per mesh. A change of the tile set or of its version
 * marks all chunks dirty. A cell with a negative source is empty, and a chunk whose last used cell
 * is erased is removed.
 */
#include "engine/scene/tile_layer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// Division rounded down, for b above zero. With b = 16, -1 and -16 give -1 and -17 gives -2; plain
// division would put -1 in chunk 0 beside the positive cells.
int floor_div(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
}  // namespace

void TileLayer::set_tile_set(std::shared_ptr<TileSet> tile_set) {
    _tile_set = std::move(tile_set);
    // Marked here without relying on _seen_version, as the new set may carry the same version
    // number as the old one.
    for (auto& [key, chunk] : _chunks)
        chunk.dirty = true;
    queue_redraw();
}

Vec2i TileLayer::_chunk_of(Vec2i cell) {
    return {floor_div(cell.x, CHUNK), floor_div(cell.y, CHUNK)};
}

const TileLayer::Cell* TileLayer::_cell(Vec2i cell) const {
    auto it = _chunks.find(_chunk_of(cell));
    if (it == _chunks.end()) return nullptr;
    Vec2i key = it->first;
    // The chunk key is rounded down, so the local coordinates stay within 0 to CHUNK - 1 for
    // negative cells too: cell -1 is in chunk -1 at CHUNK - 1.
    int lx = cell.x - key.x * CHUNK, ly = cell.y - key.y * CHUNK;
    const Cell& c = it->second.cells[static_cast<size_t>(ly * CHUNK + lx)];
    return c.source < 0 ? nullptr : &c;
}

void TileLayer::set_cell(Vec2i cell, int source, Vec2i atlas, int alternative) {
    if (source < 0) {
        erase_cell(cell);
        return;
    }
    Vec2i key = _chunk_of(cell);
    Chunk& chunk = _chunks[key];
    Cell& c = chunk.cells[static_cast<size_t>((cell.y - key.y * CHUNK) * CHUNK +
                                              (cell.x - key.x * CHUNK))];
    // Writing the same tile again keeps the chunk's meshes.
    if (c.source == source && c.atlas == atlas && c.alternative == alternative) return;
    // used counts filled cells, so replacing one tile by another must not raise it; erase_cell()
    // relies on the count to know when the chunk is empty.
    if (c.source < 0) ++chunk.used;
    c = {source, atlas, alternative};
    chunk.dirty = true;
    queue_redraw();
}

void TileLayer::erase_cell(Vec2i cell) {
    Vec2i key = _chunk_of(cell);
    auto it = _chunks.find(key);
    if (it == _chunks.end()) return;
    Cell& c = it->second.cells[static_cast<size_t>((cell.y - key.y * CHUNK) * CHUNK +
                                                   (cell.x - key.x * CHUNK))];
    if (c.source < 0) return;
    c = Cell{};
    if (--it->second.used <= 0) {
        _chunks.erase(it);
    } else {
        it->second.dirty = true;
    }
    queue_redraw();
}

int TileLayer::cell_source(Vec2i cell) const {
    const Cell* c = _cell(cell);
    return c ? c->source : -1;
}

Vec2i TileLayer::cell_atlas_coords(Vec2i cell) const {
    const Cell* c = _cell(cell);
    return c ? c->atlas : Vec2i{-1, -1};
}

int TileLayer::cell_alternative(Vec2i cell) const {
    const Cell* c = _cell(cell);
    return c ? c->alternative : -1;
}

std::vector<Vec2i> TileLayer::used_cells() const {
    std::vector<Vec2i> out;
    for (const auto& [key, chunk] : _chunks) {
        for (int i = 0; i < CHUNK * CHUNK; ++i) {
            if (chunk.cells[static_cast<size_t>(i)].source >= 0) {
                // Reverses the index ly * CHUNK + lx. The result is ordered chunk by chunk, not
                // row by row over the whole layer.
                out.push_back({key.x * CHUNK + i % CHUNK, key.y * CHUNK + i / CHUNK});
            }
        }
    }
    return out;
}

void TileLayer::clear() {
    _chunks.clear();
    queue_redraw();
}

Vec2i TileLayer::local_to_cell(Vec2 p) const {
    Vec2i ts = _tile_set ? _tile_set->tile_size() : Vec2i{32, 32};
    // Floor, not truncation: with tiles 32 wide, x = -1 belongs to cell -1, not 0.
    return {static_cast<int>(std::floor(p.x / ts.x)), static_cast<int>(std::floor(p.y / ts.y))};
}

Vec2 TileLayer::cell_to_local(Vec2i cell) const {
    Vec2i ts = _tile_set ? _tile_set->tile_size() : Vec2i{32, 32};
    return {static_cast<float>(cell.x * ts.x), static_cast<float>(cell.y * ts.y)};
}

void TileLayer::process(double) {
    // Notices edits made inside a shared tile set, which do not pass through this layer's setters.
    // draw() repeats the check for edits that come after this call.
    if (_tile_set && _tile_set->version() != _seen_version) {
        _seen_version = _tile_set->version();
        for (auto& [key, chunk] : _chunks)
            chunk.dirty = true;
        queue_redraw();
    }
}

void TileLayer::_rebuild(Vec2i key, Chunk& chunk) {
    ++_rebuilds;
    chunk.dirty = false;
    // New meshes are built instead of editing the old ones, so a holder of an earlier mesh still
    // sees it unchanged.
    chunk.meshes.clear();
    if (!_tile_set) return;
    Vec2i ts = _tile_set->tile_size();
    struct Group {
        std::shared_ptr<Mesh> mesh;
        std::shared_ptr<Material> material;
    };
    std::vector<Group> groups;
    for (int i = 0; i < CHUNK * CHUNK; ++i) {
        const Cell& c = chunk.cells[static_cast<size_t>(i)];
        // Cells whose tile the set does not have stay stored but give no quad.
        if (c.source < 0 || !_tile_set->has_alternative(c.source, c.atlas, c.alternative)) continue;
        const auto& tex = _tile_set->draw_texture(c.source);
        if (!tex) continue;
        const auto& material = _tile_set->tile_material(c.source, c.atlas);
        Group* g = nullptr;
        for (auto& cand : groups) {
            // Quads can share a mesh only if both texture page and material agree, since a draw
            // command carries one of each.
            if (cand.mesh->page.get() == tex->page() && cand.material == material) g = &cand;
        }
        if (!g) {
            groups.push_back({std::make_shared<Mesh>(), material});
            g = &groups.back();
            g->mesh->page = tex->page_ptr();
        }
        Mesh& m = *g->mesh;
        // Vertices include the chunk's offset, so draw() needs no transform per chunk. Cell (3, 2)
        // with 32-pixel tiles spans (96, 64) to (128, 96).
        Vec2 p0{static_cast<float>((key.x * CHUNK + i % CHUNK) * ts.x),
                static_cast<float>((key.y * CHUNK + i / CHUNK) * ts.y)};
        Vec2 p1 = p0 + Vec2{static_cast<float>(ts.x), static_cast<float>(ts.y)};
        Vec2 t0 = _tile_set->draw_origin(c.source, c.atlas);
        Vec2 uv0 = tex->uv(t0),
             uv1 = tex->uv(t0 + Vec2{static_cast<float>(ts.x), static_cast<float>(ts.y)});
        // Taken before the flip, so the region keeps its corner order when the u coordinates are
        // swapped.
        float region[4] = {uv0.x, uv0.y, uv1.x, uv1.y};
        if (c.alternative == TileSet::ALT_FLIP_H) std::swap(uv0.x, uv1.x);
        // Index of this quad's first vertex, read before the four are added: the second quad has
        // base 4 and indices 4, 5, 6, 4, 6, 7.
        uint32_t base = static_cast<uint32_t>(m.vertices.size());
        Vec2 pos[4] = {p0, {p1.x, p0.y}, p1, {p0.x, p1.y}};
        Vec2 uvs[4] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
        for (int k = 0; k < 4; ++k) {
            Mesh::Vertex v;
            v.position = pos[k];
            v.uv = uvs[k];
            std::copy(region, region + 4, v.region);
            m.vertices.push_back(v);
        }
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        // The first quad sets the bounds outright, so the default rectangle never enters the
        // merge.
        m.bounds = m.quads == 0 ? Rect2(p0, p1 - p0) : m.bounds.merge(Rect2(p0, p1 - p0));
        ++m.quads;
    }
    for (auto& g : groups)
        chunk.meshes.emplace_back(g.mesh, g.material);
}

void TileLayer::draw() {
    if (_tile_set && _tile_set->version() != _seen_version) {
        _seen_version = _tile_set->version();
        for (auto& [key, chunk] : _chunks)
            chunk.dirty = true;
    }
    for (auto& [key, chunk] : _chunks) {
        // Unchanged chunks reuse their meshes, so an edit costs a rebuild of its own chunk only.
        if (chunk.dirty) _rebuild(key, chunk);
        for (const auto& [mesh, material] : chunk.meshes) {
            DrawCommand& c = _push(DrawKind::MESH);
            c.mesh = mesh;
            c.rect = mesh->bounds;
            c.material = material;
        }
    }
}
