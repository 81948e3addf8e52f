#pragma once
#include "client/core/game_data.h"
#include "engine/core/log.h"
#include "engine/io/vfs.h"
#include "veldrun/build_settings.h"

// The sample tables of the source tree, loaded anew by each benchmark that needs the game's
// data: the benchmarks run in any order, and another one may have emptied or replaced them.
// Only errors are logged, so a run prints its figures alone.
inline void load_sample_data() {
    Vfs::instance().set_data_root(VELDRUN_SOURCE_DIR);
    Log::set_level(Log::Level::ERROR);
    GameData::instance().load();
}
