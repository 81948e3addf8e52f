/*
 * Imitates playback without sound: voices write their state and their start and stop events into
 * one shared Book, and update moves the positions on by Clock time. A voice's id is its index in
 * both voices and streams, so entries are added but never removed. A stream that runs out in
 * update ends without a stop event; stopping, replacing or freeing a playing voice logs one.
 */
#include "engine/audio/recording_device.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/decibel.h"
#include "engine/core/clock.h"

// What the device and its voices share: voices may outlive the device by a little while
// their players are freed.
struct RecordingDevice::Book {
    std::vector<Event> events;
    std::vector<VoiceState> voices;
    // Kept so that update can ask for the length; an entry is emptied when its voice stops or runs
    // out.
    std::vector<std::shared_ptr<AudioStream>> streams;
    int64_t last_ms = 0;
};

class RecordingDevice::Voice : public AudioVoice {
  public:
    Voice(std::shared_ptr<Book> book, int id) : _book(std::move(book)), _id(id) {}
    ~Voice() override {
        // Comes first so that freeing a playing voice logs its stop.
        stop();
        _state().alive = false;
    }

    void play(std::shared_ptr<AudioStream> stream, double from_s) override {
        VoiceState& s = _state();
        // Logged before the state is overwritten, so the stop carries the old stream's name and
        // start position.
        if (s.playing) _log(false);
        s.playing = static_cast<bool>(stream);
        s.stream = stream ? stream->name() : "";
        s.loop = stream && stream->loop();
        s.from_s = std::max(0.0, from_s);
        s.position_s = s.from_s;
        ++s.plays;
        // The move empties stream, so its name and loop flag have to be read before this.
        _book->streams[static_cast<size_t>(_id)] = std::move(stream);
        _log(true);
    }
    void stop() override {
        VoiceState& s = _state();
        if (!s.playing) return;
        _log(false);
        s.playing = false;
        _book->streams[static_cast<size_t>(_id)].reset();
    }
    void set_paused(bool paused) override { _state().paused = paused; }
    void set_gain(double linear) override { _state().gain_db = linear_to_db(linear); }
    void set_pitch(double factor) override { _state().pitch = factor; }
    bool is_playing() const override { return _book->voices[static_cast<size_t>(_id)].playing; }
    double position_s() const override {
        return _book->voices[static_cast<size_t>(_id)].position_s;
    }

  private:
    VoiceState& _state() { return _book->voices[static_cast<size_t>(_id)]; }
    void _log(bool play) {
        const VoiceState& s = _state();
        // Copies level and pitch as they are now; later changes do not alter past events.
        _book->events.push_back(
            Event{_id, play, s.stream, s.gain_db, s.pitch, s.from_s, Clock::ticks_ms()});
    }

    std::shared_ptr<Book> _book;
    int _id;
};

RecordingDevice::RecordingDevice() : _book(std::make_shared<Book>()) {
    _book->last_ms = Clock::ticks_ms();
}

RecordingDevice::~RecordingDevice() = default;

std::unique_ptr<AudioVoice> RecordingDevice::make_voice() {
    const int id = static_cast<int>(_book->voices.size());
    VoiceState s;
    s.id = id;
    _book->voices.push_back(s);
    _book->streams.emplace_back();
    return std::make_unique<Voice>(_book, id);
}

void RecordingDevice::update() {
    const int64_t now = Clock::ticks_ms();
    // Never negative, even if the manual clock is set back.
    const double dt = std::max<int64_t>(0, now - _book->last_ms) / 1000.0;
    // Moves on for paused voices too, so the time spent paused is not added when they resume.
    _book->last_ms = now;
    for (size_t i = 0; i < _book->voices.size(); ++i) {
        VoiceState& s = _book->voices[i];
        if (!s.playing || s.paused) continue;
        // Half a second at pitch 2 moves the position by 1 s.
        s.position_s += dt * s.pitch;
        const auto& stream = _book->streams[i];
        const double len = stream ? stream->length_s() : 0.0;
        // Without a known length the position just grows until the voice is stopped.
        if (len <= 0.0) continue;
        if (s.loop) {
            // In a 2 s loop, 2.5 s becomes 0.5 s.
            s.position_s = std::fmod(s.position_s, len);
        } else if (s.position_s >= len) {
            s.position_s = len;
            s.playing = false;
            _book->streams[i].reset();
        }
    }
}

const std::vector<RecordingDevice::Event>& RecordingDevice::events() const {
    return _book->events;
}

std::vector<RecordingDevice::Event> RecordingDevice::plays() const {
    std::vector<Event> out;
    for (const auto& e : _book->events)
        if (e.play) out.push_back(e);
    return out;
}

void RecordingDevice::clear_events() {
    _book->events.clear();
}

int RecordingDevice::voice_count() const {
    return static_cast<int>(_book->voices.size());
}

// The reference points into the voices vector, so a later make_voice can invalidate it. An unknown
// id gives a default state with id -1.
const RecordingDevice::VoiceState& RecordingDevice::voice(int id) const {
    static const VoiceState none;
    if (id < 0 || id >= voice_count()) return none;
    return _book->voices[static_cast<size_t>(id)];
}
