/*
 * Turns taps on a bottom sheet into custom events and writes each pick to the "tmp" row of the
 * catalogue. init wires the widgets, reads the records and builds the first list; after that touch
 * callbacks drive everything. selection_ ties the parts together: tabs set it, startList compares
 * it to see whether list_ needs rebuilding, and listViewCallback takes from it which vector an
 * index belongs to. working_ holds the picked effects, and the frames around the entries follow
 * it. Closing only starts an animation, whose frame callback removes the layer.
 */
#include "develop/edit/EditLayer.h"

#include "app/events/Events.h"
#include "engine/device/Device.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/NodeLookup.h"
#include "engine/scene/Director.h"
#include "engine/text/I18n.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "storage/db/SqLiteManager.h"
#include "storage/files/FileManager.h"

using namespace eng;

namespace {

constexpr float kVibrationSeconds = 0.02f;
constexpr Color3B kIdleTab{221, 221, 221};
constexpr Color3B kCurrentTab{3, 218, 197};
// The out animation of "FXEditLayer.csb" lasts at least this many frames.
constexpr int kRemovalFrame = 45;

EventDispatcher& dispatcher() { return Director::getInstance().getEventDispatcher(); }

} // namespace

RefPtr<EditLayer> EditLayer::create() {
    auto layer = RefPtr<EditLayer>::adopt(new EditLayer());
    return layer->init() ? layer : nullptr;
}

bool EditLayer::init() {
    // 1. The layout, centred in the window, its widgets and the back key.
    root_ = LayoutReader::load("FXEditLayer.csb");
    if (!root_ || !findWidgets(root_.get())) return false;
    Director& d = Director::getInstance();
    root_->setAnchorPoint({0.5f, 0.5f});
    root_->setPosition(d.getVisibleOrigin() + Vec2(d.getVisibleSize().width / 2, d.getVisibleSize().height / 2));
    addChild(root_);

    panel_->setTouchCallback([this](ui::Widget*, ui::TouchEventType type) {
        // Only a touch that ends off the sheet is a touch outside the panel.
        if (type != ui::TouchEventType::Ended || sheet_->containsWorldPoint(panel_->getTouchEndPosition())) return;
        // A local reference keeps the layer alive until the callback returns, even if something it
        // calls takes the layer off its parent. The other callbacks hold one for the same reason.
        RefPtr<EditLayer> keep(this);
        closeLayer(panel_);
    });
    wireTab(filmTab_, &EditLayer::filmButtonCallback);
    wireTab(fxTab_, &EditLayer::fxButtonCallback);
    wireTab(borderTab_, &EditLayer::borderButtonCallback);
    wireTab(presetTab_, &EditLayer::presetButtonCallback);
    wireTab(editTab_, &EditLayer::editButtonCallback);
    wireTab(textTab_, &EditLayer::textButtonCallback);
    list_->setScrollBarEnabled(false);
    list_->setBounceEnabled(false);
    list_->setItemCallback([this](ui::ListView*, ui::ListView::ItemEvent event, int index) {
        if (event != ui::ListView::ItemEvent::SelectedEnd) return;
        RefPtr<EditLayer> keep(this);
        listViewCallback(index);
    });
    // The offsets turn 0 to 100 percent into the value sent: -50 to 50 for brightness, 50 to 150
    // for contrast. setControls applies them backwards, so the two places must change together.
    wireSlider(brightness_, brightnessMark_, events::kEditlayerBrightnessEvent, -50);
    wireSlider(contrast_, contrastMark_, events::kEditlayerContrastEvent, 50);
    d.getEventDispatcher().addKeyboardListener(
        [this](KeyCode key, bool released) {
            if (!released || key != KeyCode::Back) return;
            RefPtr<EditLayer> keep(this);
            closeLayer();
        },
        this);

    // 2. Everything the lists show, and the working preset (left empty when "tmp" is missing).
    SqLiteManager& catalogue = SqLiteManager::getInstance();
    // Read before the first list is built, because initListViewPreset walks presets_ and compares
    // names with working_.
    catalogue.getAllFilms(films_, "id", true);
    catalogue.getAllFX(fx_, "id", true);
    catalogue.getAllBorders(borders_, "id", true);
    catalogue.getAllFavorites(presets_, "all");
    // Without a "tmp" row the working preset starts empty, but picks still go to "tmp": a row
    // stored under an empty identifier would show up in every preset list.
    working_.id = "tmp";
    catalogue.getFavoriteByID(working_, "tmp");

    // 3. The preset tab first.
    sliders_->setVisible(false);
    textPage_->setVisible(false);
    showPage(list_, presetTab_);
    // selection_ starts at Borders, so startList lets this first build through. If it started at
    // Presets, the list would count as already shown and stay empty.
    initListViewPreset();

    // 4. Sliding in.
    timeline_ = LayoutReader::createTimeline("FXEditLayer.csb");
    // closeLayer uses this same timeline without a null check, so a layer that has none must not
    // be handed out.
    if (!timeline_) return false;
    runAction(timeline_.get());
    timeline_->play("panel_animation_in", false);

    // 5. Captions in the device's language.
    loadTexts();
    return true;
}

