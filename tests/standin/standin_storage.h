#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "engine/io/json.h"
#include "tests/standin/standin_outcome.h"

// The stand-in's storage objects, in memory, with the server's read permissions, version
// checks and all-or-nothing batches. Not thread-safe: the server locks.
class StandinStorage {
  public:
    struct Object {
        std::string collection;
        std::string key;
        std::string user_id;
        std::string value;
        std::string version;
        int permission_read = 1;
        int permission_write = 1;
        int64_t create_time = 0;
        int64_t update_time = 0;
    };

    // POST /v2/storage: {"object_ids":[…]} read as the caller.
    StandinOutcome read(const std::string& caller, const Json& body) const;
    // PUT /v2/storage: {"objects":[…]} written as the caller.
    StandinOutcome write(const std::string& caller, const Json& body, int64_t now_s);

    // Stores an object directly (an empty user id is the system owner).
    void put(Object object);
    std::optional<Object> get(const std::string& collection, const std::string& key,
                              const std::string& user_id) const;

  private:
    using Key = std::tuple<std::string, std::string, std::string>;
    std::map<Key, Object> _objects;
};
