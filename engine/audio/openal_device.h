#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"

class OpenAlVoice;

// The real sound output through OpenAL Soft, on the system's default device.
class OpenAlDevice : public AudioDevice {
  public:
    // The default output device, or nullptr when none can be opened.
    static std::unique_ptr<OpenAlDevice> open();
    ~OpenAlDevice() override;
    OpenAlDevice(const OpenAlDevice&) = delete;
    OpenAlDevice& operator=(const OpenAlDevice&) = delete;

    std::string name() const override { return _name; }
    std::unique_ptr<AudioVoice> make_voice() override;
    void set_master_gain(double linear) override;
    void update() override;

  private:
    friend class OpenAlVoice;
    OpenAlDevice() = default;
    void _forget(OpenAlVoice* v);

    void* _device = nullptr;
    void* _context = nullptr;
    std::string _name;
    std::vector<OpenAlVoice*> _voices;
};
