/*
 * Turns the text of a drive script into checked steps, and steps back into text. parse takes the
 * script line by line, has tokenize split each line into words and quoted texts, and lets the
 * first word choose which helpers read the rest; the first error drops all steps and is returned
 * with its line number. describe and its helpers write the same notation, down to the escapes and
 * key names, so both directions have to change together. Nothing is kept between calls beyond the
 * constant tables.
 */
#include "engine/app/drive_script.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

// A piece of a line. `quoted` decides how it is read: at without quotes opens a point, while "at"
// in quotes is a text to look for.
struct Token {
    std::string text;
    bool quoted = false;
};

struct NamedKey {
    std::string_view name;
    Key key;
};

// The first name of a key is the one describe() writes.
constexpr std::array<NamedKey, 18> KEY_NAMES{{
    {"enter", Key::ENTER},
    {"return", Key::ENTER},
    {"kp_enter", Key::KP_ENTER},
    {"tab", Key::TAB},
    {"escape", Key::ESCAPE},
    {"esc", Key::ESCAPE},
    {"backspace", Key::BACKSPACE},
    {"delete", Key::DEL},
    {"del", Key::DEL},
    {"space", Key::SPACE},
    {"left", Key::LEFT},
    {"right", Key::RIGHT},
    {"up", Key::UP},
    {"down", Key::DOWN},
    {"home", Key::HOME},
    {"end", Key::END},
    {"pageup", Key::PAGE_UP},
    {"pagedown", Key::PAGE_DOWN},
}};

struct NamedMod {
    std::string_view name;
    int bit;
};

// key_name writes modifiers in this order, so shift+ctrl+a is described as ctrl+shift+a.
constexpr std::array<NamedMod, 4> MOD_NAMES{{
    {"ctrl", InputEvent::MOD_CTRL},
    {"shift", InputEvent::MOD_SHIFT},
    {"alt", InputEvent::MOD_ALT},
    {"meta", InputEvent::MOD_META},
}};

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Walks one code point at a time: the lead byte tells how many bytes follow and gives the top
// bits, and each following byte adds six more. C3 A9 starts with 3, then 3 * 64 + 0x29 makes 0xE9.
// An empty text is valid.
bool valid_utf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last byte of the sequence sits at i + extra and has to lie inside the text, or a
        // cut-off character would read past the end.
        if (i + extra >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point.
        static constexpr uint32_t MIN[] = {0, 0x80, 0x800, 0x10000};
        // MIN is indexed by the number of following bytes, so each length has a smallest value it
        // may carry: C0 80 decodes to 0, below the 0x80 of two-byte forms, and is refused.
        if (cp < MIN[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// Splits a line into words and quoted texts; "" in error when a quote is left open or an
// escape is unknown.
std::vector<Token> tokenize(std::string_view line, std::string& error) {
    // `error` is written only on failure and must come in empty, since the caller tells success by
    // it; an empty list alone can also mean a blank line.
    std::vector<Token> out;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        Token t;
        if (c == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char q = line[i++];
                if (q == '"') {
                    closed = true;
                    break;
                }
                if (q != '\\') {
                    t.text += q;
                    continue;
                }
                if (i >= line.size()) break;
                const char e = line[i++];
                switch (e) {
                    case '"':
                    case '\\':
                        t.text += e;
                        break;
                    case 'n':
                        t.text += '\n';
                        break;
                    case 't':
                        t.text += '\t';
                        break;
                    case 'x': {
                        // Two hex digits: how describe() writes other control characters.
                        auto digit = [](char h) {
                            if (h >= '0' && h <= '9') return h - '0';
                            if (h >= 'a' && h <= 'f') return h - 'a' + 10;
                            if (h >= 'A' && h <= 'F') return h - 'A' + 10;
                            return -1;
                        };
                        // Each digit is read only if it lies inside the line. For \x1b, hi is 1
                        // and lo is 11, which makes 1 * 16 + 11 = 27.
                        const int hi = i < line.size() ? digit(line[i]) : -1;
                        const int lo = i + 1 < line.size() ? digit(line[i + 1]) : -1;
                        if (hi < 0 || lo < 0) {
                            error = "\\x in a text takes two hex digits";
                            return {};
                        }
                        t.text += static_cast<char>(hi * 16 + lo);
                        i += 2;
                        break;
                    }
                    default:
                        error = std::string("unknown escape \\") + e + " in a text";
                        return {};
                }
            }
            if (!closed) {
                error = "a text in quotes is not closed";
                return {};
            }
            // Checked once the escapes are resolved, because \x can put in single bytes: \xc3\xa9
            // together is valid, \xc3 alone is not.
            if (!valid_utf8(t.text)) {
                error = "a text in quotes is not valid UTF-8";
                return {};
            }
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                error = "a text in quotes must be followed by a blank";
                return {};
            }
        } else {
            // Outside quotes a backslash is an ordinary character, so the escapes work only in
            // quoted texts.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                if (line[i] == '"') {
                    error = "a quote inside a word";
                    return {};
                }
                t.text += line[i++];
            }
        }
        out.push_back(std::move(t));
    }
    return out;
}

