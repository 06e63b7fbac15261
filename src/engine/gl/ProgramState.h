#pragma once
// The uniform values for one program. A program has at most one shared state at a time:
// every sprite drawn with that program draws with the same values. The values outlive a
// lost GL context and are applied again to the rebuilt program.
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/gl/GLProgram.h"
#include "engine/gl/Texture2D.h"

namespace eng {

class ProgramState : public Ref {
public:
    // The program's shared state, created when it has none.
    static RefPtr<ProgramState> getOrCreate(GLProgram* program);
    ~ProgramState() override;

    GLProgram* getProgram() const { return program_.get(); }

    void setUniformFloat(const std::string& name, float v);
    void setUniformInt(const std::string& name, int v);
    void setUniformVec2(const std::string& name, Vec2 v);
    void setUniformVec3(const std::string& name, Vec3 v);
    void setUniformVec4(const std::string& name, Vec4 v);
    // Null unbinds.
    void setUniformTexture(const std::string& name, Texture2D* texture);

    enum class Type { Float, Int, Vec2, Vec3, Vec4, Texture };
    struct Uniform {
        std::string name;
        Type type = Type::Float;
        float f[4] = {0, 0, 0, 0};
        int i = 0;
        RefPtr<Texture2D> texture;
    };
    const Uniform* findUniform(const std::string& name) const;
    const std::vector<Uniform>& getUniforms() const { return uniforms_; }
    // Rises with every change; the renderer ends a batch when the values it drew with change.
    unsigned getVersion() const { return version_; }

    // Makes the program current and sets the engine's uniforms (projection, the sprite's own
    // texture on unit 0) and every stored value; textures take units 1, 2, ...
    void apply(const float* projection);

private:
    explicit ProgramState(GLProgram* program);
    Uniform& slot(const std::string& name, Type type);

    RefPtr<GLProgram> program_;
    std::vector<Uniform> uniforms_;
    unsigned version_ = 0;
};

} // namespace eng
