/*
 * Turns JSON text into an ordered_json value by recursive descent, enforcing the limits while
 * reading. After a length check, a Reader moves one cursor forward through mutually recursive
 * functions; a false result travels straight up, and the first fault recorded is the one reported.
 * Children are gathered in lists kept per thread and per depth, then moved into their container
 * when it closes. Since those lists are shared, two Readers must not be at work on one thread at
 * the same time.
 */
#include "engine/io/json_reader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;
using Fault = JsonReader::Fault;

// Up to this many keys a repeated key is found by scanning the object; past it, by an index.
constexpr size_t SCAN_KEYS = 16;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Expects a code point no higher than 0x10FFFF and outside the surrogates, which escape ensures.
// For example, 0x20AC takes the three-byte branch and gives E2 82 AC.
void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// Holds the state of one read: cursor, value count and first fault. It keeps pointers into the
// text and a reference to the limits, so both must outlive it, and it serves for a single document
// because nothing resets the count or the fault.
class Reader {
  public:
    Reader(std::string_view text, const JsonLimits& limits)
        : _p(text.data()),
          _end(text.data() + text.size()),
          _limits(limits),
          _levels(thread_levels()) {}
    // What a read left in the levels goes (a failed read leaves values); the lists keep their
    // room for the next read, unless a large object made them large.
    ~Reader() {
        for (Level& l : _levels) {
            l.members.clear();
            l.items.clear();
            l.slots.clear();
            // Clearing keeps the capacity, so swapping with an empty vector is what gives the
            // memory back. The index may keep four times as much, as it is built with at least
            // four slots per member.
            if (l.members.capacity() > KEPT_ROOM) decltype(l.members)().swap(l.members);
            if (l.items.capacity() > KEPT_ROOM) decltype(l.items)().swap(l.items);
            if (l.slots.capacity() > 4 * KEPT_ROOM) decltype(l.slots)().swap(l.slots);
        }
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool document(Json& out) {
        // A byte-order mark some editors write before a file's text.
        if (_end - _p >= 3 && std::string_view(_p, 3) == "\xEF\xBB\xBF") _p += 3;
        skip_blanks();
        if (!value(out, 0)) return false;
        skip_blanks();
        // Only blanks may follow the value: "{} {}" stops at the second brace and is refused.
        return _p == _end || fail(Fault::SYNTAX);
    }

    Fault fault = Fault::NONE;

  private:
    // Keeps the first fault, the one nearest the cause, and returns false so that callers can
    // return it directly.
    bool fail(Fault f) {
        if (fault == Fault::NONE) fault = f;
        return false;
    }

    void skip_blanks() {
        while (_p != _end && (*_p == ' ' || *_p == '\n' || *_p == '\r' || *_p == '\t'))
            ++_p;
    }

    // Here depth is that of the enclosing container, 0 at the top; a container opened here is one
    // deeper. Each value is counted before it is read, containers included, so [1,2] counts as
    // three. Keys are not counted.
    bool value(Json& out, int depth) {
        if (++_values > _limits.max_values) return fail(Fault::TOO_MANY_VALUES);
        if (_p == _end) return fail(Fault::SYNTAX);
        switch (*_p) {
            case '{':
                return object(out, depth + 1);
            case '[':
                return array(out, depth + 1);
            case '"':
                ++_p;
                // Makes an empty string inside the value, which is then filled in place without a
                // copy.
                out = Json::value_t::string;
                return string(out.get_ref<std::string&>());
            case 't':
                out = true;
                return word("true");
            case 'f':
                out = false;
                return word("false");
            case 'n':
                out = nullptr;
                return word("null");
            default:
                return number(out);
        }
    }

    // Looks only at the word's own length. In "truex" the word matches, and the caller then
    // refuses the x because it expects a comma, a closing bracket or the end.
    bool word(std::string_view w) {
        if (size_t(_end - _p) < w.size() || std::string_view(_p, w.size()) != w)
            return fail(Fault::SYNTAX);
        _p += w.size();
        return true;
    }

    // Members and items are gathered in a list kept per depth (its capacity reused from one
    // object to the next) and moved into the value once complete, at its exact size.
    struct Level {
        std::vector<std::pair<std::string, Json>> members;
        std::vector<Json> items;
        // Open addressing over `members`: per slot the key's hash and its place plus one (0 is
        // free). Used only once an object outgrows a scan.
        std::vector<std::pair<uint32_t, uint32_t>> slots;
    };

    // Growing the list may move every level, so a reference obtained here must not be used after a
    // nested value has been read. Depths start at 1 for the outermost container, so entry 0 stays
    // empty.
    Level& level(int depth) {
        if (_levels.size() <= size_t(depth)) _levels.resize(size_t(depth) + 1);
        return _levels[size_t(depth)];
    }

    static uint32_t hash_of(std::string_view key) {
        // Cutting the hash to 32 bits can make different keys collide; find_member settles that by
        // comparing the keys themselves.
        return uint32_t(std::hash<std::string_view>{}(key));
    }

    // Takes the first free slot from the hash's position onwards, wrapping at the end. The mask
    // needs a power-of-two size, and the loop ends only because find_member keeps free slots in
    // the table.
    static void index_member(Level& l, size_t place) {
        const uint32_t h = hash_of(l.members[place].first);
        const size_t mask = l.slots.size() - 1;
        for (size_t k = h & mask;; k = (k + 1) & mask) {
            if (l.slots[k].second == 0) {
                l.slots[k] = {h, uint32_t(place + 1)};
                return;
            }
        }
    }

    // The place of the key among the members gathered so far, or their count when new.
    static size_t find_member(Level& l, const std::string& key) {
        const size_t n = l.members.size();
        if (n <= SCAN_KEYS) {
            for (size_t k = 0; k < n; ++k)
                if (l.members[k].first == key) return k;
            return n;
        }
        // At most half full: grow (and place every member again) before it is.
        if (l.slots.size() < 2 * (n + 1)) {
            // With 17 members, 4 * 18 = 72 slots are wanted, so the first table has 128. It serves
            // until 64 members are present; then 2 * 65 exceeds 128 and the table is rebuilt with
            // 512.
            size_t size = 64;
            while (size < 4 * (n + 1))
                size *= 2;
            l.slots.assign(size, {0, 0});
            // Positions depend on the mask, so a new size means placing all members afresh.
            for (size_t k = 0; k < n; ++k)
                index_member(l, k);
        }
        const uint32_t h = hash_of(key);
        const size_t mask = l.slots.size() - 1;
        for (size_t k = h & mask;; k = (k + 1) & mask) {
            const auto [slot_hash, place] = l.slots[k];
            // Entries are never removed singly, so a free slot proves that the key is absent.
            if (place == 0) return n;
            if (slot_hash == h && l.members[place - 1].first == key) return place - 1;
        }
    }

    bool object(Json& out, int depth) {
        if (depth > _limits.max_depth) return fail(Fault::TOO_DEEP);
        ++_p;
        skip_blanks();
        // The empty object is dealt with here so that the loop can demand a key on every round,
        // which makes {"a":1,} a syntax error.
        if (_p != _end && *_p == '}') {
            ++_p;
            out = Json::object();
            return true;
        }
        Level& l = level(depth);
        l.members.clear();
        // An index left by an earlier object at this depth would point to the wrong members. An
        // empty table also tells the code below that no index is in use yet.
        l.slots.clear();
        std::string key;
        for (;;) {
            if (_p == _end || *_p != '"') return fail(Fault::SYNTAX);
            ++_p;
            key.clear();
            if (!string(key)) return false;
            skip_blanks();
            if (_p == _end || *_p != ':') return fail(Fault::SYNTAX);
            ++_p;
            skip_blanks();
            const bool packable = !_limits.packed_key.empty() && key == _limits.packed_key &&
                                  _p != _end && *_p == '[';
            // Fetched again on each round, because the previous member's value may have made the
            // list of levels grow.
            Level& here = level(depth);
            const size_t at = find_member(here, key);
            if (at == here.members.size()) {
                // Repeated keys do not reach this check, so the limit applies to distinct keys.
                if (here.members.size() >= _limits.max_keys) return fail(Fault::TOO_MANY_KEYS);
                // The member takes its place before its value is read, with null standing in.
                // Nested containers gather at deeper levels, so it is still the last one here when
                // the value arrives.
                here.members.emplace_back(std::move(key), nullptr);
                // Once an index exists, each new member must enter it at once, or a later repeat
                // of the key would go unnoticed.
                if (!here.slots.empty()) index_member(here, here.members.size() - 1);
                key = std::string();
                Json v;
                if (!(packable ? packed_or_value(v, depth) : value(v, depth))) return false;
                level(depth).members.back().second = std::move(v);
            } else {
                // A repeated key keeps its first place and takes the last value:
                // {"a":1,"b":2,"a":3} yields a = 3, then b = 2.
                Json later;
                if (!(packable ? packed_or_value(later, depth) : value(later, depth))) return false;
                level(depth).members[at].second = std::move(later);
            }
            skip_blanks();
            if (_p == _end) return fail(Fault::SYNTAX);
            if (*_p == ',') {
                ++_p;
                skip_blanks();
                continue;
            }
            if (*_p == '}') {
                ++_p;
                break;
            }
            return fail(Fault::SYNTAX);
        }
        Level& done = level(depth);
        out = Json::object();
        // Appended to as the plain list it is: the map's own insert would scan every key.
        auto& members = static_cast<Json::object_t::Container&>(out.get_ref<Json::object_t&>());
        // Bypassing the map's insert relies on find_member having kept the keys unique.
        members.reserve(done.members.size());
        for (auto& [k, v] : done.members)
            members.emplace_back(std::move(k), std::move(v));
        done.members.clear();
        return true;
    }

    // An array of whole numbers that fit 32 bits, packed; anything else read as a value.
    bool packed_or_value(Json& out, int depth) {
        const char* start = _p;
        // Too deep for an array: the ordinary path is taken so that it reports the fault.
        if (depth + 1 > _limits.max_depth) return value(out, depth);
        ++_p;
        skip_blanks();
        Json::binary_t::container_type bytes;
        size_t count = 0;
        // An empty array is not packed and comes out as a plain empty array, so users of this key
        // must expect both forms.
        bool ok = _p != _end && *_p != ']';
        while (ok) {
            if (_p == _end || !is_digit(*_p)) {
                ok = false;
                break;
            }
            uint64_t n = 0;
            const char* digits = _p;
            // Stops as soon as the number passes 32 bits, so n cannot overflow however many digits
            // follow.
            while (_p != _end && is_digit(*_p) && n <= 0xFFFFFFFFu) {
                n = n * 10 + uint64_t(*_p - '0');
                ++_p;
            }
            // A leading zero, a fraction, an exponent or too large: not for packing.
            if (n > 0xFFFFFFFFu || (*digits == '0' && _p - digits > 1) ||
                (_p != _end && (is_digit(*_p) || *_p == '.' || *_p == 'e' || *_p == 'E'))) {
                ok = false;
                break;
            }
            // Each number counts as one value, just as on the ordinary path, so packing does not
            // change what the limit allows.
            if (++_values > _limits.max_values) return fail(Fault::TOO_MANY_VALUES);
            ++count;
            // Stores four bytes, lowest first: 258 becomes 02 01 00 00.
            for (int b = 0; b < 4; ++b)
                bytes.push_back(uint8_t(n >> (8 * b)));
            skip_blanks();
            if (_p != _end && *_p == ',') {
                ++_p;
                skip_blanks();
                continue;
            }
            if (_p != _end && *_p == ']') {
                ++_p;
                break;
            }
            ok = false;
        }
        if (!ok) {
            // Read again as it stands; the numbers counted so far are counted once.
            _values -= count;
            // In [1,2,-3] the minus sign ends the attempt after two numbers. Their count has been
            // taken back, and the ordinary path starts over from the opening bracket.
            _p = start;
            return value(out, depth);
        }
        // The array itself is a value, as when read as one.
        if (++_values > _limits.max_values) return fail(Fault::TOO_MANY_VALUES);
        // The subtype marks the bytes as packed 32-bit numbers for whoever reads the value.
        out = Json::binary(std::move(bytes), JsonLimits::PACKED_U32);
        return true;
    }

    bool array(Json& out, int depth) {
        if (depth > _limits.max_depth) return fail(Fault::TOO_DEEP);
        ++_p;
        skip_blanks();
        if (_p != _end && *_p == ']') {
            ++_p;
            out = Json::array();
            return true;
        }
        level(depth).items.clear();
        for (;;) {
            Json v;
            if (!value(v, depth)) return false;
            // The level is looked up after the item has been read, since a nested container may
            // have moved the levels.
            level(depth).items.push_back(std::move(v));
            skip_blanks();
            if (_p == _end) return fail(Fault::SYNTAX);
            if (*_p == ',') {
                ++_p;
                skip_blanks();
                continue;
            }
            if (*_p == ']') {
                ++_p;
                break;
            }
            return fail(Fault::SYNTAX);
        }
        // This reference can be held, as no further value is read before the function returns.
        auto& gathered = level(depth).items;
        out = Json::array();
        auto& items = out.get_ref<Json::array_t&>();
        items.reserve(gathered.size());
        // Moves the items out but leaves the gathering list its capacity for the next array at
        // this depth.
        std::move(gathered.begin(), gathered.end(), std::back_inserter(items));
        gathered.clear();
        return true;
    }

    // The rest of a string after its opening quote.
    bool string(std::string& out) {
        // Copies plain ASCII in whole runs and stops only for bytes that need care: a quote, a
        // backslash, a control character or a byte from 0x80 up. Text with no closing quote ends
        // as a syntax error.
        for (;;) {
            const char* run = _p;
            while (run != _end) {
                const auto c = static_cast<unsigned char>(*run);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++run;
            }
            out.append(_p, run);
            _p = run;
            if (_p == _end) return fail(Fault::SYNTAX);
            const auto c = static_cast<unsigned char>(*_p);
            if (c == '"') {
                ++_p;
                return true;
            }
            // Control characters must be written as escapes; a raw line break inside a string is
            // refused.
            if (c < 0x20) return fail(Fault::SYNTAX);
            if (c == '\\') {
                if (!escape(out)) return false;
            } else if (!multibyte(out)) {
                return false;
            }
        }
    }

    bool escape(std::string& out) {
        ++_p;
        if (_p == _end) return fail(Fault::SYNTAX);
        const char c = *_p++;
        switch (c) {
            case '"':
            case '\\':
            case '/':
                out.push_back(c);
                return true;
            case 'b':
                out.push_back('\b');
                return true;
            case 'f':
                out.push_back('\f');
                return true;
            case 'n':
                out.push_back('\n');
                return true;
            case 'r':
                out.push_back('\r');
                return true;
            case 't':
                out.push_back('\t');
                return true;
            case 'u':
                break;
            default:
                return fail(Fault::SYNTAX);
        }
        uint32_t cp = 0;
        if (!hex4(cp)) return false;
        // A low surrogate may only appear as the second half of a pair.
        if (cp >= 0xDC00 && cp <= 0xDFFF) return fail(Fault::SYNTAX);
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            uint32_t low = 0;
            if (_end - _p < 2 || _p[0] != '\\' || _p[1] != 'u') return fail(Fault::SYNTAX);
            _p += 2;
            if (!hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail(Fault::SYNTAX);
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(out, cp);
        return true;
    }

    // Shifts digits into cp, so the caller must pass it in as zero. The cursor moves only when all
    // four digits are valid.
    bool hex4(uint32_t& cp) {
        if (_end - _p < 4) return fail(Fault::SYNTAX);
        for (int k = 0; k < 4; ++k) {
            const int h = hex_value(_p[k]);
            if (h < 0) return fail(Fault::SYNTAX);
            cp = (cp << 4) | uint32_t(h);
        }
        _p += 4;
        return true;
    }

    // One well-formed UTF-8 sequence of two to four bytes (no overlong forms, no surrogates,
    // nothing past U+10FFFF).
    bool multibyte(std::string& out) {
        const auto b0 = static_cast<unsigned char>(_p[0]);
        int more = 0;
        // The narrowed range applies to the second byte alone. E0 needs at least A0 and F0 at
        // least 90 to rule out overlong forms, ED stops at 9F before the surrogates, and F4 stops
        // at 8F, the end of Unicode.
        unsigned char lo = 0x80, hi = 0xBF;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            more = 1;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            more = 2;
            if (b0 == 0xE0) lo = 0xA0;
            if (b0 == 0xED) hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            more = 3;
            if (b0 == 0xF0) lo = 0x90;
            if (b0 == 0xF4) hi = 0x8F;
        } else {
            return fail(Fault::SYNTAX);
        }
        // The lead byte counts too, so more + 1 bytes must remain.
        if (_end - _p <= more) return fail(Fault::SYNTAX);
        for (int k = 1; k <= more; ++k) {
            const auto b = static_cast<unsigned char>(_p[k]);
            if (b < lo || b > hi) return fail(Fault::SYNTAX);
            lo = 0x80;
            hi = 0xBF;
        }
        out.append(_p, size_t(more) + 1);
        _p += more + 1;
        return true;
    }

    bool number(Json& out) {
        const char* start = _p;
        const bool negative = *_p == '-';
        if (negative) ++_p;
        if (_p == _end) return fail(Fault::SYNTAX);
        // Nothing may follow a leading zero but a fraction or an exponent: in "012" the cursor
        // stays on the 1, which the caller refuses.
        if (*_p == '0') {
            ++_p;
        } else if (*_p >= '1' && *_p <= '9') {
            while (_p != _end && is_digit(*_p))
                ++_p;
        } else {
            return fail(Fault::SYNTAX);
        }
        const char* whole_end = _p;
        bool whole = true;
        if (_p != _end && *_p == '.') {
            ++_p;
            if (_p == _end || !is_digit(*_p)) return fail(Fault::SYNTAX);
            while (_p != _end && is_digit(*_p))
                ++_p;
            whole = false;
        }
        if (_p != _end && (*_p == 'e' || *_p == 'E')) {
            ++_p;
            if (_p != _end && (*_p == '+' || *_p == '-')) ++_p;
            if (_p == _end || !is_digit(*_p)) return fail(Fault::SYNTAX);
            while (_p != _end && is_digit(*_p))
                ++_p;
            whole = false;
        }
        if (whole) {
            uint64_t n = 0;
            bool fits = true;
            for (const char* d = start + (negative ? 1 : 0); d != whole_end; ++d) {
                const auto digit = uint64_t(*d - '0');
                // Tests before multiplying, so n never wraps: 18446744073709551615 still fits,
                // while the same number ending in 6 does not.
                if (n > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
                    fits = false;
                    break;
                }
                n = n * 10 + digit;
            }
            if (fits && !negative) {
                // Non-negative whole numbers are stored as unsigned, negative ones as signed; "-0"
                // becomes the integer 0.
                out = n;
                return true;
            }
            constexpr uint64_t MIN_MAGNITUDE = uint64_t(1) << 63;
            if (fits && n <= MIN_MAGNITUDE) {
                // The lowest value is set directly because its magnitude, 2^63, does not fit in an
                // int64_t to be negated.
                out = n == MIN_MAGNITUDE ? std::numeric_limits<int64_t>::min() : -int64_t(n);
                return true;
            }
            // Past 64 bits: read as a real, as other readers of this format do.
        }
        double d = 0;
        // from_chars ignores the locale, so the decimal point is a dot everywhere.
        const auto [ptr, ec] = std::from_chars(start, _p, d);
        if (ec == std::errc::result_out_of_range) {
            // Too small reads as zero; too large is refused, as it has no finite value.
            if (magnitude_exponent(start, _p) > 0) return fail(Fault::SYNTAX);
            // Keeps the sign: -1e-400 reads as -0.0.
            d = negative ? -0.0 : 0.0;
        } else if (ec != std::errc() || ptr != _p || !std::isfinite(d)) {
            return fail(Fault::SYNTAX);
        }
        out = d;
        return true;
    }

    // Roughly the power of ten of a number text: only its sign matters, for a value that has
    // already been found out of range.
    static int64_t magnitude_exponent(const char* p, const char* end) {
        if (*p == '-') ++p;
        int64_t lead = 0;   // digits before the point, from the first non-zero one
        int64_t zeros = 0;  // zeros after the point before the first non-zero digit
        bool seen = false, point = false;
        for (; p != end && *p != 'e' && *p != 'E'; ++p) {
            if (*p == '.') {
                point = true;
            } else if (*p != '0' || seen) {
                seen = true;
                if (!point) ++lead;
            } else if (point) {
                ++zeros;
            }
        }
        int64_t exp = 0;
        if (p != end) {
            ++p;
            const bool minus = *p == '-';
            if (*p == '+' || *p == '-') ++p;
            // The cap keeps an exponent with very many digits from overflowing.
            for (; p != end; ++p)
                exp = std::min<int64_t>(exp * 10 + (*p - '0'), int64_t(1) << 40);
            if (minus) exp = -exp;
        }
        // 1e400 gives 1 + 400 and is refused; 1e-400 gives 1 - 400 and reads as zero; 0.001e400
        // gives -2 + 400.
        return (lead > 0 ? lead : -zeros) + exp;
    }

    const char* _p;
    const char* _end;
    const JsonLimits& _limits;
    size_t _values = 0;
    // One per depth reached, shared by the reads of a thread so that small documents make no
    // lists of their own; references are re-fetched after each nested value, as the list of
    // levels may grow meanwhile.
    static std::vector<Level>& thread_levels() {
        thread_local std::vector<Level> levels;
        return levels;
    }
    // List capacity above this is released after a read, so one huge object does not hold its
    // memory for the life of the thread.
    static constexpr size_t KEPT_ROOM = 1024;
    std::vector<Level>& _levels;
};

}  // namespace

