#pragma once
// The application's event vocabulary: every custom event name, grouped by the part of the
// application that listens, and the three ways the one user-data word carries a payload.
// Sender and receiver must use these constants; a misspelt name silently reaches nobody.
#include <cstdint>
#include <string>

namespace events {

// --- camera screen (sent by the camera bridge, the panels over the camera and the consent dialog)
inline constexpr const char* kCameraNewimageEvent = "camera_newimage_event";       // none
inline constexpr const char* kOnFocusStartedEvent = "on_focus_started_event";     // none
inline constexpr const char* kOnFocusChangedEvent = "on_focus_changed_event";     // text kFocus*
inline constexpr const char* kSelectLayerCloseEvent = "select_layer_close_event"; // none
inline constexpr const char* kOnGdprDialogEvent = "on_gdpr_dialog_event";         // text kGdpr*

// --- development screen (sent by the edit panel and the saving dialogs)
inline constexpr const char* kEditlayerFilmSelectedEvent = "editlayer_film_selected_event";     // text: film key
inline constexpr const char* kEditlayerFxSelectedEvent = "editlayer_fx_selected_event";         // text: FX key
inline constexpr const char* kEditlayerBorderSelectedEvent = "editlayer_border_selected_event"; // text: border key
inline constexpr const char* kEditlayerPresetSelectedEvent = "editlayer_preset_selected_event"; // none
inline constexpr const char* kEditlayerBrightnessEvent = "editlayer_brightness_event"; // number -50..50 (signed)
inline constexpr const char* kEditlayerContrastEvent = "editlayer_contrast_event";     // number 50..150
inline constexpr const char* kSaveDialogSizeEvent = "save_dialog_size_event";         // text "lo", "mid", "hi"
inline constexpr const char* kSavinglayerStatusbarEvent = "savinglayer_statusbar_event"; // number: percent
inline constexpr const char* kImageDialogDismissEvent = "image_dialog_dismiss_event";   // none

// --- preset browser and editor (sent by the dialogs and the effect picker grid)
inline constexpr const char* kDeleteDialogOkEvent = "delete_dialog_ok_event"; // text: preset id
inline constexpr const char* kEditLayerCloseEvent = "edit_layer_close_event"; // none
inline constexpr const char* kSelectlayerFilmSelectedEvent = "selectlayer_film_selected_event";     // number: cell index
inline constexpr const char* kSelectlayerFxSelectedEvent = "selectlayer_fx_selected_event";         // number: cell index
inline constexpr const char* kSelectlayerBorderSelectedEvent = "selectlayer_border_selected_event"; // number: cell index
inline constexpr const char* kSavePreviewImageEvent = "save_preview_image_event";       // text: icon file name
inline constexpr const char* kPresetDialogDismissEvent = "preset_dialog_dismiss_event"; // none

// --- gallery
inline constexpr const char* kGallerylayerImageSelectedEvent = "gallerylayer_image_selected_event"; // number: cell index
// The picture deletion's confirmation. Its name has two underscores and is not
// kDeleteDialogOkEvent (the preset deletion); the constant cannot repeat the "__".
inline constexpr const char* kImageDeleteDialogEvent = "delete_dialog__event"; // none

// --- shop (sent by the dialogs over the shop, the store client and the shop itself)
inline constexpr const char* kCloseDialogEvent = "close_dialog_event";                     // text kDialogClosed
inline constexpr const char* kDownloadTokenArrivedEvent = "download_token_arrived_event"; // text: token or "empty"
inline constexpr const char* kDownloadBundlesArrivedEvent = "download_bundles_arrived_event"; // text: response body
inline constexpr const char* kDownloadNoProgressArrivedEvent = "download_no_progress_arrived_event"; // text: file name or "error"
inline constexpr const char* kDownloadMd5ArrivedEvent = "download_md5_arrived_event";       // text "true" or "false"
inline constexpr const char* kDownloadShopversionEvent = "download_shopversion_event";       // text: version or "0"
inline constexpr const char* kDownloadShopImageArrivedEvent = "download_shop_image_arrived_event"; // text: key + ".webp"
inline constexpr const char* kDownloadlayerStatusbarEvent = "downloadlayer_statusbar_event"; // number 20, 60, 80, 100

// --- fixed text payloads
inline constexpr const char* kFocusSuccessful = "successful";
inline constexpr const char* kFocusFailed = "failed";
inline constexpr const char* kGdprAccepted = "accepted";
inline constexpr const char* kGdprNotAccepted = "not_accepted";
inline constexpr const char* kGdprDetail = "detail";
inline constexpr const char* kDialogClosed = "isclosed";

// --- payloads
// Text: the word points at the sender's NUL-terminated UTF-8 text, valid only while the
// event is dispatched; a receiver that keeps it copies it with payloadText.
inline void* textPayload(const std::string& text) { return const_cast<char*>(text.c_str()); }
inline std::string payloadText(void* data) { return data ? std::string(static_cast<const char*>(data)) : std::string(); }

// Number: the word itself is the value, never a pointer; signed, for the brightness.
inline void* numberPayload(intptr_t value) { return reinterpret_cast<void*>(value); }
inline intptr_t payloadNumber(void* data) { return reinterpret_cast<intptr_t>(data); }

// None: the word is empty and receivers ignore it.
inline constexpr void* kNoPayload = nullptr;

} // namespace events
