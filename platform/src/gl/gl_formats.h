#pragma once
// How each Direct3D 9 format lives in OpenGL: internal format, the client
// format and type its bytes upload and read back with (the front end's byte
// order), and the swizzle that makes sampling read what Direct3D reads
// (missing channels 1, luminance replicated, A8 in alpha only).
#include <GL/glcorearb.h>

#include "platform/d3d9types.h"

namespace plat::gl {

struct GlFormat {
    D3DFORMAT format;
    GLenum internal;
    GLenum client_format;  // 0 for block-compressed formats
    GLenum client_type;
    GLint swizzle[4];
    bool depth;  // depth (and stencil) attachment
    bool stencil;
};

// Null for formats that have no GL form here (palettes, R8G8B8, packed
// bump formats other than V8U8).
const GlFormat* gl_format(D3DFORMAT format);

}  // namespace plat::gl
