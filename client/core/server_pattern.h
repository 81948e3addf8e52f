#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One translation rule's Portuguese side, compiled into literal pieces with a gap between each
// pair of neighbours. It matches a whole server text: the pieces in order, each gap taking a run
// of characters without a line end, as short as it can (the earlier gap is the shorter one when
// several splits fit). Matching runs in time linear in the text for a given pattern and keeps no
// recursion, so hostile server texts cannot blow the stack or stall a frame.
class ServerPattern {
  public:
    // More gaps than any real server text has; a pattern above it is treated as uncompilable.
    static constexpr size_t MAX_GROUPS = 64;

    // Builds the pattern from "text {0} more {1} ..."; empty when it cannot be used.
    static std::optional<ServerPattern> compile(std::string_view portuguese);

    // Gives the piece caught by every gap, in order, when the whole text matches.
    std::optional<std::vector<std::string_view>> match(std::string_view text) const;

    // Length of the pattern written as an anchored expression with escaped literals and lazy
    // groups; rules are tried longest first by this length.
    size_t expression_length() const { return _expression_length; }

    // How many gaps (placeholders) the pattern has.
    size_t group_count() const { return _literals.empty() ? 0 : _literals.size() - 1; }

  private:
    std::vector<std::string> _literals;  // group_count() + 1 pieces, any of them may be empty
    size_t _expression_length = 0;
};
