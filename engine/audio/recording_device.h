#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"

// A device for tests: plays nothing, but keeps every voice's state and a log of what was started
// and stopped, with level and pitch. Time passes on the program clock (the manual clock in
// tests): a stream that does not loop plays for its length divided by the pitch, and is over at
// the first update after that.
class RecordingDevice : public AudioDevice {
  public:
    struct Event {
        int voice = -1;
        bool play = true;  // false: a stop
        std::string stream;
        double gain_db = 0.0;
        double pitch = 1.0;
        double from_s = 0.0;
        int64_t at_ms = 0;
    };
    struct VoiceState {
        int id = -1;
        bool alive = true;
        bool playing = false;
        bool paused = false;
        std::string stream;
        bool loop = false;
        double gain_db = 0.0;
        double pitch = 1.0;
        double from_s = 0.0;
        double position_s = 0.0;
        int plays = 0;
    };

    RecordingDevice();
    ~RecordingDevice() override;

    std::string name() const override { return "recording"; }
    std::unique_ptr<AudioVoice> make_voice() override;
    void set_master_gain(double linear) override { _master_gain = linear; }
    void update() override;

    // Every start and stop so far, in order.
    const std::vector<Event>& events() const;
    // The starts alone.
    std::vector<Event> plays() const;
    void clear_events();
    // Voices in the order they were made (freed ones stay, marked not alive).
    int voice_count() const;
    const VoiceState& voice(int id) const;
    double master_gain() const { return _master_gain; }

  private:
    class Voice;
    struct Book;
    std::shared_ptr<Book> _book;
    double _master_gain = 1.0;
};
