#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/scripts/sand_wind.h"
#include "engine/core/color.h"
#include "engine/core/random.h"
#include "engine/core/vec2.h"
#include "engine/scene/node_2d.h"

class AudioPlayer;
class GeneratedStream;
class Image;
class Texture;

// A sand storm around the own player, hung under the player's view so it moves with them:
// for an announcement, a wall of sand approaching from one side without reaching the player;
// for the storm, haze, scrolling sand, streaks, puffs and debris over the whole view, with a
// synthesised wind. It frees itself (with its wind) when its time is up, and goes with the
// view when the zone changes.
class SandStorm : public Node2D {
  public:
    static constexpr float R = 720.0f;
    static constexpr int STREAKS = 260;
    static constexpr int DEBRIS = 34;
    static constexpr int PUFFS = 10;
    static constexpr Color SAND = Color(0.86f, 0.66f, 0.38f);
    static constexpr Color SAND_LIGHT = Color(0.98f, 0.86f, 0.6f);
    static constexpr Color SAND_DARK = Color(0.55f, 0.38f, 0.2f);
    static constexpr int RATE = 22050;
    static constexpr double BUFFER_S = 0.3;
    static constexpr int Z = 60;

    SandStorm();
    ~SandStorm() override;

    // dir "n", "s", "l" or "o" (any other blows from the north); seconds of the phase (at
    // least 0.5); warn for the announcement.
    void setup(std::string_view dir, double seconds, bool warn = false);

    // The frame's rotation for a direction.
    static float rot_of(std::string_view dir);
    // The gust at time t, 0.55..1.
    static float gust(double t);
    // The storm's opacity t seconds after its set-up.
    static float opacity_at(double t, double duration, bool warn);
    // How long the storm lives in all.
    static double life_of(double duration, bool warn);
    // The announced wall's edge at time t.
    static float front(double t, double duration);
    // A seamless 256 x 256 noise picture, white with an opacity ramp.
    static Image noise_image(float frequency, uint32_t seed);

    void process(double delta) override;

    bool warning() const { return _warn; }
    double duration() const { return _duration; }
    double clock() const { return _t; }
    float opacity() const { return _opacity; }
    bool has_wind() const { return static_cast<bool>(_player); }

  protected:
    void draw() override;

  private:
    struct Streak {
        float x, y, len;
    };
    struct Debris {
        Vec2 pos;
        float fall, angle, spin, wobble, size;
        int kind;
    };
    struct Puff {
        Vec2 pos;
        float radius, alpha;
    };
    Debris _new_debris(bool anywhere);
    void _start_wind();
    void _feed_wind();
    void _noise_layer(const std::shared_ptr<Texture>& image, float scale, float speed, Color color,
                      float top, float bottom);

    Random _rng;
    bool _warn = false;
    double _duration = 0.5;
    double _t = 0.0;
    float _opacity = 0.0f;
    std::shared_ptr<Texture> _coarse;
    std::shared_ptr<Texture> _fine;
    std::vector<Streak> _streaks;
    std::vector<Debris> _debris;
    std::vector<Puff> _puffs;
    SandWind _wind;
    std::shared_ptr<GeneratedStream> _stream;
    AudioPlayer* _player = nullptr;
    double _wind_db = 0.0;
    std::vector<float> _samples;
};