// "1500", "1500ms" or "2s", within 0..MAX_MS.
std::optional<int64_t> parse_ms(std::string_view s) {
    // A bare number counts as milliseconds. ms is tried before s because both end in s; 2s leaves
    // 2 with a unit of 1000 and returns 2000.
    int64_t unit = 1;
    if (s.size() > 2 && s.substr(s.size() - 2) == "ms") {
        s.remove_suffix(2);
    } else if (s.size() > 1 && s.back() == 's') {
        s.remove_suffix(1);
        unit = 1000;
    }
    if (s.empty()) return std::nullopt;
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars takes no blanks and no plus sign, and `end` must reach the last character, so
    // 1.5s is refused at the dot.
    if (ec != std::errc{} || end != s.data() + s.size() || v < 0) return std::nullopt;
    // Dividing the limit instead of multiplying v keeps a huge number from overflowing.
    if (v > DriveScript::MAX_MS / unit) return std::nullopt;
    return v * unit;
}

// Strips modifiers from the front, in any order and letter case, until a round finds none; what is
// left must be one character or a name in KEY_NAMES. On failure `mods` may already hold some bits.
bool parse_key(std::string_view chord, Key& key, int& mods) {
    mods = 0;
    for (bool again = true; again;) {
        again = false;
        for (const NamedMod& m : MOD_NAMES) {
            const size_t n = m.name.size();
            // At least one character must remain after the plus sign. So ctrl++ leaves + as the
            // key, while ctrl+ is not stripped and ends as an unknown name.
            if (chord.size() > n + 1 && lower(chord.substr(0, n)) == m.name && chord[n] == '+') {
                mods |= m.bit;
                chord.remove_prefix(n + 1);
                again = true;
            }
        }
    }
    if (chord.size() == 1) {
        const auto c = static_cast<unsigned char>(chord[0]);
        if (c > 32 && c < 127) {
            // A printable key has its lower-case ASCII code as its value, which key_name relies on
            // too. A and a are the same key here; shift has to be written out.
            key = static_cast<Key>(std::tolower(c));
            return true;
        }
        return false;
    }
    const std::string name = lower(chord);
    for (const NamedKey& k : KEY_NAMES) {
        if (k.name == name) {
            key = k.key;
            return true;
        }
    }
    return false;
}

// A target: a text in quotes or name:NAME.
bool parse_target(const Token& t, DriveScript::Step& step, std::string& error) {
    if (t.quoted) {
        if (t.text.empty()) {
            error = "the text to look for is empty";
            return false;
        }
        step.target = t.text;
        return true;
    }
    // rfind from position 0 tests the start only. name: with nothing after it does not pass and
    // falls through to the error.
    if (t.text.rfind("name:", 0) == 0 && t.text.size() > 5) {
        step.target = t.text.substr(5);
        step.by_name = true;
        return true;
    }
    error = "expected a text in quotes or name:NAME, not " + DriveScript::quote(t.text);
    return false;
}

// One signed whole number within MAX_COORD; `signed_form` asks for a leading + or -.
std::optional<int> parse_coord(std::string_view s, bool signed_form) {
    // The sign is what tells an offset from a time or a point: 10,20 is never taken for an offset,
    // nor +10,+20 for a point.
    if (signed_form) {
        if (s.empty() || (s[0] != '+' && s[0] != '-')) return std::nullopt;
    } else if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        return std::nullopt;
    }
    const bool negative = !s.empty() && s[0] == '-';
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size() || v > DriveScript::MAX_COORD)
        return std::nullopt;
    return negative ? -v : v;
}

