#pragma once
#include <string>
#include <string_view>

#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/io/json.h"
#include "engine/net/net_types.h"
#include "engine/net/session.h"

// Whether the signed-in character meets a help guide for the first time. The flags live in the
// preferences file (section "tutoriais", key "<who>:<guide>") and are mirrored to one storage
// object of the user on the game server, so a guide seen on one device is not shown again on
// another. No instances. Main thread only; the answer may wait on the server, so a caller
// checks afterwards that its screen still exists.
class GuideSeen {
  public:
    static constexpr std::string_view SECTION = "tutoriais";
    static constexpr std::string_view COLLECTION = "prefs";
    static constexpr std::string_view KEY = "tutoriais_vistos";

    // True when the guide is to be shown now; the local flag is set before any wait.
    static Task<bool> first_time(std::string guide_id);
    // "<who>:<guide>", who being the character's id, else its name; "" without either.
    static std::string flag_key(const Json& character, std::string_view guide_id);

  private:
    // One server read-merge-write at a time, so that two guides opened together do not drop
    // each other's key.
    static Task<bool> _server_first_time(std::string key);
    struct Turn {
        bool held = true;
        Turn() = default;
        Turn(Turn&& o) noexcept : held(o.held) { o.held = false; }
        Turn(const Turn&) = delete;
        ~Turn() { release(); }
        // Lets the next caller in (once).
        void release();
    };
    // The write goes on after the answer and holds the turn until it is done (or dropped).
    static Task<void> _write(Session session, StorageWrite w, Turn turn);
    static inline bool _busy = false;
    static inline Signal<> _idle;
};
