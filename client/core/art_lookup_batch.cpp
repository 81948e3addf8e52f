/*
 * Keeps one process-wide map of looked-up paths, alive while a nesting counter stands above zero.
 * Constructors raise the counter, destructors lower it, and look-ups go unrecorded at zero.
 */
#include "client/core/art_lookup_batch.h"

#include <unordered_map>
#include <utility>

namespace {

struct Batches {
    int depth = 0;
    std::unordered_map<std::string, std::optional<std::string>> paths;
};

Batches& batches() {
    static Batches b;
    return b;
}

}  // namespace

ArtLookupBatch::ArtLookupBatch() {
    ++batches().depth;
}

ArtLookupBatch::~ArtLookupBatch() {
    Batches& b = batches();
    if (--b.depth == 0) b.paths.clear();
}

bool ArtLookupBatch::active() {
    return batches().depth > 0;
}

const std::optional<std::string>* ArtLookupBatch::known(const std::string& rel) {
    Batches& b = batches();
    if (b.depth == 0) return nullptr;
    auto it = b.paths.find(rel);
    return it == b.paths.end() ? nullptr : &it->second;
}

void ArtLookupBatch::remember(std::string rel, std::optional<std::string> where) {
    Batches& b = batches();
    if (b.depth == 0) return;
    // A full map is emptied whole, which ends pointers that known gave out; emplace keeps the
    // first answer for a repeated path.
    if (b.paths.size() >= MAX_PATHS) b.paths.clear();
    b.paths.emplace(std::move(rel), std::move(where));
}
