#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/io/json_reader.h"

// Every record and table is one of these: an ordered object, so that outgoing bodies keep the
// order their keys were set in.
using Json = nlohmann::ordered_json;

// Reading JSON that comes from outside: never throws, linear in the text's size, bounded in
// depth, size, keys per object and values per document.
class JsonIo {
  public:
    static constexpr int MAX_DEPTH = 64;
    static constexpr size_t DEFAULT_MAX_BYTES = 16u * 1024u * 1024u;

    // The parsed document, or nothing when the text is malformed, nested deeper than
    // MAX_DEPTH, longer than max_bytes or past the default key and value caps. A document
    // refused for a cap (not for being malformed) is logged, at most once a second.
    static std::optional<Json> parse(std::string_view text, size_t max_bytes = DEFAULT_MAX_BYTES);
    static std::optional<Json> parse(std::string_view text, const JsonLimits& limits);
    // The parsed document when it is an object, else nothing.
    static std::optional<Json> parse_object(std::string_view text,
                                            size_t max_bytes = DEFAULT_MAX_BYTES);
    // Compact text; invalid UTF-8 in strings is replaced rather than thrown on.
    static std::string dump(const Json& j);
    static std::string dump_pretty(const Json& j, int indent = 2);
    // Whether the text nests no deeper than max_depth (strings are skipped).
    static bool depth_ok(std::string_view text, int max_depth = MAX_DEPTH);
};

// Typed readers: a missing key, a non-object record or a value of the wrong type gives the
// default. Numbers convert between whole and real at the read (reals truncate toward zero and
// clamp to the 64-bit range; NaN gives the default).
const Json& jempty();
bool jhas(const Json& rec, std::string_view key);
const Json& jget(const Json& rec, std::string_view key);
int64_t jint(const Json& rec, std::string_view key, int64_t def = 0);
double jnum(const Json& rec, std::string_view key, double def = 0.0);
bool jbool(const Json& rec, std::string_view key, bool def = false);
std::string jstr(const Json& rec, std::string_view key, std::string_view def = "");
// The object (or array) under the key, or an empty one of that kind.
const Json& jobj(const Json& rec, std::string_view key);
const Json& jarr(const Json& rec, std::string_view key);

// The same conversions for a bare value.
int64_t as_int(const Json& v, int64_t def = 0);
double as_num(const Json& v, double def = 0.0);
bool as_bool(const Json& v, bool def = false);
std::string as_str(const Json& v, std::string_view def = "");
bool is_number(const Json& v);
