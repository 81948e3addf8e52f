#include "client/core/moved_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace {

class Reader {
  public:
    explicit Reader(std::string_view text) : _p(text.data()), _end(text.data() + text.size()) {}

    bool body(Json& out) {
        blanks();
        return object(out, true) && done();
    }

  private:
    void blanks() {
        while (_p != _end && (*_p == ' ' || *_p == '\n' || *_p == '\r' || *_p == '\t'))
            ++_p;
    }

    bool take(char c) {
        if (_p == _end || *_p != c) return false;
        ++_p;
        return true;
    }

    bool done() {
        blanks();
        return _p == _end;
    }

    // Printable ASCII without escapes: the shape of every name and facing the server sends.
    bool text(std::string_view& out) {
        if (!take('"')) return false;
        const char* start = _p;
        while (_p != _end && *_p != '"') {
            const auto c = static_cast<unsigned char>(*_p);
            if (c < 0x20 || c >= 0x7F || c == '\\') return false;
            ++_p;
        }
        if (_p == _end) return false;
        out = std::string_view(start, static_cast<size_t>(_p - start));
        ++_p;
        return true;
    }

    bool word(std::string_view w) {
        if (static_cast<size_t>(_end - _p) < w.size() || std::string_view(_p, w.size()) != w)
            return false;
        _p += w.size();
        return true;
    }

    // Whole numbers of up to 18 digits, kept as the general reader keeps them: unsigned when
    // not negative, signed when negative. Reals, exponents, leading zeros and "-0" are not
    // taken here.
    bool number(Json& out) {
        const bool negative = take('-');
        const char* start = _p;
        uint64_t v = 0;
        while (_p != _end && *_p >= '0' && *_p <= '9') {
            v = v * 10 + static_cast<uint64_t>(*_p - '0');
            ++_p;
        }
        const size_t digits = static_cast<size_t>(_p - start);
        if (digits == 0 || digits > 18 || (digits > 1 && *start == '0')) return false;
        if (_p != _end && (*_p == '.' || *_p == 'e' || *_p == 'E')) return false;
        if (negative) {
            if (v == 0) return false;
            out = -static_cast<int64_t>(v);
        } else {
            out = v;
        }
        return true;
    }

    // A plain value, written over `out` (a text keeps the room its slot already has).
    bool plain(Json& out) {
        if (_p == _end) return false;
        switch (*_p) {
            case '"': {
                std::string_view t;
                if (!text(t)) return false;
                if (!out.is_string()) out = Json::value_t::string;
                out.get_ref<std::string&>().assign(t);
                return true;
            }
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

    // An object of plain members (and, at the top, the "moves" list). Member k reuses the slot
    // k of what `out` held when its key is the same; from the first other key on, the old
    // members go.
    bool object(Json& out, bool top) {
        if (!take('{')) return false;
        if (!out.is_object()) out = Json::object();
        auto& members = out.get_ref<Json::object_t&>();
        // The map's own [] takes keys: members by place go through its iterators.
        auto member = [&](size_t k) -> auto& {
            return *(members.begin() + static_cast<std::ptrdiff_t>(k));
        };
        size_t count = 0;
        blanks();
        if (!take('}')) {
            for (;;) {
                std::string_view key;
                if (count >= MovedReader::MAX_MEMBERS || !text(key)) return false;
                blanks();
                if (!take(':')) return false;
                blanks();
                // A repeated key is left to the general reader, which knows where its value
                // goes.
                for (size_t k = 0; k < count; ++k) {
                    if (member(k).first == key) return false;
                }
                if (count < members.size() && member(count).first != key) {
                    while (members.size() > count)
                        members.pop_back();
                }
                if (count == members.size()) members.emplace_back(std::string(key), Json());
                Json& slot = member(count).second;
                ++count;
                if (top && key == "moves") {
                    if (!moves(slot)) return false;
                } else if (!plain(slot)) {
                    return false;
                }
                blanks();
                if (take('}')) break;
                if (!take(',')) return false;
                blanks();
            }
        }
        while (members.size() > count)
            members.pop_back();
        return true;
    }

    bool moves(Json& out) {
        if (!take('[')) return false;
        if (!out.is_array()) out = Json::array();
        auto& list = out.get_ref<Json::array_t&>();
        size_t count = 0;
        blanks();
        if (!take(']')) {
            for (;;) {
                if (count == list.size()) list.emplace_back();
                if (!object(list[count++], false)) return false;
                blanks();
                if (take(']')) break;
                if (!take(',')) return false;
                blanks();
            }
        }
        list.resize(count);
        return true;
    }

    const char* _p;
    const char* _end;
};

}  // namespace

bool MovedReader::read_into(std::string_view text, Json& body) {
    if (text.size() > MAX_BYTES) return false;
    return Reader(text).body(body);
}

std::optional<Json> MovedReader::read(std::string_view text) {
    Json body;
    if (!read_into(text, body)) return std::nullopt;
    return body;
}
