#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/random.h"
#include "engine/core/vec2.h"
#include "engine/scene/node_2d.h"

// What a blow throws off a body: droplets of blood or ichor that fly out, fall and splash, a
// short flash on the struck spot (or the hit and critical strips when their art exists), the
// swish of a miss, and stains on the floor layer. Made only by its class-level functions on
// the actors layer; it frees itself once its droplets, flash and swish are all over.
class FxBlood : public Node2D {
  public:
    static constexpr int Z = 8;
    static constexpr double MISS_S = 0.22;

    // How one kind of blood looks; `stain` is empty for kinds that leave none.
    struct Kind {
        std::string_view name;
        std::array<Color, 2> drops;
        std::optional<Color> stain;
        Color flash;
        bool glow = false;    // droplets and stains glow
        bool rise = false;    // droplets float up and fade
        bool sparks = false;  // sparks fly, and smoke on death
    };
    static const std::array<Kind, 6>& kinds();
    // The look of a kind; a kind not listed looks "red".
    static const Kind& kind(std::string_view name);

    // One droplet: `p` its point on the ground relative to the node, `h` its height above it.
    struct Drop {
        Vec2 p;
        float h = 0.0f;
        Vec2 v;
        float vh = 0.0f;
        float life = 0.0f;
        Color c;
        float size = 1.0f;
    };

    FxBlood() = default;

    // A damaging blow on a body standing at `pos`, struck from `from`; `strong` (0.6 to 1.6)
    // scales the spray and decides the flash. Stains go on `ground` while it exists.
    static void hit(Node* parent, Node* ground, Vec2 pos, Vec2 from, std::string_view kind,
                    bool crit = false, float strong = 1.0f);
    // A blow that missed: the swish and a little dust.
    static void miss(Node* parent, Vec2 pos, Vec2 from);
    // A body that died: three sprays and, for kinds that stain, a pool.
    static void death(Node* parent, Node* ground, Vec2 pos, std::string_view kind);

    const std::vector<Drop>& drops() const { return _drops; }
    const Kind& blood_kind() const { return *_kind; }
    double flash_left() const { return _flash; }
    double flash_total() const { return _flash_total; }
    Color flash_color() const { return _flash_color; }
    bool crit() const { return _crit; }
    double miss_left() const { return _miss; }
    Vec2 miss_dir() const { return _miss_dir; }

    void process(double delta) override;

  protected:
    void draw() override;

  private:
    static FxBlood* _make(Node* parent, Node* ground, Vec2 pos, const Kind& kind);
    void _spray(Vec2 dir, int n, float power);
    void _stain(Vec2 point, float radius);
    void _draw_flash();
    void _draw_swish();
    float _rand(double a, double b) { return static_cast<float>(_rng.range(a, b)); }

    std::vector<Drop> _drops;
    const Kind* _kind = nullptr;
    Node* _ground = nullptr;
    std::weak_ptr<void> _ground_life;
    double _flash = 0.0;
    double _flash_total = 0.0;
    Color _flash_color;
    bool _crit = false;
    double _miss = 0.0;
    Vec2 _miss_dir{1, 0};
    Random _rng{Random::shared().next_u64()};
};
