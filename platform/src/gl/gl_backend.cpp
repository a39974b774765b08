// The OpenGL backend of the Direct3D 9 layer. Each surface image has a copy
// in memory (the front end's bytes) and one in GL, and a mark of which is
// newer: a lock's unlock makes memory newer, and the next use on GL uploads
// it; a draw or a blit makes GL newer, and the next read of the bytes (a
// lock, the cursor image, a copy or clear in memory) reads it back. Vertex
// and index buffers upload when an unlock changed them.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "../d3d9/front.h"
#include "../egl/egl_context.h"
#include "../ffp/ffp.h"
#include "../sdl/sdl_screen_query.h"
#include "gl_formats.h"
#include "gl_present.h"
#include "gl_program_interface.h"
#include "gl_shader_constants.h"
#include "gl_state.h"
#include "heap_policy.h"
#include "window_image.h"
#include "platform/d3d9_gl.h"
#include "platform/video.h"

namespace plat::gl {
namespace {

enum class Newer : unsigned char { Memory, Neither, Gl };

// One GL texture per texture resource (all its levels and faces), or per
// standalone surface (back buffers, depth-stencil surfaces, plain surfaces).
struct GlTexture {
    GLuint name = 0;
    GLenum target = GL_TEXTURE_2D;
    const GlFormat* format = nullptr;
    UINT levels = 1;
    // Which copy of each image (face * levels + level) is newer.
    std::vector<Newer> newer;
};

// Where a surface's pixels are in GL.
struct Image {
    GlTexture* texture = nullptr;
    GLenum image_target = GL_TEXTURE_2D;
    UINT level = 0;
    UINT index = 0;  // into newer
    Newer& state() const { return texture->newer[index]; }
};

// The GL copy of a vertex or index buffer. A dynamic buffer is mapped
// for good and holds several generations of the bytes one after another:
// changes are copied straight into the mapping, in place when the lock
// promised not to touch what queued draws read, otherwise into the next
// generation (after waiting until the draws that last read it are done,
// normally long past), so no upload makes a draw wait.
struct GlBuffer {
    static constexpr UINT kGenerations = 3;
    GLuint name = 0;
    GLsizeiptr size = 0;  // bytes of one generation, 0 before the first upload
    bool dirty = true;
    BYTE* mapped = nullptr;           // dynamic buffers: every generation
    UINT generation = 0;              // the one draws read
    GLsync drawn[kGenerations] = {};  // set when draws moved off a generation
    // Where the current generation starts in the GL buffer.
    std::uintptr_t offset() const { return mapped ? static_cast<std::uintptr_t>(size) * generation : 0; }
};

// A linked program and where its uniforms are.
struct Program {
    GLuint name = 0;
    ProgramUniforms uniforms;
    ShaderBindings shader_constants;
};

// What a program is made of: the state key, and the bound vertex and pixel
// shaders (their serial numbers, 0 for none). With a vertex shader the
// key's vertex half is cleared, so that one shader serves every lighting
// and transform state.
struct ProgramKey {
    ffp::FfpKey state;
    unsigned vertex_shader;
    unsigned pixel_shader;
    bool operator==(const ProgramKey&) const = default;
};

struct ProgramKeyHash {
    std::size_t operator()(const ProgramKey& k) const {
        const std::size_t h = ffp::FfpKeyHash{}(k.state);
        return h ^ (static_cast<std::size_t>(k.vertex_shader) * 0x9E3779B97F4A7C15ull) ^
               (static_cast<std::size_t>(k.pixel_shader) << 17);
    }
};

// The key's fields that only the fixed-function vertex stage reads.
void clear_vertex_half(ffp::FfpKey& key) {
    ffp::FfpKey cleared{};
    cleared.specular = key.specular;
    cleared.fog_table = key.fog_table;
    // A vertex shader's oFog is the fog factor.
    cleared.fog_vertex = key.fog_vertex ? ffp::FOG_FROM_SPECULAR : 0;
    cleared.points = key.points;
    cleared.alpha_func = key.alpha_func;
    cleared.target_a8 = key.target_a8;
    cleared.stage_count = key.stage_count;
    for (int i = 0; i < ffp::MAX_STAGES; ++i) {
        cleared.stage[i] = key.stage[i];
        cleared.stage[i].coord_index = 0;
        cleared.stage[i].texgen = 0;
        cleared.stage[i].coord_dims = 0;
    }
    key = cleared;
}

// What the draw framebuffer has attached.
struct DrawTargets {
    GLuint colour = 0;
    GLenum colour_target = GL_TEXTURE_2D;
    UINT colour_level = 0;
    GLuint depth = 0;  // none when 0
    GLenum depth_target = GL_TEXTURE_2D;
    UINT depth_level = 0;
    GLenum depth_attachment = GL_DEPTH_ATTACHMENT;
    bool operator==(const DrawTargets&) const = default;
};

GLenum primitive_mode(D3DPRIMITIVETYPE type) {
    switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

UINT primitive_vertices(D3DPRIMITIVETYPE type, UINT count) {
    switch (type) {
    case D3DPT_POINTLIST: return count;
    case D3DPT_LINELIST: return count * 2;
    case D3DPT_LINESTRIP: return count + 1;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return count + 2;
    default: return count * 3;
    }
}

bool attribute(GLuint location, const VertexAttribute& a, GLsizei stride, std::uintptr_t base) {
    if (a.offset < 0) return false;
    const void* at = reinterpret_cast<const void*>(base + static_cast<std::uintptr_t>(a.offset));
    switch (a.type) {
    case D3DDECLTYPE_FLOAT1:
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_FLOAT3:
    case D3DDECLTYPE_FLOAT4:
        glVertexAttribPointer(location, a.type - D3DDECLTYPE_FLOAT1 + 1, GL_FLOAT, GL_FALSE, stride, at);
        break;
    case D3DDECLTYPE_D3DCOLOR: glVertexAttribPointer(location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at); break;
    case D3DDECLTYPE_UBYTE4: glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, at); break;
    case D3DDECLTYPE_UBYTE4N: glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at); break;
    case D3DDECLTYPE_SHORT2: glVertexAttribPointer(location, 2, GL_SHORT, GL_FALSE, stride, at); break;
    case D3DDECLTYPE_SHORT4: glVertexAttribPointer(location, 4, GL_SHORT, GL_FALSE, stride, at); break;
    case D3DDECLTYPE_SHORT2N: glVertexAttribPointer(location, 2, GL_SHORT, GL_TRUE, stride, at); break;
    case D3DDECLTYPE_SHORT4N: glVertexAttribPointer(location, 4, GL_SHORT, GL_TRUE, stride, at); break;
    case D3DDECLTYPE_USHORT2N: glVertexAttribPointer(location, 2, GL_UNSIGNED_SHORT, GL_TRUE, stride, at); break;
    case D3DDECLTYPE_USHORT4N: glVertexAttribPointer(location, 4, GL_UNSIGNED_SHORT, GL_TRUE, stride, at); break;
    case D3DDECLTYPE_FLOAT16_2: glVertexAttribPointer(location, 2, GL_HALF_FLOAT, GL_FALSE, stride, at); break;
    case D3DDECLTYPE_FLOAT16_4: glVertexAttribPointer(location, 4, GL_HALF_FLOAT, GL_FALSE, stride, at); break;
    case D3DDECLTYPE_DEC3N: glVertexAttribPointer(location, 4, GL_INT_2_10_10_10_REV, GL_TRUE, stride, at); break;
    case D3DDECLTYPE_UDEC3:
        glVertexAttribPointer(location, 4, GL_UNSIGNED_INT_2_10_10_10_REV, GL_FALSE, stride, at);
        break;
    default: return false;
    }
    glEnableVertexAttribArray(location);
    return true;
}

// Whether two layouts feed the vertex array alike.
bool same_fetch(const VertexLayout& a, const VertexLayout& b) {
    auto same = [](const VertexAttribute& x, const VertexAttribute& y) {
        return x.offset == y.offset && (x.offset < 0 || x.type == y.type);
    };
    if (!same(a.position, b.position) || !same(a.blend_weight, b.blend_weight) ||
        !same(a.blend_indices, b.blend_indices) || !same(a.normal, b.normal) || !same(a.point_size, b.point_size) ||
        !same(a.diffuse, b.diffuse) || !same(a.specular, b.specular) || a.tex_count != b.tex_count)
        return false;
    for (UINT i = 0; i < a.tex_count && i < 8; ++i)
        if (!same(a.tex[i], b.tex[i])) return false;
    return true;
}

GLuint compile(GLenum kind, const std::string& source, bool* ok) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (!status) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "GL: a generated %s program does not compile:\n%s\n",
                     kind == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
        *ok = false;
    }
    return shader;
}

