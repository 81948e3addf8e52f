#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Whole-buffer gzip decompression for files such as the gzip copies of zone maps.
class Gzip {
  public:
    static constexpr size_t DEFAULT_MAX_BYTES = 64u * 1024u * 1024u;

    // The decompressed bytes of a gzip stream (concatenated members included); nothing when the
    // input is not gzip, is damaged or cut short, or would decompress to more than max_bytes.
    static std::optional<std::string> inflate(std::string_view gz,
                                              size_t max_bytes = DEFAULT_MAX_BYTES);
    // The same for a whole file.
    static std::optional<std::string> inflate_file(const std::filesystem::path& file,
                                                   size_t max_bytes = DEFAULT_MAX_BYTES);
};
