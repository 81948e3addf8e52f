#pragma once
#include <cstdint>
#include <string_view>

// A stable string hash: the same text gives the same number on every run, build and platform
// (64-bit FNV-1a over the bytes). Never negative, so "modulo n" picks are always in range.
// Not for secrets or for tables an attacker fills.
class StringHash {
  public:
    static constexpr uint64_t of(std::string_view text) {
        uint64_t h = 0xcbf29ce484222325ull;
        for (char c : text) {
            h ^= static_cast<unsigned char>(c);
            h *= 0x100000001b3ull;
        }
        return h;
    }
};
