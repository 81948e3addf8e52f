#include "client/core/notice_sink.h"

#include <utility>

namespace {
NoticeSink::Fn& receiver() {
    static NoticeSink::Fn fn;
    return fn;
}
}  // namespace

void NoticeSink::set(Fn fn) {
    receiver() = std::move(fn);
}

void NoticeSink::tell_color(const std::string& text, uint32_t rgb) {
    // A copy, so that a receiver that replaces itself while it runs stays alive.
    const Fn fn = receiver();
    if (fn) fn(text, rgb);
}
