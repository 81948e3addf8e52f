#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/resource_pack.h"

struct zip;

// A read-only pack over a zip archive (an update pack), mounted with Vfs::mount. Entries are
// looked up by their normalised game path. An archive with any entry whose name is absolute,
// climbs with "..", holds a backslash or a NUL, or repeats another entry's path is refused
// whole: a pack is trusted all or nothing. Reads may come from several threads.
class ZipPack : public ResourcePack {
  public:
    static constexpr size_t MAX_ENTRY_BYTES = 256u * 1024u * 1024u;
    static constexpr size_t MAX_ENTRIES = 200000;
    // The central directory read whole to check its names: entries of long names fit.
    static constexpr uint64_t MAX_DIRECTORY_BYTES = 64u * 1024u * 1024u;

    // The opened pack, or nullptr (logged) when the file is not a readable zip archive or any
    // entry is refused.
    static std::shared_ptr<ZipPack> open(const std::filesystem::path& file);
    // The same over an open plain file (read from its start; the descriptor stays the
    // caller's), so that what was checked and what is mounted are one file. `name` is for the
    // log.
    static std::shared_ptr<ZipPack> open_fd(int fd, const std::string& name);
    // Whether every name stored in the archive's central directory is free of NUL bytes:
    // libzip hands names out as C strings, cut at the first NUL, so only the stored lengths
    // show one. False too when the directory cannot be found or is malformed.
    static bool stored_names_ok(int fd, uint64_t size);
    ~ZipPack() override;
    ZipPack(const ZipPack&) = delete;
    ZipPack& operator=(const ZipPack&) = delete;

    // The whole entry; nothing when missing, unreadable or larger than MAX_ENTRY_BYTES.
    std::optional<std::string> read(std::string_view path) const override;
    bool contains(std::string_view path) const override;
    std::vector<std::string> paths() const override;

    // Whether an entry name may appear in a pack (see above); directories end with "/".
    static bool entry_name_ok(std::string_view name);

  private:
    ZipPack() = default;
    mutable std::mutex _mutex;
    struct zip* _zip = nullptr;
    std::map<std::string, uint64_t, std::less<>> _index;
};
