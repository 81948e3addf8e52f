/*
 * Holds settings as one Json object of sections, each an object of keys, and turns that tree into
 * text and back. The write functions append the tree to a single string; the Parser walks text
 * with one cursor and fills a new tree, stopping at the first fault. Both loads end in _load_text
 * and parse, so plain and sealed files obey the same rules. Writer and Parser must change
 * together: each escape or word written has to be one that is read.
 */
#include "engine/io/settings.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/io/settings_cipher.h"
#include "engine/io/vfs.h"

namespace {

constexpr char HEX[] = "0123456789abcdef";

// Escapes are needed because the reader ends a text at a bare quote and fails at a bare line
// break. Byte 0x1f comes out as \x1f: the high half is 1, the low half 15, digit f.
void write_string(std::string& out, std::string_view text) {
    out += '"';
    for (char ch : text) {
        // Unsigned, so that byte 0xc3 compares as 195. As a negative char it would pass the c <
        // 0x20 test and index HEX before its start.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    out += "\\x";
                    out += HEX[c >> 4];
                    out += HEX[c & 15];
                } else {
                    out += ch;  // bytes above 0x7f pass as they are: UTF-8 or not
                }
        }
    }
    out += '"';
}

void write_real(std::string& out, double d) {
    if (std::isnan(d)) {
        out += "nan";
        return;
    }
    if (std::isinf(d)) {
        out += d < 0 ? "-inf" : "inf";
        return;
    }
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof(buf), d);
    std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
    // 3.0 arrives as "3", which _number would read back as a whole number, so it becomes "3.0";
    // 1e+30 has its exponent and stays as it is.
    out += text;
    // Keep it a real when read back.
    if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

