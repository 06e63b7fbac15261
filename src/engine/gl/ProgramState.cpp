/*
 * Stores named uniform values on the CPU and sends them to GL when a batch is drawn. The setters
 * only write into the list through slot(); apply() later looks up each location and uploads the
 * value, which is why values survive a program rebuild. The state owns a reference to its program
 * while the program points back without owning, so the two form no cycle.
 */
#include "engine/gl/ProgramState.h"

namespace eng {

ProgramState::ProgramState(GLProgram* program) : program_(program) { program->sharedState_ = this; }

ProgramState::~ProgramState() {
    // program_ is released only after this body, so the program still exists here and its back
    // pointer can be reset before it dangles.
    if (program_ && program_->sharedState_ == this) program_->sharedState_ = nullptr;
}

RefPtr<ProgramState> ProgramState::getOrCreate(GLProgram* program) {
    if (!program) return nullptr;
    if (program->sharedState_) return RefPtr<ProgramState>(program->sharedState_);
    return RefPtr<ProgramState>::adopt(new ProgramState(program));
}

ProgramState::Uniform& ProgramState::slot(const std::string& name, Type type) {
    // Counts every call, even one that stores the value already there. The returned reference
    // holds only until the next slot() call, which may grow the vector.
    ++version_;
    for (auto& u : uniforms_)
        if (u.name == name) {
            u.type = type;
            return u;
        }
    uniforms_.push_back(Uniform{name, type, {0, 0, 0, 0}, 0, nullptr});
    return uniforms_.back();
}

const ProgramState::Uniform* ProgramState::findUniform(const std::string& name) const {
    for (auto& u : uniforms_)
        if (u.name == name) return &u;
    return nullptr;
}

void ProgramState::setUniformFloat(const std::string& n, float v) { slot(n, Type::Float).f[0] = v; }
void ProgramState::setUniformInt(const std::string& n, int v) { slot(n, Type::Int).i = v; }
void ProgramState::setUniformVec2(const std::string& n, Vec2 v) {
    auto& u = slot(n, Type::Vec2);
    u.f[0] = v.x, u.f[1] = v.y;
}
void ProgramState::setUniformVec3(const std::string& n, Vec3 v) {
    auto& u = slot(n, Type::Vec3);
    u.f[0] = v.x, u.f[1] = v.y, u.f[2] = v.z;
}
void ProgramState::setUniformVec4(const std::string& n, Vec4 v) {
    auto& u = slot(n, Type::Vec4);
    u.f[0] = v.x, u.f[1] = v.y, u.f[2] = v.z, u.f[3] = v.w;
}
void ProgramState::setUniformTexture(const std::string& n, Texture2D* t) { slot(n, Type::Texture).texture = t; }

void ProgramState::apply(const float* projection) {
    GLProgram* p = program_.get();
    glUseProgram(p->getProgram());
    GLint loc = p->getUniformLocation("u_projection");
    if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, projection);
    loc = p->getUniformLocation("u_texture");
    if (loc >= 0) glUniform1i(loc, 0);
    int unit = 1;
    for (auto& u : uniforms_) {
        loc = p->getUniformLocation(u.name);
        // A value the program has no uniform for is skipped and uses up no texture unit: with
        // three stored textures of which the second is absent, the others get units 1 and 2.
        if (loc < 0) continue;
        switch (u.type) {
        case Type::Float: glUniform1f(loc, u.f[0]); break;
        case Type::Int: glUniform1i(loc, u.i); break;
        case Type::Vec2: glUniform2f(loc, u.f[0], u.f[1]); break;
        case Type::Vec3: glUniform3f(loc, u.f[0], u.f[1], u.f[2]); break;
        case Type::Vec4: glUniform4f(loc, u.f[0], u.f[1], u.f[2], u.f[3]); break;
        case Type::Texture:
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, u.texture ? u.texture->getName() : 0);
            glUniform1i(loc, unit);
            ++unit;
            break;
        }
    }
    // Leaves unit 0 active, so a later texture bind does not replace one of the textures bound
    // above.
    glActiveTexture(GL_TEXTURE0);
}

} // namespace eng