// Fills the widget pointers and returns true only if all were found, so later code uses them
// unchecked. They are plain pointers into the tree that root_ holds and are valid only while those
// widgets exist.
bool EditLayer::findWidgets(Node* root) {
    panel_ = findNodeByName<ui::Widget>(root, "panel");
    sheet_ = findNodeByName<ui::Widget>(root, "panel_edit");
    if (!panel_ || !sheet_) return false;
    filmTab_ = findNodeByName<ui::Button>(sheet_, "button_film");
    fxTab_ = findNodeByName<ui::Button>(sheet_, "button_fx");
    borderTab_ = findNodeByName<ui::Button>(sheet_, "button_border");
    presetTab_ = findNodeByName<ui::Button>(sheet_, "button_preset");
    editTab_ = findNodeByName<ui::Button>(sheet_, "button_edit");
    textTab_ = findNodeByName<ui::Button>(sheet_, "button_text");
    list_ = findNodeByName<ui::ListView>(sheet_, "listview_panel");
    sliders_ = findNodeByName<ui::Widget>(sheet_, "panel_sliders");
    textPage_ = findNodeByName<ui::Widget>(sheet_, "panel_text");
    if (!sliders_ || !textPage_) return false;
    brightness_ = findNodeByName<ui::Slider>(sliders_, "slider_brightness");
    contrast_ = findNodeByName<ui::Slider>(sliders_, "slider_contrast");
    brightnessMark_ = findNodeByName<ui::ImageView>(sliders_, "image_slider_brightness");
    contrastMark_ = findNodeByName<ui::ImageView>(sliders_, "image_slider_contrast");
    return filmTab_ && fxTab_ && borderTab_ && presetTab_ && editTab_ && textTab_ && list_ && brightness_ &&
           contrast_ && brightnessMark_ && contrastMark_;
}

void EditLayer::wireTab(ui::Button* tab, void (EditLayer::*action)()) {
    tab->setTouchCallback([this, action](ui::Widget*, ui::TouchEventType type) {
        if (type == ui::TouchEventType::Began) {
            Device::vibrate(kVibrationSeconds);
        } else if (type == ui::TouchEventType::Ended) {
            RefPtr<EditLayer> keep(this);
            (this->*action)();
        }
    });
}

// Pressing the thumb only vibrates; a change of percentage moves the mark and then sends percent +
// offset. At 80 percent the brightness slider sends 30 and the contrast slider 130.
void EditLayer::wireSlider(ui::Slider* slider, ui::ImageView* mark, const char* event, int offset) {
    slider->setEventCallback([this, mark, event, offset](ui::Slider* s, ui::SliderEventType type) {
        if (type == ui::SliderEventType::BallDown) {
            Device::vibrate(kVibrationSeconds);
            return;
        }
        if (type != ui::SliderEventType::PercentChanged) return;
        const int percent = s->getPercent();
        placeMark(*s, *mark);
        RefPtr<EditLayer> keep(this);
        dispatcher().dispatchCustomEvent(event, events::numberPayload(percent + offset));
    });
}

// The mark rides above the thumb: both measure from the slider's centre (anchor 0.5).
void EditLayer::placeMark(const ui::Slider& slider, ui::ImageView& mark) {
    // Starts from the slider's left end and adds the thumb's share of the width. At x 300, 200
    // wide and 75 percent: 300 - 100 + 150 = 350. The mark keeps its own height.
    const float width = slider.getContentSize().width;
    mark.setPosition({slider.getPosition().x - width * 0.5f + width * float(slider.getPercent()) / 100.f,
                      mark.getPosition().y});
}

void EditLayer::loadTexts() {
    I18n& texts = I18n::getInstance();
    // Each name is the key of the text and, after "text_", the name of its label. If either is not
    // found, the label keeps the layout's wording.
    for (const char* name : {"brightness", "contrast", "soon"}) {
        auto* label = findNodeByName<ui::Text>(root_.get(), std::string("text_") + name);
        auto text = texts.getText("EditLayer", name);
        if (label && text) label->setString(*text);
    }
}

