#pragma once
// The script classes of the effect host, each registered by its wrap_*.cpp file.
#include "fx/host/lua/Interpreter.h"

// Class names as scripts see them (in error messages).
inline constexpr const char* kHostClass = "fxmanager";
inline constexpr const char* kPreviewClass = "previewmanager";
inline constexpr const char* kRenderClass = "rendermanager";

// "fxmanager" and the global function "logger".
void registerFXManagerBindings(script::Interpreter& interpreter);
// "previewmanager" (RenderPipeFX).
void registerPreviewManagerBindings(script::Interpreter& interpreter);
// "rendermanager" (RenderManager).
void registerRenderManagerBindings(script::Interpreter& interpreter);
