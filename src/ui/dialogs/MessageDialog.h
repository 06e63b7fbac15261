#pragma once
// What every message dialog shares: its layout loaded and centred in the window, the named
// widgets looked up, the texts of its "i18n/" file, text labels that act as buttons (a short
// vibration when a touch begins on one, the action when it ends on it), the touch outside the
// box and the back key. A dialog closes by removing itself from its parent, which ends it.
//
// The dialogs say what the user chose through a custom event and know nothing of the screen
// below. Some send their event while still attached and then close; the two "not saved"
// questions close first, so that their listener finds the dialog gone: sendThenClose and
// closeThenSend keep the two orders apart.
#include <functional>
#include <string>

#include "engine/scene/Scene.h"

namespace eng::ui {
class Text;
class Widget;
} // namespace eng::ui

// A dialog's layout, its root centred in the window (anchor in the middle); null when the file
// cannot be loaded.
eng::RefPtr<eng::Node> loadCentredLayout(const std::string& name);

// Makes a text label act as a button: a short vibration when a touch begins on it, `action`
// when the touch ends on it; moved and cancelled touches do nothing. The dialogs with widgets
// of their own (the picture information) share it with the message dialogs.
void makeTextButton(eng::ui::Text* label, std::function<void()> action);

// `action` runs when a touch ends on `panel` outside `box`. The dim panel catches every touch
// over the screen below; a touch on the box's empty part falls through to it and does not count.
void onTouchOutside(eng::ui::Widget* panel, eng::ui::Widget* box, std::function<void()> action);

class MessageDialog : public eng::Layer {
public:
    // Removes the dialog from its parent with clean-up; the dialog's life ends with it.
    void closeLayer();

    eng::ui::Text* getTitle() const { return title_; }
    eng::ui::Text* getHeader() const { return header_; }
    eng::ui::Text* getMessage() const { return message_; }
    eng::ui::Text* getOkButton() const { return ok_; }
    eng::ui::Text* getCancelButton() const { return cancel_; }

protected:
    // The three box layouts and the labels each holds besides title, message and "text_ok".
    enum class Box { OkCancel, Ok, Error };

    // Builds the dialog from its layout; `texts` names its "i18n/" file, or is empty when the
    // caller loads the texts later. False when the layout or one of its widgets is missing.
    bool initDialog(Box box, const std::string& texts);
    // Sets every label from the file "i18n/" + name; labels without a text keep their own.
    void loadTexts(const std::string& name);

    // What the dialog does; the defaults do nothing.
    virtual void okButtonCallback() {}
    virtual void cancelButtonCallback() {}
    // A touch that ended on the dim panel outside the box.
    virtual void panelButtonCallback() {}
    // The back key's release; the key is left to the screen below as well.
    virtual void onBackReleased() {}

    void sendThenClose(const char* event, void* data);
    void closeThenSend(const char* event, void* data);
    // The shop's notices: "close_dialog_event" with "isclosed", then closing.
    void sendClosedThenClose();

    // The create-and-initialise step; each dialog class befriends MessageDialog for it.
    template <class T>
    static eng::RefPtr<T> createDialog(Box box, const std::string& texts) {
        auto dialog = eng::RefPtr<T>::adopt(new T());
        return dialog->initDialog(box, texts) ? dialog : nullptr;
    }

private:
    eng::ui::Widget* panel_ = nullptr;
    eng::ui::Widget* box_ = nullptr;
    eng::ui::Text* title_ = nullptr;
    eng::ui::Text* header_ = nullptr;
    eng::ui::Text* message_ = nullptr;
    eng::ui::Text* ok_ = nullptr;
    eng::ui::Text* cancel_ = nullptr;
};