void write_value(std::string& out, const Json& v) {
    switch (v.type()) {
        case Json::value_t::string:
            write_string(out, v.get_ref<const std::string&>());
            break;
        case Json::value_t::boolean:
            out += v.get<bool>() ? "true" : "false";
            break;
        case Json::value_t::number_integer:
            out += std::to_string(v.get<int64_t>());
            break;
        case Json::value_t::number_unsigned:
            out += std::to_string(v.get<uint64_t>());
            break;
        case Json::value_t::number_float:
            write_real(out, v.get<double>());
            break;
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& e : v) {
                if (!first) out += ", ";
                first = false;
                write_value(out, e);
            }
            out += ']';
            break;
        }
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out += ", ";
                first = false;
                write_string(out, it.key());
                out += ": ";
                write_value(out, it.value());
            }
            out += '}';
            break;
        }
        // Null lands here, and so does a kind the text form has no word for, such as binary, which
        // then reads back as null.
        default:
            out += "null";
    }
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// _name and _word both depend on this set: a bare name runs while it holds, and a keyword counts
// only if the next character is outside it.
bool is_bare(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

// Reads the text form. Entries and values never span lines; nesting is bounded.
class Parser {
  public:
    explicit Parser(std::string_view text) : _s(text) {}

    // Each turn takes a line break, a comment, a header or an entry. data must be an object. A key
    // given twice keeps the later value. On failure data may be partly filled, so parse passes a
    // scratch object.
    bool run(Json& data) {
        bool have_section = false;
        std::string section;
        while (true) {
            _skip_blank();
            if (_eof()) return true;
            const char c = _s[_i];
            if (c == '\n') {
                ++_i;
                ++_line;
                continue;
            }
            if (c == ';' || c == '#') {
                // Stops on the line break without taking it, so the next turn counts the line.
                // After an entry on the same line, a comment is unexpected text.
                while (!_eof() && _s[_i] != '\n')
                    ++_i;
                continue;
            }
            if (c == '[') {
                ++_i;
                _skip_blank();
                if (!_name(section)) return false;
                _skip_blank();
                if (!_expect(']')) return false;
                have_section = true;
                // A section without entries is kept, and a header that repeats a name goes on
                // filling the same section.
                if (!data.contains(section)) data[section] = Json::object();
            } else {
                std::string key;
                if (!_name(key)) return false;
                _skip_blank();
                if (!_expect('=')) return false;
                _skip_blank();
                Json v;
                if (!_value(v, 0)) return false;
                if (!have_section) return _fail("an entry before the first section");
                data[section][key] = std::move(v);
            }
            _skip_blank();
            if (!_eof() && _s[_i] != '\n') return _fail("unexpected text at the end of the line");
        }
    }

    std::string error() const { return "line " + std::to_string(_line) + ": " + _error; }

  private:
    bool _eof() const { return _i >= _s.size(); }
    // Carriage returns are blank, so CRLF files read like LF ones. Line breaks are not: run alone
    // counts them, and a value cannot continue on the next line.
    void _skip_blank() {
        while (!_eof() && (_s[_i] == ' ' || _s[_i] == '\t' || _s[_i] == '\r'))
            ++_i;
    }
    bool _fail(std::string why) {
        if (_error.empty()) _error = std::move(why);
        return false;
    }
    bool _expect(char c) {
        if (_eof() || _s[_i] != c) return _fail(std::string("expected '") + c + "'");
        ++_i;
        return true;
    }
    // A quoted text, or a bare word of letters, digits, '_', '-' and '.'.
    bool _name(std::string& out) {
        if (!_eof() && _s[_i] == '"') return _string(out);
        const size_t start = _i;
        while (!_eof() && is_bare(_s[_i]))
            ++_i;
        if (_i == start) return _fail("expected a name");
        out.assign(_s.substr(start, _i - start));
        return true;
    }
    bool _string(std::string& out) {
        out.clear();
        ++_i;  // opening quote
        while (true) {
            if (_eof() || _s[_i] == '\n') return _fail("unterminated text");
            const char c = _s[_i++];
            if (c == '"') return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (_eof()) return _fail("unterminated text");
            const char e = _s[_i++];
            switch (e) {
                case '"':
                case '\\':
                    out += e;
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'x': {
                    // _i is at most the size, so the subtraction cannot wrap. For \x1f the digits
                    // 1 and 15 give 1 * 16 + 15 = 31.
                    if (_s.size() - _i < 2) return _fail("bad escape");
                    const int hi = hex_digit(_s[_i]);
                    const int lo = hex_digit(_s[_i + 1]);
                    if (hi < 0 || lo < 0) return _fail("bad escape");
                    out += static_cast<char>(hi * 16 + lo);
                    _i += 2;
                    break;
                }
                default:
                    return _fail("bad escape");
            }
        }
    }
    // Moves the cursor only on a match, so callers can try several words from the same place.
    // "true," matches "true"; "trueish" does not.
    bool _word(std::string_view w) {
        if (_s.substr(_i, w.size()) != w) return false;
        const size_t end = _i + w.size();
        if (end < _s.size() && is_bare(_s[end])) return false;
        _i = end;
        return true;
    }
    // Needs the cursor on a digit or '-'. The token is gathered loosely, then from_chars must use
    // all of it: "1-2" stops after the 1 and fails.
    bool _number(Json& out) {
        const size_t start = _i;
        if (_s[_i] == '-') ++_i;
        if (_word("inf")) {
            out = _s[start] == '-' ? -std::numeric_limits<double>::infinity()
                                   : std::numeric_limits<double>::infinity();
            return true;
        }
        while (!_eof() && (std::isdigit(static_cast<unsigned char>(_s[_i])) || _s[_i] == '.' ||
                           _s[_i] == 'e' || _s[_i] == 'E' || _s[_i] == '+' || _s[_i] == '-'))
            ++_i;
        const std::string_view tok = _s.substr(start, _i - start);
        const char* b = tok.data();
        const char* e = tok.data() + tok.size();
        // A point or exponent makes a real even of a whole value: 1e3 reads as the double 1000.
        // Out of range, as 1e999, is a bad number.
        if (tok.find_first_of(".eE") != std::string_view::npos) {
            double d = 0;
            const auto r = std::from_chars(b, e, d);
            if (r.ec != std::errc() || r.ptr != e) return _fail("bad number");
            out = d;
            return true;
        }
        // Signed goes first, so a 5 saved from an unsigned value comes back signed. A number above
        // 9223372036854775807 overflows here and gets the unsigned try, which reaches
        // 18446744073709551615.
        int64_t n = 0;
        const auto r = std::from_chars(b, e, n);
        if (r.ec == std::errc() && r.ptr == e) {
            out = n;
            return true;
        }
        uint64_t u = 0;
        const auto ru = std::from_chars(b, e, u);
        if (ru.ec == std::errc() && ru.ptr == e) {
            out = u;
            return true;
        }
        return _fail("bad number");
    }
    // depth is 0 for an entry's own value and grows by one per enclosing list or dictionary, so a
    // value inside 65 of them fails. This bounds the recursion, and so the stack.
    bool _value(Json& out, int depth) {
        if (depth > Settings::MAX_DEPTH) return _fail("nested too deep");
        if (_eof()) return _fail("expected a value");
        const char c = _s[_i];
        if (c == '"') {
            std::string text;
            if (!_string(text)) return false;
            out = std::move(text);
            return true;
        }
        if (c == '[') {
            ++_i;
            out = Json::array();
            // The closing bracket is taken only at the top of a turn, so [] is empty and [1, 2,]
            // reads as two elements. An element must be followed by a comma or the bracket.
            while (true) {
                _skip_blank();
                if (!_eof() && _s[_i] == ']') {
                    ++_i;
                    return true;
                }
                Json e;
                if (!_value(e, depth + 1)) return false;
                out.push_back(std::move(e));
                _skip_blank();
                if (!_eof() && _s[_i] == ',') {
                    ++_i;
                } else if (_eof() || _s[_i] != ']') {
                    return _fail("expected ',' or ']'");
                }
            }
        }
        if (c == '{') {
            ++_i;
            out = Json::object();
            // Works like the list, with keys that may be bare; {a: 1, a: 2} keeps 2 for a.
            while (true) {
                _skip_blank();
                if (!_eof() && _s[_i] == '}') {
                    ++_i;
                    return true;
                }
                std::string key;
                if (!_name(key)) return false;
                _skip_blank();
                if (!_expect(':')) return false;
                _skip_blank();
                Json v;
                if (!_value(v, depth + 1)) return false;
                out[key] = std::move(v);
                _skip_blank();
                if (!_eof() && _s[_i] == ',') {
                    ++_i;
                } else if (_eof() || _s[_i] != '}') {
                    return _fail("expected ',' or '}'");
                }
            }
        }
        // Unlike names, text values need quotes: a bare word such as fogo matches none of these
        // and fails.
        if (_word("true")) {
            out = true;
            return true;
        }
        if (_word("false")) {
            out = false;
            return true;
        }
        if (_word("null")) {
            out = nullptr;
            return true;
        }
        if (_word("nan")) {
            out = std::numeric_limits<double>::quiet_NaN();
            return true;
        }
        if (_word("inf")) {
            out = std::numeric_limits<double>::infinity();
            return true;
        }
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) return _number(out);
        return _fail("expected a value");
    }

    // A view of the caller's text, which must outlive the parser. _i never passes its end, where
    // substr in _word would throw.
    std::string_view _s;
    size_t _i = 0;
    int _line = 1;
    std::string _error;
};

}  // namespace

