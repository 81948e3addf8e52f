#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Where core services post a notice line of their own (the red bag-full line) without a sound.
// The UI kit installs its tell_color here when it starts; until then a line goes nowhere.
// Colours are 0xRRGGBB.
class NoticeSink {
  public:
    using Fn = std::function<void(const std::string& text, uint32_t rgb)>;

    // The failure red of the palette.
    static constexpr uint32_t RED = 0xe06050;

    // Installs the receiver of notice lines (nullptr removes it).
    static void set(Fn fn);
    // Posts one line in the given colour to the receiver, if there is one.
    static void tell_color(const std::string& text, uint32_t rgb);
};