class GlBackend final : public Backend {
public:
    bool start(const char** why) {
        if (window) return make_current();
        if (!egl::make_current(why)) return false;
        return start_objects();
    }

    // Renders in the SDL window's own context from now on (the surfaceless
    // one is then never used again in this process).
    bool start_in_window(SDL_Window* native) {
        if (window) return window == native && make_current();
        if (started) return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GLContext context = SDL_GL_CreateContext(native);
        if (!context) {
            std::fprintf(stderr, "GL: no OpenGL 4.5 core context for the window: %s\n", SDL_GetError());
            return false;
        }
        window = native;
        window_context = context;
        if (!make_current()) return false;
        return start_objects();
    }

    bool make_current() {
        // Making the context current again costs the driver a flush: only
        // a thread that lacks it does.
        if (window)
            return SDL_GL_GetCurrentContext() == window_context || SDL_GL_MakeCurrent(window, window_context) == 0;
        return egl::make_current();
    }

    bool start_objects() {
        if (started) return true;
        started = true;
        keep_freed_heap_memory();
        // Direct3D's conventions: depth 0..1 in clip space, row 0 on top.
        glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
        glGenVertexArrays(1, &vao);
        glGenFramebuffers(1, &draw_framebuffer);
        glGenFramebuffers(1, &work_framebuffer);
        glGenFramebuffers(1, &read_framebuffer);
        glGenSamplers(ffp::MAX_STAGES, samplers);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        return true;
    }

    HRESULT enter(D3DCall call) override { return headless_d3d_backend().enter(call); }
    void note_render_state(D3DRENDERSTATETYPE state, DWORD value) override {
        headless_d3d_backend().note_render_state(state, value);
    }
    void note_stage_state(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
        headless_d3d_backend().note_stage_state(stage, type, value);
    }
    void note_sampler_state(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override {
        headless_d3d_backend().note_sampler_state(sampler, type, value);
    }
    // A clear runs on GL when GL holds the newer copy of a surface or the
    // clear replaces all of it, so a frame that clears, draws and presents
    // copies nothing; memory catches up when the surface is next locked.
    // Otherwise (memory is newer and part of it stays) it runs in memory.
    void clear(DeviceImpl& device, const RECT* rects, UINT count, DWORD flags, D3DCOLOR color, float z,
               DWORD stencil) override {
        DWORD in_memory = flags;
        SurfaceImpl* target = device.render_target.get();
        if (target && (flags & D3DCLEAR_TARGET) && clear_colour_on_gl(*target, rects, count, color))
            in_memory &= ~D3DCLEAR_TARGET;
        SurfaceImpl* depth = device.depth_stencil.get();
        const DWORD depth_planes = flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
        if (depth && depth_planes && clear_depth_on_gl(*depth, rects, count, depth_planes, z, stencil))
            in_memory &= ~depth_planes;
        if (!in_memory) return;

        // A partial clear in memory keeps pixels that only GL may hold:
        // fetch them first. A whole one overwrites them all.
        const bool target_in_memory = target && (in_memory & D3DCLEAR_TARGET);
        if (target_in_memory && !covers(*target, rects, count)) surface_read(*target);
        const bool depth_in_memory = depth && (in_memory & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL));
        if (depth_in_memory && !(covers(*depth, rects, count) && every_depth_plane(*depth, in_memory)))
            surface_read(*depth);
        headless_d3d_backend().clear(device, rects, count, in_memory, color, z, stencil);
        if (target_in_memory) surface_written(*target);
        if (depth_in_memory) surface_written(*depth);
    }

