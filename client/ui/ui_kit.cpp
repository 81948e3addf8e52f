#include "client/ui/ui_kit.h"

#include <algorithm>

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::string_view UiKit::trimmed(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && is_space(text[b]))
        ++b;
    while (e > b && is_space(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

UiKit::SliceRow UiKit::slice_margins(std::string_view piece, int image_w, int image_h) {
    SliceRow row{piece, 6, 6, 6};
    for (const SliceRow& r : SLICES) {
        if (r.piece == piece) row = r;
    }
    // The middle of the picture keeps at least one pixel, however small the picture.
    row.h = std::clamp(row.h, 0, std::max(0, (image_w - 1) / 2));
    row.v = std::clamp(row.v, 0, std::max(0, (image_h - 1) / 2));
    return row;
}

bool UiKit::tiled_piece(std::string_view piece) {
    return std::find(TILED_PIECES.begin(), TILED_PIECES.end(), piece) != TILED_PIECES.end();
}

std::vector<std::string> UiKit::notice_entries(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find("\r\n", start);
        std::string_view piece = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!piece.empty()) out.push_back("» " + std::string(piece));
        if (end == std::string_view::npos) break;
        start = end + 2;
    }
    return out;
}

bool UiKit::shows_text(std::string_view text) {
    return !trimmed(text).empty();
}

std::optional<float> UiKit::toast_opacity(double elapsed_s) {
    if (elapsed_s < TOAST_HOLD_S) return 1.0f;
    if (elapsed_s >= TOAST_HOLD_S + TOAST_FADE_S) return std::nullopt;
    return float(1.0 - (elapsed_s - TOAST_HOLD_S) / TOAST_FADE_S);
}
