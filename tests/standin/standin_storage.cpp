/*
 * Keeps JSON objects in one map keyed by collection, key and owner. Client requests go through
 * read and write, which check ids, permissions and versions and answer with a StandinOutcome,
 * while put and get reach the map directly and skip those checks. A write builds its result in a
 * copy that replaces the map only at the end. Versions made here are the MD5 of the value text, so
 * equal text gives an equal version.
 */
#include "tests/standin/standin_storage.h"

#include <cctype>

#include "tests/standin/standin_codec.h"

namespace {
// Builds the full object for a read, or with with_value false the ack of a write, which has
// neither value nor permissions.
Json object_json(const StandinStorage::Object& o, bool with_value) {
    // Zero values are left out, as the server does.
    Json j = Json::object();
    j["collection"] = o.collection;
    j["key"] = o.key;
    j["user_id"] = o.user_id;
    if (with_value && !o.value.empty()) j["value"] = o.value;
    j["version"] = o.version;
    if (with_value && o.permission_read != 0) j["permission_read"] = o.permission_read;
    if (with_value && o.permission_write != 0) j["permission_write"] = o.permission_write;
    j["create_time"] = StandinCodec::rfc3339(o.create_time);
    j["update_time"] = StandinCodec::rfc3339(o.update_time);
    return j;
}

// The first character that is not white space decides: "[1]" fails before any parsing, and empty
// or blank text falls through to false.
bool is_object_text(const std::string& v) {
    for (char c : v) {
        // The cast matters because isspace is undefined for negative values, which UTF-8 bytes
        // give where char is signed.
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        return c == '{' && JsonIo::parse_object(v).has_value();
    }
    return false;
}
}  // namespace

StandinOutcome StandinStorage::read(const std::string& caller, const Json& body) const {
    Json found = Json::array();
    for (const auto& id : jarr(body, "object_ids")) {
        const std::string collection = jstr(id, "collection");
        const std::string key = jstr(id, "key");
        std::string user = jstr(id, "user_id");
        if (collection.empty() || key.empty())
            return StandinOutcome::error(
                3, "Invalid collection or key value supplied. They must be set.");
        if (user.empty()) {
            // No owner means the system owner, not the caller.
            user = StandinCodec::NIL_UUID;
        } else if (!StandinCodec::is_uuid(user)) {
            return StandinOutcome::error(3, "Invalid user ID - make sure user ID is a valid UUID.");
        }
        auto it = _objects.find({collection, key, user});
        // An unknown object is skipped without an error, whereas an invalid id above fails the
        // whole request.
        if (it == _objects.end()) continue;
        const Object& o = it->second;
        // 2 lets anyone read and 1 only the owner; 0 hides the object from its owner too.
        if (o.permission_read == 2 || (o.permission_read == 1 && o.user_id == caller))
            found.push_back(object_json(o, true));
    }
    Json out = Json::object();
    if (!found.empty()) out["objects"] = std::move(found);
    return StandinOutcome::success(std::move(out));
}

StandinOutcome StandinStorage::write(const std::string& caller, const Json& body, int64_t now_s) {
    auto next = _objects;  // one transaction: a rejected object leaves everything as it was
    Json acks = Json::array();
    for (const auto& w : jarr(body, "objects")) {
        Object o;
        o.collection = jstr(w, "collection");
        o.key = jstr(w, "key");
        o.user_id = caller;
        o.value = jstr(w, "value");
        const std::string version = jstr(w, "version");
        o.permission_read = static_cast<int>(jint(w, "permission_read", 1));
        o.permission_write = static_cast<int>(jint(w, "permission_write", 1));
        if (o.collection.empty() || o.key.empty())
            return StandinOutcome::error(
                3, "Invalid collection or key value supplied. They must be set.");
        if (!is_object_text(o.value))
            return StandinOutcome::error(3, "Value must be a JSON object.");
        if (o.permission_read < 0 || o.permission_read > 2)
            return StandinOutcome::error(
                3, "Invalid Read permission supplied. It must be either 0, 1 or 2.");
        if (o.permission_write < 0 || o.permission_write > 1)
            return StandinOutcome::error(
                3, "Invalid Write permission supplied. It must be either 0 or 1.");
        const Key k{o.collection, o.key, o.user_id};
        // Looks in the copy, so later entries see earlier ones: two entries for the same new key,
        // both with version "*", fail at the second.
        auto it = next.find(k);
        if (version == "*" && it != next.end())
            return StandinOutcome::error(3, "Storage write rejected - version check failed.");
        // A given version must match the stored one, so it also fails when the object does not
        // exist. An empty version skips the check.
        if (!version.empty() && version != "*" &&
            (it == next.end() || it->second.version != version))
            return StandinOutcome::error(3, "Storage write rejected - version check failed.");
        // Permission 0 locks the object against its owner as well; put can still replace it.
        if (it != next.end() && it->second.permission_write == 0)
            return StandinOutcome::error(3, "Storage write rejected - permission denied.");
        o.version = StandinCodec::md5_hex(o.value);
        o.create_time = it != next.end() ? it->second.create_time : now_s;
        o.update_time = now_s;
        // The ack has to be built before the next line moves the object away.
        acks.push_back(object_json(o, false));
        next[k] = std::move(o);
    }
    _objects = std::move(next);
    Json out = Json::object();
    if (!acks.empty()) out["acks"] = std::move(acks);
    return StandinOutcome::success(std::move(out));
}

// Replaces any object under the same key whole, keeping the version, permissions and times it is
// given; only an empty owner or version is filled in.
void StandinStorage::put(Object object) {
    if (object.user_id.empty()) object.user_id = StandinCodec::NIL_UUID;
    if (object.version.empty()) object.version = StandinCodec::md5_hex(object.value);
    Key k{object.collection, object.key, object.user_id};
    _objects[k] = std::move(object);
}

std::optional<StandinStorage::Object> StandinStorage::get(const std::string& collection,
                                                          const std::string& key,
                                                          const std::string& user_id) const {
    // Maps an empty owner as put does, so an object stored without one is found with "".
    auto it = _objects.find({collection, key, user_id.empty() ? StandinCodec::NIL_UUID : user_id});
    if (it == _objects.end()) return std::nullopt;
    return it->second;
}
