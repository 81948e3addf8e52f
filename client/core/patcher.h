#pragma once
#include <cstdint>
#include <string>

// The first service of the program: before any table, screen or art is read, it mounts a
// downloaded update pack over the data root when the pack is newer than the app, made for it and
// signed with the build's update key; any other pack is deleted. Other code reads `apk_build`.
class Patcher {
  public:
    static constexpr const char* DIR = "update";
    static constexpr const char* PACK = "update/game.zip";
    static constexpr const char* SIG = "update/game.zip.sig";
    static constexpr const char* META = "update/meta.json";
    static constexpr const char* BUILD_FILE = "client/config/build.json";
    // No pack at rest larger than this is looked at (a sparse file would take the start).
    static constexpr int64_t MAX_PACK_BYTES = 512ll * 1024 * 1024;

    // Does all the work at once: reads the app build, then mounts or deletes the pack.
    // `public_key_hex` is the Ed25519 key packs are verified with (the build setting by default).
    static void run(const std::string& public_key_hex);
    static void run();

    // The app's own build number, read before any pack is mounted (0 by default).
    static int64_t apk_build() { return _apk_build; }
    // The text a pack's signature covers after its bytes: its build and minimum app build, so
    // that a signed pack cannot be replayed under other numbers.
    static std::string signed_suffix(int64_t build, int64_t apk_min);
    // The build number the build file gives now (a mounted pack may carry its own).
    static int64_t read_build_file();
    // Deletes the pack, its signature and meta.json.
    static void delete_pack();

  private:
    static inline int64_t _apk_build = 0;
};
