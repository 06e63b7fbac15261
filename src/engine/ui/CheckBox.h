#pragma once
// A check box: a background (normal, pressed, disabled) and a cross or tick shown while
// selected (with its own disabled picture). A release inside toggles it and reports Selected
// or Unselected; setSelected changes it without reporting.
//
// Size: the background picture's size until a size is set from outside; background and cross
// are both stretched over it (cross pictures are drawn to the background's size).
#include <functional>
#include <string>

#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

enum class CheckBoxEventType { Selected, Unselected };

class CheckBox : public Widget {
public:
    using EventCallback = std::function<void(CheckBox*, CheckBoxEventType)>;

    static RefPtr<CheckBox> create();
    static RefPtr<CheckBox> create(const std::string& background, const std::string& cross,
                                   PictureSource source = PictureSource::File);

    // Empty names remove that picture.
    void loadTextures(const std::string& background, const std::string& backgroundPressed, const std::string& cross,
                      const std::string& backgroundDisabled, const std::string& crossDisabled,
                      PictureSource source = PictureSource::File);
    void loadTextureBackground(const std::string& name, PictureSource source = PictureSource::File);
    void loadTextureBackgroundPressed(const std::string& name, PictureSource source = PictureSource::File);
    void loadTextureCross(const std::string& name, PictureSource source = PictureSource::File);
    void loadTextureBackgroundDisabled(const std::string& name, PictureSource source = PictureSource::File);
    void loadTextureCrossDisabled(const std::string& name, PictureSource source = PictureSource::File);
    void setContentSize(Size size) override;

    void setSelected(bool selected) { selected_ = selected; }
    bool isSelected() const { return selected_; }

    // One callback; a new one replaces the old.
    void setEventCallback(EventCallback callback) { eventCallback_ = std::move(callback); }

    void draw(Renderer& renderer, const Affine& transform, Color4B color) override;
    const char* getTypeName() const override { return "CheckBox"; }
    std::string getDescriptionText() const override { return selected_ ? "selected" : "unselected"; }

protected:
    CheckBox();
    void onTouchEnded(const Touch& touch) override;

private:
    bool customSize_ = false;
    bool selected_ = false;
    Picture background_, backgroundPressed_, backgroundDisabled_, cross_, crossDisabled_;
    EventCallback eventCallback_;
};

} // namespace eng::ui
