/*
 * Draws a building lot according to its status and swaps the map cells that lie under it. For
 * drawing, layout turns size, status and project into a list of placements through Plan, and draw
 * paints that list in order, so later pieces cover earlier ones. The caption is a child label set
 * up in the constructor. swap_ground is separate and works on the ZoneMap: a call with done set
 * saves the cells and replaces them, and a call without it puts them back, so both calls need the
 * same SavedCells.
 */
#include "client/scripts/lot_view.h"

#include <algorithm>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/text_format.h"
#include "client/scripts/map_loader.h"
#include "engine/scene/tile_layer.h"
#include "engine/ui/label.h"

namespace {

using Placement = LotView::Placement;
using Fit = LotView::Fit;

// Collects the pieces of one stage in drawing order.
class Plan {
  public:
    // Keeps a reference only, so the vector must outlive the plan.
    explicit Plan(std::vector<Placement>& out) : _out(out) {}
    void at(std::string_view piece, int x, int y, Fit fit = Fit::OWN) {
        _out.push_back({std::string(piece), {x, y}, fit});
    }
    // A piece on every tile of columns x0..x1 of rows y0..y1.
    void fill(std::string_view piece, int x0, int x1, int y0, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                at(piece, x, y);
    }
    // A two-tile piece on every second column of x0..x1 of a row; one that would reach past
    // x1 is drawn as its left half.
    void fill2(std::string_view piece, int x0, int x1, int y) {
        // Over columns 0 to 4 this places whole pieces at 0 and 2 and a left half at 4.
        for (int x = x0; x <= x1; x += 2)
            at(piece, x, y, x + 1 > x1 ? Fit::LEFT_HALF : Fit::OWN);
    }

  private:
    std::vector<Placement>& _out;
};

void fence(Plan& p, int w, int row) {
    p.fill2("cerca_h", 0, w - 2, row);
    if (w % 2 == 1) p.at("cerca_v", w - 1, row);
}

void building_site(Plan& p, int w, int h) {
    // The soil comes first because it would cover whatever was placed before it; the front fence
    // comes last so that it stands before the equipment.
    p.fill("terra_obra", 0, w - 1, 0, h - 1);
    fence(p, w, 0);
    for (int y = 1; y <= h - 2; ++y) {
        p.at("cerca_v", 0, y);
        p.at("cerca_v", w - 1, y);
    }
    const int cx = w / 2;
    p.at("andaime_largo", cx - 1, 1);
    p.at("muro_meio", cx - 1, 3);
    p.at("betoneira", 1, 2);
    p.at("cimento", 1, 3);
    p.at("placa", w - 3, 1);
    p.at("tabuas", w - 2, 2);
    p.at("carrinho", w - 3, 3);
    p.at("tijolos", w - 2, 3);
    // At h = 7 these land on rows 4, 3 and 5, clear of the front fence on row 6. At h = 6 the
    // first two would move up to rows 3 and 2, among the pieces already standing there.
    if (h >= 7) {
        p.at("vigas", cx - 2, h - 3);
        p.at("andaime", 2, h - 4);
        p.at("areia", w - 3, h - 2);
    }
    fence(p, w, h - 1);
}

void finished_building(Plan& p, const LotView::BuildingParts& b, int w, int h) {
    // The roof covers every row but the last, which is left for the front wall. enf_telhado is
    // laid on every column, the other roofs as two-tile pieces.
    for (int y = 0; y <= h - 2; ++y) {
        if (b.roof == "enf_telhado") {
            p.fill(b.roof, 0, w - 1, y, y);
        } else {
            p.fill2(b.roof, 0, w - 1, y);
        }
    }
    // Placed after the roof so that it shows on top of it. On a lot of 8 by 6 it starts at tile
    // (3, 1).
    if (!b.feature.empty()) p.at(b.feature, w / 2 - 1, (h - 1) / 2 - 1);
    const int door_w = b.door == "enf_porta" ? 1 : 2;
    const int door_x = (w - door_w) / 2;
    // The door's columns are left free for the door placed below. With a window piece, w = 7 and a
    // door one tile wide, the door is at column 3, windows are at 1 and 5, and wall fills 0, 2, 4
    // and 6.
    for (int x = 0; x < w; ++x) {
        if (x >= door_x && x < door_x + door_w) continue;
        p.at(!b.window.empty() && x % 2 == 1 ? b.window : b.wall, x, h - 1);
    }
    p.at(b.door, door_x, h - 1);
}

void yard(Plan& p, int w, int h) {
    p.fill("patio_chao", 0, w - 1, 0, h - 1);
    p.fill2("cerca_h", 0, w - 2, 0);
    p.at("patio_supino", 1, 2);
    p.at("patio_saco", w - 2, 1);
    p.at("patio_halteres", w / 2, 1);
    p.at("patio_pneus", 1, h - 2);
    p.at("patio_supino", w - 3, h - 2);
}

// Both layers share one map of saved cells, so the layer name is part of the key, as in
// "ground:3,4".
std::string cell_key(std::string_view layer, Vec2i c) {
    return std::string(layer) + ":" + std::to_string(c.x) + "," + std::to_string(c.y);
}

// Two tiles are equal only when all three fields agree, and swap_ground counts its neighbours by
// that equality.
struct GroundTile {
    int source = -1;
    Vec2i atlas;
    int alternative = 0;
    bool operator==(const GroundTile&) const = default;
};

}  // namespace

