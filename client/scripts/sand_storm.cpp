/*
 * Draws a passing sandstorm, or the wall of sand that warns of one, and makes its wind sound.
 * setup() builds the noise textures and the loose pieces, process() then ages and moves them and
 * feeds the sound, and draw() paints the state that process() left. All motion runs along the
 * node's own +y, and the node's rotation gives the storm its direction. Time since the start sets
 * the gust, which sways the picture and the wind together, and the opacity. The node frees itself
 * when its life is over.
 */
#include "client/scripts/sand_storm.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "client/scripts/sound.h"
#include "engine/audio/audio_player.h"
#include "engine/audio/generated_stream.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr int NOISE = 256;

float uniform(Random& rng, float lo, float hi) {
    return static_cast<float>(rng.range(lo, hi));
}

// Gradient noise on a lattice that wraps every `cells` cells, so the picture tiles.
struct PeriodicNoise {
    int cells;
    std::vector<Vec2> grads;
    PeriodicNoise(int c, uint32_t seed) : cells(std::max(1, c)) {
        Random rng(seed);
        grads.resize(static_cast<size_t>(cells * cells));
        for (Vec2& g : grads)
            g = Vec2::from_angle(static_cast<float>(rng.range(0.0, 2.0 * PI)));
    }
    float at(float x, float y) const {
        const int x0 = static_cast<int>(std::floor(x));
        const int y0 = static_cast<int>(std::floor(y));
        const float fx = x - x0;
        const float fy = y - y0;
        const auto g = [this](int i, int j) {
            // The % operator keeps the sign, so -1 with 5 cells gives -1, then 4 after the
            // addition: the last column, as wrapping needs.
            i = ((i % cells) + cells) % cells;
            j = ((j % cells) + cells) % cells;
            return grads[static_cast<size_t>(j * cells + i)];
        };
        const auto dot = [&](int i, int j) {
            const Vec2 v = g(x0 + i, y0 + j);
            return v.x * (fx - i) + v.y * (fy - j);
        };
        // Goes from 0 to 1 with no slope or curvature at either end, so neighbouring cells join
        // without a visible crease.
        const auto s = [](float t) { return t * t * t * (t * (t * 6 - 15) + 10); };
        const float u = s(fx);
        const float v = s(fy);
        const float a = dot(0, 0) + u * (dot(1, 0) - dot(0, 0));
        const float b = dot(0, 1) + u * (dot(1, 1) - dot(0, 1));
        return a + v * (b - a);
    }
};

// Turns noise into alpha: clear up to 0.45, then 0.55 at 0.7 and 0.95 at 1. The clear part leaves
// gaps between the clouds.
float ramp(float v) {
    if (v <= 0.45f) return 0.0f;
    if (v <= 0.7f) return 0.55f * (v - 0.45f) / 0.25f;
    return 0.55f + 0.4f * std::min(1.0f, (v - 0.7f) / 0.3f);
}

}  // namespace

SandStorm::SandStorm() : _rng() {}

SandStorm::~SandStorm() = default;

// Unturned, the storm moves down the screen, which is also the answer for an unknown text. "s"
// makes it move up, "l" to the left and "o" to the right.
float SandStorm::rot_of(std::string_view dir) {
    if (dir == "s") return PI;
    if (dir == "l") return PI / 2.0f;
    if (dir == "o") return -PI / 2.0f;
    return 0.0f;
}

float SandStorm::gust(double t) {
    // The sines alone would swing between 0.46 and 1.10; the clamp cuts this to 0.55 to 1.
    const double g =
        0.78 + 0.16 * std::sin(2.1 * t) + 0.1 * std::sin(5.3 * t + 1.7) + 0.06 * std::sin(11.0 * t);
    return static_cast<float>(std::clamp(g, 0.55, 1.0));
}

