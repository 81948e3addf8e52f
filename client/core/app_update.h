#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/patcher.h"
#include "engine/core/pending.h"
#include "engine/core/task.h"

class HttpClient;
class Node;
class UpdateWindow;

// The update check of public phone builds outside the store, run by the boot screen at every
// start: it asks the feed on the public game-server host whether a newer build exists, then
// either downloads and checks the new content pack (mounted by Patcher at the next start, after
// a restart) or, when the new build needs a new app, points the player to its download page.
// A class of class-level operations that keeps no state of its own between checks.
class AppUpdate {
  public:
    AppUpdate() = delete;

    static constexpr std::string_view PUBLIC_CONFIG_PATH = "client/config/server_public.json";
    static constexpr std::string_view FEED_PATH = "/apk_version.json";
    static constexpr std::string_view PAGE_PATH = "/baixar";
    // The partial files beside the pack and its signature while they are being fetched.
    static constexpr std::string_view PART_SUFFIX = ".part";
    // The signature of a pack is served at the pack's address followed by this.
    static constexpr std::string_view SIG_SUFFIX = ".sig";

    static constexpr int64_t FEED_TIMEOUT_MS = 10000;
    // A download fails when no byte came for this long, when it is slower than the minimum
    // rate over a window, or when the whole of it takes longer than the deadline.
    static constexpr int64_t IDLE_TIMEOUT_MS = 30000;
    static constexpr int64_t DOWNLOAD_TIMEOUT_MS = 30 * 60 * 1000;
    static constexpr int64_t MIN_BYTES_PER_S = 2048;
    static constexpr int64_t RATE_WINDOW_MS = 20000;
    // No pack is larger than this, whatever the feed or the server announce; one with a known
    // size may come this much past it (a feed written before the pack's last rebuild).
    static constexpr int64_t MAX_PACK_BYTES = Patcher::MAX_PACK_BYTES;
    static constexpr int64_t SIZE_MARGIN_BYTES = 4ll * 1024 * 1024;
    static constexpr double POLL_SECONDS = 0.25;
    static constexpr double RESTART_SECONDS = 1.5;
    // Largest feed and signature answers read.
    static constexpr size_t MAX_FEED_BYTES = 64u * 1024u;
    static constexpr size_t MAX_SIG_BYTES = 4096u;
    // The result code shown when the pack came whole but did not verify (after the HTTP
    // client's own codes).
    static constexpr int RESULT_INVALID_PACK = 10;

    // Time-outs and the key packs are verified with; tests shorten the waits and bring a key.
    struct Limits {
        int64_t feed_timeout_ms = FEED_TIMEOUT_MS;
        int64_t idle_timeout_ms = IDLE_TIMEOUT_MS;
        // Hex Ed25519 public key; "" means the build's own.
        std::string public_key_hex;
        int64_t download_timeout_ms = DOWNLOAD_TIMEOUT_MS;
        int64_t min_bytes_per_s = MIN_BYTES_PER_S;
        int64_t rate_window_ms = RATE_WINDOW_MS;
        int64_t max_pack_bytes = MAX_PACK_BYTES;
    };
    static void set_limits(Limits limits);
    static const Limits& limits();

    // Asks the feed and acts on it. Nothing when it shows nothing (the caller goes on at once);
    // otherwise it has shown a window above every screen and gives an event that happens once
    // the caller may go on: at the end of a pack download, whatever its outcome; never for the
    // new-app window, which cannot be closed. The request dies with the caller's task.
    static Task<std::optional<PendingDone>> check(Node* parent);

    // The build number of the build file as it reads now (a mounted pack may bring its own).
    static int64_t local_build();

    // The feed's base address from the public server address file ("https://host"), or
    // nothing when the file is missing or not an object.
    static std::optional<std::string> base_address();

  private:
    static Task<void> _download(UpdateWindow* window, std::string url, int64_t build,
                                int64_t apk_min, int64_t size_hint, PendingDone released);
    static void _show_new_app(Node* holder, std::string page);
    static std::shared_ptr<HttpClient> _http();
};
