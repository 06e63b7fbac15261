/*
 * Builds the two dialogs of saving from layout files, each centred by loadCentredLayout and usable
 * only if every widget it needs is found. In the question, a touch on a size goes through choose,
 * which hides the panel and schedules saveImage; that sends the size as an event and then takes
 * the dialog off the screen. The progress dialog works the other way round: it listens for
 * percentage events and redraws its bar and counter. The layers know their user only through these
 * events. A layer can be released by its own removal, so the callbacks that close it hold a
 * reference first.
 */
#include "develop/screen/SaveLayer.h"

#include "app/events/Events.h"
#include "engine/device/Device.h"
#include "engine/layout/NodeLookup.h"
#include "engine/scene/Director.h"
#include "engine/text/I18n.h"
#include "engine/ui/Button.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "ui/dialogs/MessageDialog.h"

using namespace eng;

namespace {

constexpr float kVibrationSeconds = 0.02f;

// A key without a text in the file leaves its label as the layout wrote it.
void setTexts(const std::string& file, std::initializer_list<std::pair<const char*, ui::Text*>> slots) {
    I18n& texts = I18n::getInstance();
    for (auto [key, label] : slots)
        if (auto text = texts.getText(file, key)) label->setString(*text);
}

// A touch's began vibrates; its end, on the widget, acts.
void onTouch(ui::Widget* widget, Node* owner, std::function<void()> action) {
    // Touch is switched on here because the cancel button is a text label, not a ui::Button.
    widget->setTouchEnabled(true);
    // The owner is captured as a plain pointer: a counted one, kept in a widget of the owner's own
    // tree, would hold the dialog alive in a circle.
    widget->setTouchCallback([owner, action = std::move(action)](ui::Widget*, ui::TouchEventType type) {
        if (type == ui::TouchEventType::Began) {
            Device::vibrate(kVibrationSeconds);
        } else if (type == ui::TouchEventType::Ended) {
            RefPtr<Node> keep(owner); // the action may remove the dialog
            action();
        }
    });
}

// Both layouts: the dim "panel" over the screen, the box "panel_dialog" in it. The box, or
// null when the layout or either is missing.
ui::Widget* loadDialog(const char* file, RefPtr<Node>& root, ui::Widget*& panel) {
    // The root is handed to the caller even when the panel or the box is missing, so only the
    // returned box tells whether the layout is complete.
    root = loadCentredLayout(file);
    panel = root ? findNodeByName<ui::Widget>(root, "panel") : nullptr;
    return panel ? findNodeByName<ui::Widget>(panel, "panel_dialog") : nullptr;
}

} // namespace

// --- the size question

RefPtr<SaveLayer> SaveLayer::create() {
    auto layer = RefPtr<SaveLayer>::adopt(new SaveLayer());
    return layer->init() ? layer : nullptr;
}

