// Puts the back buffer into the bound draw framebuffer. Each run sets the GL state it needs,
// brings the gamma table up to date, blits the source or draws it as a quad, and last blends the
// cursor over it. The GL objects are made on the first run and the programs on the first draw that
// needs them, so later runs need the same context current. Records of the last ramp and cursor
// shape spare repeated uploads. The viewport, tests, colour mask and bound program stay as the
// pass set them, so drawing that follows has to set its own.
#define GL_GLEXT_PROTOTYPES 1
#include "gl_present.h"

#include <cstdio>
#include <cstring>

namespace plat::gl {
namespace {

// One quad from a rectangle in normalised target coordinates (0..1, top
// left origin).
const char* const vertex_source = R"(#version 450 core
uniform vec4 u_rect;  // left, top, right, bottom in 0..1
out vec2 uv;
void main() {
    vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1);
    uv = corner;
    vec2 p = mix(u_rect.xy, u_rect.zw, corner);
    gl_Position = vec4(p.x * 2.0 - 1.0, 1.0 - p.y * 2.0, 0.0, 1.0);
}
)";

// The image as it is; with the gamma table, a second program, as a software
// rasteriser runs both sides of a branch on a uniform for every pixel.
const char* const plain_fragment_source = R"(#version 450 core
uniform sampler2D u_image;
in vec2 uv;
out vec4 colour;
void main() {
    colour = texture(u_image, uv);
}
)";

// Each channel is rounded to a table index: 0.5 gives 0.5 * 255 + 0.5 = 128, so entry 128 is read.
// The clamp keeps the index in 0..255, as texelFetch has no defined result outside the texture.
// Entries arrive as plain integers, hence the division by 65535; alpha passes through unchanged.
const char* const ramp_fragment_source = R"(#version 450 core
uniform sampler2D u_image;
uniform usampler2D u_gamma;  // 256 x 1, one 16-bit entry per channel
in vec2 uv;
out vec4 colour;
void main() {
    vec4 c = texture(u_image, uv);
    ivec3 i = ivec3(clamp(c.rgb, 0.0, 1.0) * 255.0 + 0.5);
    c.r = float(texelFetch(u_gamma, ivec2(i.r, 0), 0).r) / 65535.0;
    c.g = float(texelFetch(u_gamma, ivec2(i.g, 0), 0).g) / 65535.0;
    c.b = float(texelFetch(u_gamma, ivec2(i.b, 0), 0).b) / 65535.0;
    colour = c;
}
)";

GLuint stage(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "GL: the present pass does not compile:\n%s\n", log);
    }
    return shader;
}

bool identity(const D3DGAMMARAMP& ramp) {
    for (int i = 0; i < 256; ++i) {
        // Multiplying by 257 spreads an 8-bit level over 16 bits: 0 gives 0, 128 gives 32896, 255
        // gives 65535. One differing entry in one channel is enough to need the table.
        const WORD v = static_cast<WORD>(i * 257);
        if (ramp.red[i] != v || ramp.green[i] != v || ramp.blue[i] != v) return false;
    }
    return true;
}

}  // namespace