// The table is built on the first call and lives until the program ends, so references to its
// entries stay good.
const std::map<std::string_view, LotView::BuildingParts>& LotView::buildings() {
    static const std::map<std::string_view, BuildingParts> table{
        {"enfermaria",
         {"enf_parede", "enf_janela", "enf_porta", "enf_telhado", "enf_telhado_cruz"}},
        {"armazem_ampliado", {"arm_parede", "", "arm_portao", "arm_telhado", ""}},
        {"deposito_mercado", {"dep_parede", "", "dep_doca", "dep_telhado", ""}},
    };
    return table;
}

std::unique_ptr<LotView> LotView::create(Rect2i rect, const LotInfo& info) {
    return std::make_unique<LotView>(rect, info);
}

LotView::LotView(Rect2i rect, const LotInfo& info)
    : Node2D("LotView"), _rect(rect), _status(info.status()), _project(info.id()) {
    // The limits also bound the loops in layout, which can place a piece on every tile of the lot.
    _rect.w = std::clamp(_rect.w, 1, MAX_SIDE);
    _rect.h = std::clamp(_rect.h, 1, MAX_SIDE);
    set_position(Vec2(float(rect.x * TILE), float(rect.y * TILE)));
    set_z_index(1);
    _caption = caption_of(info);
    const bool done = _status == "pronta";
    _caption_color = done ? CAPTION_DONE_COLOR : CAPTION_COLOR;
    const int64_t solid = info.solid_rows();
    float y = -14.0f;
    // Moves the caption of a finished building down to just above its solid rows: with 6 rows of
    // which 2 are solid, it goes down 4 tiles. More solid rows than the lot has count as all of
    // them, which leaves it above the lot.
    if (done && solid > 0)
        y += float((int64_t(_rect.h) - std::min<int64_t>(solid, _rect.h)) * TILE);
    // Centred over the lot; a caption wider than the lot gives a negative x and sticks out equally
    // on both sides.
    const float x = (float(_rect.w * TILE) - string_width(_caption, CAPTION_SIZE)) / 2.0f;
    _caption_pos = Vec2(x, y);
    // A label rather than drawn text, so that the caption is found like any other text shown.
    auto label = std::make_unique<Label>(_caption);
    label->set_name("Caption");
    // caption_of has already translated the text, and the lot's name inside it must not be looked
    // up again.
    label->set_auto_translate(false);
    label->set_font_size(CAPTION_SIZE);
    label->set_color(_caption_color);
    label->set_outline(3, CAPTION_OUTLINE);
    label->set_mouse_filter(Control::MouseFilter::IGNORE);
    label->set_position(_caption_pos);
    add_child(std::move(label));
}

std::string LotView::caption_of(const LotInfo& info) {
    const std::string status = info.status();
    const Lang& lang = Lang::instance();
    if (status == "materiais")
        return TextFormat::fill(lang.t("Lote: %s · materiais %d%%"), info.name(), info.pct());
    if (status == "obra") {
        // A time already past shows as zero. 5430 seconds become 1h 30min, with the remaining
        // seconds cut off.
        const int64_t s = std::max<int64_t>(0, info.ends_in_s());
        return TextFormat::fill(lang.t("Em obra: %s · %dh %02dmin"), info.name(), s / 3600,
                                (s % 3600) / 60);
    }
    return info.name();
}

// An unknown status gives an empty list, so nothing but the caption shows. For a finished lot the
// whole picture goes before any arrangement made of pieces.
std::vector<LotView::Placement> LotView::layout(Vec2i size, std::string_view status,
                                                std::string_view project, bool whole_picture) {
    std::vector<Placement> out;
    Plan p(out);
    const int w = size.x;
    const int h = size.y;
    if (status == "materiais") {
        p.at("placa", w / 2, h - 2);
        p.at("tijolos", w / 2 + 1, h - 1);
        p.at("areia", w / 2 - 1, h - 1);
    } else if (status == "obra") {
        building_site(p, w, h);
    } else if (status == "pronta") {
        if (whole_picture) {
            p.at("predio_" + std::string(project), 0, 0, Fit::WHOLE_LOT);
        } else if (project == "patio_treino") {
            yard(p, w, h);
        } else {
            const auto& table = buildings();
            auto it = table.find(project);
            // A project without parts of its own borrows these. The entry must stay in the table,
            // because the result of this second search is used unchecked.
            if (it == table.end()) it = table.find("armazem_ampliado");
            finished_building(p, it->second, w, h);
        }
    }
    return out;
}

