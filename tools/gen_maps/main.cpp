// Paints the placeholder tileset and writes one map per zone of shared/data/world.json into
// shared/maps of a data root (the source tree by default).
//   gen-maps [data_root]
#include <cstdio>
#include <filesystem>

#include "tools/common/data_root_arg.h"
#include "tools/gen_maps/map_painter.h"

int main(int argc, char** argv) {
    int exit_code = 0;
    const auto arg = data_root_arg(
        argc, argv,
        "usage: gen-maps [data_root]\n"
        "writes the placeholder tileset and the zone maps into <data_root>/shared/maps\n",
        &exit_code);
    if (!arg) return exit_code;
    const std::filesystem::path root = *arg;
    if (!std::filesystem::is_regular_file(root / "shared" / "data" / "world.json")) {
        std::fprintf(stderr, "gen-maps: %s is not a data root (no shared/data/world.json)\n",
                     root.string().c_str());
        return 1;
    }
    const int n = MapPainter::write_all(root);
    if (n < 0) {
        std::fprintf(stderr, "gen-maps: could not write the maps\n");
        return 1;
    }
    std::printf("gen-maps: %d files in %s\n", n, (root / "shared" / "maps").string().c_str());
    return 0;
}