// Every widget is looked up before a callback or listener is set, so a failed init leaves nothing
// registered, and create returns null.
bool SaveLayer::init() {
    ui::Widget* box = loadDialog("AlertDialogSAVESELECTION.csb", root_, panel_);
    if (!box) return false;
    small_ = findNodeByName<ui::Button>(box, "button_small");
    mid_ = findNodeByName<ui::Button>(box, "button_mid");
    large_ = findNodeByName<ui::Button>(box, "button_large");
    title_ = findNodeByName<ui::Text>(box, "text_title");
    message_ = findNodeByName<ui::Text>(box, "text_message");
    cancel_ = findNodeByName<ui::Text>(box, "text_button_cancel");
    smallText_ = findNodeByName<ui::Text>(box, "text_small");
    midText_ = findNodeByName<ui::Text>(box, "text_mid");
    largeText_ = findNodeByName<ui::Text>(box, "text_large");
    if (!small_ || !mid_ || !large_ || !title_ || !message_ || !cancel_ || !smallText_ || !midText_ || !largeText_)
        return false;

    onTouch(small_, this, [this] { smallButtonCallback(); });
    onTouch(mid_, this, [this] { midButtonCallback(); });
    onTouch(large_, this, [this] { largeButtonCallback(); });
    onTouch(cancel_, this, [this] { cancelButtonCallback(); });
    // The dim panel takes every touch over the screen; one that ends outside the box closes.
    panel_->setTouchEnabled(true);
    panel_->setTouchCallback([this, box](ui::Widget*, ui::TouchEventType type) {
        if (type != ui::TouchEventType::Ended || box->containsWorldPoint(panel_->getTouchEndPosition())) return;
        // Removal can drop the last other reference while this callback is still running.
        RefPtr<SaveLayer> keep(this);
        closeButtonCallback();
    });
    Director::getInstance().getEventDispatcher().addKeyboardListener(
        [this](KeyCode key, bool released) {
            // Back acts when the key is released. Once a size is chosen it is ignored, so the
            // hidden dialog stays until its report is out.
            if (!released || key != KeyCode::Back || chosen_) return;
            RefPtr<SaveLayer> keep(this);
            closeLayer();
        },
        this);

    setTexts("SaveLayer.json", {{"title", title_}, {"message", message_}, {"small", smallText_}, {"mid", midText_},
                                {"large", largeText_}, {"cancel", cancel_}});
    addChild(root_);
    return true;
}

// The first choice wins: a touch on mid followed by one on large within the 0.2 s reports "mid"
// once. Hiding the panel hides the box inside it, while the layer itself stays in the scene to run
// the scheduled report.
void SaveLayer::choose(const char* size) {
    if (chosen_) return;
    chosen_ = true;
    panel_->setVisible(false);
    renderSize_ = size;
    scheduleOnce([this](float elapsed) { saveImage(elapsed); }, kReportDelay, "saveImage");
}

// The report goes out before the removal, and the reference keeps the layer alive through both,
// even if a listener removes it first.
void SaveLayer::saveImage(float) {
    RefPtr<SaveLayer> keep(this);
    const std::string size = renderSize_; // the payload outlives the dispatch
    Director::getInstance().getEventDispatcher().dispatchCustomEvent(events::kSaveDialogSizeEvent,
                                                                     events::textPayload(size));
    closeLayer();
}

// This may destroy the layer, so code that runs inside one of its callbacks must hold a reference
// before calling it.
void SaveLayer::closeLayer() { removeFromParent(); }

// --- the progress

RefPtr<SavingLayer> SavingLayer::create() {
    auto layer = RefPtr<SavingLayer>::adopt(new SavingLayer());
    return layer->init() ? layer : nullptr;
}

// As with the size question, nothing is registered until all widgets are found.
bool SavingLayer::init() {
    ui::Widget* box = loadDialog("AlertDialogSAVING.csb", root_, panel_);
    if (!box) return false;
    title_ = findNodeByName<ui::Text>(box, "text_title");
    message_ = findNodeByName<ui::Text>(box, "text_message");
    counter_ = findNodeByName<ui::Text>(box, "text_counter");
    bar_ = findNodeByName<ui::LoadingBar>(box, "bar_status");
    if (!title_ || !message_ || !counter_ || !bar_) return false;
    setTexts("SavingLayer.json", {{"title", title_}, {"message", message_}});
    // The same picture an event of 0 would give, shown until the first one arrives.
    counter_->setString("0 / 100");
    bar_->setPercent(0);
    Director::getInstance().getEventDispatcher().addCustomEventListener(
        events::kSavinglayerStatusbarEvent, [this](EventCustom* e) { onStatusChanged(e); }, this);
    addChild(root_);
    return true;
}

// The event's user data carries the number itself: 45 sets the bar to 45 and the counter to "45 /
// 100". It is shown as it comes, with no limit applied here.
void SavingLayer::onStatusChanged(EventCustom* event) {
    const intptr_t percent = events::payloadNumber(event->getUserData());
    bar_->setPercent(float(percent));
    counter_->setString(std::to_string(percent) + " / 100");
}

void SavingLayer::closeLayer() { removeFromParent(); }
