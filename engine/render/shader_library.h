#pragma once
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

// Finds shader programs by name: the text of "<root>/<name>.glsl" (root "client/shaders").
// A name outside [A-Za-z0-9_-]+ or a missing file gives nothing, logged once per name.
// Used on the main thread.
class ShaderLibrary {
  public:
    using Reader = std::function<std::optional<std::string>(const std::string& path)>;

    // The library of the run.
    static ShaderLibrary& shared();

    // The program text of the name; nothing when it is missing.
    std::optional<std::string> source(const std::string& name);
    // Folder searched (relative to the data root or absolute).
    void set_root(std::string root);
    const std::string& root() const { return _root; }
    // Replaces how files are read (default: the file system). Clears the cache.
    void set_reader(Reader reader);
    // Logs a failure of the named program once; later calls for the same name stay silent.
    void report_once(const std::string& name, const std::string& what);
    // Forgets cached texts and the names already reported.
    void clear();

    static bool valid_name(const std::string& name);

  private:
    std::string _root = "client/shaders";
    Reader _reader;
    std::map<std::string, std::optional<std::string>> _cache;
    std::set<std::string> _reported;
};