void EditLayer::setControls(int brightness, int contrast) {
    // Undoes the offsets given to wireSlider: brightness 0 and contrast 100 both put the thumb at
    // 50 percent.
    brightness_->setPercent(brightness + 50);
    contrast_->setPercent(contrast - 50);
    // The marks follow, or a panel opened again after a change would point at the old values.
    placeMark(*brightness_, *brightnessMark_);
    placeMark(*contrast_, *contrastMark_);
}

void EditLayer::closeLayer(Node*) {
    // closing_ is never reset, so a second key or touch during the out animation cannot start it
    // again.
    if (closing_) return;
    closing_ = true;
    timeline_->play("panel_animation_out", false);
    // The out animation has to reach this frame, or the layer would stay on its parent.
    timeline_->addFrameEndCallFunc(kRemovalFrame, "callback_end", [this] { removeFromParent(); });
}

// --- tabs

void EditLayer::showPage(ui::Widget* page, ui::Button* tab) {
    list_->setVisible(page == list_);
    sliders_->setVisible(page == sliders_);
    textPage_->setVisible(page == textPage_);
    for (ui::Button* b : {filmTab_, fxTab_, borderTab_, presetTab_, editTab_, textTab_})
        b->setColor(b == tab ? kCurrentTab : kIdleTab);
}

void EditLayer::filmButtonCallback() {
    showPage(list_, filmTab_);
    initListViewFilm();
}

void EditLayer::fxButtonCallback() {
    showPage(list_, fxTab_);
    initListViewFX();
}

void EditLayer::borderButtonCallback() {
    showPage(list_, borderTab_);
    initListViewBorder();
}

void EditLayer::presetButtonCallback() {
    showPage(list_, presetTab_);
    initListViewPreset();
}

// selection_ is set without startList, so the hidden list keeps its old entries. The next list tab
// then finds a different selection and rebuilds, even when it is the tab shown before the sliders.
void EditLayer::editButtonCallback() {
    showPage(sliders_, editTab_);
    selection_ = Selection::Sliders;
}

void EditLayer::textButtonCallback() {
    showPage(textPage_, textTab_);
    selection_ = Selection::Text;
}

// --- lists

bool EditLayer::startList(Selection selection) {
    // Tapping the current tab again keeps the entries and the scroll position. Callers may fill
    // list_ only after true, or every record would be added twice.
    if (selection_ == selection) return false;
    selection_ = selection;
    list_->removeAllItems();
    return true;
}

void EditLayer::centreOn(int position) { list_->jumpToItem(position, {0.5f, 0.5f}, {0.5f, 0.5f}); }

RefPtr<ui::Widget> EditLayer::makeEntry(const std::string& iconPath, const std::string& name, bool isNew,
                                        bool framed) {
    RefPtr<Node> node = LayoutReader::load("EditItemNode.csb");
    auto* item = node ? findNodeByName<ui::Widget>(node.get(), "panel_item") : nullptr;
    if (!item) return nullptr;
    // Taken before removeFromParent, which could otherwise release the item's last reference. The
    // rest of the loaded layout goes when this function returns.
    RefPtr<ui::Widget> entry(item);
    entry->removeFromParent();
    // A missing icon leaves the picture empty; the entry works all the same.
    if (auto* icon = findNodeByName<ui::ImageView>(item, "image_item")) icon->loadTexture(iconPath);
    if (auto* caption = findNodeByName<ui::Text>(item, "text_name")) caption->setString(name);
    if (auto* mark = findNodeByName<Node>(item, "panel_new")) mark->setVisible(isNew);
    if (auto* frame = findNodeByName<Node>(item, "image_frame")) frame->setVisible(framed);
    return entry;
}

template <class Record>
void EditLayer::initListViewEffect(Selection selection, const std::vector<Record>& records, int32_t current) {
    if (!startList(selection)) return;
    const std::string icons = FileManager::getInstance().getIconPath();
    // Stays 0 when no record has the current id, so the list then centres on its first entry.
    int position = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        const bool framed = r.id == current;
        if (framed) position = int(i);
        RefPtr<ui::Widget> entry = makeEntry(icons + r.filename, r.name, r.isNew, framed);
        if (!entry) continue;
        // The id serves as the entry's name, by which setFramed finds it when the frame moves.
        entry->setName(std::to_string(r.id));
        list_->pushBackItem(entry.get());
    }
    centreOn(position);
}

