#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ResourcePack;

// The two roots every file lives under. The data root is read-only: game paths such as
// "shared/data/items.json" or "client/config/server.json" are relative to it, and a mounted
// overlay (an update pack) shadows its files by path. The per-user root is writable and holds
// the player's small files ("session.cfg", "explored/…"). Paths that leave their root are refused.
class Vfs {
  public:
    static Vfs& instance();

    // The data root (the source tree in a source build, unless VELDRUN_DATA_DIR overrides it).
    void set_data_root(std::filesystem::path root);
    const std::filesystem::path& data_root() const { return _data_root; }
    // The per-user root (XDG data home, unless VELDRUN_USER_DIR overrides it); created on use.
    void set_user_root(std::filesystem::path root);
    const std::filesystem::path& user_root() const { return _user_root; }

    // Mounts a pack whose entries shadow data-root files by path (nullptr unmounts). Readers on
    // worker threads keep the pack they started with.
    void mount(std::shared_ptr<ResourcePack> pack);
    bool has_mount() const { return static_cast<bool>(_mounted()); }

    // Normalises a relative game path ("a/./b/../c" -> "a/c"); nothing when it is absolute,
    // empty, or climbs above its root.
    static std::optional<std::string> normalize(std::string_view path);

    // Whole-file reads of the data root (through the mounted pack first).
    std::optional<std::string> read_data(std::string_view path) const;
    bool data_exists(std::string_view path) const;
    // The real file behind a data path when it is a plain file (not inside a pack).
    std::optional<std::filesystem::path> data_file(std::string_view path) const;
    // Names of the entries in a data folder (files of the pack included), sorted.
    std::vector<std::string> list_data(std::string_view dir) const;

    // The absolute location of a per-user path; nothing when the path is refused.
    std::optional<std::filesystem::path> user_file(std::string_view path) const;
    // A per-user file, never through a link and only when it is a plain file of at most
    // max_bytes: those files are ours, and a link or device put in their place is not.
    std::optional<std::string> read_user(std::string_view path,
                                         size_t max_bytes = 64u * 1024u * 1024u) const;
    // Creates the per-user folder and the folder of that path under it, owner-only (the files
    // name the character and the zone). True when the folder is there.
    bool make_user_dir(std::string_view path) const;
    bool user_exists(std::string_view path) const;
    // Writes through a temporary file that is renamed into place; owner_only makes the file
    // readable by its owner alone (secrets). Parent folders are created.
    bool write_user(std::string_view path, std::string_view bytes, bool owner_only = false) const;
    bool remove_user(std::string_view path) const;

    // Atomic write of any file (temporary file + rename).
    static bool write_file_atomic(const std::filesystem::path& file, std::string_view bytes,
                                  bool owner_only);
    static std::optional<std::string> read_file(const std::filesystem::path& file,
                                                size_t max_bytes = 256u * 1024u * 1024u);
    // The same, refusing a link in the file's own place and anything but a plain file.
    static std::optional<std::string> read_file_no_follow(const std::filesystem::path& file,
                                                          size_t max_bytes);

  private:
    Vfs();
    std::shared_ptr<ResourcePack> _mounted() const;

    std::filesystem::path _data_root;
    std::filesystem::path _user_root;
    mutable std::mutex _mount_mutex;
    std::shared_ptr<ResourcePack> _pack;
};
