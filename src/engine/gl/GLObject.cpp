#include "engine/gl/GLObject.h"

#include <algorithm>
#include <vector>

namespace eng {
namespace {
std::vector<GLObject*>& registry() {
    static std::vector<GLObject*> objects;
    return objects;
}
float scaleFactor = 1.f;
} // namespace

GLObject::GLObject(Kind kind) : kind_(kind) { registry().push_back(this); }

GLObject::~GLObject() {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void GLObject::recreateAll() {
    // Rebuilding may create or destroy objects; walk a snapshot, kind by kind, and skip
    // anything destroyed in the meantime.
    for (int k = 0; k <= int(Kind::Other); ++k) {
        std::vector<GLObject*> snapshot = registry();
        for (GLObject* o : snapshot) {
            auto& r = registry();
            if (std::find(r.begin(), r.end(), o) == r.end()) continue;
            if (int(o->kind_) == k) o->onContextRecreated();
        }
    }
}

float contentScaleFactor() { return scaleFactor; }
void setContentScaleFactor(float f) { scaleFactor = f > 0 ? f : 1.f; }

} // namespace eng
