// Runs a fuzz target without libFuzzer: replays every file of its corpus, then feeds it
// randomly mutated copies of those files for a few seconds. Used by the gcc builds so that
// every test run (also under the sanitizers) exercises the parsers with hostile bytes.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Defined by the target linked in. Its return value is ignored here, so a finding shows only by
// ending the process, and the target's statics carry over from one input to the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR [--random-seconds N]\n", argv[0]);
        return 2;
    }
    double seconds = 0;
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--random-seconds") == 0) seconds = std::atof(argv[i + 1]);
    }
    std::vector<std::string> inputs;
    std::error_code ec;
    // Given ec, a folder that cannot be opened yields no entries instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(argv[1], ec)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (const auto& s : inputs) {
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    }
    std::printf("replayed %zu corpus inputs\n", inputs.size());
    // Added after the count is printed, and needed because the modulo below would divide by zero
    // on an empty list.
    if (inputs.empty()) inputs.emplace_back("{}");

    // The fixed seed repeats the same draws, but directory order and the time limit still vary
    // what a run covers.
    std::mt19937_64 rng(12345);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    size_t runs = 0;
    while (std::chrono::steady_clock::now() < until) {
        // A copy, so edits never pile up across runs.
        std::string s = inputs[rng() % inputs.size()];
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            // An earlier edit may have emptied the string; position 0 is then still valid for the
            // inserts, while overwrite and erase are skipped.
            const size_t pos = s.empty() ? 0 : rng() % s.size();
            switch (rng() % 4) {
                case 0:
                    if (!s.empty()) s[pos] = static_cast<char>(rng());
                    break;
                case 1:
                    s.insert(pos, 1, static_cast<char>(rng()));
                    break;
                case 2:
                    // erase stops at the end: with 5 bytes, position 4 and count 3, one byte goes.
                    if (!s.empty()) s.erase(pos, 1 + rng() % 4);
                    break;
                default: {
                    static const char* tokens[] = {"{",  "}",     "[",           "]",
                                                   "\"", ",",     ":",           "null",
                                                   "-1", "1e308", "\"\\u0000\"", "99999999999"};
                    s.insert(pos, tokens[rng() % (sizeof(tokens) / sizeof(*tokens))]);
                }
            }
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
        ++runs;
    }
    std::printf("ran %zu mutated inputs\n", runs);
    return 0;
}
