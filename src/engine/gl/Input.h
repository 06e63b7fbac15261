#pragma once
// Input as the views report it, before the director routes it: the desktop mouse is a
// single touch; Escape is the device's back key; Ctrl+V (or Shift+Insert) is one key, Paste.
#include <string>

#include "engine/base/Types.h"

namespace eng {

enum class KeyCode { Unknown, Back, Enter, Backspace, Delete, Left, Right, Home, End, Paste, Other };

struct InputEvent {
    enum class Type { TouchBegan, TouchMoved, TouchEnded, TouchCancelled, KeyPressed, KeyReleased,
                      TextInput, Quit, EnterBackground, EnterForeground, Resized };
    Type type = Type::Quit;
    Vec2 framePoint;   // touches: pixels, origin top-left (as window systems report them)
    KeyCode key = KeyCode::Unknown;
    std::string text;  // TextInput: UTF-8
};

} // namespace eng
