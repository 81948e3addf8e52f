#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/io/json.h"

// The base of the typed views over server records: a view reads one record (it does not own
// or copy it) and gives every key with the default its readers apply, so a missing key or a
// value of the wrong type never reaches game code raw. Keep the record alive while the view is
// used; a view over a shared record sees what Net writes into it later.
class RecordView {
  public:
    explicit RecordView(const Json& rec) : _rec(&rec) {}
    // The record itself.
    const Json& json() const { return *_rec; }
    // Whether the record has the key at all.
    bool has(std::string_view key) const { return jhas(*_rec, key); }

  protected:
    int64_t _int(std::string_view key, int64_t def) const { return jint(*_rec, key, def); }
    double _num(std::string_view key, double def) const { return jnum(*_rec, key, def); }
    std::string _str(std::string_view key, std::string_view def = "") const {
        return jstr(*_rec, key, def);
    }
    // A bool that may also arrive as a number (non-zero is true).
    bool _bool(std::string_view key, bool def) const {
        const Json& v = jget(*_rec, key);
        if (v.is_boolean()) return v.get<bool>();
        if (v.is_number()) return as_num(v) != 0;
        return def;
    }
    // A 1 / 0 flag: set only when it is the whole number 1.
    bool _one(std::string_view key) const { return jint(*_rec, key, 0) == 1; }
    const Json& _list(std::string_view key) const { return jarr(*_rec, key); }
    const Json& _dict(std::string_view key) const { return jobj(*_rec, key); }
    const Json& _raw(std::string_view key) const { return jget(*_rec, key); }
    // A rarity grade, clamped to 0..4 as every reader does.
    static int64_t _grade(int64_t v) { return std::clamp<int64_t>(v, 0, 4); }

  private:
    const Json* _rec;
};
