#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// Writes zip archives for tests (names stored exactly as given; a name ending in "/" is a
// folder entry).
class ZipWriter {
  public:
    using Entries = std::vector<std::pair<std::string, std::string>>;
    // Writes the archive to path; false when libzip refused it.
    static bool write(const std::filesystem::path& path, const Entries& entries,
                      bool store = false);
};