// The sum of fade-in, hold and fade-out, which must match the times in opacity_at(). For 10 s a
// warning lives 11 s, as its fades are added, while a storm lives 10 s, as its fades are taken out
// of the hold. A storm never lives less than 1.4 s.
double SandStorm::life_of(double duration, bool warn) {
    duration = std::max(0.5, duration);
    if (warn) return 0.4 + duration + 0.6;
    return 0.5 + std::max(0.1, duration - 1.3) + 0.8;
}

float SandStorm::opacity_at(double t, double duration, bool warn) {
    duration = std::max(0.5, duration);
    const double in = warn ? 0.4 : 0.5;
    const double hold = warn ? duration : std::max(0.1, duration - 1.3);
    const double out = warn ? 0.6 : 0.8;
    if (t <= 0.0) return 0.0f;
    if (t < in) return static_cast<float>(t / in);
    if (t <= in + hold) return 1.0f;
    // For a storm of 10 s the hold ends at 9.2 s, so at 9.6 s the opacity is 1 - 0.4 / 0.8 = 0.5.
    if (t < in + hold + out) return static_cast<float>(1.0 - (t - in - hold) / out);
    return 0.0f;
}

float SandStorm::front(double t, double duration) {
    // The wall's edge moves from -430 to -20 over the duration, passing -225 halfway, and then
    // waits there while the warning fades out.
    return static_cast<float>(-430.0 + 410.0 * std::min(1.0, t / std::max(0.5, duration)));
}

Image SandStorm::noise_image(float frequency, uint32_t seed) {
    // The picture tiles only with a whole number of cells across it, so the frequency is rounded
    // to fit: 0.018 * 256 = 4.6 becomes 5 cells, and the finer octaves get 10 and 20.
    const int base = std::max(1, static_cast<int>(std::lround(frequency * NOISE)));
    const std::array<PeriodicNoise, 3> octaves{PeriodicNoise(base, seed),
                                               PeriodicNoise(base * 2, seed + 1),
                                               PeriodicNoise(base * 4, seed + 2)};
    Image img(NOISE, NOISE);
    for (int y = 0; y < NOISE; ++y) {
        for (int x = 0; x < NOISE; ++x) {
            float sum = 0.0f;
            float amp = 1.0f;
            float norm = 0.0f;
            for (const PeriodicNoise& o : octaves) {
                const float k = static_cast<float>(o.cells) / NOISE;
                sum += amp * o.at(x * k, y * k);
                norm += amp;
                amp *= 0.5f;
            }
            // Gradient noise lies in about -0.7..0.7; brought to 0..1.
            const float v = std::clamp(0.5f + 0.75f * sum / norm, 0.0f, 1.0f);
            // The pixels are white and carry just the alpha; the sand colour is given when the
            // layer is drawn.
            img.set_pixel(x, y, Color(1, 1, 1, ramp(v)));
        }
    }
    return img;
}

void SandStorm::setup(std::string_view dir, double seconds, bool warn) {
    set_z_index(Z);
    _warn = warn;
    _duration = std::isfinite(seconds) ? std::clamp(seconds, 0.5, 600.0) : 0.5;
    set_rotation(rot_of(dir));
    _coarse = Texture::create(noise_image(0.018f, 7));
    _fine = Texture::create(noise_image(0.045f, 13));
    _streaks.clear();
    for (int k = 0; k < STREAKS; ++k)
        _streaks.push_back({uniform(_rng, -R, R), uniform(_rng, -R, R), uniform(_rng, 10, 46)});
    _debris.clear();
    for (int k = 0; k < DEBRIS; ++k)
        _debris.push_back(_new_debris(true));
    _puffs.clear();
    for (int k = 0; k < PUFFS; ++k)
        _puffs.push_back({{uniform(_rng, -0.6f * R, 0.6f * R), uniform(_rng, -R, R)},
                          uniform(_rng, 60, 150),
                          uniform(_rng, 0.08f, 0.18f)});
    _start_wind();
}

