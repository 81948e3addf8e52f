/*
 * Builds a trie of the names, links it into an automaton and runs texts through it. The
 * constructor inserts the names first, then sets the fail and dict links level by level, since
 * each link relies on shallower nodes being finished. find_all() follows next edges, falls back
 * over fail links on a mismatch, and reports names through out and dict. Node 0 is the root, the
 * state in which nothing has matched yet.
 */
#include "client/core/name_matcher.h"

#include <algorithm>
#include <deque>

uint32_t NameMatcher::_child(uint32_t node, unsigned char byte) const {
    const auto& next = _nodes[node].next;
    auto it = std::lower_bound(next.begin(), next.end(), byte,
                               [](const auto& p, unsigned char b) { return p.first < b; });
    return it != next.end() && it->first == byte ? it->second : NONE;
}

NameMatcher::NameMatcher(const std::vector<std::string>& names) {
    _lengths.reserve(names.size());
    for (uint32_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        // Recorded for empty names too, so that _lengths stays aligned with the indexes that hits
        // carry.
        _lengths.push_back(name.size());
        if (name.empty()) continue;
        uint32_t node = 0;
        for (unsigned char b : name) {
            uint32_t child = _child(node, b);
            if (child == NONE) {
                child = uint32_t(_nodes.size());
                _nodes.emplace_back();
                // Taken after emplace_back(), which may move the nodes and would leave an earlier
                // reference dangling.
                auto& next = _nodes[node].next;
                auto at =
                    std::lower_bound(next.begin(), next.end(), b,
                                     [](const auto& p, unsigned char c) { return p.first < c; });
                next.insert(at, {b, child});
            }
            node = child;
        }
        _nodes[node].out = i;
    }
    // Fail links breadth first: the longest proper suffix of a node's text that is a prefix.
    std::deque<uint32_t> queue;
    for (auto [b, child] : _nodes[0].next)
        queue.push_back(child);
    while (!queue.empty()) {
        uint32_t u = queue.front();
        queue.pop_front();
        for (auto [b, child] : _nodes[u].next) {
            uint32_t f = _nodes[u].fail;
            uint32_t target = NONE;
            while (true) {
                target = _child(f, b);
                if (target != NONE || f == 0) break;
                f = _nodes[f].fail;
            }
            _nodes[child].fail = target != NONE && target != child ? target : 0;
            uint32_t fail = _nodes[child].fail;
            // With the names "she" and "he", the node of "she" fails to the node of "he", where a
            // name ends, so its dict is that node.
            _nodes[child].dict = _nodes[fail].out != NONE ? fail : _nodes[fail].dict;
            queue.push_back(child);
        }
    }
}

std::vector<NameMatcher::Hit> NameMatcher::find_all(std::string_view text) const {
    std::vector<Hit> hits;
    if (_nodes.size() == 1) return hits;
    uint32_t state = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        uint32_t next = _child(state, b);
        while (next == NONE && state != 0) {
            state = _nodes[state].fail;
            next = _child(state, b);
        }
        state = next == NONE ? 0 : next;
        // On the text "she" the same two names give "she" at 3 - 3 = 0, then "he" at 3 - 2 = 1:
        // names ending together come longest first.
        for (uint32_t s = _nodes[state].out != NONE ? state : _nodes[state].dict; s != NONE;
             s = _nodes[s].dict) {
            const uint32_t name = _nodes[s].out;
            hits.push_back({name, uint32_t(i + 1 - _lengths[name])});
            if (hits.size() >= MAX_HITS) return hits;
        }
    }
    return hits;
}
