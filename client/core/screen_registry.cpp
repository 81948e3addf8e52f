/*
 * Keeps one map from path to entry for the run; pointers from find() survive later add() calls but
 * not clear().
 */
#include "client/core/screen_registry.h"

#include <utility>

ScreenRegistry& ScreenRegistry::instance() {
    static ScreenRegistry registry;
    return registry;
}

void ScreenRegistry::add(std::string path, Entry entry) {
    _entries[std::move(path)] = std::move(entry);
}

const ScreenRegistry::Entry* ScreenRegistry::find(std::string_view path) const {
    auto it = _entries.find(path);
    return it == _entries.end() ? nullptr : &it->second;
}

void ScreenRegistry::clear() {
    _entries.clear();
}