void EditLayer::initListViewFilm() { initListViewEffect(Selection::Films, films_, working_.film); }
void EditLayer::initListViewFX() { initListViewEffect(Selection::Fx, fx_, working_.fx); }
void EditLayer::initListViewBorder() { initListViewEffect(Selection::Borders, borders_, working_.border); }

void EditLayer::initListViewPreset() {
    if (!startList(Selection::Presets)) return;
    const std::string icons = FileManager::getInstance().getPresetPath() + "icons/";
    int position = 0;
    bool found = false;
    for (size_t i = 0; i < presets_.size(); ++i) {
        const Favorite& p = presets_[i];
        // Every preset of the working preset's name is framed; the list centres on the last.
        const bool framed = !working_.name.empty() && p.name == working_.name;
        if (framed) position = int(i), found = true;
        RefPtr<ui::Widget> entry = makeEntry(icons + p.icon, p.name, false, framed);
        if (!entry) continue;
        // Presets are found by name, not by id, so those sharing a name gain and lose their frames
        // together in pickPreset.
        entry->setName(p.name);
        list_->pushBackItem(entry.get());
    }
    centreOn(found ? position : 0);
}

// --- picks

void EditLayer::listViewCallback(int index) {
    // The index counts entries of list_, so selection_ must name the vector that list_ was built
    // from.
    switch (selection_) {
    case Selection::Presets: pickPreset(index); break;
    case Selection::Films:
        // The last two arguments pick the member of working_ to set and the method that stores the
        // record, so one template serves three record types.
        pickEffect(films_, index, events::kEditlayerFilmSelectedEvent, &Favorite::film, &SqLiteManager::insertFilm);
        break;
    case Selection::Fx:
        pickEffect(fx_, index, events::kEditlayerFxSelectedEvent, &Favorite::fx, &SqLiteManager::insertFX);
        break;
    case Selection::Borders:
        pickEffect(borders_, index, events::kEditlayerBorderSelectedEvent, &Favorite::border,
                   &SqLiteManager::insertBorder);
        break;
    case Selection::Sliders:
    case Selection::Text: break;
    }
}

void EditLayer::setFramed(const std::string& entryName, bool framed) {
    for (const auto& item : list_->getItems())
        if (item->getName() == entryName)
            if (auto* frame = findNodeByName<Node>(item.get(), "image_frame")) frame->setVisible(framed);
}

void EditLayer::pickPreset(int index) {
    if (index < 0 || size_t(index) >= presets_.size()) return;
    const Favorite& chosen = presets_[size_t(index)];
    // The old frame goes first, while working_ still has the name it was set under.
    setFramed(working_.name, false);
    // The working preset keeps its identifier and its own pictures.
    working_.name = chosen.name;
    working_.film = chosen.film;
    working_.fx = chosen.fx;
    working_.border = chosen.border;
    // Must come before the dispatch: the event carries no payload, and
    // RenderScene::onPresetSelected reads the choice back from this row.
    SqLiteManager::getInstance().updateFavorite(working_);
    setFramed(working_.name, true);
    dispatcher().dispatchCustomEvent(events::kEditlayerPresetSelectedEvent, events::kNoPayload);
}

template <class Record>
void EditLayer::pickEffect(std::vector<Record>& records, int index, const char* event, int32_t Favorite::*field,
                           bool (SqLiteManager::*store)(const Record&)) {
    if (index < 0 || size_t(index) >= records.size()) return;
    // The screen applies the effect during the dispatch, before the frame and "tmp" follow.
    const std::string key = records[size_t(index)].key;
    dispatcher().dispatchCustomEvent(event, events::textPayload(key));
    // Looked up only now, so no reference into the vector was held while the listeners ran.
    Record& chosen = records[size_t(index)];
    // The old id is read before it is overwritten. Going from film 3 to film 7, entry "3" loses
    // its frame, working_.film becomes 7 and entry "7" gains one.
    setFramed(std::to_string(working_.*field), false);
    working_.*field = chosen.id;
    setFramed(std::to_string(chosen.id), true);
    SqLiteManager& catalogue = SqLiteManager::getInstance();
    // The mark is cleared before the record is stored, so the stored record has it cleared too,
    // and later picks of this entry skip the write.
    if (chosen.isNew) {
        // The entry keeps its mark until the list is built again.
        chosen.isNew = false;
        (catalogue.*store)(chosen);
    }
    // Written on each accepted pick. Saving reads its effect keys from this row and would
    // otherwise record the earlier choice.
    catalogue.updateFavorite(working_);
}
