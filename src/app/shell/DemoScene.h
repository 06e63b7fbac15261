#pragma once
// A small scene to try the window and the scripted runs with: a viewfinder, a shutter that
// flashes it, a slowly drifting light and a button that opens the widget demonstration.
// Shown until the real screens take over.
#include "engine/scene/Scene.h"

class DemoScene : public eng::Scene {
public:
    static eng::RefPtr<DemoScene> create();
    int shots() const { return shots_; }

private:
    DemoScene();
    void shutterPressed();
    // The button that opens the widget demonstration.
    void addWidgetsButton(eng::Vec2 origin, eng::Size win);
    eng::RefPtr<eng::LayerColor> flash_;
    eng::Sprite* shutter_ = nullptr;
    int shots_ = 0;
};