    // Colour copies between formats that hold red, green and blue run on
    // GL, so linear filtering is GL's; the rest (depth, alpha-only and
    // luminance formats) are copied in memory.
    void stretch_rect(SurfaceImpl& source, const RECT& s, SurfaceImpl& dest, const RECT& d,
                      D3DTEXTUREFILTERTYPE filter) override {
        if (blit(source, s, dest, d, filter)) return;
        surface_read(source);
        // A depth copy replaces the whole destination.
        if (!((source.usage | dest.usage) & D3DUSAGE_DEPTHSTENCIL)) surface_read(dest);
        headless_d3d_backend().stretch_rect(source, s, dest, d, filter);
        surface_written(dest);
    }

    void surface_read(SurfaceImpl& surface) override {
        Image image = find_image(surface);
        if (!image.texture || image.state() != Newer::Gl || !make_current()) return;
        GLint previous = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, read_framebuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        const GlFormat& f = *image.texture->format;
        const GLenum attachment = !f.depth                            ? GL_COLOR_ATTACHMENT0
                                  : f.internal == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT
                                                                      : GL_DEPTH_ATTACHMENT;
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, attachment, image.image_target, image.texture->name,
                               static_cast<GLint>(image.level));
        glReadBuffer(f.depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
        if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) read_back(image, surface);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
        image.state() = Newer::Neither;
    }

    void surface_written(SurfaceImpl& surface) override {
        Image image = find_image(surface);
        if (image.texture) image.state() = Newer::Memory;
    }

    void buffer_written(ResourceCore& buffer) override {
        auto found = buffers.find(buffer.serial());
        if (found != buffers.end()) found->second.dirty = true;
    }

    bool blit(SurfaceImpl& source, const RECT& s, SurfaceImpl& dest, const RECT& d, D3DTEXTUREFILTERTYPE filter) {
        if (((source.usage | dest.usage) & D3DUSAGE_DEPTHSTENCIL) || !started || !make_current()) return false;
        auto plain_colour = [](const GlTexture* t) {
            return t && !t->format->depth && t->format->client_format != 0 && t->format->swizzle[0] == GL_RED &&
                   t->format->swizzle[1] == GL_GREEN && t->format->swizzle[2] == GL_BLUE;
        };
        Image from = image_of(source), to = image_of(dest);
        if (!plain_colour(from.texture) || !plain_colour(to.texture)) return false;
        upload(from, source);
        upload(to, dest);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, read_framebuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, from.image_target, from.texture->name,
                               static_cast<GLint>(from.level));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, work_framebuffer);
        draw_framebuffer_bound = false;
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, to.image_target, to.texture->name,
                               static_cast<GLint>(to.level));
        const bool complete = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
                              glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (complete) {
            glDisable(GL_SCISSOR_TEST);
            // Rows count from the top in memory and in GL alike: no flip.
            glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, GL_COLOR_BUFFER_BIT,
                              filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
            to.state() = Newer::Gl;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return complete;
    }
    void present(DeviceImpl& device) override {
        headless_d3d_backend().present(device);
        if (!started || !make_current()) return;
        collect_garbage();
        if (device.back_buffers.empty()) return;
        SurfaceImpl& back = *device.back_buffers.front();
        Image image = image_of(back);
        if (!image.texture || image.texture->format->depth) return;
        upload(image, back);
        draw_framebuffer_bound = false;
        units_known = false;  // the present pass binds units and a vertex array of its own
        vao_bound = false;
        if (window) {
            int drawable_width = 0, drawable_height = 0;
            SDL_GL_GetDrawableSize(window, &drawable_width, &drawable_height);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            const int interval = device.params.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1;
            if (interval != swap_interval && SDL_GL_SetSwapInterval(interval) == 0) swap_interval = interval;
            present_pass.run({image.texture->name, back.width, back.height}, device.gamma,
                             shown_cursor(device, back, window_pointer()), drawable_width, drawable_height, true);
            SDL_GL_SwapWindow(window);
            return;
        }
        const int width = static_cast<int>(window_width ? window_width : back.width);
        const int height = static_cast<int>(window_height ? window_height : back.height);
        if (width != window_texture_width || height != window_texture_height) {
            if (window_texture) glDeleteTextures(1, &window_texture);
            glGenTextures(1, &window_texture);
            use_scratch_unit();
            glBindTexture(GL_TEXTURE_2D, window_texture);
            glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
            window_texture_width = width;
            window_texture_height = height;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, work_framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, window_texture, 0);
        present_pass.run({image.texture->name, back.width, back.height}, device.gamma,
                         shown_cursor(device, back, offscreen_pointer(width, height)), width, height, false);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        presented = true;
    }

    void finish() {
        if (started && make_current()) glFinish();
    }

    void set_window_size(UINT width, UINT height) {
        window_width = width;
        window_height = height;
    }

    void set_window_pointer(bool inside, int x, int y) {
        offscreen_pointer_inside = inside;
        offscreen_pointer_x = x;
        offscreen_pointer_y = y;
    }

    // The window system's pointer over the window: where, and the window's
    // size in the same units.
    struct Pointer {
        bool inside = false;
        int x = 0, y = 0, width = 0, height = 0;
    };

    // The pointer as the window system has it (global, as the game's own
    // reading of it is), relative to the window's client area where the
    // window system has it: the game's clicks land on the same spot.
    Pointer window_pointer() const {
        Pointer p;
        int global_x = 0, global_y = 0, left = 0, top = 0;
        detail::sdl_pointer_on_screen(window, &global_x, &global_y);
        detail::sdl_client_origin(window, &left, &top);
        SDL_GetWindowSize(window, &p.width, &p.height);
        p.x = global_x - left;
        p.y = global_y - top;
        p.inside = p.x >= 0 && p.y >= 0 && p.x < p.width && p.y < p.height;
        return p;
    }

    Pointer offscreen_pointer(int width, int height) const {
        return {offscreen_pointer_inside, offscreen_pointer_x, offscreen_pointer_y, width, height};
    }

    // The device cursor to draw over the image. In full screen the game
    // places it. Windowed, the device cursor is the window system's pointer,
    // which the game hides and holds while it shows its own cursor: the
    // layer draws the cursor's image where the pointer is (in back-buffer
    // pixels), and none while the pointer is off the window. Drawing none
    // windowed left a windowed player without any cursor.
    static const CursorState* shown_cursor(DeviceImpl& device, const SurfaceImpl& back, const Pointer& pointer) {
        if (!device.params.Windowed) return &device.cursor;
        if (!pointer.inside || pointer.width <= 0 || pointer.height <= 0) return nullptr;
        device.cursor.x = static_cast<int>(static_cast<long long>(pointer.x) * back.width / pointer.width);
        device.cursor.y = static_cast<int>(static_cast<long long>(pointer.y) * back.height / pointer.height);
        return &device.cursor;
    }

    bool window_pixels(std::vector<DWORD>* argb, UINT* width, UINT* height) {
        if (window) {
            // What the window shows; where the window system cannot tell
            // (not X11), what the last Present drew: the software
            // rasteriser keeps the back buffer through the swap.
            if (shown_window_pixels(window, argb, width, height)) return true;
            if (!make_current()) return false;
            int w = 0, h = 0;
            SDL_GL_GetDrawableSize(window, &w, &h);
            std::vector<DWORD> rows(static_cast<std::size_t>(w) * h);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            glReadBuffer(GL_BACK);
            glPixelStorei(GL_PACK_ROW_LENGTH, 0);
            glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
            argb->resize(rows.size());
            for (int y = 0; y < h; ++y)
                std::copy_n(&rows[static_cast<std::size_t>(h - 1 - y) * w], w,
                            &(*argb)[static_cast<std::size_t>(y) * w]);
            *width = static_cast<UINT>(w);
            *height = static_cast<UINT>(h);
            return true;
        }
        if (!presented || !make_current()) return false;
        argb->assign(static_cast<std::size_t>(window_texture_width) * window_texture_height, 0);
        use_scratch_unit();
        glBindTexture(GL_TEXTURE_2D, window_texture);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, argb->data());
        *width = static_cast<UINT>(window_texture_width);
        *height = static_cast<UINT>(window_texture_height);
        return true;
    }

    void draw(DeviceImpl& device, const DrawCall& call) override {
        headless_d3d_backend().draw(device, call);
        if (!started || !make_current()) return;
        SurfaceImpl* target = device.render_target.get();
        if (!target || call.primitive_count == 0) return;
        if (textures.size() > 4096) collect_garbage();

        Image colour = image_of(*target);
        if (!colour.texture || colour.texture->format->depth) return;
        upload(colour, *target);
        SurfaceImpl* depth = device.depth_stencil.get();
        Image depth_image;
        if (depth && depth->width >= target->width && depth->height >= target->height) {
            depth_image = image_of(*depth);
            if (depth_image.texture && depth_image.texture->format->depth)
                upload(depth_image, *depth);
            else
                depth_image = Image{};
        }

        DrawTargets wanted;
        wanted.colour = colour.texture->name;
        wanted.colour_target = colour.image_target;
        wanted.colour_level = colour.level;
        if (depth_image.texture) {
            wanted.depth = depth_image.texture->name;
            wanted.depth_target = depth_image.image_target;
            wanted.depth_level = depth_image.level;
            wanted.depth_attachment =
                depth_image.texture->format->stencil || depth_image.texture->format->internal == GL_DEPTH24_STENCIL8
                    ? GL_DEPTH_STENCIL_ATTACHMENT
                    : GL_DEPTH_ATTACHMENT;
        }
        if (!use_draw_targets(wanted)) return;

        const VertexShaderImpl* vs = device.vertex_shader.get();
        const PixelShaderImpl* ps = device.pixel_shader.get();
        ProgramKey key{ffp::build_key(device, *call.layout, call.type, ps != nullptr), 0, 0};
        if (vs) {
            clear_vertex_half(key.state);
            key.vertex_shader = vs->serial();
        }
        if (ps) key.pixel_shader = ps->serial();
        Program* program = program_for(key, vs ? &vs->program : nullptr, ps ? &ps->program : nullptr);
        if (!program) return;
        glUseProgram(program->name);
        device.settle_palette();
        upload_uniforms(device, program->uniforms);
        upload_shader_constants(device, program->shader_constants);
        bind_textures(device);

        TargetInfo info;
        info.alpha_only = target->format == D3DFMT_A8;
        info.has_depth = depth_image.texture != nullptr;
        info.has_stencil = info.has_depth && depth_image.texture->format->stencil;
        apply_render_states(device, info);

        fetch_and_draw(device, call);

        colour.state() = Newer::Gl;
        const DWORD* rs = device.render_states;
        const bool depth_written =
            (rs[D3DRS_ZENABLE] && rs[D3DRS_ZWRITEENABLE]) || (info.has_stencil && rs[D3DRS_STENCILENABLE]);
        if (info.has_depth && depth_written) depth_image.state() = Newer::Gl;
    }

    unsigned programs_built = 0;
    D3dGlTraffic traffic;

