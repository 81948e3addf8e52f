#pragma once

// The on-screen keyboard a text field asks for on touch devices.
enum class VirtualKeyboard { NONE, DEFAULT, MULTILINE, NUMBER, EMAIL, PASSWORD, URL };
