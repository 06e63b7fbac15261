#pragma once
// The shop's picture viewer: a bundle's banner shown large over the shop. It has no box and no
// texts; a touch anywhere or the back key sends "close_dialog_event" with "isclosed" and closes.
// The picture is downloaded; until it arrives, or when it never does (no answer, another status
// than 200, data that is no picture), the dim panel alone shows and still closes.
#include <memory>
#include <string>

#include "engine/scene/Scene.h"

namespace eng {
struct HttpResponse;
namespace ui {
class Widget;
} // namespace ui
} // namespace eng

class DetailImageDialog : public eng::Layer {
public:
    static eng::RefPtr<DetailImageDialog> create();
    ~DetailImageDialog() override;

    // Starts the download; the picture is stretched over "panel_image" when it arrives.
    void loadImage(std::string url);
    void closeLayer();
    // The picture once shown, else null.
    eng::Sprite* getImage() const { return image_; }

private:
    DetailImageDialog() = default;
    bool init();
    void panelButtonCallback();
    void onImageArrived(const eng::HttpResponse& response);

    eng::ui::Widget* panel_ = nullptr;
    eng::Node* frame_ = nullptr; // "panel_image": where the picture goes
    eng::Sprite* image_ = nullptr;
    // Shared with the download's completion, which runs after a close only to find it false.
    std::shared_ptr<bool> open_ = std::make_shared<bool>(true);
};
