// Server-text patterns against hostile texts: the input is a pattern, a NUL byte, then the text.
// A match must rebuild the text exactly from the literal pieces and the caught pieces, and no
// caught piece may hold a line end.
// fuzz-link: engine_core
// fuzz-source: client/core/server_pattern.cpp
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/core/server_pattern.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t cut = input.find('\0');
    std::string_view pattern = input.substr(0, cut);
    std::string_view text = cut == std::string_view::npos ? input : input.substr(cut + 1);
    auto p = ServerPattern::compile(pattern);
    if (!p) return 0;
    auto groups = p->match(text);
    if (!groups) return 0;
    if (groups->size() != p->group_count()) std::abort();
    // Rebuild: the pattern with each placeholder replaced by its piece.
    std::string rebuilt;
    size_t g = 0, brace = pattern.find('{');
    rebuilt += pattern.substr(0, brace);
    while (brace != std::string_view::npos) {
        size_t start = brace + 1;
        brace = pattern.find('{', start);
        std::string_view part = pattern.substr(
            start, brace == std::string_view::npos ? std::string_view::npos : brace - start);
        std::string_view piece = (*groups)[g++];
        if (piece.find('\n') != std::string_view::npos ||
            piece.find('\r') != std::string_view::npos)
            std::abort();
        rebuilt += piece;
        size_t close = part.find('}');
        rebuilt += close == std::string_view::npos ? part : part.substr(close + 1);
    }
    if (rebuilt != text) std::abort();
    return 0;
}
