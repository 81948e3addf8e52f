/*
 * Fills a percent-style pattern from a list of typed arguments. format() copies plain text
 * through, parse_placeholder() reads what follows each percent sign, and render() turns the next
 * argument into padded text. Arguments are taken strictly in order, and a mismatch in type or
 * count never fails: the value is converted or the pattern's text stays as written.
 */
#include "client/core/text_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

struct Placeholder {
    bool plus = false;
    bool zero = false;
    int width = 0;
    int precision = -1;
    char conv = 0;
};

// Widths and precisions come from our own patterns, but a typo must not make a huge string.
constexpr int MAX_FIELD = 64;

std::string number_text(int64_t v) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string real_text(double v, int precision) {
    if (!std::isfinite(v)) return std::isnan(v) ? "nan" : (v < 0 ? "-inf" : "inf");
    // Large enough for the longest case: a sign, 309 digits, the point and the 64 decimals that
    // MAX_FIELD allows come to 375 characters.
    char buf[400];
    // A negative precision means none was given, and to_chars then writes the shortest text that
    // reads back as the same value, such as 0.5.
    if (precision < 0) {
        auto res = std::to_chars(buf, buf + sizeof buf, v);
        if (res.ec == std::errc()) return std::string(buf, res.ptr);
        precision = 6;
    }
    int n = std::snprintf(buf, sizeof buf, "%.*f", precision, v);
    if (n < 0) return "";
    return std::string(buf, std::min<size_t>(size_t(n), sizeof buf - 1));
}

// Converting a real outside the range of int64_t is undefined in C++, so values near or past
// either end are pinned to the limits first. 2.9 gives 2 and -2.9 gives -2.
int64_t to_whole(double v) {
    if (!std::isfinite(v)) return 0;
    if (v >= 9.2e18) return INT64_MAX;
    if (v <= -9.2e18) return INT64_MIN;
    return int64_t(v);  // toward zero, as a whole-number placeholder reads a real
}

std::string render(const Placeholder& ph, const TextFormat::Arg& arg) {
    std::string body;
    bool numeric = false;
    if (ph.conv == 's') {
        if (auto s = std::get_if<std::string_view>(&arg)) {
            body = std::string(*s);
        } else if (auto i = std::get_if<int64_t>(&arg)) {
            body = number_text(*i);
        } else {
            body = real_text(std::get<double>(arg), ph.precision);
        }
    } else if (ph.conv == 'd') {
        if (auto s = std::get_if<std::string_view>(&arg)) {
            body = std::string(*s);  // a text where a number was meant is shown as it is
        } else {
            int64_t v = std::holds_alternative<int64_t>(arg) ? std::get<int64_t>(arg)
                                                             : to_whole(std::get<double>(arg));
            body = number_text(v);
            numeric = true;
        }
    } else {  // 'f'
        if (auto s = std::get_if<std::string_view>(&arg)) {
            body = std::string(*s);
        } else {
            double v = std::holds_alternative<double>(arg) ? std::get<double>(arg)
                                                           : double(std::get<int64_t>(arg));
            body = real_text(v, ph.precision < 0 ? 6 : ph.precision);
            numeric = true;
        }
    }
    // Only numbers rendered by 'd' or 'f' take the plus sign and zero padding; 's' output is
    // padded with spaces even when the argument is a number.
    if (numeric && ph.plus && !body.empty() && body[0] != '-') body.insert(body.begin(), '+');
    if (int(body.size()) < ph.width) {
        size_t pad = size_t(ph.width) - body.size();
        if (numeric && ph.zero) {
            // Zeros go after the sign: "%+05d" with 42 has "+42" as its body and becomes "+0042".
            size_t at = (!body.empty() && (body[0] == '-' || body[0] == '+')) ? 1 : 0;
            body.insert(at, pad, '0');
        } else {
            body.insert(0, pad, ' ');
        }
    }
    return body;
}

// Reads a placeholder starting after the '%' at pattern[i]; returns its length or 0.
size_t parse_placeholder(std::string_view p, size_t i, Placeholder& ph) {
    size_t j = i;
    // A leading zero is taken as a flag here, so in "05" only the 5 is left for the width.
    while (j < p.size() && (p[j] == '+' || p[j] == '0')) {
        if (p[j] == '+') ph.plus = true;
        if (p[j] == '0') ph.zero = true;
        ++j;
    }
    while (j < p.size() && p[j] >= '0' && p[j] <= '9') {
        ph.width = ph.width * 10 + (p[j] - '0');
        // Checked after every digit, so a long run of digits is refused long before the int could
        // overflow.
        if (ph.width > MAX_FIELD) return 0;
        ++j;
    }
    if (j < p.size() && p[j] == '.') {
        ++j;
        // A point without digits means no decimals, which differs from the -1 of a missing point.
        ph.precision = 0;
        while (j < p.size() && p[j] >= '0' && p[j] <= '9') {
            ph.precision = ph.precision * 10 + (p[j] - '0');
            if (ph.precision > MAX_FIELD) return 0;
            ++j;
        }
    }
    if (j >= p.size()) return 0;
    char c = p[j];
    if (c == 'i') c = 'd';
    if (c != 's' && c != 'd' && c != 'f') return 0;
    ph.conv = c;
    // The length counts from after the percent sign through the conversion letter, so "%05d" gives
    // 3.
    return j + 1 - i;
}

}  // namespace

std::string TextFormat::format(std::string_view pattern, std::initializer_list<Arg> args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    // Advances only when a value is really placed; "%%" and text that is not a placeholder use up
    // no argument, and arguments left over at the end are ignored.
    auto next = args.begin();
    size_t i = 0;
    while (i < pattern.size()) {
        size_t pct = pattern.find('%', i);
        if (pct == std::string_view::npos) {
            out.append(pattern.substr(i));
            break;
        }
        out.append(pattern.substr(i, pct - i));
        if (pct + 1 < pattern.size() && pattern[pct + 1] == '%') {
            out.push_back('%');
            i = pct + 2;
            continue;
        }
        Placeholder ph;
        size_t len = parse_placeholder(pattern, pct + 1, ph);
        // In "100% sure" the space is no conversion letter, so only the percent sign is copied and
        // scanning resumes right after it. With the arguments used up, the whole placeholder is
        // copied instead.
        if (len == 0 || next == args.end()) {
            // Not a placeholder, or nothing left to put there: keep the text as written.
            size_t keep = len == 0 ? 1 : len + 1;
            out.append(pattern.substr(pct, keep));
            i = pct + keep;
            continue;
        }
        out.append(render(ph, *next));
        ++next;
        i = pct + 1 + len;
    }
    return out;
}