// "X,Y" (a point on the screen) or "+DX,-DY" (an offset).
std::optional<Vec2> parse_pair(std::string_view s, bool offset) {
    // Splits at the first comma; in 10,20,30 the second half is 20,30, which parse_coord refuses.
    const size_t comma = s.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto x = parse_coord(s.substr(0, comma), offset);
    const auto y = parse_coord(s.substr(comma + 1), offset);
    if (!x || !y) return std::nullopt;
    return Vec2{static_cast<float>(*x), static_cast<float>(*y)};
}

// Looks at the first character alone, so a malformed offset such as +5 is reported as a bad
// offset, not as a bad time.
bool looks_like_offset(const Token& t) {
    return !t.quoted && !t.text.empty() && (t.text[0] == '+' || t.text[0] == '-');
}

// Reads one place from tokens[at...]: a text, name:NAME or "at X,Y", then an optional offset;
// moves `at` past what it took.
bool parse_place(const std::vector<Token>& tokens, size_t& at, DriveScript::Place& place,
                 std::string& error) {
    if (at >= tokens.size()) {
        error = "expected a text in quotes, name:NAME or at X,Y";
        return false;
    }
    const Token& t = tokens[at];
    if (!t.quoted && t.text == "at") {
        if (at + 1 >= tokens.size() || tokens[at + 1].quoted) {
            error = "at takes a point X,Y";
            return false;
        }
        const auto p = parse_pair(tokens[at + 1].text, false);
        if (!p) {
            error = "bad point " + DriveScript::quote(tokens[at + 1].text) + " (X,Y from 0 to " +
                    std::to_string(DriveScript::MAX_COORD) + ")";
            return false;
        }
        place.at = true;
        place.point = *p;
        at += 2;
    } else {
        // parse_target fills a Step, so a scratch one takes the result and only its two target
        // fields move to the place.
        DriveScript::Step probe;
        if (!parse_target(t, probe, error)) return false;
        place.target = probe.target;
        place.by_name = probe.by_name;
        ++at;
    }
    // The offset belongs to the place just read: in drag "A" +10,+0 "B" it shifts the start, not
    // the end.
    if (at < tokens.size() && looks_like_offset(tokens[at])) {
        const auto d = parse_pair(tokens[at].text, true);
        if (!d) {
            error = "bad offset " + DriveScript::quote(tokens[at].text) + " (+DX,+DY)";
            return false;
        }
        place.has_offset = true;
        place.offset = *d;
        ++at;
    }
    return true;
}

// The opposite of place_of. Both copy field by field, so a field added to Place has to be added to
// both.
void put_place(DriveScript::Step& step, const DriveScript::Place& place) {
    step.target = place.target;
    step.by_name = place.by_name;
    step.at = place.at;
    step.point = place.point;
    step.has_offset = place.has_offset;
    step.offset = place.offset;
}

// Writes the plus sign that parse_coord asks of an offset; 0 becomes +0, and to_string brings the
// minus itself.
std::string signed_number(float v) {
    const long n = std::lround(v);
    return (n < 0 ? "" : "+") + std::to_string(n);
}

}  // namespace

DriveScript::Place DriveScript::place_of(const Step& step) {
    Place p;
    p.target = step.target;
    p.by_name = step.by_name;
    p.at = step.at;
    p.point = step.point;
    p.has_offset = step.has_offset;
    p.offset = step.offset;
    return p;
}

std::string DriveScript::describe_place(const Place& place) {
    std::string out;
    if (place.at) {
        out = "at " + std::to_string(std::lround(place.point.x)) + "," +
              std::to_string(std::lround(place.point.y));
    } else {
        // A text that happens to begin with name: stays in quotes, so it cannot be confused with a
        // name.
        out = place.by_name ? "name:" + place.target : quote(place.target);
    }
    if (place.has_offset)
        out += " " + signed_number(place.offset.x) + "," + signed_number(place.offset.y);
    return out;
}

