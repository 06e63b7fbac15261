#pragma once
// The details of a saved picture over the gallery: its date, its size in pixels, and the icon
// and name of the film, FX and border it was developed with. The gallery fills it once from
// the picture's information texts (setInfo); what the texts lack, or name an effect the
// catalogue no longer holds, keeps the layout's captions. OK, a touch outside the box and the
// back key close it; it sends no event.
#include <string>
#include <vector>

#include "engine/scene/Scene.h"

namespace eng::ui {
class ImageView;
class Text;
class Widget;
} // namespace eng::ui

class ImageInfoDialog : public eng::Layer {
public:
    // Null when the layout or one of its widgets is missing.
    static eng::RefPtr<ImageInfoDialog> create();

    // By position: date, width, height, film key, FX key, border key (the Java side's order).
    void setInfo(std::vector<std::string>& info);
    void closeLayer();

    static constexpr const char* kLayoutFile = "AlertDialogIMAGEINFO.csb";
    static constexpr const char* kTexts = "ImageInfoDialog";

private:
    ImageInfoDialog() = default;
    bool init();
    void loadTexts();
    // A known effect: its icon (a file of the icon directory) and its name.
    void showEffect(const std::string& iconFile, const std::string& name, eng::ui::ImageView* image,
                    eng::ui::Text* caption);

    eng::ui::Text* title_ = nullptr;
    eng::ui::Text* datumCaption_ = nullptr;
    eng::ui::Text* datum_ = nullptr;
    eng::ui::Text* resolutionCaption_ = nullptr;
    eng::ui::Text* resolution_ = nullptr;
    eng::ui::ImageView* filmIcon_ = nullptr;
    eng::ui::ImageView* fxIcon_ = nullptr;
    eng::ui::ImageView* borderIcon_ = nullptr;
    eng::ui::Text* film_ = nullptr;
    eng::ui::Text* fx_ = nullptr;
    eng::ui::Text* border_ = nullptr;
    eng::ui::Text* ok_ = nullptr;
};
