#pragma once
// Named regions of sprite sheets. A sheet is a JSON index beside its picture:
// {"texture": "camera.png", "frames": {"focus_white.png": {"x":0,"y":0,"w":128,"h":128}}}
// with pixel rectangles, origin top-left (docs/sprite-sheets.md).
#include <map>
#include <string>

#include "engine/scene/Scene.h"

namespace eng {

class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();
    // Loads a sheet by file name (resolved through the search paths). Frames already present
    // keep their first definition. False, with `error` set, when the file or picture is
    // missing or malformed.
    bool addSpriteFramesWithFile(const std::string& jsonFile, std::string* error = nullptr);
    bool isSheetLoaded(const std::string& jsonFile) const;
    void addSpriteFrame(const SpriteFrame& frame, const std::string& name);
    const SpriteFrame* getSpriteFrame(const std::string& name) const;
    void removeAll();

private:
    std::map<std::string, SpriteFrame> frames_;
    std::map<std::string, bool> sheets_;
};

} // namespace eng
