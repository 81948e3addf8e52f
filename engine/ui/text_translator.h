#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/signal.h"

// The one hook through which controls show their texts in the current language. The
// translation service installs the translating function and announces language changes; until
// it does, texts show as written. Main thread only.
class TextTranslator {
  public:
    using Fn = std::function<std::string(std::string_view)>;

    // Installs the function that translates a source text (nullptr: texts show as written).
    static void set_function(Fn fn);
    // The text in the current language; the text itself without a function, "" for "".
    static std::string translate(std::string_view text);
    // Tells every control to show its texts again (after the language changed).
    static void notify_language_changed();
    // Emitted by notify_language_changed.
    static Signal<>& language_changed();
};