const std::shared_ptr<Texture>& LotView::_texture(const std::string& piece) {
    auto it = _textures.find(piece);
    // The result is stored even when it is null, so a missing picture is not asked for again on
    // every draw.
    if (it == _textures.end())
        it = _textures.emplace(piece, GameData::instance().art(PIECE_GROUP, piece + ".png")).first;
    return it->second;
}

void LotView::draw() {
    // The picture is looked up only for a finished lot; when there is none, layout builds the lot
    // from pieces.
    const bool whole = _status == "pronta" && _texture("predio_" + _project) != nullptr;
    for (const Placement& pl : layout(_rect.size(), _status, _project, whole)) {
        const auto& tex = _texture(pl.piece);
        if (!tex) continue;
        const Vec2 at(float(pl.tile.x * TILE), float(pl.tile.y * TILE));
        const auto th = float(tex->height());
        switch (pl.fit) {
            case Fit::OWN:
                draw_texture(tex, at);
                break;
            case Fit::LEFT_HALF: {
                // Source region and target have the same size, so the half piece is cut and not
                // squeezed.
                const float half = std::min(float(TILE), float(tex->width()));
                draw_texture_rect_region(tex, Rect2(at, Vec2(half, th)), Rect2(0, 0, half, th));
                break;
            }
            case Fit::WHOLE_LOT:
                draw_texture_rect(tex, Rect2(0, 0, float(_rect.w * TILE), float(_rect.h * TILE)));
                break;
        }
    }
}

void LotView::swap_ground(ZoneMap& map, Rect2i rect, bool done, SavedCells& saved) {
    TileLayer* ground = map.layer("ground");
    TileLayer* walls = map.layer("walls");
    if (!ground || !walls) return;
    // Only cells of the map can be swapped; a lot reaching past its edge is cut there.
    const int x0 = std::max(rect.x, 0);
    const int y0 = std::max(rect.y, 0);
    const int x1 = std::min(rect.x + rect.w, map.width);  // exclusive
    const int y1 = std::min(rect.y + rect.h, map.height);
    // Reached with nothing left when the lot lies wholly outside the map. A lot at x -2 with width
    // 5 is cut to columns 0 to 2.
    if (x0 >= x1 || y0 >= y1) return;

    GroundTile fill;
    if (done) {
        std::vector<Vec2i> ring;
        // The ring is one cell wide and includes the corners: around a lot of 3 by 2 it has 2 * 5
        // + 2 * 2 = 14 cells.
        for (int x = x0 - 1; x <= x1; ++x) {
            ring.push_back({x, y0 - 1});
            ring.push_back({x, y1});
        }
        for (int y = y0; y < y1; ++y) {
            ring.push_back({x0 - 1, y});
            ring.push_back({x1, y});
        }
        std::vector<std::pair<GroundTile, int>> counts;  // in the order first met
        for (Vec2i c : ring) {
            const int src = ground->cell_source(c);
            if (src < 0) continue;
            const GroundTile t{src, ground->cell_atlas_coords(c), ground->cell_alternative(c)};
            auto it = std::find_if(counts.begin(), counts.end(),
                                   [&t](const auto& e) { return e.first == t; });
            if (it == counts.end()) {
                counts.emplace_back(t, 1);
            } else {
                ++it->second;
            }
        }
        // With no tile around to copy, the function leaves before any cell is saved or changed.
        if (counts.empty()) return;
        auto best = counts.begin();
        // The strict comparison lets the tile met first win a tie, so the same surroundings give
        // the same choice each time.
        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (it->second > best->second) best = it;
        fill = best->first;
    }

    for (auto [name, layer] : {std::pair{"ground", ground}, std::pair{"walls", walls}}) {
        const bool is_ground = layer == ground;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const Vec2i c{x, y};
                const std::string key = cell_key(name, c);
                if (done) {
                    // try_emplace keeps the first record of a cell. On a second call with done
                    // set, the cells already hold the replacement, and overwriting the record
                    // would lose the original.
                    saved.try_emplace(key,
                                      SavedCell{layer->cell_source(c), layer->cell_atlas_coords(c),
                                                layer->cell_alternative(c)});
                    if (is_ground) {
                        MapLoader::ensure_tile(layer->tile_set(), fill.source, fill.atlas,
                                               fill.alternative);
                        layer->set_cell(c, fill.source, fill.atlas, fill.alternative);
                    } else {
                        layer->erase_cell(c);
                    }
                    continue;
                }
                // Cells without a record are left as they are. Records stay in saved after being
                // put back, so a later swap keeps them too.
                auto it = saved.find(key);
                if (it == saved.end()) continue;
                const SavedCell& s = it->second;
                // A negative source records that the cell was empty, so it is emptied again.
                if (s.source < 0) {
                    layer->erase_cell(c);
                } else {
                    MapLoader::ensure_tile(layer->tile_set(), s.source, s.atlas, s.alternative);
                    layer->set_cell(c, s.source, s.atlas, s.alternative);
                }
            }
        }
    }
}
