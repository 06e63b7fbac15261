#pragma once
// The edit panel that the development screen lays over itself: a bottom sheet with six tabs.
// Presets, films, FX and borders are horizontal lists of icons from the catalogue; the sliders
// tab holds brightness and contrast; the text tab only shows a notice. A pick or a slider
// move tells the screen through a custom event (app/events/Events.h), and the panel keeps the
// working preset "tmp" in step with what was picked, so that saving records the effects shown.
// The first pick of an effect clears its "new" mark in the catalogue.
//
// The panel slides in when it is made and out when it closes (the back key, or a touch outside
// the sheet); it leaves its parent at frame 45 of the out animation. Each opening builds a new
// panel with fresh lists: nothing of it outlives its removal but what it wrote to the catalogue.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/layout/ActionTimeline.h"
#include "engine/scene/Scene.h"
#include "storage/db/Records.h"

class SqLiteManager;

namespace eng::ui {
class Button;
class ImageView;
class ListView;
class Slider;
class Widget;
} // namespace eng::ui

class EditLayer : public eng::Layer {
public:
    enum class Selection { Presets = 0, Films = 1, Fx = 2, Borders = 3, Sliders = 4, Text = 5 };

    // Built, filled from the catalogue and sliding in; null when "FXEditLayer.csb" or one of
    // its widgets is missing. The caller adds it at z-order 1 and then calls setControls.
    static eng::RefPtr<EditLayer> create();

    // Puts the sliders at brightness + 50 and contrast - 50 percent, their value marks above
    // the thumbs. Sends nothing.
    void setControls(int brightness, int contrast);
    // Plays the out animation and leaves the parent at its frame 45; later calls do nothing.
    void closeLayer(eng::Node* sender = nullptr);

    Selection getSelection() const { return selection_; }
    const Favorite& getWorkingPreset() const { return working_; }

private:
    EditLayer() = default;
    bool init();
    bool findWidgets(eng::Node* root);
    void wireTab(eng::ui::Button* tab, void (EditLayer::*action)());
    void wireSlider(eng::ui::Slider* slider, eng::ui::ImageView* mark, const char* event, int offset);
    static void placeMark(const eng::ui::Slider& slider, eng::ui::ImageView& mark);
    void loadTexts();

    void filmButtonCallback();
    void fxButtonCallback();
    void borderButtonCallback();
    void presetButtonCallback();
    void editButtonCallback();
    void textButtonCallback();
    // Shows the list, the sliders or the text panel and highlights that tab.
    void showPage(eng::ui::Widget* page, eng::ui::Button* tab);

    void initListViewFilm();
    void initListViewFX();
    void initListViewBorder();
    void initListViewPreset();
    template <class Record>
    void initListViewEffect(Selection selection, const std::vector<Record>& records, int32_t current);
    // An entry of "EditItemNode.csb" with its icon, caption and marks, or null.
    eng::RefPtr<eng::ui::Widget> makeEntry(const std::string& iconPath, const std::string& name, bool isNew,
                                           bool framed);
    // Starts a new list for `selection`; false when it is already the one shown.
    bool startList(Selection selection);
    void centreOn(int position);

    void listViewCallback(int index);
    void pickPreset(int index);
    template <class Record>
    void pickEffect(std::vector<Record>& records, int index, const char* event, int32_t Favorite::*field,
                    bool (SqLiteManager::*store)(const Record&));
    // Shows or hides "image_frame" of every entry of that name.
    void setFramed(const std::string& entryName, bool framed);

    Selection selection_ = Selection::Borders;
    std::vector<Film> films_;
    std::vector<Fx> fx_;
    std::vector<Border> borders_;
    std::vector<Favorite> presets_;
    Favorite working_;

    eng::RefPtr<eng::Node> root_;
    eng::RefPtr<eng::ActionTimeline> timeline_; // kept until the layer leaves at frame 45
    eng::ui::Widget* panel_ = nullptr;
    eng::ui::Widget* sheet_ = nullptr;
    eng::ui::Button* filmTab_ = nullptr;
    eng::ui::Button* fxTab_ = nullptr;
    eng::ui::Button* borderTab_ = nullptr;
    eng::ui::Button* presetTab_ = nullptr;
    eng::ui::Button* editTab_ = nullptr;
    eng::ui::Button* textTab_ = nullptr;
    eng::ui::ListView* list_ = nullptr;
    eng::ui::Widget* sliders_ = nullptr;
    eng::ui::Slider* brightness_ = nullptr;
    eng::ui::Slider* contrast_ = nullptr;
    eng::ui::ImageView* brightnessMark_ = nullptr;
    eng::ui::ImageView* contrastMark_ = nullptr;
    eng::ui::Widget* textPage_ = nullptr;
    bool closing_ = false;
};
