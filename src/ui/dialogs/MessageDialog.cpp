/*
 * Builds a message dialog from a layout file and routes its touches and back key to virtual
 * callbacks that the dialog classes override. initDialog loads the layout, looks up the widgets,
 * hooks up the callbacks and fills the labels before it attaches the tree. A callback then closes
 * the dialog directly or through a send helper, which dispatches a custom event before or after
 * the removal. Removal can drop the last reference, so the callbacks and send helpers hold one of
 * their own while they run.
 */
#include "ui/dialogs/MessageDialog.h"

#include "app/events/Events.h"
#include "engine/device/Device.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/NodeLookup.h"
#include "engine/scene/Director.h"
#include "engine/text/I18n.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"

using namespace eng;

namespace {

constexpr float kVibrationSeconds = 0.02f;

const char* layoutOf(int box) {
    static const char* const layouts[] = {"AlertDialogCANCEL.csb", "AlertDialogOK.csb", "AlertDialogERROR.csb"};
    // Indexed by the Box value, so the order must follow the enum: Box::Ok is 1 and picks
    // "AlertDialogOK.csb". A new enumerator needs an entry here, or the read runs past the array.
    return layouts[box];
}

} // namespace

RefPtr<Node> loadCentredLayout(const std::string& name) {
    RefPtr<Node> root = LayoutReader::load(name);
    if (!root) return nullptr;
    Director& d = Director::getInstance();
    root->setAnchorPoint({0.5f, 0.5f});
    root->setPosition(d.getVisibleOrigin() + Vec2(d.getVisibleSize().width / 2, d.getVisibleSize().height / 2));
    return root;
}

bool MessageDialog::initDialog(Box box, const std::string& texts) {
    RefPtr<Node> root = loadCentredLayout(layoutOf(int(box)));
    if (!root) return false;
    Director& d = Director::getInstance();

    panel_ = findNodeByName<ui::Widget>(root, "panel");
    box_ = panel_ ? findNodeByName<ui::Widget>(panel_, "panel_dialog") : nullptr;
    if (!box_) return false;
    title_ = findNodeByName<ui::Text>(box_, "text_title");
    message_ = findNodeByName<ui::Text>(box_, "text_message");
    ok_ = findNodeByName<ui::Text>(box_, "text_ok");
    if (!title_ || !message_ || !ok_) return false;
    // cancel_ and header_ stay null for the other boxes, so later code has to test them before
    // use.
    if (box == Box::OkCancel && !(cancel_ = findNodeByName<ui::Text>(box_, "text_cancel"))) return false;
    if (box == Box::Error && !(header_ = findNodeByName<ui::Text>(box_, "text_header"))) return false;

    // The callbacks may close the dialog: each keeps it alive while it runs.
    auto act = [this](void (MessageDialog::*action)()) {
        // Calling through a pointer to a virtual method still reaches the derived class's
        // override.
        return [this, action] {
            RefPtr<MessageDialog> keep(this);
            (this->*action)();
        };
    };
    onTouchOutside(panel_, box_, act(&MessageDialog::panelButtonCallback));
    makeTextButton(ok_, act(&MessageDialog::okButtonCallback));
    if (cancel_) makeTextButton(cancel_, act(&MessageDialog::cancelButtonCallback));

    d.getEventDispatcher().addKeyboardListener(
        [this](KeyCode key, bool released) {
            if (!released || key != KeyCode::Back) return;
            RefPtr<MessageDialog> keep(this);
            onBackReleased();
        },
        this);

    // Has to follow the lookups, because loadTexts writes through the label pointers they set.
    if (!texts.empty()) loadTexts(texts);
    addChild(root);
    return true;
}

void makeTextButton(ui::Text* label, std::function<void()> action) {
    label->setTouchEnabled(true);
    label->setTouchCallback([action = std::move(action)](ui::Widget*, ui::TouchEventType type) {
        if (type == ui::TouchEventType::Began) Device::vibrate(kVibrationSeconds);
        else if (type == ui::TouchEventType::Ended) action();
    });
}

void onTouchOutside(ui::Widget* panel, ui::Widget* box, std::function<void()> action) {
    panel->setTouchEnabled(true);
    panel->setTouchCallback([panel, box, action = std::move(action)](ui::Widget*, ui::TouchEventType type) {
        // Only the end point counts: a touch that starts on the dim part and ends over the box
        // does nothing.
        if (type == ui::TouchEventType::Ended && !box->containsWorldPoint(panel->getTouchEndPosition())) action();
    });
}

void MessageDialog::loadTexts(const std::string& name) {
    I18n& texts = I18n::getInstance();
    struct Slot {
        const char* key;
        ui::Text* label;
    };
    for (Slot s : {Slot{"title", title_}, Slot{"header", header_}, Slot{"message", message_}, Slot{"ok", ok_},
                   Slot{"cancel", cancel_}}) {
        if (!s.label) continue;
        if (auto text = texts.getText(name, s.key)) s.label->setString(*text);
    }
}

void MessageDialog::closeLayer() { removeFromParent(); }

void MessageDialog::sendThenClose(const char* event, void* data) {
    // A listener may remove the dialog during the dispatch; without this reference closeLayer
    // could run on a destroyed object.
    RefPtr<MessageDialog> keep(this);
    Director::getInstance().getEventDispatcher().dispatchCustomEvent(event, data);
    closeLayer();
}

void MessageDialog::closeThenSend(const char* event, void* data) {
    // Also keeps data valid after closing when it points into the dialog itself.
    RefPtr<MessageDialog> keep(this);
    closeLayer();
    Director::getInstance().getEventDispatcher().dispatchCustomEvent(event, data);
}

void MessageDialog::sendClosedThenClose() {
    const std::string closed = events::kDialogClosed;
    sendThenClose(events::kCloseDialogEvent, events::textPayload(closed));
}
