#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

// Fills the placeholders of a (usually translated) text pattern from typed arguments, in order.
// The pattern is ours (a catalogue key or its translation); the arguments may be outside text,
// which is copied as it stands and never read as a pattern.
//
// Placeholders: "%s", "%d" (also "%i"), "%f", with an optional "+" (sign always shown), "0"
// (zero padding), a width and a ".precision": "%02d", "%+d", "%.1f", "%5s". "%%" is one percent
// sign. A placeholder without a matching argument, and anything else after "%", stays as written.
class TextFormat {
  public:
    using Arg = std::variant<std::string_view, int64_t, double>;

    // Returns the pattern with each placeholder filled by the next argument; never fails.
    static std::string format(std::string_view pattern, std::initializer_list<Arg> args);

    // Typed front door: texts, whole numbers and reals in the order the pattern names them.
    template <class... A>
    static std::string fill(std::string_view pattern, const A&... args) {
        return format(pattern, {to_arg(args)...});
    }

  private:
    template <class T>
    static Arg to_arg(const T& v) {
        if constexpr (std::is_same_v<T, bool>) {
            return Arg(int64_t(v ? 1 : 0));
        } else if constexpr (std::is_integral_v<T>) {
            return Arg(int64_t(v));
        } else if constexpr (std::is_floating_point_v<T>) {
            return Arg(double(v));
        } else {
            return Arg(std::string_view(v));
        }
    }
};
