#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/task.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Button;
class TextEdit;

// The dialog in which the player reports a fault, makes a suggestion or says what they thought,
// sent with a few facts about the device and how the client runs. It stays open after a send so
// that several reports can go in a row, and frees itself when closed (it has no signals: the
// settings dialog that holds it takes it along when it goes). Main thread only.
class FeedbackPanel : public Control {
  public:
    static constexpr float MIN_WIDTH = 340.0f;
    // The least length of a report, in characters after trimming.
    static constexpr size_t MIN_CHARS = 3;
    // A report is cut to this many bytes before it is sent.
    static constexpr size_t MAX_BYTES = 4000;
    struct Kind {
        std::string_view button;
        std::string_view id;
    };
    static constexpr std::array<Kind, 3> KINDS{
        {{"Bug", "bug"}, {"Sugestão", "sugestao"}, {"O que achei", "diversao"}}};

    static FeedbackPanel* open(Control* parent);

    // The facts sent along with a report, gathered now: "model", "os", "version", "fps",
    // "ping_ms" and "screen".
    static Json client_block();

    // Makes kind i (of KINDS) the chosen one.
    void choose(size_t i);
    // Sends the written report (see the checks in the source).
    void send();
    // Frees the dialog at once, whether or not a report is on its way.
    void _close();

    const std::string& kind() const { return _kind; }
    bool busy() const { return _busy; }
    TextEdit* text_box() const { return _box; }
    Button* kind_button(size_t i) const { return i < _kinds.size() ? _kinds[i] : nullptr; }
    Button* send_button() const { return _send; }

  private:
    void _build();
    Task<void> _post(std::string text);

    std::string _kind = std::string(KINDS[0].id);
    bool _busy = false;
    bool _closing = false;
    std::array<Button*, KINDS.size()> _kinds{};
    TextEdit* _box = nullptr;
    Button* _send = nullptr;
};
