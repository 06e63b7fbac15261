#pragma once
// The dialogs of saving: the size question (SaveLayer) and the progress of the save
// (SavingLayer). Both are centred in the window over the development screen, at z-order 1.
#include <string>

#include "engine/scene/Scene.h"

namespace eng {
class EventCustom;
namespace ui {
class Button;
class LoadingBar;
class Text;
class Widget;
} // namespace ui
} // namespace eng

// Small, mid or large: the choice hides the dialog at once and is reported 0.2 s later as
// "save_dialog_size_event" with "lo", "mid" or "hi", after which the dialog removes itself.
// Cancel, a touch outside the box and the back key remove it without a word. Only one size is
// reported per dialog.
class SaveLayer : public eng::Layer {
public:
    static eng::RefPtr<SaveLayer> create();

    static constexpr float kReportDelay = 0.2f;

    void smallButtonCallback() { choose("lo"); }
    void midButtonCallback() { choose("mid"); }
    void largeButtonCallback() { choose("hi"); }
    void saveImage(float elapsed);
    void cancelButtonCallback() { closeLayer(); }
    void closeButtonCallback() { closeLayer(); }
    void closeLayer();

    const std::string& getRenderSize() const { return renderSize_; }

private:
    SaveLayer() = default;
    bool init();
    void choose(const char* size);

    eng::RefPtr<eng::Node> root_;
    eng::ui::Widget* panel_ = nullptr;
    eng::ui::Button* small_ = nullptr;
    eng::ui::Button* mid_ = nullptr;
    eng::ui::Button* large_ = nullptr;
    eng::ui::Text* title_ = nullptr;
    eng::ui::Text* message_ = nullptr;
    eng::ui::Text* cancel_ = nullptr;
    eng::ui::Text* smallText_ = nullptr;
    eng::ui::Text* midText_ = nullptr;
    eng::ui::Text* largeText_ = nullptr;
    std::string renderSize_ = "lo";
    bool chosen_ = false;
};

// Shows "n / 100" and a bar at n % for every "savinglayer_statusbar_event" n.
class SavingLayer : public eng::Layer {
public:
    static eng::RefPtr<SavingLayer> create();

    void onStatusChanged(eng::EventCustom* event);
    void closeLayer();

    eng::ui::Text* getCounter() const { return counter_; }
    eng::ui::LoadingBar* getBar() const { return bar_; }

private:
    SavingLayer() = default;
    bool init();

    eng::RefPtr<eng::Node> root_;
    eng::ui::Widget* panel_ = nullptr;
    eng::ui::Text* title_ = nullptr;
    eng::ui::Text* message_ = nullptr;
    eng::ui::Text* counter_ = nullptr;
    eng::ui::LoadingBar* bar_ = nullptr;
};
