#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A read-only set of files by game path that can be mounted over the data root.
class ResourcePack {
  public:
    virtual ~ResourcePack() = default;
    virtual std::optional<std::string> read(std::string_view path) const = 0;
    virtual bool contains(std::string_view path) const = 0;
    // Every path the pack holds.
    virtual std::vector<std::string> paths() const = 0;
};
