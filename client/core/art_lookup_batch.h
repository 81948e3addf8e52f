#pragma once
#include <optional>
#include <string>
#include <string_view>

// While one lives, the art look-ups of GameData remember where each file lies, found or not:
// a zone's crowd arriving at once asks for every strip of every creature's kind, and each miss
// would cost a file-system look-up in both art folders. Outside a batch every look-up asks
// again, so art that appears later (a finished download, a test's file) is found. Batches nest;
// what they learnt is forgotten when the outermost ends. Main thread only.
class ArtLookupBatch {
  public:
    ArtLookupBatch();
    ~ArtLookupBatch();
    ArtLookupBatch(const ArtLookupBatch&) = delete;
    ArtLookupBatch& operator=(const ArtLookupBatch&) = delete;

    static bool active();
    // What the batch knows of a path relative to the art folders: nothing when it was not
    // asked yet, else where the file lies (itself nothing when it is missing).
    static const std::optional<std::string>* known(const std::string& rel);
    static void remember(std::string rel, std::optional<std::string> where);

    // Paths one batch remembers; names come from the data tables and from outside.
    static constexpr size_t MAX_PATHS = 4096;
};
