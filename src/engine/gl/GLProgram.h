#pragma once
// A linked pair of vertex and fragment shaders. Attributes are bound to fixed slots
// (a_position 0, a_texCoord 1, a_color 2) so every program takes the renderer's vertices.
// The sources are kept: after a lost context the program is compiled and linked again.
#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/gl/GL.h"
#include "engine/gl/GLObject.h"

namespace eng {

class GLProgram : public Ref, public GLObject {
public:
    enum Attribute { Position = 0, TexCoord = 1, Color = 2 };

    // Null when a shader does not compile or the pair does not link; `error` then holds
    // which stage failed and the compiler's or linker's message.
    static RefPtr<GLProgram> create(const std::string& vertexSource, const std::string& fragmentSource,
                                    std::string* error = nullptr);
    ~GLProgram() override;

    GLuint getProgram() const { return program_; }
    GLint getUniformLocation(const std::string& name);
    // Rises with every successful link, so cached uniform locations can be told stale.
    unsigned getGeneration() const { return generation_; }
    const std::string& getVertexSource() const { return vertexSource_; }
    const std::string& getFragmentSource() const { return fragmentSource_; }

    void onContextRecreated() override;

    // Fragment shaders without a default float precision get one (GLES2 requires it and
    // downloaded shaders often omit it); the line goes after any #version/#extension lines.
    static std::string withDefaultPrecision(const std::string& fragmentSource);

private:
    friend class ProgramState;
    GLProgram(std::string vs, std::string fs);
    bool build(std::string* error);

    std::string vertexSource_, fragmentSource_;
    GLuint program_ = 0;
    unsigned generation_ = 0;
    std::unordered_map<std::string, GLint> locations_;
    class ProgramState* sharedState_ = nullptr; // not owned; the state clears it when it dies
};

// The standard shaders of the engine.
namespace shaders {
// Textured, tinted sprite; vertices already in world coordinates.
extern const char* const spriteVertex;
extern const char* const spriteFragment;
} // namespace shaders

} // namespace eng
