/*
 * Expands the header's function list twice, into pointers that start null and into one lookup per
 * pointer, where the first failed lookup ends load().
 */
#include "desktop/GlApi.h"

#include <SDL.h>

namespace desktop::gl {

#define SL_GL_DEFINE(type, name) type name = nullptr;
SL_GL_FUNCTIONS(SL_GL_DEFINE)
#undef SL_GL_DEFINE

std::string load() {
#define SL_GL_LOAD(type, name)                                        \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
    if (!name) return "OpenGL function gl" #name " is missing";
    SL_GL_FUNCTIONS(SL_GL_LOAD)
#undef SL_GL_LOAD
    return {};
}

}  // namespace desktop::gl