// Counts on each section being an object, as run and set leave it. Without sections the text is
// empty, which parse accepts.
std::string Settings::to_text() const {
    std::string out;
    bool first = true;
    for (auto sec = _data.begin(); sec != _data.end(); ++sec) {
        if (!first) out += '\n';
        first = false;
        out += '[';
        write_string(out, sec.key());
        out += "]\n";
        for (auto it = sec.value().begin(); it != sec.value().end(); ++it) {
            write_string(out, it.key());
            out += " = ";
            write_value(out, it.value());
            out += '\n';
        }
    }
    return out;
}

// Drops the old contents first, so text must not view a string held in them. The new tree is built
// aside and moved in after full success; a fault on the last line therefore leaves no earlier
// entries behind.
bool Settings::parse(std::string_view text) {
    _data = Json::object();
    _error.clear();
    if (text.size() > MAX_FILE_BYTES) {
        _error = "larger than " + std::to_string(MAX_FILE_BYTES) + " bytes";
        return false;
    }
    Json data = Json::object();
    Parser p(text);
    if (!p.run(data)) {
        _error = p.error();
        return false;
    }
    _data = std::move(data);
    return true;
}

bool Settings::_load_text(std::string_view user_path, std::string_view text) {
    if (parse(text)) return true;
    Log::warn("Settings: " + std::string(user_path) + " is damaged (" + _error +
              "); using defaults");
    return false;
}

