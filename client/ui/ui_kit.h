#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/signal.h"
#include "engine/core/vec2.h"

class Backdrop;
class Button;
class ColorRect;
class Control;
class FitPanel;
class HBoxContainer;
class Label;
class LineEdit;
class MarginContainer;
class Node;
class PanelContainer;
class StyleBox;
class StyleBoxFlat;
class Texture;
class TextureRect;
class Theme;
class VBoxContainer;

// What a full-screen panel offers the frame that `UiKit::screen` builds around it. Every member
// is optional: a panel overrides the ones it has. A control that is no ScreenPanel offers none.
class ScreenPanel {
  public:
    virtual ~ScreenPanel() = default;
    // The corner "X" was pressed: the panel's own close, first choice. Returns whether the
    // panel has one (and so did all the closing).
    virtual bool _on_close() { return false; }
    // The second choice, for panels without _on_close.
    virtual bool _close() { return false; }
    // The panel's `closed` signal, when it declares one: emitted by the "X" of a panel without
    // either operation, which the frame then frees.
    virtual Signal<>* closed_signal() { return nullptr; }
    // Whether the panel has _on_help; its presence shows the help button "?".
    virtual bool offers_help() const { return false; }
    virtual void _on_help() {}
    // Asked once while the frame is built; false hides the "?" although _on_help exists.
    virtual bool _has_help() { return true; }
};

// The kit every screen, panel, HUD piece and dialog is built from: the palette and fixed sizes,
// the one shared theme, the nine-slice styles cut from the "ui" art (each with a flat
// fallback, so the client looks whole without any art), the small builders, the full-screen
// frame and the notices. A class of class-level operations; never instantiated.
class UiKit {
  public:
    UiKit() = delete;

    // Palette.
    static constexpr Color TEXT = Color::from_rgba8(0xe8, 0xe4, 0xdc);
    static constexpr Color MUTED = Color::from_rgba8(0x97, 0x93, 0x8a);
    static constexpr Color GOLD = Color::from_rgba8(0xe0, 0xa9, 0x3a);
    static constexpr Color GREEN = Color::from_rgba8(0x5f, 0xbf, 0x4a);
    static constexpr Color RED = Color::from_rgba8(0xe0, 0x60, 0x50);
    static constexpr Color BACKGROUND = Color::from_rgba8(0x1f, 0x1e, 0x24);
    static constexpr Color PANEL = Color::from_rgba8(0x26, 0x26, 0x2b);
    static constexpr Color EDGE = Color::from_rgba8(0x5c, 0x5a, 0x55);

    // Sizes.
    static constexpr float SCROLL_W = 8.0f;
    static constexpr int TOUCH_HEIGHT = 26;
    static constexpr int DEFAULT_FONT_SIZE = 10;

    // Image margins of a nine-slice piece: left/right h, top/bottom v, content margin c.
    struct SliceRow {
        std::string_view piece;
        int h;
        int v;
        int content;
    };
    // The margins every piece of the "ui" art is cut with; a piece not listed takes [6, 6].
    static constexpr auto SLICES = std::to_array<SliceRow>({
        {"frame", 8, 8, 12},         {"panel", 7, 7, 10},           {"inset", 6, 6, 5},
        {"inset_focus", 6, 6, 5},    {"minimap_frame", 12, 12, 6},  {"button", 8, 6, 6},
        {"button_hover", 8, 6, 6},   {"button_pressed", 8, 6, 6},   {"button_disabled", 8, 6, 6},
        {"button_primary", 8, 6, 6}, {"button_focus", 8, 6, 6},     {"button_ok", 8, 6, 6},
        {"button_danger", 8, 6, 6},  {"button_secondary", 8, 6, 6}, {"button_small", 7, 5, 4},
        {"slot", 7, 7, 3},           {"titlebar", 16, 7, 4},        {"tooltip", 6, 6, 5},
        {"toast", 8, 8, 8},          {"dropdown", 8, 6, 6},         {"tab", 8, 6, 5},
        {"tab_active", 8, 6, 5},     {"list_row", 8, 6, 6},         {"list_row_selected", 8, 6, 6},
        {"bar_bg", 4, 3, 0},         {"bar_hp", 2, 2, 0},           {"bar_xp", 2, 2, 0},
        {"bar_blue", 2, 2, 0},       {"scroll_bg", 3, 8, 0},        {"scroll_grabber", 3, 8, 0},
        {"zone_banner", 18, 6, 4},   {"hotbar_slot", 6, 6, 5},
    });
    // The pieces whose edges and middle repeat a whole number of times instead of stretching.
    static constexpr std::array<std::string_view, 5> TILED_PIECES{"frame", "panel", "slot",
                                                                  "tooltip", "minimap_frame"};

