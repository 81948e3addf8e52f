/*
 * Turns the server's JSON messages into IncomingEnvelope values and builds the outgoing ones.
 * parse() reads the cid, then passes the body of the first other key to the reader for that kind.
 * A reader fills its part of the envelope and reports a refusal through fail(), upon which parse()
 * returns nothing and leaves the reason in why. Join and leave messages are built as Json objects,
 * while match data is put together as text.
 */
#include "engine/net/envelope.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "engine/io/json.h"
#include "engine/net/base64.h"

namespace {

// A JSON string literal of s (the envelopes are built by hand: they are small and hot).
void append_quoted(std::string& out, std::string_view s) {
    // The serialiser supplies the quotes and the escapes, so a quote inside s cannot end the
    // literal early.
    out.append(JsonIo::dump(Json(std::string(s))));
}

// 64-bit integers come as JSON strings, but numbers are accepted too.
std::optional<int64_t> read_int64(const Json& v) {
    // Null reads as 0, and so does an empty string below; nullopt is kept for values that cannot
    // be read as a number.
    if (v.is_null()) return 0;
    if (v.is_number_integer() || v.is_number_unsigned() || v.is_number_float()) return as_int(v);
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if (s.empty()) return 0;
        int64_t n = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        // The whole string has to be used up: "12x" stops at the x and is refused, as is a number
        // too large for 64 bits.
        if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
        return n;
    }
    return std::nullopt;
}

// Text fields: strings as they are; anything else (a JSON object where text was expected, from
// an older server) as its JSON text; null or missing as "".
std::string read_text(const Json& rec, std::string_view key) {
    const Json& v = jget(rec, key);
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return "";
    return JsonIo::dump(v);
}

Presence read_presence(const Json& p) {
    return Presence{jstr(p, "user_id"), jstr(p, "session_id"), jstr(p, "username")};
}

// Always false, so that a reader can record the reason and return in one statement. why may be
// null when the caller does not want it.
bool fail(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return false;
}

bool read_match(const Json& m, Match& out, std::string* why) {
    if (!m.is_object()) return fail(why, "match is not an object");
    out.match_id = jstr(m, "match_id");
    out.authoritative = jbool(m, "authoritative");
    out.label = jstr(m, "label");
    // An element that is not an object is passed over; it does not cost the rest of the match.
    for (const auto& p : jarr(m, "presences")) {
        if (p.is_object()) out.presences.push_back(read_presence(p));
    }
    out.self = read_presence(jobj(m, "self"));
    return true;
}

bool read_match_data(const Json& m, MatchState& out, std::string* why) {
    if (!m.is_object()) return fail(why, "match_data is not an object");
    out.match_id = jstr(m, "match_id");
    // The op code and the data are strict, and a bad one refuses the message. A presence of the
    // wrong type is merely left at its default.
    auto op = read_int64(jget(m, "op_code"));
    if (!op) return fail(why, "op_code is not an integer");
    out.op_code = *op;
    const Json& data = jget(m, "data");
    // The payload is stored as decoded bytes. Null data is accepted and leaves out.data as it was.
    if (data.is_string()) {
        auto bytes = Base64::decode(data.get_ref<const std::string&>());
        if (!bytes) return fail(why, "data is not base64");
        out.data = std::move(*bytes);
    } else if (!data.is_null()) {
        return fail(why, "data is not a string");
    }
    const Json& presence = jget(m, "presence");
    if (presence.is_object()) out.presence = read_presence(presence);
    return true;
}

bool read_notifications(const Json& m, std::vector<Notification>& out, std::string* why) {
    if (!m.is_object()) return fail(why, "notifications is not an object");
    // The list sits under a second "notifications" key.
    const Json& list = jget(m, "notifications");
    // Null passes, so a message with no notifications in it is not an error; any other type
    // refuses the message.
    if (!list.is_array() && !list.is_null()) return fail(why, "notifications list is not a list");
    for (const auto& n : jarr(m, "notifications")) {
        if (!n.is_object()) continue;
        Notification item;
        item.id = jstr(n, "id");
        item.subject = jstr(n, "subject");
        auto code = read_int64(jget(n, "code"));
        // Clamped before the cast, so a code outside the 32-bit range ends at its limit:
        // 3000000000 becomes 2147483647. An unreadable code becomes 0 and the notification is
        // kept.
        item.code = code ? static_cast<int>(std::clamp<int64_t>(*code, INT32_MIN, INT32_MAX)) : 0;
        item.content = read_text(n, "content");
        item.sender_id = jstr(n, "sender_id");
        item.persistent = jbool(n, "persistent");
        out.push_back(std::move(item));
    }
    return true;
}

}  // namespace

