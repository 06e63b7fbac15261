#pragma once
// Shared GLSL for effect shaders. A line that holds only `#include "name.glsl"` (spaces
// around allowed) is replaced by that snippet of the shared folder, so the archives carry
// plain self-contained shaders (GLSL ES has no include of its own). Snippets may include
// snippets; each is inserted once per shader, since a second copy of its functions would
// not compile; a cycle or a missing snippet is an error.
#include <string>

namespace fxpack {

// Names are bare file names: no "/", no "..", so a shader can reach nothing outside sharedDir.
bool resolveIncludes(const std::string& source, const std::string& sharedDir, std::string& out, std::string& error);

} // namespace fxpack
