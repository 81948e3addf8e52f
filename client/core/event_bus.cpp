/*
 * Builds the single bus on first use; later calls share it.
 */
#include "client/core/event_bus.h"

EventBus& EventBus::instance() {
    static EventBus bus;
    return bus;
}
