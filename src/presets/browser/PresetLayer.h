#pragma once
// The preset browser the camera screen lays over itself: every preset as a banner with its
// icon, its name and its film, FX and border, the current one marked and the list centred on
// it. A pick makes that preset the current one ("preset") and closes the browser; the user's
// own presets can also be deleted (asked first) or opened in the preset editor.
//
// The browser closes on a pick, the close button, a touch on the dim background and the back
// key; closing sends "select_layer_close_event", on which the screen below reloads the
// current preset's effects. The list remembers the entry last touched: a browser closed
// without one checks that "preset" still names a preset, and a deletion leaves "preset" at
// "default" once the touched entry is gone.
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "storage/db/Records.h"

namespace eng::ui {
class Button;
class ListView;
class Widget;
enum class TouchEventType;
} // namespace eng::ui

class SelectLayer;

class PresetLayer : public eng::Layer {
public:
    // Built, its list filled from the catalogue; null when "PresetScene.csb" or one of its
    // widgets is missing. The caller adds it over itself at z-order 1.
    static eng::RefPtr<PresetLayer> create();
    ~PresetLayer() override;

    static constexpr const char* kLayout = "PresetScene.csb";
    static constexpr const char* kEntryLayout = "PresetNode.csb";
    static constexpr float kVibrationSeconds = 0.02f;
    // The icon fills this much of "panel_icon" along its longer side.
    static constexpr float kIconFill = 0.925f;

    // (Re)builds the list from getAllFavorites(filter); the browser itself passes "all".
    void initPresetPanel(const std::string& filter);
    // Drops the icons' textures, settles "preset" and "preset_new", tells the screen below and
    // leaves the parent; later calls do nothing.
    void closeLayer(eng::Node* sender = nullptr);

    const std::vector<Favorite>& getPresets() const { return presets_; }
    eng::ui::ListView* getListView() const { return listView_; }
    SelectLayer* getEditor() const { return editor_.get(); }

private:
    PresetLayer() = default;
    bool init();
    bool initGUI();
    void loadTexts();

    void closeButtonCallback(eng::ui::TouchEventType type);
    void newButtonCallback(eng::ui::TouchEventType type);
    void selectPresetCallback(eng::ui::TouchEventType type, int index);
    void editPresetButtonCallback(eng::ui::TouchEventType type, const std::string& id);
    void deletePresetButtonCallback(eng::ui::TouchEventType type, const std::string& id);
    void onDeleteDialogOk(const std::string& id);
    void onEditLayerClose();
    // The preset editor over the browser, at z-order 1.
    void openEditor();

    // An entry of "PresetNode.csb" filled for the preset at `index`, or null.
    eng::RefPtr<eng::ui::Widget> makeEntry(const Favorite& preset, int index, bool current);
    static void placeIcon(eng::Node& panel, const std::string& file);
    std::string iconFile(const Favorite& preset) const;
    void dropIconTextures();

    std::vector<Favorite> presets_;
    eng::RefPtr<eng::Node> root_;
    eng::ui::Widget* background_ = nullptr;
    eng::ui::Widget* presetPanel_ = nullptr;
    eng::ui::Widget* topBar_ = nullptr;
    eng::ui::ListView* listView_ = nullptr;
    eng::ui::Button* closeButton_ = nullptr;
    eng::ui::Button* newButton_ = nullptr;
    eng::RefPtr<SelectLayer> editor_; // while it is open
    bool closing_ = false;
};