PresentPass::Program PresentPass::link(const char* fragment_source) {
    GLuint vs = stage(GL_VERTEX_SHADER, vertex_source);
    GLuint fs = stage(GL_FRAGMENT_SHADER, fragment_source);
    Program p;
    p.name = glCreateProgram();
    glAttachShader(p.name, vs);
    glAttachShader(p.name, fs);
    glLinkProgram(p.name);
    // The linked program keeps its own executable, so the stages can go. While still attached, a
    // deleted shader would live on until the program did not need it.
    glDetachShader(p.name, vs);
    glDetachShader(p.name, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    p.rect_at = glGetUniformLocation(p.name, "u_rect");
    glProgramUniform1i(p.name, glGetUniformLocation(p.name, "u_image"), 0);
    // The plain program has no u_gamma; its location is then -1, which GL ignores without an
    // error.
    glProgramUniform1i(p.name, glGetUniformLocation(p.name, "u_gamma"), 1);
    return p;
}

const PresentPass::Program& PresentPass::image_program(bool with_ramp) {
    Program& p = with_ramp ? ramped : plain;
    // Name 0 marks a program that is not linked yet.
    if (!p.name) p = link(with_ramp ? ramp_fragment_source : plain_fragment_source);
    return p;
}

void PresentPass::start() {
    started = true;
    // The quad takes its corners from gl_VertexID, but a core profile still refuses to draw
    // without a vertex array bound, so an empty one is kept.
    glGenVertexArrays(1, &vao);
    glGenFramebuffers(1, &read_framebuffer);
    glGenTextures(1, &gamma);
    glBindTexture(GL_TEXTURE_2D, gamma);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA16UI, 256, 1);
    // Integer textures are complete only with nearest filtering.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenTextures(1, &cursor_texture);
    glGenSamplers(1, &sampler);
    glGenSamplers(1, &nearest_sampler);
    // A sampler object overrides the filter and wrap settings of the texture on its unit, so
    // whatever the source texture carries has no effect. Clamping keeps linear filtering at one
    // edge from mixing in the opposite edge.
    for (GLuint s : {sampler, nearest_sampler}) {
        const GLint filter = s == sampler ? GL_LINEAR : GL_NEAREST;
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, filter);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

void PresentPass::copy(const PresentSource& source, bool bottom_up) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read_framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source.texture, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // With bottom_up the destination's y runs from h down to 0: in an image 600 high, source row 0
    // lands in row 599.
    const GLint w = GLint(source.width), h = GLint(source.height);
    // The image's row 0 is its top; a window's row 0 is its bottom.
    glBlitFramebuffer(0, 0, w, h, 0, bottom_up ? h : 0, w, bottom_up ? 0 : h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Detached so that this framebuffer does not keep a source texture alive after its owner
    // deletes it.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

void PresentPass::use_ramp(const D3DGAMMARAMP& ramp) {
    // ramp_known covers the first call: ramp_in_gl starts as zeros that were never sent, and an
    // all-zero ramp would otherwise match it.
    if (ramp_known && std::memcmp(&ramp, &ramp_in_gl, sizeof ramp) == 0) return;
    ramp_in_gl = ramp;
    ramp_known = true;
    // An identity ramp is remembered but not uploaded. The texture then holds an older table,
    // which run does not read while gamma_on is false.
    gamma_on = !identity(ramp);
    if (!gamma_on) return;
    WORD table[256 * 4];
    for (int i = 0; i < 256; ++i) {
        table[4 * i] = ramp.red[i];
        table[4 * i + 1] = ramp.green[i];
        table[4 * i + 2] = ramp.blue[i];
        table[4 * i + 3] = 0xFFFF;
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, gamma);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, table);
}

void PresentPass::use_cursor(const CursorState& cursor) {
    glBindTexture(GL_TEXTURE_2D, cursor_texture);
    // The bind comes before this test because run draws from the unit even when the upload is
    // skipped. Shape 0 does not count as a match, so such a cursor is uploaded on each call.
    if (cursor.shape == cursor_shape && cursor_shape != 0) return;
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(cursor.width), static_cast<GLsizei>(cursor.height), 0,
                 GL_BGRA, GL_UNSIGNED_BYTE, cursor.pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    cursor_shape = cursor.shape;
}

void PresentPass::run(const PresentSource& source, const D3DGAMMARAMP& ramp, const CursorState* cursor, int width,
                      int height, bool bottom_up) {
    if (!started) start();
    if (width <= 0 || height <= 0 || source.width == 0 || source.height == 0) return;

    // Windows count rows from the bottom: flip the clip origin for the pass.
    if (bottom_up) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    for (int i = 0; i < 6; ++i) glDisable(GL_CLIP_DISTANCE0 + i);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindVertexArray(vao);

    // Has to come before the choice below, as it decides gamma_on.
    use_ramp(ramp);
    // One to one, every pixel centre falls on a texel centre: the nearest
    // texel is what filtering would give, at a quarter of the reads; without
    // the table, that is a copy.
    const bool one_to_one = UINT(width) == source.width && UINT(height) == source.height;
    if (one_to_one && !gamma_on) {
        copy(source, bottom_up);
    } else {
        const Program& program = image_program(gamma_on);
        glUseProgram(program.name);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, gamma);
        // No sampler object here: the texture's own nearest filters must apply, as a linear one
        // would make the integer texture incomplete.
        glBindSampler(1, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, source.texture);
        glBindSampler(0, one_to_one ? nearest_sampler : sampler);
        glUniform4f(program.rect_at, 0.0f, 0.0f, 1.0f, 1.0f);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    // An image with fewer entries than width x height is not drawn, since use_cursor hands GL the
    // size and a bare pointer.
    if (cursor && cursor->visible && cursor->width && cursor->height &&
        cursor->pixels.size() >= static_cast<std::size_t>(cursor->width) * cursor->height) {
        glActiveTexture(GL_TEXTURE0);
        use_cursor(*cursor);
        // The cursor is in back-buffer pixels; the window may be scaled.
        const float left = static_cast<float>(cursor->x - static_cast<int>(cursor->hot_x)) / source.width;
        // The subtraction is signed, so a hot spot beyond the edge gives a negative start and the
        // quad is clipped: y 10, hot_y 16 and height 600 give -0.01.
        const float top = static_cast<float>(cursor->y - static_cast<int>(cursor->hot_y)) / source.height;
        const Program& program = image_program(false);
        glUseProgram(program.name);
        glBindSampler(0, sampler);
        glUniform4f(program.rect_at, left, top, left + static_cast<float>(cursor->width) / source.width,
                    top + static_cast<float>(cursor->height) / source.height);
        glEnable(GL_BLEND);
        // The cursor's alpha weighs the colour; factors zero and one leave the target's alpha as
        // it was.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glBlendEquation(GL_FUNC_ADD);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisable(GL_BLEND);
    }
    glBindSampler(0, 0);
    glBindVertexArray(0);
    // Upper left is also what the pass expects on entry, as nothing sets it when bottom_up is
    // false.
    if (bottom_up) glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
}

}  // namespace plat::gl
