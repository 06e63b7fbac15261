#pragma once
// What both render pipes hold: the program state of the current effect shader, which the
// effect scripts' uniform setters write into. A program state belongs to one program, and
// every sprite drawn with that program shares it; each shader change builds a new program,
// so it starts with no uniform values.
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/gl/GLProgram.h"
#include "engine/gl/ProgramState.h"
#include "engine/gl/Texture2D.h"

class PipeProgram {
public:
    // Each does nothing while the pipe has no program.
    void setUniformTextureTex(const std::string& uniform, eng::Texture2D* texture);
    void setUniformFloat(const std::string& uniform, float value);
    void setUniformInt(const std::string& uniform, int value);
    void setUniformVec2(const std::string& uniform, eng::Vec2 value);
    void setUniformVec3(const std::string& uniform, eng::Vec3 value);

    eng::ProgramState* getProgramState() const { return state_.get(); }

protected:
    PipeProgram() = default;
    ~PipeProgram() = default;

    // Builds the program of the two sources and takes its state. A fragment source that is
    // empty or does not compile keeps the current program and writes why to the log; null then.
    eng::RefPtr<eng::GLProgram> buildProgram(const std::string& vertexSource, const std::string& fragmentSource);

    eng::RefPtr<eng::ProgramState> state_;
};
