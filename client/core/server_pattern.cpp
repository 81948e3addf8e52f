#include "client/core/server_pattern.h"

#include <cstdint>

namespace {

// Characters that an expression engine would need escaped inside a literal piece.
bool needs_escape(char c) {
    switch (c) {
        case '\\':
        case '^':
        case '$':
        case '.':
        case '|':
        case '?':
        case '*':
        case '+':
        case '(':
        case ')':
        case '[':
        case ']':
        case '{':
        case '}':
            return true;
        default:
            return false;
    }
}

// Length in characters (code points), as the text of the expression would count them.
size_t char_count(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

bool is_line_end(char c) {
    return c == '\n' || c == '\r';
}

}  // namespace

std::optional<ServerPattern> ServerPattern::compile(std::string_view portuguese) {
    ServerPattern p;
    size_t brace = portuguese.find('{');
    p._literals.emplace_back(portuguese.substr(0, brace));
    while (brace != std::string_view::npos) {
        size_t start = brace + 1;
        brace = portuguese.find('{', start);
        std::string_view part = portuguese.substr(
            start, brace == std::string_view::npos ? std::string_view::npos : brace - start);
        size_t close = part.find('}');
        // The placeholder's name is not used; a part without "}" is literal whole.
        p._literals.emplace_back(close == std::string_view::npos ? part : part.substr(close + 1));
        if (p._literals.size() > MAX_GROUPS + 1) return std::nullopt;
    }
    size_t len = 2;  // the two anchors
    for (const std::string& lit : p._literals) {
        len += char_count(lit);
        for (char c : lit)
            len += needs_escape(c) ? 1 : 0;
    }
    len += 5 * p.group_count();  // each lazy group "(.*?)"
    p._expression_length = len;
    return p;
}

std::optional<std::vector<std::string_view>> ServerPattern::match(std::string_view text) const {
    const size_t k = group_count();
    const size_t n = text.size();
    const std::string& first = _literals.front();
    const std::string& last = _literals.back();
    // Cheap rejections first: most rules fail on their first or final piece.
    if (text.substr(0, first.size()) != first) return std::nullopt;
    if (k == 0) {
        if (text == first) return std::vector<std::string_view>{};
        return std::nullopt;
    }
    if (n < first.size() + last.size() || text.substr(n - last.size()) != last) return std::nullopt;

    // line_end[s]: the first line end at or after s (n when none).
    std::vector<uint32_t> line_end(n + 1);
    line_end[n] = uint32_t(n);
    for (size_t s = n; s-- > 0;)
        line_end[s] = is_line_end(text[s]) ? uint32_t(s) : line_end[s + 1];

    // fits[j][q]: pieces j.. (with the gaps between them) match text[q..] exactly. Built from the
    // final piece backwards, one row of bits per piece after the first; `nearest` is the smallest
    // fitting q >= s of the row below, rebuilt for each row.
    constexpr uint32_t NONE = UINT32_MAX;
    std::vector<std::vector<bool>> fits(k + 1);
    std::vector<uint32_t> nearest(n + 2, NONE);
    for (size_t j = k; j >= 1; --j) {
        const std::string& lit = _literals[j];
        std::vector<bool>& row = fits[j];
        row.assign(n + 1, false);
        for (size_t q = 0; q + lit.size() <= n; ++q) {
            if (text.compare(q, lit.size(), lit) != 0) continue;
            size_t after = q + lit.size();
            if (j == k) {
                row[q] = after == n;
            } else {
                // The next gap runs from `after` to the start of piece j + 1 with no line end.
                row[q] = nearest[after] != NONE && nearest[after] <= line_end[after];
            }
        }
        nearest[n + 1] = NONE;
        for (size_t q = n + 1; q-- > 0;)
            nearest[q] = row[q] ? uint32_t(q) : nearest[q + 1];
    }

    std::vector<std::string_view> groups;
    groups.reserve(k);
    size_t pos = first.size();
    for (size_t j = 1; j <= k; ++j) {
        size_t q = pos;
        while (q <= line_end[pos] && !fits[j][q])
            ++q;
        if (q > line_end[pos]) return std::nullopt;
        groups.push_back(text.substr(pos, q - pos));
        pos = q + _literals[j].size();
    }
    return groups;
}
