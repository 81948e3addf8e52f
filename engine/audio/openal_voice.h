#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/audio/audio_voice.h"

class OpenAlDevice;

// One OpenAL source fed from a stream through a short queue of buffers, refilled every frame.
class OpenAlVoice : public AudioVoice {
  public:
    static constexpr int BUFFERS = 6;

    OpenAlVoice(OpenAlDevice* device, uint32_t source,
                const std::array<uint32_t, BUFFERS>& buffers);
    ~OpenAlVoice() override;
    OpenAlVoice(const OpenAlVoice&) = delete;
    OpenAlVoice& operator=(const OpenAlVoice&) = delete;

    void play(std::shared_ptr<AudioStream> stream, double from_s) override;
    void stop() override;
    void set_paused(bool paused) override;
    void set_gain(double linear) override;
    void set_pitch(double factor) override;
    bool is_playing() const override { return _active; }
    double position_s() const override;

    // Refills played buffers, restarts after a starved queue and notes the end of the stream.
    void pump();
    // Forgets the device (it is closing): the voice stays silent from now on.
    void detach();

  private:
    void _unqueue_all();
    void _fill();
    int _read_chunk();

    OpenAlDevice* _device;
    uint32_t _source = 0;
    std::array<uint32_t, BUFFERS> _buffers{};
    std::vector<uint32_t> _free;
    std::deque<int64_t> _queued_starts;  // stream frame at the start of each queued buffer
    std::shared_ptr<AudioStream> _stream;
    std::unique_ptr<AudioDecoder> _decoder;
    std::vector<int16_t> _scratch;
    int64_t _read_frame = 0;
    bool _active = false;
    bool _paused = false;
    bool _eos = false;
};
