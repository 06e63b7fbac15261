/*
 * Gives each message dialog its buttons, its text file and the event it reports through. Each
 * create() hands the box kind and text name to createDialog, and the callbacks here choose whether
 * the event goes out before or after the dialog closes.
 */
#include "ui/dialogs/Dialogs.h"

#include "app/events/Events.h"
#include "engine/ui/Text.h"

using namespace eng;

// Each text file is named after its dialog; the error notice's caller names its own.
RefPtr<ImageDeleteDialog> ImageDeleteDialog::create() {
    return createDialog<ImageDeleteDialog>(Box::OkCancel, "ImageDeleteDialog");
}

RefPtr<DeletePresetDialog> DeletePresetDialog::create() {
    return createDialog<DeletePresetDialog>(Box::OkCancel, "DeletePresetDialog");
}

RefPtr<ImageNotSavedDialog> ImageNotSavedDialog::create() {
    return createDialog<ImageNotSavedDialog>(Box::OkCancel, "ImageNotSavedDialog");
}

RefPtr<PresetNotSavedDialog> PresetNotSavedDialog::create() {
    return createDialog<PresetNotSavedDialog>(Box::OkCancel, "PresetNotSavedDialog");
}

RefPtr<PresetNoNameDialog> PresetNoNameDialog::create() {
    return createDialog<PresetNoNameDialog>(Box::Ok, "PresetNoNameDialog");
}

RefPtr<InstallSuccessDialog> InstallSuccessDialog::create() {
    return createDialog<InstallSuccessDialog>(Box::Ok, "InstallSuccessDialog");
}

RefPtr<AlertDialogERROR> AlertDialogERROR::create() {
    return createDialog<AlertDialogERROR>(Box::Error, "");
}

void ImageDeleteDialog::okButtonCallback() { sendThenClose(events::kImageDeleteDialogEvent, events::kNoPayload); }

// The id is read when OK is pressed, so setIndex() must have been called by then; otherwise the
// payload is an empty id.
void DeletePresetDialog::okButtonCallback() { sendThenClose(events::kDeleteDialogOkEvent, events::textPayload(id_)); }

// Closes first, unlike the OK callbacks above, so listeners act when the question is already gone.
void NotSavedDialog::cancelButtonCallback() { closeThenSend(dismissEvent_, events::kNoPayload); }

// The base class stores only the pointer, so the event name must outlive the dialog.
ImageNotSavedDialog::ImageNotSavedDialog() : NotSavedDialog(events::kImageDialogDismissEvent) {}

PresetNotSavedDialog::PresetNotSavedDialog() : NotSavedDialog(events::kPresetDialogDismissEvent) {}

void InstallSuccessDialog::SetTitle(std::string text) { getTitle()->setString(text); }
