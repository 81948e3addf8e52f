#pragma once
#include <memory>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/ui/control.h"

// The notes of every start: the author's credit for a moment (a press cuts it short) and then,
// until it has been read once, a notice from the developer with "Continuar". The boot screen
// adds it as a full-screen child, waits for `finished` and frees it.
class OpeningNotes : public Control {
  public:
    // The flag file in the per-user folder: present once the notice has been read.
    static constexpr std::string_view SEEN_PATH = "opening_notice_seen";
    static constexpr std::string_view AUTHOR = "Orlevant";
    static constexpr double CREDIT_SECONDS = 2.5;
    static constexpr double FADE_SECONDS = 0.35;
    static constexpr std::string_view NOTICE =
        "Veldrun foi criado por apenas uma pessoa, então você pode encontrar erros pelo caminho. "
        "Peço desculpas por qualquer problema.\n\n"
        "Sua opinião é muito importante para o desenvolvimento do jogo. Encontrou um erro ou teve "
        "uma ideia? Envie em Configurações > Enviar feedback.";
    // The ground colour of the boot screen.
    static constexpr Color BG = Color::from_rgba8(0x0e, 0x0d, 0x10);

    OpeningNotes();

    // Emitted once, when the notes are done.
    Signal<> finished;

    // Whether the credit is showing.
    bool showing_credit() const { return _credit; }
    // The content on screen now (the credit or the notice), or nullptr.
    Control* content() const { return _content; }

  protected:
    void ready() override;
    void _gui_input(InputEvent& event) override;

  private:
    Task<void> _credit_time();
    void _show_credit();
    void _leave_credit();
    void _show_notice();
    void _read_notice();
    void _finish();
    // Puts the content centred on the whole screen in place of the one before, fading it in.
    Control* _show(const char* name);

    Control* _content = nullptr;
    bool _credit = false;
    bool _finished = false;
};
