/*
 * Loads sprite sheets into one map from frame name to texture region, shared by all sheets. A load
 * resolves the index, reads its picture through TextureCache, checks each frame against the
 * picture's size and stores it, and marks the sheet as loaded only at the end. Sprites then look
 * frames up by name.
 */
#include "engine/scene/SpriteFrameCache.h"

#include <rapidjson/document.h>

#include "engine/files/FileUtils.h"
#include "engine/files/Json.h"
#include "engine/gl/Caches.h"

namespace eng {

SpriteFrameCache& SpriteFrameCache::getInstance() {
    // Never destroyed, so its texture references are not released during static destruction at
    // exit.
    static SpriteFrameCache* c = new SpriteFrameCache();
    return *c;
}

bool SpriteFrameCache::isSheetLoaded(const std::string& f) const { return sheets_.count(f) != 0; }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& jsonFile, std::string* error) {
    // Sheets are remembered by the name as passed, not by the resolved path. A repeat call
    // succeeds without touching the file.
    if (isSheetLoaded(jsonFile)) return true;
    auto fail = [&](const std::string& why) {
        if (error) *error = jsonFile + ": " + why;
        return false;
    };
    FileUtils& fu = FileUtils::getInstance();
    std::string path = fu.fullPathForFilename(jsonFile);
    if (path.empty()) return fail("sprite sheet not found");
    std::string text = fu.getStringFromFile(path);
    rapidjson::Document doc;
    std::string parseError;
    if (!parseJson(text, doc, &parseError)) return fail(parseError);
    if (!doc.IsObject()) return fail("not a JSON object");
    if (!doc.HasMember("texture") || !doc["texture"].IsString()) return fail("no \"texture\"");
    if (!doc.HasMember("frames") || !doc["frames"].IsObject()) return fail("no \"frames\"");
    // The picture is looked for beside the index: "/a/b/camera.json" gives "/a/b/". Without a
    // slash, npos + 1 wraps to 0 and the folder is empty.
    std::string dir = path.substr(0, path.find_last_of('/') + 1);
    Texture2D* tex = TextureCache::getInstance().addImage(dir + doc["texture"].GetString());
    if (!tex) return fail(std::string("picture not readable: ") + doc["texture"].GetString());
    // Frames are stored as they pass the checks. A bad one ends the load with the earlier ones
    // kept and the sheet unmarked, so a later call reads the file again.
    for (auto& m : doc["frames"].GetObject()) {
        const auto& r = m.value;
        if (!r.IsObject() || !r.HasMember("x") || !r.HasMember("y") || !r.HasMember("w") || !r.HasMember("h") ||
            !r["x"].IsNumber() || !r["y"].IsNumber() || !r["w"].IsNumber() || !r["h"].IsNumber())
            return fail(std::string("bad frame ") + m.name.GetString());
        SpriteFrame f{tex, Rect(r["x"].GetFloat(), r["y"].GetFloat(), r["w"].GetFloat(), r["h"].GetFloat())};
        // Touching the edge is allowed: in a 512 wide picture, x 384 with w 128 ends at 512 and
        // passes, while x 400 ends at 528 and fails.
        if (f.rect.maxX() > tex->getPixelsWide() || f.rect.maxY() > tex->getPixelsHigh() || f.rect.size.width <= 0 ||
            f.rect.size.height <= 0)
            return fail(std::string("frame outside the picture: ") + m.name.GetString());
        frames_.emplace(m.name.GetString(), f);
    }
    sheets_[jsonFile] = true;
    return true;
}

// As with sheets, a name already present keeps its first frame.
void SpriteFrameCache::addSpriteFrame(const SpriteFrame& frame, const std::string& name) { frames_.emplace(name, frame); }

// The pointer leads into the map. Adding frames does not move it, but removeAll leaves it
// dangling.
const SpriteFrame* SpriteFrameCache::getSpriteFrame(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : &it->second;
}

void SpriteFrameCache::removeAll() {
    frames_.clear();
    // Must go together with the frames: a sheet still marked as loaded would not be read again,
    // and its frames would stay missing.
    sheets_.clear();
}

} // namespace eng
