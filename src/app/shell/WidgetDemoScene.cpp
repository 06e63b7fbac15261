/*
 * Shows a layout loaded from a file and connects its widgets, found by name: sliders write their
 * value as text, the save button plays a two-second progress, and the other buttons or the Back
 * key return to the demo scene. The order in init matters: the interface directory joins the
 * search paths before the layout is loaded, and root_ is set before the wiring, which searches
 * below it. If the layout does not load, create returns null.
 */
#include "app/shell/WidgetDemoScene.h"

#include <algorithm>
#include <string>

#include "app/shell/DemoScene.h"
#include "engine/files/FileUtils.h"
#include "engine/ui/Text.h"
#include "engine/layout/LayoutReader.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Slider.h"

using namespace eng;

namespace {

constexpr const char* kLayout = "WidgetDemo.csb";
constexpr float kSaveSeconds = 2;

// The interface directory goes first on the search paths, once.
void addInterfaceDirectory() {
    FileUtils& files = FileUtils::getInstance();
    std::string dir = files.getAssetRoot() + "res/gui/";
    std::vector<std::string> paths = files.getSearchPaths();
    // The search paths outlive the scene, so opening it again would otherwise add the directory a
    // second time.
    if (std::find(paths.begin(), paths.end(), dir) != paths.end()) return;
    paths.insert(paths.begin(), dir);
    files.setSearchPaths(paths);
}

// Only a positive number needs its sign added: 7 gives "+7", while 0 and -7 come out as "0" and
// "-7".
std::string signedText(int v) { return v > 0 ? "+" + std::to_string(v) : std::to_string(v); }

} // namespace

RefPtr<WidgetDemoScene> WidgetDemoScene::create() {
    auto s = RefPtr<WidgetDemoScene>::adopt(new WidgetDemoScene());
    return s->init() ? s : nullptr;
}

bool WidgetDemoScene::init() {
    setName("WidgetDemoScene");
    addInterfaceDirectory();
    RefPtr<Node> root = LayoutReader::load(kLayout);
    if (!root) return false;
    Director& d = Director::getInstance();
    Vec2 origin = d.getVisibleOrigin();
    Size visible = d.getVisibleSize();
    root->setAnchorPoint({0.5f, 0.5f});
    root->setPosition(origin + Vec2(visible.width / 2, visible.height / 2));
    addChild(root);
    root_ = root.get();

    wireSliders();
    wireButtons();
    d.getEventDispatcher().addKeyboardListener(
        [this](KeyCode key, bool released) {
            if (released && key == KeyCode::Back) closeScene();
        },
        this);

    timeline_ = LayoutReader::createTimeline(kLayout);
    if (timeline_) {
        root_->runAction(timeline_.get());
        // Set before the first play, so that the end of "intro" leads into "spin", which loops.
        timeline_->setLastFrameCallFunc([this] { timeline_->play("spin", true); });
        timeline_->play("intro", false);
    }
    return true;
}

void WidgetDemoScene::wireSliders() {
    // Brightness runs from -50 to 50 and contrast from 50 to 150, as on the edit panel.
    struct Wire {
        const char* slider;
        const char* value;
        int offset;
    };
    for (Wire w : {Wire{"slider_brightness", "text_brightness_value", -50}, Wire{"slider_contrast", "text_contrast_value", 50}}) {
        auto* slider = findNodeByName<ui::Slider>(root_, w.slider);
        auto* value = findNodeByName<ui::Text>(root_, w.value);
        // A layout that lacks either widget of a pair leaves that pair unconnected, and the other
        // is still wired.
        if (!slider || !value) continue;
        int offset = w.offset;
        slider->setEventCallback([value, offset](ui::Slider* s, ui::SliderEventType type) {
            if (type != ui::SliderEventType::PercentChanged) return;
            // The offset moves the slider's percent into the shown range: 60 becomes 10 for
            // brightness, written "+10", and 110 for contrast, written without a sign because its
            // offset is positive.
            int v = s->getPercent() + offset;
            value->setString(offset < 0 ? signedText(v) : std::to_string(v));
        });
    }
}

void WidgetDemoScene::wireButtons() {
    for (const char* name : {"button_back", "button_ok", "button_cancel"})
        if (auto* b = findNodeByName<ui::Button>(root_, name)) b->setClickCallback([this](ui::Widget*) { closeScene(); });
    if (auto* b = findNodeByName<ui::Button>(root_, "button_save"))
        b->setClickCallback([this](ui::Widget*) { saveButtonCallback(); });
}

void WidgetDemoScene::saveButtonCallback() {
    auto* bar = findNodeByName<ui::LoadingBar>(root_, "bar_status");
    auto* counter = findNodeByName<ui::Text>(root_, "text_counter");
    auto* message = findNodeByName<ui::Text>(root_, "text_message");
    // The bar and the counter are required, whereas the message is optional and tested before each
    // use.
    if (!bar || !counter) return;
    saved_ = 0;
    if (message) message->setString("Writing the large print");
    schedule(
        [this, bar, counter, message](float dt) {
            // A step of half a second adds 25. The upper limit keeps a long last step from showing
            // more than 100.
            saved_ = std::min(100.f, saved_ + dt / kSaveSeconds * 100);
            bar->setPercent(saved_);
            counter->setString(std::to_string(int(saved_)) + " / 100");
            if (saved_ >= 100) {
                if (message) message->setString("Saved to the gallery");
                // The key must be the one given to schedule, or the job would go on after the bar
                // is full.
                unschedule("save");
            }
        },
        0, "save");
}

void WidgetDemoScene::closeScene() {
    Director& d = Director::getInstance();
    // A press or key during a transition is ignored, so it cannot ask for another replacement
    // while the scenes are changing.
    if (d.isInTransition()) return;
    d.replaceScene(DemoScene::create());
}
