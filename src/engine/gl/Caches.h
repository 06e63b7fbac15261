#pragma once
// Texture and program caches keyed by text. Adding under a key that is already present
// keeps what is there and ignores the new one: callers that want to replace remove first.
#include <map>
#include <string>

#include "engine/base/Ref.h"
#include "engine/gl/GLProgram.h"
#include "engine/gl/Texture2D.h"
#include "engine/image/Image.h"

namespace eng {

class TextureCache {
public:
    static TextureCache& getInstance();

    // Loads a picture file (name resolved through the search paths) under its name.
    Texture2D* addImage(const std::string& file);
    // Adds a decoded picture under a key; the existing texture wins if the key is present.
    Texture2D* addImage(const Image& image, const std::string& key);
    // Adds a picture file's bytes under a key and decodes them in the background (see
    // Texture2D::initWithPendingImage); the existing texture wins if the key is present. Null
    // when the header is not one of a picture the decoders take, or exceeds the pixel limit.
    Texture2D* addImageInBackground(Bytes bytes, const std::string& key);
    // Loads a picture file (name resolved through the search paths now) under its name, read
    // and decoded on a worker, so the caller never waits for the disk or the decoder: the
    // texture learns its size with its pixels (Texture2D::completeIfDecoded says when). A file
    // that cannot be read or decoded leaves the texture empty (0 x 0). Null when a relative
    // name is found nowhere; the existing texture wins if the name is present.
    Texture2D* addImageInBackground(const std::string& file);
    // Adds an existing texture under a key; the existing texture wins if the key is present.
    Texture2D* addTexture(Texture2D* texture, const std::string& key);
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    size_t size() const { return textures_.size(); }

private:
    std::map<std::string, RefPtr<Texture2D>> textures_;
};

class ProgramCache {
public:
    static ProgramCache& getInstance();
    // Replaces any program under the key.
    void addProgram(GLProgram* program, const std::string& key);
    GLProgram* getProgram(const std::string& key) const;
    void removeProgram(const std::string& key);

private:
    std::map<std::string, RefPtr<GLProgram>> programs_;
};

} // namespace eng
