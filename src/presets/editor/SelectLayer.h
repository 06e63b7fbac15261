#pragma once
// The preset editor the preset browser lays over itself: film, FX and border picked from grids,
// a banner and a sample photo turned by arrow buttons, a name typed into a text field, and a
// preview of the sample developed through the chosen effects by the editor's own full-size
// pipe. Saving writes a 350 x 350 icon of that preview, stores the preset and makes it the
// current one ("preset"). Opened with "preset_new" = "true" it makes a new preset from the
// current one's choices; otherwise it edits the preset "preset" names.
//
// Closing with changes not saved asks first (PresetNotSavedDialog); closing sends
// "edit_layer_close_event", on which the browser rebuilds its list.
//
// Sections of SelectLayer.cpp: creation · the effect pages · picks · the name, banner and
// sample page · closing. The preview, the icon and storing the preset are in SelectSaving.cpp.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "storage/db/Records.h"

class GridViewLayer;
class SqLiteManager;
class RenderManager;
namespace eng::ui {
class Button;
class ImageView;
class PageView;
class Text;
class TextField;
class Widget;
enum class TouchEventType;
} // namespace eng::ui

class SelectLayer : public eng::Layer {
public:
    // Built and filled; null when "SelectScene.csb" or one of its widgets is missing. The
    // browser adds it over itself at z-order 1.
    static eng::RefPtr<SelectLayer> create();
    ~SelectLayer() override;

    static constexpr const char* kLayout = "SelectScene.csb";
    static constexpr const char* kTexts = "SelectScene";
    static constexpr int kIconSide = 350;
    static constexpr float kVibrationSeconds = 0.02f;
    // The pages of "pageview".
    enum Page { kFilmPage = 0, kFxPage = 1, kBorderPage = 2, kFavoritePage = 3 };

    void setFilmStuff(int position);
    void setFxStuff(int position);
    void setBorderStuff(int position);
    // The preview of the sample on that page of the sample page view.
    void initSampleImage(int position);
    void renderSampleImage(int position);
    // Writes the icon under `name` in the icon directory; false, with no file of that name
    // changed, when it cannot be written.
    bool saveSampleImage(const std::string& name);
    void onSaveIconOk(const std::string& name);
    // Asks first while changes are not saved; later calls after closing do nothing.
    void closeLayer(eng::Node* sender = nullptr);

    // Milliseconds since 1970, for the names of new icons; the system's clock by default.
    using Clock = std::function<long long()>;
    void setClock(Clock clock) { clock_ = std::move(clock); }

    const Favorite& getEditedPreset() const { return preset_; }
    bool isNewPreset() const { return isNew_; }
    bool isUnsaved() const { return unsaved_; }
    bool isClosed() const { return closed_; }
    eng::Sprite* getPreviewPicture() const { return picture_.get(); }
    eng::Sprite* getPreviewBorder() const { return border_.get(); }
    eng::ui::Widget* getSamplePanel() const { return samplePanel_; }
    eng::ui::PageView* getPageView() const { return pageView_; }
    eng::ui::PageView* getBannerPages() const { return bannerPages_; }
    eng::ui::PageView* getSamplePages() const { return samplePages_; }
    eng::ui::TextField* getNameField() const { return nameField_; }
    GridViewLayer* getGrid(Page page) const;
    RenderManager& getRenderPipe() const { return *pipe_; }
    const std::vector<std::string>& getSampleFiles() const { return samples_; }
    const std::vector<std::string>& getBannerFiles() const { return banners_; }

    const char* getTypeName() const override { return "SelectLayer"; }

private:
    SelectLayer();
    bool init();
    bool initGUI();
    void listen();
    void initFilmPanel(int32_t id);
    void initFXPanel(int32_t id);
    void initBorderPanel(int32_t id);
    void initFavoritePanel();
    // One page of picture files stretched over a page view's pages; the page whose file is
    // `chosen`, or 0.
    int fillPictures(eng::ui::PageView& pages, const std::vector<std::string>& files, const std::string& chosen);
    template <class Record>
    std::optional<std::string> takeOver(std::vector<Record>& records, int position, const char* page,
                                        eng::ui::ImageView* icon, int32_t& presetField,
                                        bool (SqLiteManager::*store)(const Record&));

    void tabButtonCallback(eng::ui::TouchEventType type, Page page);
    void closeButtonCallback(eng::ui::TouchEventType type);
    void savePresetButtonCallback(eng::ui::TouchEventType type);
    void arrowButtonCallback(eng::ui::TouchEventType type, eng::ui::PageView* pages, int step);
    void onFilmSelected(int position);
    void onFXSelected(int position);
    void onBorderSelected(int position);
    void onSaveDismiss();
    void pageviewBannerCallback(int page);
    void pageviewSampleCallback(int page);
    void textFieldCallback(int type);
    // The error notice over the editor, which stays open with its changes.
    void showSaveError();
    // The file name of a page view's current page, relative to its directory; empty without pages.
    static std::string currentFile(const eng::ui::PageView* pages, const std::vector<std::string>& files);

    std::vector<Film> films_;
    std::vector<Fx> fxs_;
    std::vector<Border> borders_;
    std::vector<std::string> banners_, samples_; // full paths
    Favorite preset_;
    bool isNew_ = false;
    bool unsaved_ = false;
    bool closed_ = false;
    std::string filmKey_, fxKey_, borderKey_;
    int samplePosition_ = 0;
    std::unique_ptr<RenderManager> pipe_;
    eng::RefPtr<eng::Sprite> picture_, border_;
    eng::RefPtr<eng::Node> root_;
    eng::RefPtr<GridViewLayer> filmGrid_, fxGrid_, borderGrid_;
    eng::ui::Widget* background_ = nullptr;
    eng::ui::Widget* samplePanel_ = nullptr;
    eng::ui::Widget* selectPanel_ = nullptr;
    eng::ui::PageView* pageView_ = nullptr;
    eng::ui::ImageView* filmIcon_ = nullptr;
    eng::ui::ImageView* fxIcon_ = nullptr;
    eng::ui::ImageView* borderIcon_ = nullptr;
    eng::ui::PageView* bannerPages_ = nullptr;
    eng::ui::PageView* samplePages_ = nullptr;
    eng::ui::TextField* nameField_ = nullptr;
    eng::ui::Text* presetName_ = nullptr;
    eng::ui::ImageView* presetBanner_ = nullptr;
    Clock clock_;
};