// Clearing first makes a missing file end in empty contents too. parse_error() is then "", while
// malformed text leaves its reason there.
bool Settings::load(std::string_view user_path) {
    clear();
    auto text = Vfs::instance().read_user(user_path, MAX_FILE_BYTES);
    if (!text) return false;
    return _load_text(user_path, *text);
}

// Rewrites the file from the tree alone, so comments in a hand-edited file do not survive a save.
bool Settings::save(std::string_view user_path, bool owner_only) const {
    return Vfs::instance().write_user(user_path, to_text(), owner_only);
}

bool Settings::load_encrypted(std::string_view user_path, std::string_view phrase) {
    clear();
    // Sealing adds OVERHEAD bytes, so a text of the full 4194304 bytes needs a limit of 4194368.
    // parse applies the plain limit afterwards.
    auto sealed = Vfs::instance().read_user(user_path, MAX_FILE_BYTES + SettingsCipher::OVERHEAD);
    if (!sealed) return false;
    auto text = SettingsCipher::open(*sealed, phrase);
    if (!text) {
        // A wrong phrase and a damaged file look alike, by design.
        Log::warn("Settings: " + std::string(user_path) + " cannot be opened; using defaults");
        return false;
    }
    return _load_text(user_path, *text);
}

bool Settings::save_encrypted(std::string_view user_path, std::string_view phrase) const {
    const std::string sealed = SettingsCipher::seal(to_text(), phrase);
    // A sealed form has at least OVERHEAD bytes, so "" can only mean failure. Returning here
    // leaves the file on disk untouched.
    if (sealed.empty()) return false;
    return Vfs::instance().write_user(user_path, sealed, true);
}

// A new section starts as null and the second [] makes it an object; an earlier value of the key
// is replaced.
void Settings::set(std::string_view section, std::string_view key, Json value) {
    _data[std::string(section)][std::string(key)] = std::move(value);
}

// Copy the value before changing the settings: set, erase and clear can move or destroy what the
// reference names.
const Json& Settings::get(std::string_view section, std::string_view key) const {
    return jget(jget(_data, section), key);
}

std::string Settings::get_text(std::string_view section, std::string_view key,
                               std::string_view def) const {
    return as_str(get(section, key), def);
}

int64_t Settings::get_int(std::string_view section, std::string_view key, int64_t def) const {
    return as_int(get(section, key), def);
}

double Settings::get_real(std::string_view section, std::string_view key, double def) const {
    return as_num(get(section, key), def);
}

bool Settings::get_bool(std::string_view section, std::string_view key, bool def) const {
    return as_bool(get(section, key), def);
}

bool Settings::has_section(std::string_view section) const {
    return jhas(_data, section);
}

bool Settings::has(std::string_view section, std::string_view key) const {
    return jhas(jget(_data, section), key);
}

// A missing section or key is no error. Erasing the last key leaves an empty section, which
// sections() still lists and to_text writes.
void Settings::erase(std::string_view section, std::string_view key) {
    auto it = _data.find(section);
    if (it != _data.end() && it->is_object()) it->erase(std::string(key));
}

void Settings::erase_section(std::string_view section) {
    _data.erase(std::string(section));
}

// The names are copies, so a caller may erase sections while walking the list.
std::vector<std::string> Settings::sections() const {
    std::vector<std::string> out;
    for (auto it = _data.begin(); it != _data.end(); ++it)
        out.push_back(it.key());
    return out;
}

std::vector<std::string> Settings::keys(std::string_view section) const {
    std::vector<std::string> out;
    const Json& sec = jget(_data, section);
    // A missing section gives the same empty list as one without keys; has_section tells them
    // apart.
    if (!sec.is_object()) return out;
    for (auto it = sec.begin(); it != sec.end(); ++it)
        out.push_back(it.key());
    return out;
}

// An empty object, not null: erase_section would throw on a null Json.
void Settings::clear() {
    _data = Json::object();
    _error.clear();
}