std::string DriveScript::quote(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Without the cast, bytes from 0x80 up could be negative and pass for control characters;
        // as it is, UTF-8 goes through unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 32 || u == 127) {
            static constexpr char HEX[] = "0123456789abcdef";
            out += "\\x";
            out += HEX[u >> 4];
            out += HEX[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string DriveScript::key_name(Key key, int mods) {
    std::string out;
    for (const NamedMod& m : MOD_NAMES) {
        if (mods & m.bit) {
            out += m.name;
            out += '+';
        }
    }
    // The first match wins, so return and enter both come out as enter.
    for (const NamedKey& k : KEY_NAMES) {
        if (k.key == key) return out + std::string(k.name);
    }
    const auto code = static_cast<int32_t>(key);
    if (code > 32 && code < 127) return out + static_cast<char>(code);
    return out + "?";
}

std::string DriveScript::describe(const Step& step) {
    const std::string target = step.by_name ? "name:" + step.target : quote(step.target);
    switch (step.kind) {
        case Kind::WAIT:
            return "wait " + target + " " + std::to_string(step.ms) + "ms";
        case Kind::WAIT_GONE:
            return "wait-gone " + target + " " + std::to_string(step.ms) + "ms";
        case Kind::CLICK: {
            const std::string verb = step.twice ? "double-click " : "click ";
            // A click at a point is written without a time, because parse accepts none there; one
            // on a target shows its time even when it came from the default.
            if (step.at) return verb + describe_place(place_of(step));
            return verb + describe_place(place_of(step)) + " " + std::to_string(step.ms) + "ms";
        }
        case Kind::DRAG:
            return "drag " + describe_place(place_of(step)) + " " + describe_place(step.to) + " " +
                   std::to_string(step.ms) + "ms";
        case Kind::EXPECT:
            return "expect " + target;
        case Kind::TYPE:
            return "type " + quote(step.text);
        case Kind::KEY:
            return "key " + key_name(step.key, step.mods);
        case Kind::SLEEP:
            return "sleep " + std::to_string(step.ms) + "ms";
        case Kind::SCREENSHOT:
            return "screenshot " + quote(step.text);
        case Kind::QUIT:
            return "quit";
    }
    return "?";
}

// Yields either all steps or none: one bad line empties the list. A script of blank lines and
// comments gives an empty list and no error.
DriveScript::Result DriveScript::parse(std::string_view text) {
    Result result;
    auto fail = [&result](int line, const std::string& why) {
        result.steps.clear();
        result.error = "line " + std::to_string(line) + ": " + why;
        return result;
    };
    if (text.size() > MAX_BYTES) return fail(1, "the script is larger than 1 MiB");
    int line_no = 0;
    size_t start = 0;
    // The <= lets the loop see an empty script, or the empty line after a final newline, once; the
    // tests against text.size() at the end of a round stop it.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++line_no;
        if (line.find('\0') != std::string_view::npos) return fail(line_no, "a NUL byte");

        const size_t first = line.find_first_not_of(" \t\r");
        // The blanks are the same three that tokenize skips, so a line that gets past this has at
        // least one token and tokens[0] exists. # opens a comment only as the first character of a
        // line's content.
        if (first == std::string_view::npos || line[first] == '#') {
            if (end == text.size()) break;
            continue;
        }
        std::string error;
        const std::vector<Token> tokens = tokenize(line, error);
        if (!error.empty()) return fail(line_no, error);
        if (tokens[0].quoted) return fail(line_no, "a line starts with the name of a step");

        Step step;
        step.line = line_no;
        const std::string& verb = tokens[0].text;
        const size_t args = tokens.size() - 1;
        // Counts arguments without the verb, and runs first for each step below so that tokens[1]
        // exists for the checks that follow it.
        auto arity = [&](size_t lo, size_t hi, const char* usage) {
            if (args >= lo && args <= hi) return true;
            error = std::string("usage: ") + usage;
            return false;
        };
        // An optional time at the end of a step; false (with the error) when it is bad.
        auto trailing_time = [&](size_t at) {
            // A missing time means DEFAULT_TIMEOUT_MS. The time has to be the last token; anything
            // after it is named in the error.
            step.ms = DEFAULT_TIMEOUT_MS;
            if (at >= tokens.size()) return true;
            if (at + 1 < tokens.size()) {
                error = "unexpected " + quote(tokens[at + 1].text) + " after the time";
                return false;
            }
            const auto ms = tokens[at].quoted ? std::nullopt : parse_ms(tokens[at].text);
            if (!ms) {
                error = "bad time " + quote(tokens[at].text);
                return false;
            }
            step.ms = *ms;
            return true;
        };
        if (verb == "wait" || verb == "wait-gone") {
            step.kind = verb == "wait" ? Kind::WAIT : Kind::WAIT_GONE;
            const char* usage = verb == "wait"
                                    ? "wait \"TEXT\"|name:NAME [TIME] (sleep TIME pauses)"
                                    : "wait-gone \"TEXT\"|name:NAME [TIME]";
            if (!arity(1, 2, usage) || !parse_target(tokens[1], step, error) || !trailing_time(2))
                return fail(line_no, error);
        } else if (verb == "click" || verb == "double-click") {
            step.kind = Kind::CLICK;
            step.twice = verb == "double-click";
            Place place;
            size_t at = 1;
            // A target, an offset and a time make three; a fourth argument is let in so that the
            // checks below can name what is wrong with it.
            if (!arity(1, 4, "click \"TEXT\"|name:NAME [+DX,+DY] [TIME], or click at X,Y") ||
                !parse_place(tokens, at, place, error))
                return fail(line_no, error);
            if (place.at && place.has_offset)
                return fail(line_no, "a click at a point takes no offset");
            put_place(step, place);
            if (place.at) {
                if (at < tokens.size())
                    return fail(line_no,
                                "unexpected " + quote(tokens[at].text) + " after the point");
            } else if (!trailing_time(at)) {
                return fail(line_no, error);
            }
        } else if (verb == "drag") {
            step.kind = Kind::DRAG;
            Place from;
            size_t at = 1;
            // Seven is the fullest form: at, X,Y and an offset for each end, then the time. `at`
            // runs on through both parse_place calls, so they must stay in this order.
            if (!arity(2, 7,
                       "drag FROM TO [TIME], each end \"TEXT\", name:NAME or at X,Y with "
                       "an optional +DX,+DY") ||
                !parse_place(tokens, at, from, error) || !parse_place(tokens, at, step.to, error) ||
                !trailing_time(at))
                return fail(line_no, error);
            // The start uses the step's own place fields, as a click does; the end was read
            // straight into step.to.
            put_place(step, from);
        } else if (verb == "expect") {
            step.kind = Kind::EXPECT;
            if (!arity(1, 1, "expect \"TEXT\"|name:NAME") || !parse_target(tokens[1], step, error))
                return fail(line_no, error);
        } else if (verb == "type") {
            step.kind = Kind::TYPE;
            if (!arity(1, 1, "type \"TEXT\"")) return fail(line_no, error);
            if (!tokens[1].quoted) return fail(line_no, "type takes a text in quotes");
            step.text = tokens[1].text;
        } else if (verb == "key") {
            step.kind = Kind::KEY;
            if (!arity(1, 1, "key [ctrl+|shift+|alt+|meta+]KEY")) return fail(line_no, error);
            if (tokens[1].quoted || !parse_key(tokens[1].text, step.key, step.mods))
                return fail(line_no, "unknown key " + quote(tokens[1].text));
        } else if (verb == "sleep") {
            step.kind = Kind::SLEEP;
            if (!arity(1, 1, "sleep TIME")) return fail(line_no, error);
            const auto ms = tokens[1].quoted ? std::nullopt : parse_ms(tokens[1].text);
            if (!ms) return fail(line_no, "bad time " + quote(tokens[1].text));
            step.ms = *ms;
        } else if (verb == "screenshot") {
            step.kind = Kind::SCREENSHOT;
            if (!arity(1, 1, "screenshot FILE")) return fail(line_no, error);
            if (tokens[1].text.empty()) return fail(line_no, "the file name is empty");
            // tokenize checks quoted texts only, so a bare file name is checked here.
            if (!valid_utf8(tokens[1].text))
                return fail(line_no, "the file name is not valid UTF-8");
            step.text = tokens[1].text;
        } else if (verb == "quit") {
            step.kind = Kind::QUIT;
            if (!arity(0, 0, "quit")) return fail(line_no, error);
        } else {
            return fail(line_no, "unknown step " + quote(verb));
        }
        result.steps.push_back(std::move(step));
        if (end == text.size()) break;
    }
    return result;
}
