#pragma once

#include "engine/core/signal.h"

// The global bus of start-up events. It carries one signal, emitted by GameData when every
// shared data table has been loaded.
class EventBus {
  public:
    static EventBus& instance();

    // Emitted once at the end of each load of the data tables.
    Signal<> data_loaded;

  private:
    EventBus() = default;
};
