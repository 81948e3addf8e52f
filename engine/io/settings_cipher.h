#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Seals bytes under a pass phrase for files that hold secrets: the key comes from the phrase
// and a random salt (Argon2id), the bytes are encrypted and authenticated (XSalsa20-Poly1305).
// Layout: "VLDSEAL1", salt (16 bytes), nonce (24), sealed bytes (16-byte tag first).
class SettingsCipher {
  public:
    static constexpr size_t OVERHEAD = 8 + 16 + 24 + 16;

    // The sealed form, with a fresh salt and nonce; "" when sealing failed.
    static std::string seal(std::string_view plain, std::string_view phrase);
    // The bytes, or nothing when the phrase is wrong or the sealed form is damaged.
    static std::optional<std::string> open(std::string_view sealed, std::string_view phrase);
};
