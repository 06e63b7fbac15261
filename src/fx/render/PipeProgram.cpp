/*
 * Passes uniform values on to the program state in state_, and swaps that state when a new shader
 * builds. The setters drop their value while state_ is null, so a program has to be built first.
 * Values set before a build are not copied into the new state.
 */
#include "fx/render/PipeProgram.h"

#include "engine/base/Log.h"

void PipeProgram::setUniformTextureTex(const std::string& uniform, eng::Texture2D* texture) {
    if (state_) state_->setUniformTexture(uniform, texture);
}

void PipeProgram::setUniformFloat(const std::string& uniform, float value) {
    if (state_) state_->setUniformFloat(uniform, value);
}

void PipeProgram::setUniformInt(const std::string& uniform, int value) {
    if (state_) state_->setUniformInt(uniform, value);
}

void PipeProgram::setUniformVec2(const std::string& uniform, eng::Vec2 value) {
    if (state_) state_->setUniformVec2(uniform, value);
}

void PipeProgram::setUniformVec3(const std::string& uniform, eng::Vec3 value) {
    if (state_) state_->setUniformVec3(uniform, value);
}

eng::RefPtr<eng::GLProgram> PipeProgram::buildProgram(const std::string& vertexSource,
                                                      const std::string& fragmentSource) {
    // An empty source is caught before the compiler runs, so the log names the real cause.
    if (fragmentSource.empty()) {
        eng::log::error("effect shader: the fragment shader source is empty; the previous program is kept");
        return nullptr;
    }
    std::string error;
    auto program = eng::GLProgram::create(vertexSource, fragmentSource, &error);
    if (!program) {
        eng::log::error("effect shader: " + error + "; the previous program is kept");
        return nullptr;
    }
    auto state = eng::ProgramState::getOrCreate(program);
    if (!state) return nullptr;
    // Assigned after the last step that can fail, so each early return leaves the old state in
    // use.
    state_ = state;
    return program;
}
