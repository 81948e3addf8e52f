/*
 * Wraps the JSON reader and adds forgiving access to the values it yields. Parsing passes text and
 * limits to JsonReader and logs refusals other than syntax errors at a bounded rate. The keyed
 * getters all look a key up through jget, which answers with a shared null when there is nothing
 * to find, and then convert or fall back to a default. Lookups can therefore be chained without
 * checking each step.
 */
#include "engine/io/json.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/log.h"

namespace {

// A hostile peer may send capped documents in a flood: one line a second says enough.
void log_refusal(JsonReader::Fault fault, size_t bytes) {
    // Half the minimum is old enough to let the first refusal through, while now - last still fits
    // in 64 bits.
    static std::atomic<int64_t> last_ms{std::numeric_limits<int64_t>::min() / 2};
    static std::atomic<int64_t> quiet{0};
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    int64_t last = last_ms.load();
    // When several threads pass the time test together, the exchange lets one of them write and
    // the rest are counted. Five refusals within a second give one line; the next line after that
    // second mentions the other four.
    if (now - last < 1000 || !last_ms.compare_exchange_strong(last, now)) {
        ++quiet;
        return;
    }
    const int64_t skipped = quiet.exchange(0);
    std::string line = "JsonIo: documento recusado (" + std::string(JsonReader::fault_name(fault)) +
                       ", " + std::to_string(bytes) + " bytes)";
    if (skipped > 0) line += "; mais " + std::to_string(skipped) + " recusados antes";
    Log::error(line);
}

}  // namespace

// Counts brackets in one pass without recursion: "[[1]]" reaches 2. It does not check that
// brackets match or that the text is valid JSON.
bool JsonIo::depth_ok(std::string_view text, int max_depth) {
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') {
                // Skips the escaped character, so that \" does not end the string.
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_depth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

std::optional<Json> JsonIo::parse(std::string_view text, size_t max_bytes) {
    JsonLimits limits;
    limits.max_bytes = max_bytes;
    return parse(text, limits);
}

std::optional<Json> JsonIo::parse(std::string_view text, const JsonLimits& limits) {
    JsonReader::Fault fault = JsonReader::Fault::NONE;
    auto doc = JsonReader::read(text, limits, &fault);
    if (!doc && fault != JsonReader::Fault::SYNTAX) log_refusal(fault, text.size());
    return doc;
}

std::optional<Json> JsonIo::parse_object(std::string_view text, size_t max_bytes) {
    auto j = parse(text, max_bytes);
    if (!j || !j->is_object()) return std::nullopt;
    return j;
}

std::string JsonIo::dump(const Json& j) {
    // An indent of -1 gives a single line without added blanks.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string JsonIo::dump_pretty(const Json& j, int indent) {
    return j.dump(indent, ' ', false, Json::error_handler_t::replace);
}

const Json& jempty() {
    static const Json empty;
    return empty;
}

bool jhas(const Json& rec, std::string_view key) {
    return rec.is_object() && rec.find(key) != rec.end();
}

// The result refers into rec, or to the shared null, so it must not be used after rec is changed
// or destroyed.
const Json& jget(const Json& rec, std::string_view key) {
    if (!rec.is_object()) return jempty();
    auto it = rec.find(key);
    return it == rec.end() ? jempty() : *it;
}

bool is_number(const Json& v) {
    return v.is_number();
}

int64_t as_int(const Json& v, int64_t def) {
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                   ? std::numeric_limits<int64_t>::max()
                   : static_cast<int64_t>(u);
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // NaN fails both comparisons below and would reach the cast, which is undefined for it.
        if (std::isnan(d)) return def;
        // The bound lies a little under 2^63 (about 9.223e18), so the cast never sees a value out
        // of range. Within the bounds the fraction is dropped: -2.7 gives -2.
        if (d >= 9.2e18) return std::numeric_limits<int64_t>::max();
        if (d <= -9.2e18) return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(d);
    }
    return def;
}

double as_num(const Json& v, double def) {
    if (v.is_number()) {
        const double d = v.get<double>();
        return std::isnan(d) ? def : d;
    }
    return def;
}

bool as_bool(const Json& v, bool def) {
    return v.is_boolean() ? v.get<bool>() : def;
}

std::string as_str(const Json& v, std::string_view def) {
    return v.is_string() ? v.get<std::string>() : std::string(def);
}

int64_t jint(const Json& rec, std::string_view key, int64_t def) {
    return as_int(jget(rec, key), def);
}

double jnum(const Json& rec, std::string_view key, double def) {
    return as_num(jget(rec, key), def);
}

bool jbool(const Json& rec, std::string_view key, bool def) {
    return as_bool(jget(rec, key), def);
}

std::string jstr(const Json& rec, std::string_view key, std::string_view def) {
    return as_str(jget(rec, key), def);
}

const Json& jobj(const Json& rec, std::string_view key) {
    // A static object, so the returned reference stays valid after the call; jarr does the same
    // with an array.
    static const Json empty_object = Json::object();
    const Json& v = jget(rec, key);
    return v.is_object() ? v : empty_object;
}

const Json& jarr(const Json& rec, std::string_view key) {
    static const Json empty_array = Json::array();
    const Json& v = jget(rec, key);
    return v.is_array() ? v : empty_array;
}