    // A button whose whole text is one of these becomes an icon button with a tooltip.
    struct IconOnly {
        std::string_view text;
        std::string_view icon;
        std::string_view tooltip;
    };
    static constexpr auto ICON_ONLY = std::to_array<IconOnly>({
        {"X", "btn_fechar", "Fechar"},
        {"?", "btn_ajuda", "Ajuda"},
        {"+", "btn_mais", "Mais"},
        {"\u2212", "btn_menos", "Menos"},
        {"-", "btn_menos", "Menos"},
        {"<", "btn_voltar", "Anterior"},
        {">", "btn_avancar", "Próximo"},
    });
    // A button whose whole text is one of these gets the icon beside its text.
    struct IconWithText {
        std::string_view text;
        std::string_view icon;
    };
    static constexpr auto ICON_WITH_TEXT = std::to_array<IconWithText>({
        {"\u2039  Voltar", "btn_voltar"},
        {"Voltar", "btn_voltar"},
        {"Avançar  \u203a", "btn_avancar"},
        {"Avançar", "btn_avancar"},
        {"Pegar tudo", "btn_pegar_tudo"},
        {"Pegar tudo do funcionário", "btn_pegar_tudo"},
        {"Tirar", "btn_pegar_tudo"},
        {"Sacar", "btn_pegar_tudo"},
        {"Guardar tudo", "btn_guardar_tudo"},
        {"Guardar", "btn_guardar_tudo"},
        {"Depositar", "btn_guardar_tudo"},
        {"Contratar", "btn_contratar"},
        {"Telefone", "btn_telefone"},
        {"Conserto", "btn_consertar"},
        {"Melhoria", "btn_melhorar"},
        {"Dispensar", "btn_cancelar"},
        {"Cancelar", "btn_cancelar"},
        {"Confirmar", "btn_confirmar"},
        {"Móveis", "btn_bau"},
        {"Abrir o baú", "btn_bau"},
        {"Marcadores", "btn_mapa"},
    });

    // Widest an icon may be drawn on an icon-only button and beside a text.
    static constexpr int ICON_ONLY_MAX_W = TOUCH_HEIGHT - 8;
    static constexpr int ICON_WITH_TEXT_MAX_W = 20;

    // Frame margin of a full-screen window, with and without the "frame" art.
    static constexpr int FRAME_MARGIN_ART = 14;
    static constexpr int FRAME_MARGIN_FLAT = 8;
    // A toast is held this long, then fades out over TOAST_FADE_S.
    static constexpr double TOAST_HOLD_S = 2.2;
    static constexpr double TOAST_FADE_S = 0.4;
    // The opening fade of veiled screens and dialogs.
    static constexpr double FADE_IN_S = 0.14;

    // The margins a piece is cut with: its row of SLICES (or [6, 6]), image margins capped
    // so that the middle of an image of that size keeps at least one pixel.
    static SliceRow slice_margins(std::string_view piece, int image_w, int image_h);
    // Whether a piece repeats its edges and middle instead of stretching them.
    static bool tiled_piece(std::string_view piece);

    // What a button's text asks of its icon, for a text trimmed of white space at both ends.
    struct AutoIcon {
        enum class Kind { NONE, ICON_ONLY, WITH_TEXT };
        Kind kind = Kind::NONE;
        std::string_view icon;
        std::string_view tooltip;
    };
    // The icon treatment of a button text; `has_icon` tells whether an icon image exists. An
    // icon-only text whose image is missing keeps its text and is not looked up again.
    template <class HasIcon>
    static AutoIcon auto_icon_plan(std::string_view text, HasIcon&& has_icon) {
        const std::string_view key = trimmed(text);
        for (const IconOnly& row : ICON_ONLY) {
            if (row.text != key) continue;
            if (!has_icon(row.icon)) return {};
            return {AutoIcon::Kind::ICON_ONLY, row.icon, row.tooltip};
        }
        for (const IconWithText& row : ICON_WITH_TEXT) {
            if (row.text == key) return {AutoIcon::Kind::WITH_TEXT, row.icon, {}};
        }
        return {};
    }

    // The feed entries a notice becomes: one "» " + piece for each non-empty piece between
    // CR LF pairs (a LF alone stays inside its entry).
    static std::vector<std::string> notice_entries(std::string_view text);
    // Whether a notice text has anything to show (not empty, not only white space).
    static bool shows_text(std::string_view text);

    // The text with white space removed at both ends.
    static std::string_view trimmed(std::string_view text);
    // A text from outside made safe for one label: control characters become spaces (line
    // feeds too, unless kept), and the whole is cut at a character boundary to max_bytes.
    static std::string printable(std::string_view text, size_t max_bytes,
                                 bool keep_line_feeds = false);

    // Hands the notice lines of the core services (which know no controls) to tell_color.
    static void start();

    // ---- Theme and styles ---------------------------------------------------------------

    // The one shared theme, built on the first call from the art present then.
    static const std::shared_ptr<Theme>& theme();
    // Forgets the shared theme, so the next call builds it again (tests, a new data root).
    static void reset_theme();
    // The nine-slice style of the "ui" piece, or `fallback` when its picture is missing. A new
    // style on every call.
    static std::shared_ptr<StyleBox> style(std::string_view piece,
                                           std::shared_ptr<StyleBox> fallback);
    // A flat box: fill, border colour, one border width and one content margin all round.
    static std::shared_ptr<StyleBoxFlat> _box(Color bg, Color border, float border_width,
                                              float padding);
    // Whether a "ui" picture exists (the generated art counts).
    static bool has_art(std::string_view piece);

