#pragma once
// The four full-screen scenes lead to one another (the camera screen to the development
// screen and back, both to the gallery, the camera to the shop). Each lives in its own library
// and cannot link the others without a cycle, so a screen asks for the next one here by name,
// and start-up registers how each is made. A screen not registered yet (its issue has not
// landed) gives null: the button that leads to it does nothing.
#include <functional>
#include "engine/scene/Scene.h"

namespace screens {

enum class Screen { Camera, Development, Gallery, Shop };

using Factory = std::function<eng::RefPtr<eng::Scene>()>;

// Replaces the screen's factory; an empty one removes it.
void setFactory(Screen screen, Factory factory);

// A new scene of the screen; null when none is registered or making it failed.
eng::RefPtr<eng::Scene> create(Screen screen);

// Replaces the running scene, without transition, by a new scene of the screen; false, with
// the running scene kept, when there is none.
bool replaceWith(Screen screen);

// Puts the interface directory (asset root + "res/gui/", where the layouts and sprite sheets
// are) first on the search paths, once; every screen does so when it is made.
void addInterfaceDirectory();

} // namespace screens
