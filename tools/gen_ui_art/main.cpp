// Paints the placeholder interface art into client/assets/generated/ui of a data root (the
// source tree by default), where the client finds it when client/assets/ui has no picture.
//   gen-ui-art [data_root]
#include <cstdio>
#include <filesystem>

#include "tools/common/data_root_arg.h"
#include "tools/gen_ui_art/ui_art_painter.h"

int main(int argc, char** argv) {
    int exit_code = 0;
    const auto arg = data_root_arg(
        argc, argv,
        "usage: gen-ui-art [data_root]\n"
        "writes the placeholder interface art into <data_root>/client/assets/generated/ui\n",
        &exit_code);
    if (!arg) return exit_code;
    const std::filesystem::path root = *arg;
    if (!std::filesystem::is_directory(root / "client")) {
        std::fprintf(stderr, "gen-ui-art: %s is not a data root (no client folder)\n",
                     root.string().c_str());
        return 1;
    }
    const int n = UiArtPainter::write_all(root / "client" / "assets" / "generated");
    if (n < 0) {
        std::fprintf(stderr, "gen-ui-art: could not write the pictures\n");
        return 1;
    }
    std::printf("gen-ui-art: %d pictures in %s\n", n,
                (root / "client" / "assets" / "generated" / "ui").string().c_str());
    return 0;
}
