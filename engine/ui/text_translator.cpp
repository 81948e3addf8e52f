/*
 * Keeps one function and one signal as function-local statics, created at first use, so callers
 * need no set-up order; installing a function also announces a language change.
 */
#include "engine/ui/text_translator.h"

namespace {
TextTranslator::Fn& function() {
    static TextTranslator::Fn fn;
    return fn;
}
}  // namespace

void TextTranslator::set_function(Fn fn) {
    function() = std::move(fn);
    notify_language_changed();
}

std::string TextTranslator::translate(std::string_view text) {
    if (text.empty() || !function()) return std::string(text);
    return function()(text);
}

void TextTranslator::notify_language_changed() {
    language_changed().emit();
}

Signal<>& TextTranslator::language_changed() {
    static Signal<> signal;
    return signal;
}
