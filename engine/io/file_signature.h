#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Ed25519 signatures over a whole file followed by a short text (the pre-hashed multi-part
// form, so that large files are streamed rather than held in memory).
class FileSignature {
  public:
    static constexpr size_t PUBLIC_KEY_BYTES = 32;
    static constexpr size_t SECRET_KEY_BYTES = 64;
    static constexpr size_t SIGNATURE_BYTES = 64;

    // Whether `signature` (raw bytes) signs the file's bytes followed by `suffix`, under the
    // public key given as 64 hexadecimal digits. Any malformed input is simply "not valid".
    static bool verify(const std::filesystem::path& file, std::string_view suffix,
                       std::string_view signature, std::string_view public_key_hex);
    // The same over an open file, read from its start; its offset is left alone.
    static bool verify_fd(int fd, std::string_view suffix, std::string_view signature,
                          std::string_view public_key_hex);
    // Signs the file's bytes followed by `suffix` with a raw 64-byte secret key.
    static std::optional<std::string> sign(const std::filesystem::path& file,
                                           std::string_view suffix, std::string_view secret_key);
    // A fresh key pair: {public key as hex, raw secret key}.
    static std::pair<std::string, std::string> generate_keypair();
};
