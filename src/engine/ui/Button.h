#pragma once
// A push button: normal, pressed and disabled pictures (files or sprite frames), a title, and
// optionally nine-slice pictures that stretch to any size. Without a pressed picture the
// pressed look is the normal picture slightly shrunk and darkened; without a disabled one the
// disabled look is the normal picture greyed.
//
// Size: the normal picture's size until a size is set from outside (setContentSize), then
// that size, with the pictures stretched (or sliced) to it. A button with neither picture nor
// size takes its title's size.
#include <string>

#include "engine/text/Label.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class Button : public Widget {
public:
    static RefPtr<Button> create();
    static RefPtr<Button> create(const std::string& normal, const std::string& pressed = "",
                                 const std::string& disabled = "", PictureSource source = PictureSource::File);

    // An empty name removes that picture. Names that cannot be found leave the picture as it was.
    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      PictureSource source = PictureSource::File);
    void loadTextureNormal(const std::string& name, PictureSource source = PictureSource::File);
    void loadTexturePressed(const std::string& name, PictureSource source = PictureSource::File);
    void loadTextureDisabled(const std::string& name, PictureSource source = PictureSource::File);
    const Picture& getNormalPicture() const { return normal_; }

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return normal_.isSliced(); }
    void setCapInsets(const Insets& insets);
    void setContentSize(Size size) override;
    // Back to the normal picture's size.
    void resetSizeToPicture();

    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleFontName(const std::string& font);
    void setTitleFontSize(float points);
    void setTitleColor(Color3B color);
    Color3B getTitleColor() const;
    // Created on first use, centred on the button.
    Label* getTitleLabel();

    void draw(Renderer& renderer, const Affine& transform, Color4B color) override;
    const char* getTypeName() const override { return "Button"; }
    bool getShownFrame(SpriteFrame& out) const override {
        out = normal_.getFrame();
        return !normal_.empty();
    }
    std::string getDescriptionText() const override { return getTitleText(); }

protected:
    Button();
    void onLookChanged() override;

private:
    void updateSize();
    void placeTitle();
    bool customSize_ = false;
    Picture normal_, pressed_, disabled_;
    RefPtr<Label> title_;
};

} // namespace eng::ui