SandStorm::Debris SandStorm::_new_debris(bool anywhere) {
    Debris d{};
    // A replaced piece starts up to 200 px above the top edge, so pieces that left together do not
    // come back in a row.
    d.pos.y = anywhere ? uniform(_rng, -R, R) : -R - uniform(_rng, 0, 200);
    d.kind = static_cast<int>(_rng.range_int(0, 2));
    d.pos.x = uniform(_rng, -0.7f * R, 0.7f * R);
    d.fall = uniform(_rng, 520, 900);
    d.angle = uniform(_rng, 0, 2 * PI);
    d.spin = uniform(_rng, -12, 12);
    d.wobble = uniform(_rng, 0, 2 * PI);
    d.size = uniform(_rng, 2, 4);
    return d;
}

void SandStorm::_start_wind() {
    const double vol = Sound::sfx_volume();
    // Written this way round it also stops a NaN, and it keeps zero from the logarithm. With no
    // volume at the start no stream is made, and _feed_wind() then does nothing for the whole
    // storm.
    if (!(vol > 0.0)) return;
    _wind_db = 20.0 * std::log10(vol) - (_warn ? 14.0 : 6.0);
    _stream = std::make_shared<GeneratedStream>(RATE, BUFFER_S);
    _player = add<AudioPlayer>();
    _player->set_stream(_stream);
    _player->set_volume_db(_wind_db - 30.0);
    _player->play();
}

void SandStorm::_feed_wind() {
    if (!_stream) return;
    const int room = _stream->frames_available();
    if (room <= 0) return;
    _samples.resize(static_cast<size_t>(room));
    _wind.fill(_rng, gust(_t), _opacity, _samples);
    _stream->push_frames(_samples);
    // Fades the wind in from 30 dB below its level over 0.8 s: at 0.4 s it is still 15 dB down.
    if (_player) _player->set_volume_db(_wind_db - 30.0 * (1.0 - std::min(1.0, _t / 0.8)));
}

void SandStorm::process(double delta) {
    if (!std::isfinite(delta) || delta < 0.0) delta = 0.0;
    // A long stall would fling every piece at once; the motion takes at most a buffer's time.
    const float dt = static_cast<float>(std::min(delta, BUFFER_S));
    // The clock takes the full delta, unlike the motion, so the storm still ends on time after a
    // stall.
    _t += delta;
    _opacity = opacity_at(_t, _duration, _warn);
    if (_t >= life_of(_duration, _warn)) {
        queue_free();
        return;
    }
    const float g = gust(_t);
    const float t = static_cast<float>(_t);
    const float speed = _warn ? 0.6f : 1.0f;
    for (Streak& s : _streaks) {
        // Longer streaks fall faster: 910 px/s at a length of 10 and 1234 at 46, before the gust
        // and the slower warning.
        s.y += (820.0f + 9.0f * s.len) * dt * speed * g;
        s.x += std::sin(3.0f * t + 0.01f * s.y) * 30.0f * dt;
        if (s.y > R) s = {uniform(_rng, -R, R), -R + uniform(_rng, 0, 60), uniform(_rng, 10, 46)};
    }
    for (Debris& d : _debris) {
        d.pos.y += d.fall * dt * g;
        d.pos.x += std::sin(4.0f * t + d.wobble) * 70.0f * dt;
        d.angle += d.spin * dt;
        if (d.pos.y > R) d = _new_debris(false);
    }
    for (Puff& p : _puffs) {
        p.pos.y += 300.0f * dt;
        // 150 px is the largest puff radius, so a puff has left the square completely before it
        // moves, and it comes back from outside.
        if (p.pos.y > R + 150.0f) p.pos = {uniform(_rng, -0.6f * R, 0.6f * R), -R - 150.0f};
    }
    _feed_wind();
    set_modulate(Color(1, 1, 1, _opacity));
    queue_redraw();
}

void SandStorm::_noise_layer(const std::shared_ptr<Texture>& image, float scale, float speed,
                             Color color, float top, float bottom) {
    if (!image || bottom <= top) return;
    const float tile = NOISE * scale;
    const float t = static_cast<float>(_t);
    // Wrapping after one tile is invisible because the texture repeats. At scale 3 a tile is 768
    // px.
    const float off = std::fmod(t * speed, tile);
    const float side = 40.0f * std::sin(0.7f * t);
    const float y0 = top - tile + off;
    // Starts one tile early and reaches one tile past both sides, so that neither the scroll nor
    // the 40 px sway uncovers an edge.
    const Rect2 area{{-R - tile + side, y0}, {2 * R + 2 * tile, bottom - y0}};
    draw_tiled_texture(image, area, scale, {}, color);
}