std::optional<nlohmann::ordered_json> JsonReader::read(std::string_view text,
                                                       const JsonLimits& limits, Fault* fault) {
    if (fault) *fault = Fault::NONE;
    // Checked before a Reader exists, so text that is too long costs no parsing. Text of exactly
    // max_bytes is accepted.
    if (text.size() > limits.max_bytes) {
        if (fault) *fault = Fault::TOO_LONG;
        return std::nullopt;
    }
    Reader reader(text, limits);
    Json doc;
    // On failure the partly built document is dropped, so callers never receive half a result.
    if (!reader.document(doc)) {
        if (fault) *fault = reader.fault;
        return std::nullopt;
    }
    return doc;
}

// The names go into the refusal line that JsonIo logs. They are views of literals and stay valid
// for the whole program.
std::string_view JsonReader::fault_name(Fault fault) {
    switch (fault) {
        case Fault::NONE:
            return "sem falha";
        case Fault::SYNTAX:
            return "JSON malformado";
        case Fault::TOO_LONG:
            return "texto longo demais";
        case Fault::TOO_DEEP:
            return "aninhado fundo demais";
        case Fault::TOO_MANY_KEYS:
            return "chaves demais num objeto";
        case Fault::TOO_MANY_VALUES:
            return "valores demais";
    }
    return "";
}
