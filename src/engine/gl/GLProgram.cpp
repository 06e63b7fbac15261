/*
 * Turns a vertex and a fragment source into a linked GL program, and keeps both sources so the
 * same object can be built again in a new context. First creation and the rebuild after a lost
 * context both run build(), which compiles the two stages, fixes the attribute slots and links.
 * Only after a successful link does build() store the program name, empty the location cache and
 * raise the generation. A GL context must be current while it runs.
 */
#include "engine/gl/GLProgram.h"

#include <vector>

#include "engine/base/Log.h"

namespace eng {

namespace shaders {
const char* const spriteVertex = R"(attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_projection;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_projection * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";
const char* const spriteFragment = R"(varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord);
}
)";
} // namespace shaders

namespace {
// A shader's or program's info log, without trailing zeros and newlines.
template <class GetIv, class GetLog>
std::string infoLog(GLuint object, GetIv getIv, GetLog getLog) {
    GLint len = 0;
    getIv(object, GL_INFO_LOG_LENGTH, &len);
    // Keeps at least one byte even when GL reports a length of 0, so data() points at real
    // storage; the loop below then strips it and the result is empty.
    std::string log(size_t(len > 1 ? len : 1), '\0');
    getLog(object, len, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

// Returns 0 on failure, with the shader object already deleted, so a caller only has to clean up
// the shaders it did receive.
GLuint compile(GLenum type, const std::string& source, std::string* error) {
    GLuint shader = glCreateShader(type);
    const char* src = source.c_str();
    glShaderSource(shader, 1, &src, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        std::string log = infoLog(shader, glGetShaderiv, glGetShaderInfoLog);
        if (error)
            *error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                     " shader does not compile: " + (log.empty() ? "no compiler message" : log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
} // namespace

std::string GLProgram::withDefaultPrecision(const std::string& fs) {
    // Skip leading blank lines, comments-free directive lines (#version, #extension).
    size_t pos = 0;
    for (;;) {
        // pos moves only past a whole accepted directive line. For "#version 100\nvoid main()" it
        // ends at 13, the start of "void"; blank lines with no directive after them leave it where
        // it was, and the precision block goes in front of them.
        size_t start = fs.find_first_not_of(" \t\r\n", pos);
        if (start == std::string::npos || fs[start] != '#') break;
        if (fs.compare(start, 8, "#version") != 0 && fs.compare(start, 10, "#extension") != 0) break;
        size_t end = fs.find('\n', start);
        pos = end == std::string::npos ? fs.size() : end + 1;
    }
    static const char* precision =
        "#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n#endif\n";
    std::string out = fs.substr(0, pos);
    // A source that ends in a directive without a newline would otherwise run into the #ifdef that
    // follows.
    if (!out.empty() && out.back() != '\n') out += '\n';
    return out + precision + "#line 1\n" + fs.substr(pos);
}

GLProgram::GLProgram(std::string vs, std::string fs)
    : GLObject(Kind::Program), vertexSource_(std::move(vs)), fragmentSource_(std::move(fs)) {}

GLProgram::~GLProgram() {
    if (program_) glDeleteProgram(program_);
}

RefPtr<GLProgram> GLProgram::create(const std::string& vs, const std::string& fs, std::string* error) {
    auto p = RefPtr<GLProgram>::adopt(new GLProgram(vs, fs));
    if (!p->build(error)) return nullptr;
    return p;
}

bool GLProgram::build(std::string* error) {
    GLuint v = compile(GL_VERTEX_SHADER, vertexSource_, error);
    if (!v) return false;
    GLuint f = compile(GL_FRAGMENT_SHADER, withDefaultPrecision(fragmentSource_), error);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    // Attribute slots take effect at link time, so these calls must come before glLinkProgram;
    // flush() in the renderer relies on the same numbers.
    glBindAttribLocation(p, Position, "a_position");
    glBindAttribLocation(p, TexCoord, "a_texCoord");
    glBindAttribLocation(p, Color, "a_color");
    glLinkProgram(p);
    // The shaders are still attached, so GL only marks them here and frees them together with the
    // program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::string log = infoLog(p, glGetProgramiv, glGetProgramInfoLog);
        if (error) *error = "program does not link: " + (log.empty() ? std::string("no linker message") : log);
        glDeleteProgram(p);
        return false;
    }
    program_ = p;
    locations_.clear();
    ++generation_;
    return true;
}

GLint GLProgram::getUniformLocation(const std::string& name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    GLint loc = program_ ? glGetUniformLocation(program_, name.c_str()) : -1;
    // A missing uniform is cached as -1 too, so asking for it each draw costs one map lookup and
    // no GL call.
    locations_.emplace(name, loc);
    return loc;
}

void GLProgram::onContextRecreated() {
    // Zeroed without glDeleteProgram, because the new context may already use the same number for
    // another object.
    program_ = 0; // died with the old context
    std::string error;
    if (!build(&error)) log::error("rebuilding a shader program after the GL context was recreated: " + error);
}

} // namespace eng