std::optional<IncomingEnvelope> Envelope::parse(std::string_view text, std::string* why) {
    auto doc = JsonIo::parse(text, text.size() + 1);
    if (!doc) {
        fail(why, "not JSON");
        return std::nullopt;
    }
    if (!doc->is_object()) {
        fail(why, "not a JSON object");
        return std::nullopt;
    }
    IncomingEnvelope env;
    // A whole number is turned into text, 7 into "7", so that callers compare strings only. Null
    // leaves the cid empty, and other types refuse the envelope.
    const Json& cid = jget(*doc, "cid");
    if (cid.is_string()) {
        env.cid = cid.get<std::string>();
    } else if (cid.is_number_integer() || cid.is_number_unsigned()) {
        env.cid = std::to_string(as_int(cid));
    } else if (!cid.is_null()) {
        fail(why, "cid is not a string");
        return std::nullopt;
    }

    // The first message key decides; the server never sends two.
    for (const auto& [key, body] : doc->items()) {
        // The cid was read above and may stand before or after the message key. The loop body
        // returns for any other key, so at most one message is handled.
        if (key == "cid") continue;
        // Kept for unknown kinds too, so the caller can still see which key arrived.
        env.key = key;
        bool ok = true;
        if (key == "match_data") {
            env.kind = IncomingEnvelope::Kind::MATCH_DATA;
            ok = read_match_data(body, env.match_state, why);
        } else if (key == "match") {
            env.kind = IncomingEnvelope::Kind::MATCH;
            ok = read_match(body, env.match, why);
        } else if (key == "notifications") {
            env.kind = IncomingEnvelope::Kind::NOTIFICATIONS;
            ok = read_notifications(body, env.notifications, why);
        } else if (key == "error") {
            env.kind = IncomingEnvelope::Kind::ERROR;
            // Only a body that is not an object is refused. An unreadable code becomes 0, so the
            // message text still gets through.
            if (!body.is_object()) {
                ok = fail(why, "error is not an object");
            } else {
                // Code 0 is omitted by the server.
                auto code = read_int64(jget(body, "code"));
                env.error_code =
                    code ? static_cast<int>(std::clamp<int64_t>(*code, INT32_MIN, INT32_MAX)) : 0;
                env.error_message = read_text(body, "message");
            }
        } else if (key == "pong") {
            env.kind = IncomingEnvelope::Kind::PONG;
        } else {
            // A key not handled above is no failure: the envelope comes back marked IGNORED, and
            // its body is not examined.
            env.kind = IncomingEnvelope::Kind::IGNORED;
        }
        if (!ok) return std::nullopt;
        return env;
    }
    // Nothing but a cid: the empty acknowledgement of a request.
    env.kind = env.cid.empty() ? IncomingEnvelope::Kind::IGNORED : IncomingEnvelope::Kind::ACK;
    return env;
}

std::string Envelope::match_join(const std::string& cid, const std::string& match_id,
                                 const std::map<std::string, std::string>& metadata) {
    Json env = Json::object();
    env["cid"] = cid;
    Json join = Json::object();
    join["match_id"] = match_id;
    // The "metadata" key is left out altogether when there is nothing to send.
    if (!metadata.empty()) {
        Json meta = Json::object();
        for (const auto& [k, v] : metadata)
            meta[k] = v;
        join["metadata"] = std::move(meta);
    }
    env["match_join"] = std::move(join);
    return JsonIo::dump(env);
}

std::string Envelope::match_leave(const std::string& cid, const std::string& match_id) {
    Json env = Json::object();
    env["cid"] = cid;
    // An inner pair that starts with a string makes this an object, {"match_id": ...}, rather than
    // an array.
    env["match_leave"] = Json{{"match_id", match_id}};
    return JsonIo::dump(env);
}

std::string Envelope::match_data_send(const std::string& match_id, int64_t op_code,
                                      std::string_view data_json) {
    std::string out;
    // Base64 output holds no quote or backslash, so it can be placed between quotes below without
    // escaping; match_id has no such guarantee and goes through append_quoted().
    const std::string data = Base64::encode(data_json);
    // Room for the fixed text, the id and the payload. It is only a hint: a longer result still
    // grows as needed.
    out.reserve(64 + match_id.size() + data.size());
    out.append(R"({"match_data_send":{"match_id":)");
    append_quoted(out, match_id);
    // The op code is written as a string, the form read_int64() accepts for 64-bit values. With id
    // "m1", op code 5 and data "{}" the result is
    // {"match_data_send":{"match_id":"m1","op_code":"5","data":"e30="}}. No cid is included.
    out.append(R"(,"op_code":")");
    out.append(std::to_string(op_code));
    out.append(R"(","data":")");
    out.append(data);
    out.append("\"}}");
    return out;
}
