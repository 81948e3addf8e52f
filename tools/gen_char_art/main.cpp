// Paints the placeholder character art for the costume and appearance tables of a data root
// (the source tree by default) into its client/assets/generated/chars, and the picture shown
// for missing art into client/assets/chars.
//   gen-char-art [data_root]
#include <cstdio>
#include <filesystem>

#include "tools/common/data_root_arg.h"
#include "engine/io/json.h"
#include "engine/io/vfs.h"
#include "tools/gen_char_art/char_art_painter.h"

namespace {

// A table of the data root; an empty object (the painter's defaults) when it does not read.
Json table(const std::filesystem::path& root, const char* name) {
    const auto path = root / "shared" / "data" / name;
    auto text = Vfs::read_file(path);
    auto doc = text ? JsonIo::parse_object(*text) : std::nullopt;
    if (!doc) {
        std::fprintf(stderr, "gen-char-art: %s does not read; using the built-in defaults\n",
                     path.string().c_str());
        return Json::object();
    }
    return *doc;
}

}  // namespace

int main(int argc, char** argv) {
    int exit_code = 0;
    const auto arg = data_root_arg(argc, argv,
                                   "usage: gen-char-art [data_root]\n"
                                   "writes the placeholder character art into "
                                   "<data_root>/client/assets/generated/chars\n",
                                   &exit_code);
    if (!arg) return exit_code;
    const std::filesystem::path root = *arg;
    if (!std::filesystem::is_directory(root / "client")) {
        std::fprintf(stderr, "gen-char-art: %s is not a data root (no client folder)\n",
                     root.string().c_str());
        return 1;
    }
    const int n = CharArtPainter::write_all(root, table(root, "costumes.json"),
                                            table(root, "appearance.json"));
    if (n < 0) {
        std::fprintf(stderr, "gen-char-art: could not write the files\n");
        return 1;
    }
    std::printf("gen-char-art: %d files in %s\n", n,
                (root / "client" / "assets" / "generated" / "chars").string().c_str());
    return 0;
}
