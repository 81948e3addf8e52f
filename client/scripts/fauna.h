#pragma once
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect2.h"
#include "engine/core/vec2.h"
#include "engine/scene/node_2d.h"

class Texture;
class ZoneMap;

// The small ambient animals of a zone: crows that peck and fly off when a player comes near,
// flocks of birds crossing the view, rats and lizards that wander and flee, butterflies, bats
// and swarms of flies. They live only on the client and only around the camera's view: spawned
// just outside it, dropped well beyond it, never more of a kind than the zone wants (flocks
// aside). Animals are plain records drawn each frame by this layer (ground animals) and its sky
// layer (flying ones, above the roofs); their pictures are pixel art held in the program. Main
// thread only.
class Fauna : public Node2D {
  public:
    // The positions of the players who scare the animals, asked once per frame.
    using Scarers = std::function<std::vector<Vec2>()>;

    enum class State { IDLE, WALK, RUN, FLY };
    struct Animal {
        std::string kind;
        Vec2 pos;  // world pixels
        Vec2 vel;  // pixels per second
        State state = State::IDLE;
        double t = 0.0;  // timer, seconds
        int frame = 0;
        bool flip = false;  // drawn mirrored
        Vec2 home;          // where it was spawned
        double seed = 0.0;  // phase, 0 to 100
    };
    struct PalEntry {
        char letter;
        Color color;
    };
    // One kind's frames, each a list of text rows of equal length, one letter per pixel.
    struct ArtKind {
        std::string_view kind;
        std::vector<std::vector<std::string_view>> frames;
    };

    static constexpr int TILE = 32;
    static constexpr std::array<PalEntry, 14> PAL{{
        {'k', Color::from_rgba8(0x1b, 0x1a, 0x1f)},
        {'c', Color::from_rgba8(0x2e, 0x2a, 0x33)},
        {'h', Color::from_rgba8(0x4a, 0x45, 0x52)},
        {'b', Color::from_rgba8(0x8a, 0x80, 0x70)},
        {'g', Color::from_rgba8(0x6b, 0x64, 0x60)},
        {'G', Color::from_rgba8(0x8d, 0x84, 0x7c)},
        {'p', Color::from_rgba8(0xc4, 0x9a, 0x8a)},
        {'y', Color::from_rgba8(0xc8, 0xa8, 0x4a)},
        {'o', Color::from_rgba8(0xb8, 0x68, 0x2e)},
        {'w', Color::from_rgba8(0xe8, 0xe0, 0xc8)},
        {'v', Color::from_rgba8(0x5a, 0x6a, 0x3a)},
        {'V', Color::from_rgba8(0x7c, 0x8c, 0x4a)},
        {'m', Color::from_rgba8(0x3a, 0x33, 0x46)},
        {'M', Color::from_rgba8(0x5a, 0x4f, 0x6a)},
    }};
    // The kinds drawn on the sky layer, which may also spawn over blocked tiles.
    static constexpr std::array<std::string_view, 3> FLYING{"passaro", "borboleta", "morcego"};
    // The pixel art of every kind but the flies, which are drawn as a swarm of dots.
    static const std::vector<ArtKind> ART;

    // Seconds between spawn passes; margin beyond the view where animals are dropped.
    static constexpr double SPAWN_EVERY_SEC = 1.2;
    static constexpr float DROP_MARGIN = 260.0f;
    // The sky layer's drawing depth: above the actors and the roofs.
    static constexpr int SKY_Z = 55;
    static constexpr double DEFAULT_SCARE_TILES = 3.5;
    // The most animals of one kind a zone may ask for; a larger count is held to it.
    static constexpr int MAX_WANTED = 64;

    // The fauna layer of a zone, or nullptr when scene effects are off or the zone wants no
    // animals. The zone's "dead_land" takes its counts by its id, every other by its biome.
    static std::unique_ptr<Fauna> create(std::shared_ptr<ZoneMap> map, Scarers players);

    // The colour of a pixel-art letter; nullptr for a transparent one.
    static const Color* colour_of(char letter);
    // Whether a kind flies (always drawn on the sky layer).
    static bool is_flying_kind(std::string_view kind);
    // Whether an animal is drawn on the sky layer: a flying kind, or a crow in flight.
    static bool is_flying(const Animal& a);

    // The wanted count of each kind in view, in the settings' order.
    const std::vector<std::pair<std::string, int>>& wanted() const { return _want; }
    double scare_tiles() const { return _scare; }
    // The animals alive; tests place animals through it.
    std::vector<Animal>& animals() { return _items; }
    Node2D* sky() const { return _sky; }
    // The frame pictures of a kind (built when the layer is first shown); empty when unknown.
    const std::vector<std::shared_ptr<Texture>>& frames_of(const std::string& kind) const;
    // Whether a world point lies on a tile an animal may stand on.
    bool is_free(Vec2 p) const;

    void ready() override;
    void process(double delta) override;

  protected:
    void draw() override;

  private:
    void _spawn_pass(const Rect2& view);
    void _spawn_flock(const Rect2& view);
    void _step(Animal& a, double dt, const std::vector<Vec2>& scarers, double now);
    void _draw_animal(CanvasItem& on, const Animal& a, bool with_shadow);
    void _draw_sky(CanvasItem& on);

    std::shared_ptr<ZoneMap> _map;
    std::vector<std::pair<std::string, int>> _want;
    std::vector<Animal> _items;
    std::map<std::string, std::vector<std::shared_ptr<Texture>>> _tex;
    Node2D* _sky = nullptr;
    double _scare = DEFAULT_SCARE_TILES;
    double _next_spawn = 0.0;
    Scarers _players;
};
