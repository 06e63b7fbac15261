#pragma once
// The application's event vocabulary: every custom event name, grouped by the part of the
// application that listens, and the three ways the one user-data word carries a payload.
// Sender and receiver must use these constants; a misspelt name silently reaches nobody.
#include <cstdint>
#include <string>

namespace events {

// --- camera screen (sent by the camera bridge, the panels over the camera and the consent dialog)
inline constexpr const char* CAMERA_NEWIMAGE_EVENT = "camera_newimage_event";       // none
inline constexpr const char* ON_FOCUS_STARTED_EVENT = "on_focus_started_event";     // none
inline constexpr const char* ON_FOCUS_CHANGED_EVENT = "on_focus_changed_event";     // text FOCUS_*
inline constexpr const char* SELECT_LAYER_CLOSE_EVENT = "select_layer_close_event"; // none
inline constexpr const char* ON_GDPR_DIALOG_EVENT = "on_gdpr_dialog_event";         // text GDPR_*

// --- development screen (sent by the edit panel and the saving dialogs)
inline constexpr const char* EDITLAYER_FILM_SELECTED_EVENT = "editlayer_film_selected_event";     // text: film key
inline constexpr const char* EDITLAYER_FX_SELECTED_EVENT = "editlayer_fx_selected_event";         // text: FX key
inline constexpr const char* EDITLAYER_BORDER_SELECTED_EVENT = "editlayer_border_selected_event"; // text: border key
inline constexpr const char* EDITLAYER_PRESET_SELECTED_EVENT = "editlayer_preset_selected_event"; // none
inline constexpr const char* EDITLAYER_BRIGHTNESS_EVENT = "editlayer_brightness_event"; // number -50..50 (signed)
inline constexpr const char* EDITLAYER_CONTRAST_EVENT = "editlayer_contrast_event";     // number 50..150
inline constexpr const char* SAVE_DIALOG_SIZE_EVENT = "save_dialog_size_event";         // text "lo", "mid", "hi"
inline constexpr const char* SAVINGLAYER_STATUSBAR_EVENT = "savinglayer_statusbar_event"; // number: percent
inline constexpr const char* IMAGE_DIALOG_DISMISS_EVENT = "image_dialog_dismiss_event";   // none

// --- preset browser and editor (sent by the dialogs and the effect picker grid)
inline constexpr const char* DELETE_DIALOG_OK_EVENT = "delete_dialog_ok_event"; // text: preset id
inline constexpr const char* EDIT_LAYER_CLOSE_EVENT = "edit_layer_close_event"; // none
inline constexpr const char* SELECTLAYER_FILM_SELECTED_EVENT = "selectlayer_film_selected_event";     // number: cell index
inline constexpr const char* SELECTLAYER_FX_SELECTED_EVENT = "selectlayer_fx_selected_event";         // number: cell index
inline constexpr const char* SELECTLAYER_BORDER_SELECTED_EVENT = "selectlayer_border_selected_event"; // number: cell index
inline constexpr const char* SAVE_PREVIEW_IMAGE_EVENT = "save_preview_image_event";       // text: icon file name
inline constexpr const char* PRESET_DIALOG_DISMISS_EVENT = "preset_dialog_dismiss_event"; // none

// --- gallery
inline constexpr const char* GALLERYLAYER_IMAGE_SELECTED_EVENT = "gallerylayer_image_selected_event"; // number: cell index
// The picture deletion's confirmation. Its name has two underscores and is not
// DELETE_DIALOG_OK_EVENT (the preset deletion); the constant cannot repeat the "__".
inline constexpr const char* IMAGE_DELETE_DIALOG_EVENT = "delete_dialog__event"; // none

// --- shop (sent by the dialogs over the shop, the store client and the shop itself)
inline constexpr const char* CLOSE_DIALOG_EVENT = "close_dialog_event";                     // text DIALOG_CLOSED
inline constexpr const char* DOWNLOAD_TOKEN_ARRIVED_EVENT = "download_token_arrived_event"; // text: token or "empty"
inline constexpr const char* DOWNLOAD_BUNDLES_ARRIVED_EVENT = "download_bundles_arrived_event"; // text: response body
inline constexpr const char* DOWNLOAD_NO_PROGRESS_ARRIVED_EVENT = "download_no_progress_arrived_event"; // text: file name or "error"
inline constexpr const char* DOWNLOAD_MD5_ARRIVED_EVENT = "download_md5_arrived_event";       // text "true" or "false"
inline constexpr const char* DOWNLOAD_SHOPVERSION_EVENT = "download_shopversion_event";       // text: version or "0"
inline constexpr const char* DOWNLOAD_SHOP_IMAGE_ARRIVED_EVENT = "download_shop_image_arrived_event"; // text: key + ".webp"
inline constexpr const char* DOWNLOADLAYER_STATUSBAR_EVENT = "downloadlayer_statusbar_event"; // number 20, 60, 80, 100

// --- fixed text payloads
inline constexpr const char* FOCUS_SUCCESSFUL = "successful";
inline constexpr const char* FOCUS_FAILED = "failed";
inline constexpr const char* GDPR_ACCEPTED = "accepted";
inline constexpr const char* GDPR_NOT_ACCEPTED = "not_accepted";
inline constexpr const char* GDPR_DETAIL = "detail";
inline constexpr const char* DIALOG_CLOSED = "isclosed";

// --- payloads
// Text: the word points at the sender's NUL-terminated UTF-8 text, valid only while the
// event is dispatched; a receiver that keeps it copies it with payloadText.
inline void* textPayload(const std::string& text) { return const_cast<char*>(text.c_str()); }
inline std::string payloadText(void* data) { return data ? std::string(static_cast<const char*>(data)) : std::string(); }

// Number: the word itself is the value, never a pointer; signed, for the brightness.
inline void* numberPayload(intptr_t value) { return reinterpret_cast<void*>(value); }
inline intptr_t payloadNumber(void* data) { return reinterpret_cast<intptr_t>(data); }

// None: the word is empty and receivers ignore it.
inline constexpr void* NO_PAYLOAD = nullptr;

} // namespace events
