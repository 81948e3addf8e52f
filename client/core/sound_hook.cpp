/*
 * Passes sound names to one replaceable function, doing nothing while none is set.
 */
#include "client/core/sound_hook.h"

#include <utility>

namespace {
SoundHook::Fn& player() {
    static SoundHook::Fn fn;
    return fn;
}
}  // namespace

void SoundHook::set(Fn fn) {
    player() = std::move(fn);
}

void SoundHook::play(const std::string& name) {
    // The copy keeps the function alive if it calls set() while running.
    const Fn fn = player();
    if (fn) fn(name);
}
