#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Finds every occurrence of a fixed set of names in a text in one pass over the text, however
// many names there are (a keyword automaton over bytes). Built once per language for the data
// names that server texts may carry.
class NameMatcher {
  public:
    struct Hit {
        uint32_t name;   // index into the names given at construction
        uint32_t start;  // byte offset in the text
    };
    // Hits kept per search; a text past it (only a crafted one) is searched no further.
    static constexpr size_t MAX_HITS = size_t(1) << 18;

    NameMatcher() = default;
    // Empty names are ignored; names must be distinct.
    explicit NameMatcher(const std::vector<std::string>& names);

    // Every occurrence of every name, overlapping ones included, in order of their end.
    std::vector<Hit> find_all(std::string_view text) const;
    // The byte length of a name given at construction.
    size_t length(uint32_t name) const { return _lengths[name]; }

  private:
    static constexpr uint32_t NONE = UINT32_MAX;
    struct Node {
        std::vector<std::pair<unsigned char, uint32_t>> next;  // sorted by byte
        uint32_t fail = 0;
        uint32_t out = NONE;   // the name that ends here
        uint32_t dict = NONE;  // the nearest node on the fail chain where a name ends
    };
    uint32_t _child(uint32_t node, unsigned char byte) const;

    std::vector<Node> _nodes{Node{}};
    std::vector<size_t> _lengths;
};