void SandStorm::draw() {
    const float g = gust(_t);
    const float top = _warn ? -R - 200.0f : -R;
    const float bottom = _warn ? front(_t, _duration) - 30.0f : R;
    // A warning draws nothing until its front has come past the top.
    if (bottom <= top) return;
    draw_rect({{-R, top}, {2 * R, bottom - top}}, SAND.with_alpha((_warn ? 0.55f : 0.34f) * g));
    _noise_layer(_coarse, 3.0f, 230.0f, SAND_DARK.with_alpha(0.55f * g), top, bottom);
    _noise_layer(_fine, 1.5f, 520.0f, SAND_LIGHT.with_alpha(0.45f * g), top, bottom);
    for (const Puff& p : _puffs) {
        // Pieces beyond the bottom are skipped here and below, so in a warning they stay behind
        // the front.
        if (p.pos.y >= bottom) continue;
        for (int k = 0; k < 3; ++k)
            draw_circle(p.pos + Vec2(18.0f * k, 10.0f * k), p.radius * (1.0f - 0.25f * k),
                        SAND_LIGHT.with_alpha(p.alpha * g));
    }
    const Color streak = SAND_LIGHT.with_alpha(0.45f + 0.4f * g);
    for (const Streak& s : _streaks) {
        if (s.y >= bottom) continue;
        draw_line({s.x, s.y}, {s.x, s.y + 1.6f * s.len}, streak, s.len > 26.0f ? 2.0f : 1.0f);
    }
    for (const Debris& d : _debris) {
        if (d.pos.y >= bottom) continue;
        const float sz = d.size * 1.6f;
        const Vec2 dir = Vec2::from_angle(d.angle);
        if (d.kind == 0) {
            draw_circle(d.pos, 0.55f * sz, Color::from_hex("5a442c"));
            draw_circle(d.pos - Vec2(sz, sz) * 0.15f, 0.25f * sz, Color::from_hex("7a6040"));
        } else if (d.kind == 1) {
            draw_line(d.pos - dir * (2.5f * sz), d.pos + dir * (2.5f * sz),
                      Color::from_hex("6b4a2a"), 2.0f);
        } else {
            draw_circle(d.pos, 0.8f * sz, Color::from_hex("8a6a30"));
            draw_circle(d.pos + dir * (0.6f * sz), 0.4f * sz, Color::from_hex("a8843c"));
        }
    }
    if (!_warn) return;
    _noise_layer(_coarse, 2.0f, 400.0f, SAND_DARK.with_alpha(0.8f), top, bottom - 40.0f);
    const float t = static_cast<float>(_t);
    static constexpr std::array<float, 4> BANDS{0.42f, 0.33f, 0.24f, 0.15f};
    for (float x = -R; x < R; x += 8.0f) {
        // Waves of 22, 9 and 4 px make the front ragged, up to 35 px off its line. The first two
        // travel in opposite directions and the third stands still, so the outline keeps changing.
        const float edge = bottom + 22.0f * std::sin(0.021f * x + 2.6f * t) +
                           9.0f * std::sin(0.083f * x - 4.1f * t) + 4.0f * std::sin(0.31f * x);
        if (edge - 40.0f > top)
            draw_rect({{x, top}, {8.0f, edge - 40.0f - top}}, SAND_DARK.with_alpha(0.3f));
        // Four strips of 10 px, each fainter than the one before, soften the last 40 px up to the
        // edge.
        for (size_t k = 0; k < BANDS.size(); ++k)
            draw_rect({{x, edge - 40.0f + 10.0f * k}, {8.0f, 10.0f}},
                      SAND_DARK.with_alpha(BANDS[k]));
    }
}
