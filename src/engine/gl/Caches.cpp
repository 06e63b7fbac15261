/*
 * Two process-wide maps from text to reference-counted objects, one for textures and one for GL
 * programs. Each way of adding a texture first looks the key up and returns what it finds;
 * otherwise the loading ones build a texture, store it only once its setup has succeeded, and
 * return a plain pointer. The background variants store a texture whose pixels are still to come
 * from a worker. No lock guards the maps.
 */
#include "engine/gl/Caches.h"

#include "engine/files/FileUtils.h"

namespace eng {

TextureCache& TextureCache::getInstance() {
    static TextureCache* c = new TextureCache(); // outlives scenes at exit; GL may be gone
    return *c;
}

Texture2D* TextureCache::addImage(const std::string& file) {
    if (auto* t = getTextureForKey(file)) return t;
    Bytes bytes = FileUtils::getInstance().getDataFromFile(file);
    if (bytes.empty()) return nullptr;
    DecodeResult decoded = decodeImage(bytes);
    if (!decoded.image) return nullptr;
    auto tex = Texture2D::create();
    tex->setKeepDataForRecreate(true);
    if (!tex->initWithImage(std::move(*decoded.image))) return nullptr;
    // The map's reference keeps the texture alive once `tex` is gone; the caller's plain pointer
    // carries none.
    textures_[file] = tex;
    return tex.get();
}

Texture2D* TextureCache::addImage(const Image& image, const std::string& key) {
    if (auto* t = getTextureForKey(key)) return t;
    auto tex = Texture2D::create();
    tex->setKeepDataForRecreate(true);
    if (!tex->initWithImage(image)) return nullptr;
    textures_[key] = tex;
    return tex.get();
}

Texture2D* TextureCache::addImageInBackground(Bytes bytes, const std::string& key) {
    if (auto* t = getTextureForKey(key)) return t;
    int width = 0, height = 0;
    if (!readImageSize(bytes.data(), bytes.size(), width, height)) return nullptr;
    // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits and pass the limit.
    if (uint64_t(width) * uint64_t(height) > imagePixelLimit()) return nullptr;
    auto tex = Texture2D::create();
    tex->setKeepDataForRecreate(true);
    if (!tex->initWithPendingImage(PendingImage::start(std::move(bytes)), width, height)) return nullptr;
    textures_[key] = tex;
    return tex.get();
}

Texture2D* TextureCache::addImageInBackground(const std::string& file) {
    if (auto* t = getTextureForKey(file)) return t;
    const std::string path = FileUtils::getInstance().fullPathForFilename(file);
    if (path.empty()) return nullptr;
    // An absolute path: the worker's read touches none of the file utilities' settings.
    auto read = [path] { return FileUtils::getInstance().getDataFromFile(path); };
    auto tex = Texture2D::create();
    tex->setKeepDataForRecreate(true);
    if (!tex->initWithPendingImage(PendingImage::start(std::move(read)))) return nullptr;
    // Stored without waiting for the read, so a second call gets this texture instead of starting
    // another; one whose read fails stays under the name until removed.
    textures_[file] = tex;
    return tex.get();
}

Texture2D* TextureCache::addTexture(Texture2D* texture, const std::string& key) {
    // The key is looked up before the null test, so a null `texture` still returns what is stored
    // there.
    if (auto* t = getTextureForKey(key)) return t;
    if (!texture) return nullptr;
    textures_[key] = texture;
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second.get();
}

// Drops the cache's reference only: a texture held elsewhere lives on.
void TextureCache::removeTextureForKey(const std::string& key) { textures_.erase(key); }
void TextureCache::removeAllTextures() { textures_.clear(); }

ProgramCache& ProgramCache::getInstance() {
    static ProgramCache* c = new ProgramCache();
    return *c;
}

void ProgramCache::addProgram(GLProgram* program, const std::string& key) { programs_[key] = program; }

GLProgram* ProgramCache::getProgram(const std::string& key) const {
    auto it = programs_.find(key);
    return it == programs_.end() ? nullptr : it->second.get();
}

void ProgramCache::removeProgram(const std::string& key) { programs_.erase(key); }

} // namespace eng