private:
    static bool covers(const SurfaceImpl& surface, const RECT* rects, UINT count) {
        if (count != 1) return false;
        const RECT& r = rects[0];
        return r.left <= 0 && r.top <= 0 && r.right >= static_cast<LONG>(surface.width) &&
               r.bottom >= static_cast<LONG>(surface.height);
    }

    static bool every_depth_plane(const SurfaceImpl& depth, DWORD flags) {
        return (flags & D3DCLEAR_ZBUFFER) && ((flags & D3DCLEAR_STENCIL) || !format_has(depth.format, FMT_STENCIL));
    }

    // The GL image a clear of `surface` runs on, or none when it belongs in
    // memory. Targets always clear on GL (a partial clear of one whose
    // newer copy is in memory uploads it first, once), so a frame's clears
    // never cost a copy in memory; other surfaces clear on GL only when GL
    // holds their pixels or the clear replaces them all.
    Image clear_image(SurfaceImpl& surface, bool replaces_all) {
        if (!started || !make_current()) return {};
        const bool target = surface.owner == SurfaceImpl::Owner::SwapChain ||
                            (surface.usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL));
        Image image = replaces_all || target ? image_of(surface) : find_image(surface);
        if (!image.texture || image.texture->format->client_format == 0) return {};
        if (!replaces_all && image.state() == Newer::Memory) {
            if (!target) return {};
            upload(image, surface);
        }
        return image;
    }

    // `rect` cut to the surface; false when nothing is left.
    static bool inside(const SurfaceImpl& surface, const RECT& rect, GLint* x, GLint* y, GLsizei* w, GLsizei* h) {
        const LONG left = std::max<LONG>(rect.left, 0), top = std::max<LONG>(rect.top, 0);
        const LONG right = std::min<LONG>(rect.right, static_cast<LONG>(surface.width));
        const LONG bottom = std::min<LONG>(rect.bottom, static_cast<LONG>(surface.height));
        if (left >= right || top >= bottom) return false;
        *x = left;
        *y = top;
        *w = right - left;
        *h = bottom - top;
        return true;
    }

    // Fills with the bytes memory would hold, so GL and memory agree to
    // the bit whatever the format's rounding.
    bool clear_colour_on_gl(SurfaceImpl& target, const RECT* rects, UINT count, D3DCOLOR color) {
        float rgba[4];
        color_to_rgba(color, rgba);
        BYTE pixel[16] = {};
        if (!target.bytes_per_pixel || !encode_color(target.format, rgba, pixel)) return false;
        const Image image = clear_image(target, covers(target, rects, count));
        if (!image.texture || image.texture->format->depth) return false;
        const GlFormat& f = *image.texture->format;
        const GLint layer = image.texture->target == GL_TEXTURE_CUBE_MAP
                                ? static_cast<GLint>(image.image_target - GL_TEXTURE_CUBE_MAP_POSITIVE_X)
                                : 0;
        for (UINT i = 0; i < count; ++i) {
            GLint x, y;
            GLsizei w, h;
            if (inside(target, rects[i], &x, &y, &w, &h))
                glClearTexSubImage(image.texture->name, static_cast<GLint>(image.level), x, y, layer, w, h, 1,
                                   f.client_format, f.client_type, pixel);
        }
        image.state() = Newer::Gl;
        return true;
    }

    // Depth and stencil clear through the framebuffer, so that one plane
    // can keep its values. The depth value is the one memory would store,
    // nudged by a quarter step so that GL's conversion, rounding or
    // truncating, lands on the same integer.
    bool clear_depth_on_gl(SurfaceImpl& depth, const RECT* rects, UINT count, DWORD planes, float z, DWORD stencil) {
        BYTE word[4] = {};
        if (!encode_depth(depth.format, z, stencil, true, true, word)) return false;
        const Image image = clear_image(depth, covers(depth, rects, count) && every_depth_plane(depth, planes));
        if (!image.texture || !image.texture->format->depth) return false;
        const DWORD bits = static_cast<DWORD>(word[0]) | static_cast<DWORD>(word[1]) << 8 |
                           static_cast<DWORD>(word[2]) << 16 | static_cast<DWORD>(word[3]) << 24;
        double value = 0;
        switch (depth.format) {
        case D3DFMT_D16:
        case D3DFMT_D16_LOCKABLE: value = ((bits & 0xFFFF) + 0.25) / 65535.0; break;
        case D3DFMT_D32: value = (bits + 0.25) / 4294967295.0; break;
        default: value = ((bits >> 8) + 0.25) / 16777215.0; break;
        }
        const GlFormat& f = *image.texture->format;
        glBindFramebuffer(GL_FRAMEBUFFER, work_framebuffer);
        draw_framebuffer_bound = false;
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        attach(f.internal == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, image);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (complete) {
            GLbitfield mask = 0;
            if (planes & D3DCLEAR_ZBUFFER) {
                mask |= GL_DEPTH_BUFFER_BIT;
                glDepthMask(GL_TRUE);
                glClearDepth(std::min(value, 1.0));
            }
            if ((planes & D3DCLEAR_STENCIL) && f.stencil) {
                mask |= GL_STENCIL_BUFFER_BIT;
                glStencilMask(0xFF);
                glClearStencil(static_cast<GLint>(stencil & 0xFF));
            }
            glEnable(GL_SCISSOR_TEST);
            for (UINT i = 0; i < count; ++i) {
                GLint x, y;
                GLsizei w, h;
                if (!inside(depth, rects[i], &x, &y, &w, &h)) continue;
                glScissor(x, y, w, h);
                glClear(mask);
            }
            glDisable(GL_SCISSOR_TEST);
            image.state() = Newer::Gl;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return complete;
    }

    GlTexture* texture_for(unsigned serial, GLenum target, D3DFORMAT format, UINT width, UINT height, UINT levels,
                           UINT faces, bool create) {
        auto found = textures.find(serial);
        if (found != textures.end()) return &found->second;
        if (!create) return nullptr;
        const GlFormat* f = gl_format(format);
        if (!f || width == 0 || height == 0) return nullptr;
        GlTexture& t = textures[serial];
        t.target = target;
        t.format = f;
        t.levels = std::max(levels, 1u);
        t.newer.assign(static_cast<std::size_t>(faces) * t.levels, Newer::Memory);
        glGenTextures(1, &t.name);
        use_scratch_unit();
        glBindTexture(target, t.name);
        glTexStorage2D(target, static_cast<GLsizei>(t.levels), f->internal, static_cast<GLsizei>(width),
                       static_cast<GLsizei>(height));
        glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, f->swizzle);
        glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(t.levels - 1));
        return &t;
    }

    Image image_of(SurfaceImpl& surface) { return image_of(surface, true); }
    // The image if GL has made it already.
    Image find_image(SurfaceImpl& surface) { return started ? image_of(surface, false) : Image{}; }

    Image image_of(SurfaceImpl& surface, bool create) {
        Image image;
        // A level's texture through the pointer its interface keeps: this
        // runs for every bound texture of every draw.
        ResourceCore* container = surface.container_texture ? ResourceCore::of(surface.container_texture) : nullptr;
        if (auto* texture = container ? container->as_texture() : nullptr) {
            const auto& levels = texture->levels;
            auto at = std::find(levels.begin(), levels.end(), &surface);
            if (at == levels.end() || levels.empty()) return image;
            image.texture = texture_for(texture->serial(), GL_TEXTURE_2D, texture->format, levels[0]->width,
                                        levels[0]->height, static_cast<UINT>(levels.size()), 1, create);
            image.level = image.index = static_cast<UINT>(at - levels.begin());
        } else if (auto* cube = container ? container->as_cube_texture() : nullptr) {
            const auto& surfaces = cube->surfaces;
            auto at = std::find(surfaces.begin(), surfaces.end(), &surface);
            if (at == surfaces.end() || cube->level_count == 0) return image;
            image.texture = texture_for(cube->serial(), GL_TEXTURE_CUBE_MAP, cube->format, surfaces[0]->width,
                                        surfaces[0]->height, cube->level_count, 6, create);
            image.index = static_cast<UINT>(at - surfaces.begin());
            image.level = image.index % cube->level_count;
            image.image_target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + image.index / cube->level_count;
        } else {
            image.texture = texture_for(surface.serial(), GL_TEXTURE_2D, surface.format, surface.width, surface.height,
                                        1, 1, create);
        }
        return image;
    }

    void upload(const Image& image, SurfaceImpl& surface) {
        if (image.state() != Newer::Memory || surface.bytes.empty()) return;
        surface.settle();
        image.state() = Newer::Neither;
        ++traffic.uploads;
        const GlFormat& f = *image.texture->format;
        use_scratch_unit();
        glBindTexture(image.texture->target, image.texture->name);
        const auto level = static_cast<GLint>(image.level);
        const auto w = static_cast<GLsizei>(surface.width), h = static_cast<GLsizei>(surface.height);
        if (f.client_format == 0) {
            glCompressedTexSubImage2D(image.image_target, level, 0, 0, w, h, f.internal,
                                      static_cast<GLsizei>(surface.bytes.size()), surface.bytes.data());
        } else {
            glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(surface.pitch / surface.bytes_per_pixel));
            glTexSubImage2D(image.image_target, level, 0, 0, w, h, f.client_format, f.client_type,
                            surface.bytes.data());
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        }
    }

    void read_back(const Image& image, SurfaceImpl& surface) {
        const GlFormat& f = *image.texture->format;
        if (f.client_format == 0 || surface.bytes_per_pixel == 0) return;
        // GL's copy is the newer one, clears kept for memory included.
        surface.pending.drop();
        glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(surface.pitch / surface.bytes_per_pixel));
        glReadPixels(0, 0, static_cast<GLsizei>(surface.width), static_cast<GLsizei>(surface.height), f.client_format,
                     f.client_type, surface.bytes.data());
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        ++traffic.readbacks;
    }

    // Binds the draw framebuffer with `wanted` attached, touching GL only
    // for what changed; false when GL cannot draw into it.
    bool use_draw_targets(const DrawTargets& wanted) {
        if (!draw_framebuffer_bound) {
            glBindFramebuffer(GL_FRAMEBUFFER, draw_framebuffer);
            draw_framebuffer_bound = true;
        }
        if (draw_targets_known && draw_targets == wanted) return draw_targets_complete;
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, wanted.colour_target, wanted.colour,
                               static_cast<GLint>(wanted.colour_level));
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        if (wanted.depth)
            glFramebufferTexture2D(GL_FRAMEBUFFER, wanted.depth_attachment, wanted.depth_target, wanted.depth,
                                   static_cast<GLint>(wanted.depth_level));
        draw_targets = wanted;
        draw_targets_known = true;
        draw_targets_complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        return draw_targets_complete;
    }

    void attach(GLenum attachment, const Image& image) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, image.image_target, image.texture->name,
                               static_cast<GLint>(image.level));
    }

    // Texture work outside the draws (uploads, new textures, the window's
    // image) binds on a unit of its own, so the draws' units keep what
    // they were given.
    static void use_scratch_unit() { glActiveTexture(GL_TEXTURE0 + kScratchUnit); }

    // Uploads every changed level of a bound texture and binds it to its
    // unit. Units, and sampler objects, that already hold what the stage
    // asks for are left alone.
    void bind_textures(const DeviceImpl& device) {
        for (UINT stage = 0; stage < ffp::MAX_STAGES; ++stage) {
            ResourceCore* core = device.textures[stage].get();
            std::vector<SurfaceImpl*>* images = nullptr;
            if (TextureImpl* texture = core ? core->as_texture() : nullptr)
                images = &texture->levels;
            else if (CubeTextureImpl* cube = core ? core->as_cube_texture() : nullptr)
                images = &cube->surfaces;
            GlTexture* texture = nullptr;
            if (images && !images->empty()) texture = image_of(*images->front()).texture;
            if (texture &&
                std::find(texture->newer.begin(), texture->newer.end(), Newer::Memory) != texture->newer.end())
                for (SurfaceImpl* s : *images) upload(image_of(*s), *s);

            UnitState& unit = units[stage];
            const GLuint name = texture ? texture->name : 0;
            const GLenum target = texture ? texture->target : GL_TEXTURE_2D;
            if (!units_known || unit.texture != name || unit.target != target) {
                glActiveTexture(GL_TEXTURE0 + stage);
                if (!units_known) {
                    glBindTexture(GL_TEXTURE_2D, 0);
                    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
                    glBindSampler(stage, samplers[stage]);
                } else if (unit.texture && unit.target != target) {
                    glBindTexture(unit.target, 0);
                }
                glBindTexture(target, name);
                unit.texture = name;
                unit.target = target;
            }
            if (!texture) continue;
            const DWORD* states = device.sampler_states[stage];
            if (!unit.sampler_known || unit.levels != texture->levels ||
                std::memcmp(unit.sampler_states, states, sizeof unit.sampler_states) != 0) {
                apply_sampler_states(device, stage, samplers[stage], texture->levels);
                std::memcpy(unit.sampler_states, states, sizeof unit.sampler_states);
                unit.levels = texture->levels;
                unit.sampler_known = true;
            }
        }
        units_known = true;
    }

    // The linked program of a key, or null when it does not build. The
    // stages the key's shaders do not give are the fixed-function ones.
    Program* program_for(const ProgramKey& key, const ShaderProgram* vertex_shader, const ShaderProgram* pixel_shader) {
        auto found = programs.find(key);
        if (found != programs.end()) return found->second.name ? &found->second : nullptr;
        ffp::FfpSource source = ffp::generate(key.state);
        if (vertex_shader) source.vertex_source = vertex_shader->glsl;
        if (pixel_shader) source.fragment_source = ffp::pixel_program_source(key.state, pixel_shader->glsl);
        bool ok = true;
        GLuint vs = compile(GL_VERTEX_SHADER, source.vertex_source, &ok);
        GLuint fs = compile(GL_FRAGMENT_SHADER, source.fragment_source, &ok);
        GLuint program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        for (int i = 0; i < ATTR_COUNT; ++i) glBindAttribLocation(program, static_cast<GLuint>(i), attribute_names[i]);
        glLinkProgram(program);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!ok || !linked) {
            char log[2048] = {};
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            std::fprintf(stderr, "GL: a generated program does not link:\n%s\n", log);
            glDeleteProgram(program);
            program = 0;
        }
        ++programs_built;
        Program& built = programs[key];
        built.name = program;
        if (!program) return nullptr;
        built.uniforms.world_count = key.state.indexed_blend ? ffp::MAX_INDEXED_WORLDS : 4;
        built.uniforms.find(program);
        find_shader_constants(program, vertex_shader, pixel_shader, &built.shader_constants);
        return &built;
    }

    // The GL copy of a buffer's bytes. The first upload is whole; later
    // ones copy only the bytes that locks changed, so a dynamic buffer
    // that is filled a few vertices at a time between draws costs those
    // few vertices per draw, not the whole buffer.
    GlBuffer& buffer_for(ResourceCore& resource, GLenum target, BufferCore& core) {
        GlBuffer& b = buffers[resource.serial()];
        if (!b.name) glGenBuffers(1, &b.name);
        glBindBuffer(target, b.name);
        if (!b.dirty) return b;
        b.dirty = false;
        const auto size = static_cast<GLsizeiptr>(core.bytes.size());
        if (b.size != size) {
            create_storage(b, target, size, core, (resource.usage & D3DUSAGE_DYNAMIC) != 0);
            traffic.buffer_bytes_uploaded += static_cast<unsigned long>(size);
        } else if (b.mapped && core.overwritten) {
            next_generation(b);
            std::memcpy(b.mapped + b.offset(), core.bytes.data(), core.bytes.size());
            traffic.buffer_bytes_uploaded += static_cast<unsigned long>(size);
        } else if (core.written_begin < core.written_end) {
            const UINT bytes = core.written_end - core.written_begin;
            if (b.mapped)
                std::memcpy(b.mapped + b.offset() + core.written_begin, core.bytes.data() + core.written_begin, bytes);
            else
                glBufferSubData(target, core.written_begin, bytes, core.bytes.data() + core.written_begin);
            traffic.buffer_bytes_uploaded += bytes;
        } else {
            return b;
        }
        // A buffer drawn from while locked may change again before its
        // unlock: its range stays for the next upload.
        if (core.lock_count == 0) core.take_written();
        ++traffic.buffer_uploads;
        return b;
    }

    void create_storage(GlBuffer& b, GLenum target, GLsizeiptr size, const BufferCore& core, bool dynamic) {
        if (b.mapped) {
            // Storage made with glBufferStorage cannot be resized: a new name.
            drop_buffer(b);
            glGenBuffers(1, &b.name);
            glBindBuffer(target, b.name);
        }
        b.size = size;
        if (dynamic && size > 0) {
            const GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
            glBufferStorage(target, size * GlBuffer::kGenerations, nullptr, access);
            b.mapped = static_cast<BYTE*>(glMapBufferRange(target, 0, size * GlBuffer::kGenerations, access));
            if (b.mapped) {
                b.generation = 0;
                std::memcpy(b.mapped, core.bytes.data(), core.bytes.size());
                return;
            }
            // No persistent mapping: a plain buffer, with a name of its own.
            glDeleteBuffers(1, &b.name);
            glGenBuffers(1, &b.name);
            glBindBuffer(target, b.name);
        }
        glBufferData(target, size, core.bytes.data(), dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    }

    // Moves the draws of a dynamic buffer to its next generation, once the
    // draws that read that one last are done.
    static void next_generation(GlBuffer& b) {
        b.drawn[b.generation] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        b.generation = (b.generation + 1) % GlBuffer::kGenerations;
        if (GLsync& fence = b.drawn[b.generation]) {
            constexpr GLuint64 kForever = ~GLuint64{0};
            glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, kForever);
            glDeleteSync(fence);
            fence = nullptr;
        }
    }

    static void drop_buffer(GlBuffer& b) {
        for (GLsync& fence : b.drawn) {
            if (fence) glDeleteSync(fence);
            fence = nullptr;
        }
        // Deleting a mapped buffer unmaps it.
        glDeleteBuffers(1, &b.name);
        b.name = 0;
        b.mapped = nullptr;
    }

    // Points the vertex array at the stream's attributes. A draw that
    // reads the same layout from the same buffer as the one before leaves
    // it alone: each change makes the driver set up its vertex fetch anew.
    void use_vertex_fetch(const VertexLayout& l, GLuint buffer, GLsizei stride, std::uintptr_t base) {
        if (!vao_bound) {
            glBindVertexArray(vao);
            vao_bound = true;
        }
        if (fetch_known && fetch.buffer == buffer && fetch.stride == stride && fetch.base == base &&
            same_fetch(fetch.layout, l))
            return;
        fetch = {buffer, stride, base, l};
        fetch_known = true;
        for (GLuint i = 0; i < ATTR_COUNT; ++i) glDisableVertexAttribArray(i);
        attribute(ATTR_POSITION, l.position, stride, base);
        if (!attribute(ATTR_BLEND_WEIGHT, l.blend_weight, stride, base))
            glVertexAttrib4f(ATTR_BLEND_WEIGHT, 0, 0, 0, 0);
        if (!attribute(ATTR_BLEND_INDICES, l.blend_indices, stride, base))
            glVertexAttrib4f(ATTR_BLEND_INDICES, 0, 0, 0, 0);
        if (!attribute(ATTR_NORMAL, l.normal, stride, base)) glVertexAttrib4f(ATTR_NORMAL, 0, 0, 0, 0);
        if (!attribute(ATTR_POINT_SIZE, l.point_size, stride, base)) glVertexAttrib4f(ATTR_POINT_SIZE, 1, 0, 0, 0);
        if (!attribute(ATTR_DIFFUSE, l.diffuse, stride, base)) glVertexAttrib4f(ATTR_DIFFUSE, 1, 1, 1, 1);
        if (!attribute(ATTR_SPECULAR, l.specular, stride, base)) glVertexAttrib4f(ATTR_SPECULAR, 0, 0, 0, 0);
        for (UINT i = 0; i < 8; ++i) {
            const GLuint at = ATTR_TEXCOORD0 + i;
            if (i >= l.tex_count || !attribute(at, l.tex[i], stride, base)) glVertexAttrib4f(at, 0, 0, 0, 1);
        }
    }

    void fetch_and_draw(const DeviceImpl& device, const DrawCall& call) {
        VertexBufferImpl& stream = *device.streams[0].buffer.get();
        const GlBuffer& vertices = buffer_for(stream, GL_ARRAY_BUFFER, stream.buffer);
        use_vertex_fetch(*call.layout, vertices.name, static_cast<GLsizei>(call.stride),
                         vertices.offset() + device.streams[0].offset);

        // The front end has checked that every vertex read lies in the stream.
        const GLenum mode = primitive_mode(call.type);
        if (call.indexed) {
            IndexBufferImpl& indices = *device.indices.get();
            const GlBuffer& index_buffer = buffer_for(indices, GL_ELEMENT_ARRAY_BUFFER, indices.buffer);
            const std::uintptr_t first =
                index_buffer.offset() + static_cast<std::uintptr_t>(call.index_data - indices.buffer.bytes.data());
            glDrawElementsBaseVertex(mode, static_cast<GLsizei>(call.index_count),
                                     call.index_size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                     reinterpret_cast<const void*>(first), call.base_vertex);
        } else {
            const UINT count = std::min(call.vertices_read, primitive_vertices(call.type, call.primitive_count));
            glDrawArrays(mode, static_cast<GLint>(call.start_vertex), static_cast<GLsizei>(count));
        }
    }

    // Drops the GL objects of resources that no longer exist.
    void collect_garbage() {
        if (!started || !make_current()) return;
        // Kept between calls so that a steady frame's present allocates nothing.
        alive.clear();
        for (DeviceImpl* device : live_devices())
            for (ResourceCore* r : device->resources) alive.push_back(r->serial());
        std::sort(alive.begin(), alive.end());
        auto is_alive = [this](unsigned serial) { return std::binary_search(alive.begin(), alive.end(), serial); };
        for (auto it = textures.begin(); it != textures.end();) {
            if (is_alive(it->first)) {
                ++it;
                continue;
            }
            // A name may come back for another texture: attach and bind afresh.
            draw_targets_known = false;
            units_known = false;
            glDeleteTextures(1, &it->second.name);
            it = textures.erase(it);
        }
        for (auto it = buffers.begin(); it != buffers.end();) {
            if (is_alive(it->first)) {
                ++it;
                continue;
            }
            // A name may come back for another buffer: point the fetch afresh.
            fetch_known = false;
            drop_buffer(it->second);
            it = buffers.erase(it);
        }
    }

    bool started = false;
    SDL_Window* window = nullptr;
    SDL_GLContext window_context = nullptr;
    bool presented = false;
    UINT window_width = 0, window_height = 0;
    bool offscreen_pointer_inside = false;  // no pointer over the offscreen window until one is set
    int offscreen_pointer_x = 0, offscreen_pointer_y = 0;
    GLuint window_texture = 0;
    int window_texture_width = 0, window_texture_height = 0;
    PresentPass present_pass;
    GLuint vao = 0;
    // What `vao` was last pointed at, and whether it is GL's current one
    // (the present pass binds a vertex array of its own).
    struct VertexFetch {
        GLuint buffer = 0;
        GLsizei stride = 0;
        std::uintptr_t base = 0;
        VertexLayout layout{};
    };
    VertexFetch fetch;
    bool fetch_known = false;
    bool vao_bound = false;
    // Draws render through `draw_framebuffer` alone and leave it bound with
    // its targets: changing the framebuffer makes the software rasteriser
    // finish everything queued before the draw can go on. Clears, copies
    // and the present use `work_framebuffer`.
    GLuint draw_framebuffer = 0, work_framebuffer = 0, read_framebuffer = 0;
    DrawTargets draw_targets;
    bool draw_targets_known = false;  // draw_targets is what is attached
    bool draw_targets_complete = false;
    bool draw_framebuffer_bound = false;  // it is GL's current framebuffer
    int swap_interval = -1;               // last set on the window, -1 none yet
    // What each stage's unit holds, and the sampler states its sampler
    // object was given.
    struct UnitState {
        GLuint texture = 0;
        GLenum target = GL_TEXTURE_2D;
        bool sampler_known = false;
        UINT levels = 0;
        DWORD sampler_states[SAMPLER_STATE_SLOTS] = {};
    };
    static constexpr GLuint kScratchUnit = ffp::MAX_STAGES;
    UnitState units[ffp::MAX_STAGES];
    bool units_known = false;
    GLuint samplers[ffp::MAX_STAGES] = {};
    std::unordered_map<unsigned, GlTexture> textures;
    std::unordered_map<unsigned, GlBuffer> buffers;
    std::unordered_map<ProgramKey, Program, ProgramKeyHash> programs;
    std::vector<unsigned> alive;
};

