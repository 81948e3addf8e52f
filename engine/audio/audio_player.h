#pragma once
#include <memory>
#include <string>

#include "engine/audio/audio_stream.h"
#include "engine/core/node.h"
#include "engine/core/signal.h"

class AudioVoice;

// A node that plays one stream: level in decibels, pitch factor, a bus, and `finished` when a
// stream that does not loop has played out. It plays only inside the tree and falls silent when
// it leaves. While the tree is paused it holds, unless it processes while paused (then it runs
// on). The level is a plain setter, so tweens can drive it.
class AudioPlayer : public Node {
  public:
    explicit AudioPlayer(std::string name = "AudioPlayer");
    ~AudioPlayer() override;

    // Sets the stream to play next; stops the one playing.
    void set_stream(std::shared_ptr<AudioStream> stream);
    const std::shared_ptr<AudioStream>& stream() const { return _stream; }

    // Starts the stream from `from_s` seconds (from the start by default), cutting off what
    // played. Outside the tree or without a stream nothing happens.
    void play(double from_s = 0.0);
    // Falls silent; `finished` is not emitted.
    void stop();
    // True from play until stop, or until the stream has played out.
    bool is_playing() const { return _playing; }
    // Seconds into the stream of what is heard now (0 when not playing).
    double playback_position() const;

    void set_volume_db(double db);
    double volume_db() const { return _volume_db; }
    // Playback speed and pitch factor, clamped to 0.01 to 16.
    void set_pitch_scale(double factor);
    double pitch_scale() const { return _pitch; }
    // The bus the player sends to (the master bus by default).
    void set_bus(std::string bus);
    const std::string& bus() const { return _bus; }

    // Emitted once each time a stream that does not loop has played to its end.
    Signal<> finished;

    void exit_tree() override;

  private:
    friend class AudioServer;
    void _update(bool tree_paused);
    void _apply_gain();
    void _rebind();

    std::shared_ptr<AudioStream> _stream;
    std::unique_ptr<AudioVoice> _voice;
    double _volume_db = 0.0;
    double _pitch = 1.0;
    std::string _bus = "Master";
    bool _playing = false;
    bool _held = false;
};
