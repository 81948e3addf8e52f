#pragma once
#include "client/core/game_data.h"
#include "engine/core/log.h"
#include "engine/io/vfs.h"
#include "veldrun/build_settings.h"

// The sample tables of the source tree, loaded once for the benchmarks that need the game's
// data; only errors are logged, so a run prints its figures alone.
inline void load_sample_data() {
    static const bool ready = [] {
        Vfs::instance().set_data_root(VELDRUN_SOURCE_DIR);
        Log::set_level(Log::Level::ERROR);
        GameData::instance().load();
        return true;
    }();
    (void)ready;
}