GlBackend& gl_backend() {
    static auto* b = new GlBackend;
    return *b;
}

}  // namespace
}  // namespace plat::gl

namespace plat {

bool d3d_use_egl_backend(const char** why) {
    if (!gl::gl_backend().start(why)) return false;
    install_d3d_backend(&gl::gl_backend());
    return true;
}

bool d3d_use_window_gl_backend(HWND window) {
    auto* native = static_cast<SDL_Window*>(native_window(window));
    if (!native || !gl::gl_backend().start_in_window(native)) return false;
    install_d3d_backend(&gl::gl_backend());
    return true;
}

void d3d_use_headless_backend() { install_d3d_backend(nullptr); }

unsigned d3d_gl_programs_built() { return gl::gl_backend().programs_built; }

void d3d_gl_finish() { gl::gl_backend().finish(); }

D3dGlTraffic d3d_gl_traffic() { return gl::gl_backend().traffic; }

void d3d_gl_set_window_size(UINT width, UINT height) { gl::gl_backend().set_window_size(width, height); }
void d3d_gl_set_window_pointer(bool inside, int x, int y) { gl::gl_backend().set_window_pointer(inside, x, y); }

bool d3d_gl_window_pixels(std::vector<DWORD>* argb, UINT* width, UINT* height) {
    return argb && width && height && gl::gl_backend().window_pixels(argb, width, height);
}

}  // namespace plat