    // ---- Builders: each returns a new control without a parent -------------------------

    static std::unique_ptr<Label> label(std::string text, float size = 10, Color color = TEXT);
    // A word-wrapped label; a word longer than the line is split.
    static std::unique_ptr<Label> wrapped(std::string text, float size = 8, Color color = MUTED);
    // A button at least min_width x TOUCH_HEIGHT, with the icon its text asks for.
    static std::unique_ptr<Button> button(std::string text, float min_width = 0);
    // A button in the gold look of the main action.
    static std::unique_ptr<Button> primary_button(std::string text, float min_width = 0);
    static std::unique_ptr<LineEdit> line_edit(std::string placeholder);
    static std::unique_ptr<VBoxContainer> vbox(float separation = 6);
    static std::unique_ptr<HBoxContainer> hbox(float separation = 6);
    // A new, empty fitted panel; its owner adds exactly one child.
    static std::unique_ptr<FitPanel> panel();
    // The gold title bar, kept clear of the corner close button.
    static std::unique_ptr<MarginContainer> title_bar(std::string text);
    // The "ui/icons" picture of that name, or nullptr.
    static std::shared_ptr<Texture> icon(std::string_view name);
    // The "check" mark, size high and 14/12 of that wide; empty without the art.
    static std::unique_ptr<TextureRect> check(float size = 10);
    // `c` itself when not done; else a row of the check mark and `c`.
    static std::unique_ptr<Control> checked(std::unique_ptr<Control> c, bool done, float size = 10);
    // Puts the icon beside the button's text, at most `size` wide; unchanged without it.
    static Button* with_icon(Button* b, std::string_view name, float size = 18);
    // A framed square for one item, holding its icon unless item_id is "".
    static std::unique_ptr<PanelContainer> slot(std::string item_id, float size = 24);
    // A "<" value ">" row: the arrows call on_change with -1 and +1; the caller writes the
    // value label.
    struct Selector {
        std::unique_ptr<HBoxContainer> row;
        Label* value = nullptr;
    };
    static Selector selector(std::function<void(int)> on_change);
    // A veil over the whole parent, added to it, which then fades in. It swallows the pointer.
    static Backdrop* dim(Control* parent, float alpha = 0.82f);
    // A dialog's card over the dimmed parent: the veil, a centred panel at least `min_width`
    // wide that leaves the pointer to the veil around it, and the panel's column, returned.
    static VBoxContainer* modal_card(Control* parent, float min_width, float separation = 6);
    // A large screen's card over the dimmed parent: a centred bordered box of `size` that
    // leaves the pointer to the veil around it, and the box's column, returned.
    static VBoxContainer* window_card(Control* parent, Vec2 size, float separation = 6);
    // Anchors the control to the left or right half of its parent, 2 px from the middle.
    static void half(Control* c, std::string_view side);
    // Gives a button the icon its text asks for (run by `button`).
    static void _auto_icon(Button* b, std::string_view text);

    // ---- Frames, notices and toasts -------------------------------------------------------

    // Turns the panel into a full-screen window (veil, framed backdrop, scrolling content,
    // corner close button and, where the panel has help, a help button) and returns the
    // content area to build in.
    static MarginContainer* screen(Control* parent);
    static std::unique_ptr<Button> close_button();
    static std::unique_ptr<Button> help_button();
    // Puts a close row at the top of the column: its first label (or a spacer) and `close`.
    static void top_close(Control* col, std::unique_ptr<Button> close);
    // An empty control as wide as a corner button and its gap.
    static std::unique_ptr<Control> close_gap();
    // Fades the control in over FADE_IN_S, once it is first shown.
    static void fade_in(Control* node);
    // A plain BACKGROUND rectangle over the whole parent, added to it.
    static ColorRect* background(Control* parent);
    // A notice: "ok" or "error" sound at -6 dB, then tell_color in green or red.
    static void tell(std::string_view text, bool ok = true);
    // A notice in a colour, without sound: entries of the world screen's feed, else a toast.
    static void tell_color(std::string_view text, Color color);
    // A toast in the middle of the screen for TOAST_HOLD_S + TOAST_FADE_S; a newer toast
    // replaces an older one.
    static void toast(Node* root, std::string_view text, Color color = GOLD);
    static void _keep_lists_visible(Control* root);
    static void _close_corner(Control* parent, float pad);

    // Layer number of toasts and the name of their layer.
    static constexpr int TOAST_LAYER = 120;
    static constexpr std::string_view TOAST_NAME = "Toast";
    // Lists nested in a framed page are kept at least this high.
    static constexpr float MIN_LIST_HEIGHT = 90.0f;
};
