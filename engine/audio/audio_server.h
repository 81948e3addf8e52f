#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/connection.h"

class AudioPlayer;

// The one sound service of the program: the output device, the buses that players send to, and
// the per-frame upkeep of every player. The device opens on first use: the system's default
// output, or the null device (audio off) when none can be opened; never an error.
class AudioServer {
  public:
    // The bus every other bus and every player ends in; its mute silences the whole output.
    static constexpr const char* MASTER = "Master";

    static AudioServer& instance();
    ~AudioServer();

    // The output device, opened on first use.
    AudioDevice& device();
    // Replaces the device (tests install a recording device). Players keep their settings but
    // fall silent and get voices of the new device.
    void set_device(std::unique_ptr<AudioDevice> device);
    // Whether sound reaches a real output (false on the null device and before the first use).
    bool has_output() const { return _has_output; }

    // Adds a bus that sends to the master bus; returns its index (the existing one for a name
    // already known).
    int add_bus(std::string name);
    // Index of a bus, or -1.
    int bus_index(std::string_view name) const;
    void set_bus_volume_db(std::string_view bus, double db);
    double bus_volume_db(std::string_view bus) const;
    void set_bus_mute(std::string_view bus, bool mute);
    bool bus_mute(std::string_view bus) const;
    // Linear gain a player on this bus gets from it (the master's own gain goes to the
    // device); an unknown bus counts as the master bus.
    double bus_gain(std::string_view bus) const;

    // One frame of sound work: feeds the streams, holds or resumes players as the tree pauses,
    // and emits `finished` of players whose stream played out. Runs every frame by itself.
    void update();
    // Back to the start state: default buses, no device (tests).
    void reset();

  private:
    friend class AudioPlayer;
    struct Bus {
        std::string name;
        double volume_db = 0.0;
        bool mute = false;
    };

    AudioServer();
    // Players outlive the server at program exit; from then on they leave it alone.
    static bool _alive();
    void _register(AudioPlayer* p);
    void _unregister(AudioPlayer* p);
    void _apply_master();
    void _apply_bus(std::string_view bus);
    std::unique_ptr<AudioVoice> _make_voice();

    std::unique_ptr<AudioDevice> _device;
    bool _has_output = false;
    std::vector<Bus> _buses;
    std::vector<AudioPlayer*> _players;
    uint64_t _generation = 0;
    ScopedConnection _tick;
};
