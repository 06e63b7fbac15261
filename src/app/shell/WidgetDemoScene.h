#pragma once
// The widget demonstration: the layout "WidgetDemo.csb" (every node type of the layout
// format, dressed as a settings and edit panel) with a little life in it — the sliders show
// their values, Save fills the progress bar, the intro and the spinner play from the layout's
// timelines. Back (the key, the back, OK and Cancel buttons) returns to the demo scene.
#include "engine/layout/ActionTimeline.h"
#include "engine/scene/Scene.h"

class WidgetDemoScene : public eng::Scene {
public:
    // Null when the layout cannot be loaded (the reason is in the log).
    static eng::RefPtr<WidgetDemoScene> create();

private:
    WidgetDemoScene() = default;
    bool init();
    void wireSliders();
    void wireButtons();
    void saveButtonCallback();
    void closeScene();

    eng::Node* root_ = nullptr;
    eng::RefPtr<eng::ActionTimeline> timeline_;
    float saved_ = 0; // percent of the pretend save
};
