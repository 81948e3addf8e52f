// Key events carry both what the layout types and where the key sits, so that shortcuts bound
// to a place on the keyboard work on every layout.
#include "engine/app/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

SDL_Event key_down(SDL_Keycode sym, SDL_Scancode place, uint16_t mod = 0) {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.state = SDL_PRESSED;
    ev.key.keysym.sym = sym;
    ev.key.keysym.scancode = place;
    ev.key.keysym.mod = mod;
    return ev;
}

}  // namespace

TEST(SdlInput, AKeyCarriesWhatTheLayoutTypesAndWhereTheKeySits) {
    struct Case {
        const char* layout;
        SDL_Keycode sym;
        SDL_Scancode place;
        Key key;
        Key physical;
    };
    const Case cases[] = {
        // AZERTY types "&" and "é" on the places of 1 and 2, and "a" where QWERTY has "q".
        {"azerty 1", '&', SDL_SCANCODE_1, Key('&'), Key('1')},
        {"azerty 2", SDLK_UNKNOWN, SDL_SCANCODE_2, Key::OTHER, Key('2')},
        {"azerty a", 'a', SDL_SCANCODE_Q, Key::A, Key('q')},
        {"qwerty 5", '5', SDL_SCANCODE_5, Key('5'), Key('5')},
        {"qwertz z", 'z', SDL_SCANCODE_Y, Key::Z, Key('y')},
        {"zero", '0', SDL_SCANCODE_0, Key::NUM_0, Key::NUM_0},
        {"arrow", SDLK_LEFT, SDL_SCANCODE_LEFT, Key::LEFT, Key::LEFT},
    };
    for (const Case& c : cases) {
        const auto e = SdlInput::translate(key_down(c.sym, c.place), 1.0f);
        ASSERT_TRUE(e) << c.layout;
        EXPECT_EQ(e->kind, InputEvent::Kind::KEY) << c.layout;
        EXPECT_EQ(e->key, c.key) << c.layout;
        EXPECT_EQ(e->physical, c.physical) << c.layout;
    }
    const auto shifted = SdlInput::translate(key_down('1', SDL_SCANCODE_1, KMOD_LSHIFT), 1.0f);
    ASSERT_TRUE(shifted);
    EXPECT_EQ(shifted->mods & InputEvent::MOD_SHIFT, InputEvent::MOD_SHIFT);
    EXPECT_EQ(shifted->physical, Key('1'));
}

TEST(SdlInput, EventsBuiltInCodeStandOnAUsLayoutUnlessToldOtherwise) {
    EXPECT_EQ(InputEvent::key_event(Key('1'), true).physical, Key('1'));
    EXPECT_EQ(InputEvent::key_event(Key('&'), true, 0, false, Key('1')).physical, Key('1'));
}
