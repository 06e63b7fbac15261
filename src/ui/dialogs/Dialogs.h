#pragma once
// The message dialogs. Each is created by its create() (null when its layout cannot be
// loaded), added to the screen that asks (z-order 1 on a scene, 2 over a panel), and reports
// through the event named beside it:
//   ImageDeleteDialog     delete a picture?        OK: "delete_dialog__event"
//   DeletePresetDialog    delete a preset?         OK: "delete_dialog_ok_event" with the preset id
//   ImageNotSavedDialog   leave an unsaved picture? Cancel: "image_dialog_dismiss_event"
//   PresetNotSavedDialog  leave an unsaved preset?  Cancel: "preset_dialog_dismiss_event"
//   PresetNoNameDialog    the preset needs a name  (no event)
//   InstallSuccessDialog  a bundle was installed   OK, outside, back: "close_dialog_event"
//   AlertDialogERROR      the error notice         OK, back: "close_dialog_event"
#include <string>

#include "ui/dialogs/MessageDialog.h"

// Both buttons and a touch outside close; only OK sends; the back key closes too.
class ImageDeleteDialog : public MessageDialog {
public:
    static eng::RefPtr<ImageDeleteDialog> create();

private:
    ImageDeleteDialog() = default;
    friend class MessageDialog;
    void okButtonCallback() override;
    void cancelButtonCallback() override { closeLayer(); }
    void panelButtonCallback() override { closeLayer(); }
    void onBackReleased() override { closeLayer(); }
};

// Asked from the preset list, which goes on handling the back key itself.
class DeletePresetDialog : public MessageDialog {
public:
    static eng::RefPtr<DeletePresetDialog> create();
    // The preset the first button reports.
    void setIndex(std::string id) { id_ = std::move(id); }
    const std::string& getIndex() const { return id_; }

private:
    DeletePresetDialog() = default;
    friend class MessageDialog;
    void okButtonCallback() override;
    void cancelButtonCallback() override { closeLayer(); }
    void panelButtonCallback() override { closeLayer(); }

    std::string id_;
};

// "Leave without saving?": OK stays, Cancel leaves, and the screen hears so only after the
// dialog is gone. The picture and the preset questions differ in their texts and event.
class NotSavedDialog : public MessageDialog {
protected:
    explicit NotSavedDialog(const char* dismissEvent) : dismissEvent_(dismissEvent) {}

private:
    void okButtonCallback() override { closeLayer(); }
    void cancelButtonCallback() override;
    void panelButtonCallback() override { closeLayer(); }

    const char* dismissEvent_;
};

class ImageNotSavedDialog : public NotSavedDialog {
public:
    static eng::RefPtr<ImageNotSavedDialog> create();

private:
    ImageNotSavedDialog();
    friend class MessageDialog;
};

class PresetNotSavedDialog : public NotSavedDialog {
public:
    static eng::RefPtr<PresetNotSavedDialog> create();

private:
    PresetNotSavedDialog();
    friend class MessageDialog;
};

class PresetNoNameDialog : public MessageDialog {
public:
    static eng::RefPtr<PresetNoNameDialog> create();

private:
    PresetNoNameDialog() = default;
    friend class MessageDialog;
    void okButtonCallback() override { closeLayer(); }
    void panelButtonCallback() override { closeLayer(); }
};

// The shop waits for its event whichever way the notice is left.
class InstallSuccessDialog : public MessageDialog {
public:
    static eng::RefPtr<InstallSuccessDialog> create();
    // The shop shows the installed bundle's name as the title.
    void SetTitle(std::string text);

private:
    InstallSuccessDialog() = default;
    friend class MessageDialog;
    void okButtonCallback() override { sendClosedThenClose(); }
    void panelButtonCallback() override { sendClosedThenClose(); }
    void onBackReleased() override { sendClosedThenClose(); }
};

// The error notice: a touch outside does nothing, so it is not brushed away unread. Its texts
// come from a file the caller names (loadText), right after adding it.
class AlertDialogERROR : public MessageDialog {
public:
    static eng::RefPtr<AlertDialogERROR> create();
    // Loads "i18n/" + name (the shop passes "ErrorInstallDialog.json").
    void loadText(std::string name) { loadTexts(name); }

private:
    AlertDialogERROR() = default;
    friend class MessageDialog;
    void okButtonCallback() override { sendClosedThenClose(); }
    void onBackReleased() override { sendClosedThenClose(); }
};
