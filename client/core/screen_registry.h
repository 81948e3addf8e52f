#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class Node;
class ScreenResource;

// The screens of the client by their paths (the screen constants of Account): for each, the
// code that builds it and, for a screen worth warming ahead of time, the code that reads and
// decodes what it needs. Filled once at start by the screens themselves (Screens::install);
// Account asks it for every screen change. Main thread only.
class ScreenRegistry {
  public:
    // Reads and decodes what a screen needs; runs on a worker thread (or on the spot), so it
    // touches no game state. nullptr (or a throw) means it failed.
    using Loader = std::function<std::shared_ptr<ScreenResource>()>;
    // Builds the screen, main thread; the resource is the loader's (nullptr without a loader).
    using Builder = std::function<std::unique_ptr<Node>(std::shared_ptr<ScreenResource>)>;

    struct Entry {
        Builder build;
        Loader load;  // empty: nothing to read ahead
    };

    static ScreenRegistry& instance();

    // Registers the screen at that path (replacing an earlier entry).
    void add(std::string path, Entry entry);
    // The entry of that path, or nullptr.
    const Entry* find(std::string_view path) const;
    bool has(std::string_view path) const { return find(path) != nullptr; }
    // Forgets every entry (tests).
    void clear();

  private:
    std::map<std::string, Entry, std::less<>> _entries;
};
