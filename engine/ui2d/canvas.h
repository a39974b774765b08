#pragma once
// The 2D canvas through which all interface drawing passes. During a frame
// panels, widgets, fonts and fades add quads, lines and points; nothing
// reaches the device until the frame's end, when the canvas renders the
// whole batch as one mesh and empties it.
//
// The canvas is a view with an orthographic camera of one scene unit per
// screen pixel over a private scene whose one group holds the batch mesh.
// Screen pixel (x, y) is the scene point (x - W/2, y - H/2, 0), W and H the
// size of the current display mode.
//
// Colours are 0xAARRGGBB. Modes a, b and c choose the texture-stage set-up
// of a textured primitive (see the material tables in canvas.cpp); blend is
// handed to the renderer unchanged. Source rectangles are inclusive texture
// pixels, -1 meaning the texture's edge. Every drawing call answers true
// when it added its primitives and false when it added nothing (texture not
// ready, batch full, bitmap missing).
//
// Also: the scaling of rectangles and points from the 640 x 480 virtual
// screen to the current display mode (canvas_scale.cpp). Rectangles are
// inclusive (left, top, right, bottom); every scaling operation answers
// true and writes its results through the output arguments.
#include <cstring>

#include "engine/base/types.h"
#include "engine/device/device_listener.h"
#include "engine/scene/view.h"
#include "engine/ui2d/draw_options.h"

class BmpRes;
struct BmpHandle;
struct BmpBoxHandle;
class Plane;
class Scene;
class TextureBase;
struct Material;

struct ScreenRect {
    i16 left;
    i16 top;
    i16 right;
    i16 bottom;
};

struct ScreenPoint {
    i16 x;
    i16 y;
};

// One screen-aligned quad of a post-processing pass: pixels 0..width-1 by
// 0..height-1 of the canvas's viewport, texture coordinates (0, 0) to
// (1, v_bottom), one material with the pass's modes and up to four
// textures; with `tint` the quad's mesh is tinted by `tint_colour`.
struct EffectQuad {
    i32 width = 0;
    i32 height = 0;
    float v_bottom = 1.0f;
    u32 blend_mode = 0;
    u32 stage_mode = 0;
    u32 filter_preset = 0;
    u32 draw_pass = 1;
    TextureBase* textures[4] = {};
    bool tint = false;
    u32 tint_colour = 0;
};

// One quad of a run drawn with one texture: pixels x1..x2, y1..y2 and the
// inclusive texels src_x1..src_x2, src_y1..src_y2 (-1 for the edge).
struct TextureQuad {
    i16 x1, y1, x2, y2;
    i16 src_x1, src_y1, src_x2, src_y2;
};

// The four vertices of a quad as the batch holds them, handed back by
// `put_texture` to a caller that keeps them and puts the same quad again.
struct CanvasQuadVertices {
    alignas(4) unsigned char bytes[96];
};

// A stretch of the batch that a panel kept and puts again as it was while
// nothing it was drawn from changed: its vertices, its primitives (indices
// from the stretch's first vertex, materials from its first material) and
// copies of its materials (compared and copied again, holding no texture
// reference: whoever keeps a stretch keeps it only while the textures it
// names stay, which a key of the texture manager's `name_changes` ensures).
// Plain bytes and counts, so that it takes memory only where used.
struct CanvasKeptRun {
    static constexpr i32 kMaxQuads = 48;
    static constexpr i32 kMaxMaterials = 6;
    bool filled = false;
    i32 vertex_count = 0, triangle_count = 0, material_count = 0;
    // Where the stretch began in the batch while it was being drawn.
    u32 start_batch = 0;
    i32 start_vertex = 0, start_triangle = 0, start_material = 0, start_billboards = 0;
    u32 start_refusals = 0;
    const void* start_actor = nullptr;
    CanvasQuadVertices vertices[kMaxQuads];
    u16 indices[kMaxQuads * 6];
    u8 triangle_materials[kMaxQuads * 2];
    alignas(8) unsigned char materials[kMaxMaterials][112];
    // What the draw log saw of the stretch (pictures and buttons; a stretch
    // with a text line is not kept, its text may live in a buffer that
    // changes), handed to the log again with it. The names are kept as
    // pointers: a panel keeps stretches of names that stay.
    static constexpr i32 kMaxLogged = 64;
    struct Logged {
        const void* set;
        const char* name;
        i32 left, top, right, bottom;
        u32 colour;
        i32 pass;
        u8 button;
        u8 flag;  // a picture found, a button enabled
    };
    bool with_log = false;
    i32 logged_count = 0;
    Logged logged[kMaxLogged];
};

// What every kept stretch of pictures of one set is drawn from besides the
// panel's own figures: the screen, the set's content and the texture
// manager's names (a named texture released: the kept materials may name
// it). Zero-filled, so that keys holding it compare byte for byte.
struct PictureSource {
    i32 width, height, mode, set_loaded;
    u32 name_changes, set_generation;
    const BmpRes* set;
};
void picture_source(PictureSource* out, const BmpRes* set);

class Canvas2D : public View {
public:
    static constexpr i32 kVirtualWidth = 640;
    static constexpr i32 kVirtualHeight = 480;

    // What one frame's batch may hold; a call that would pass either limit
    // adds nothing.
    static constexpr i32 kMaxVertices = 0x3000;
    static constexpr i32 kMaxPrimitives = 5461;

    Canvas2D();
    ~Canvas2D();

    // How much the batch holds before it first grows: room for the busiest
    // interface frames, or none for a canvas of a few quads a frame (the
    // effect passes').
    enum class BatchRoom { interface_frame, few_quads };

    // Builds (or rebuilds) the view, its scene and the batch mesh for the
    // size of the current display mode.
    bool recreate(BatchRoom room = BatchRoom::interface_frame);
    // Frees the view's data and the scene with its mesh.
    bool free();
    bool can_render();
    // Draws the batch and empties it.
    bool render();
    // Nothing was added since the batch was last emptied.
    bool batch_is_empty() const;
    bool clear_batch();
    // Places the holder's actor in the canvas group for this frame, at (x, y)
    // on the view, turned by the three angles and scaled.
    void add_actor(i32 x, i32 y, i32 unused, class ModelHolder* holder, float heading, float pitch, float roll,
                   float scale);

    // Adds a post-processing pass's quad to the batch.
    bool put_effect_quad(const EffectQuad& quad);

    bool draw_point(i16 x, i16 y, u32 colour);
    bool draw_line(i16 x1, i16 y1, i16 x2, i16 y2, u32 colour1, u32 colour2);
    bool draw_triangle(i16 x1, i16 y1, i16 x2, i16 y2, i16 x3, i16 y3, u32 colour1, u32 colour2, u32 colour3);

    // A quad over pixels x1..x2, y1..y2 (half a pixel beyond them on every
    // side) with the source rectangle of the texture, turned by the
    // options' quarter turns of the texture and by their angle in radians
    // about its centre (clockwise on the screen).
    // With `laid_out`, the four vertices it added are copied there too.
    bool put_texture(i16 x1, i16 y1, i16 x2, i16 y2, TextureBase* texture, const ImageOptions& image, i32 blend,
                     CanvasQuadVertices* laid_out = nullptr);
    // Quads `put_texture` laid out before, added again as they were with
    // those calls' texture, modes and blend; refused where it refuses (no
    // batch, the texture not ready, no room: as many as fit are added).
    // A quad that follows the last one put this way with the same texture,
    // modes and blend (a panel's kept pictures) is written straight after
    // it, the material and the arrays as that call left them.
    bool put_quads_again(TextureBase* texture, const CanvasQuadVertices* quads, i32 count, DrawModes modes, i32 blend);
    // The quads one after another as `put_texture` adds each, unturned,
    // with one colour, modes and blend: the same vertices and materials,
    // the material compared once. A line of text laid out earlier is
    // drawn again this way.
    bool put_texture_run(TextureBase* texture, const TextureQuad* quads, i32 count, u32 colour, DrawModes modes,
                         i32 blend);
    // `put_texture` in the argument order of the full-screen passes;
    // `unused` is not read.
    bool put_texture_alt(i16 x1, i16 y1, i16 x2, i16 y2, i32 unused, TextureBase* texture, i32 blend,
                         const ImageOptions& image);
    // An outline `thickness` pixels wide inside x1..x2, y1..y2.
    bool draw_frame(i16 x1, i16 y1, i16 x2, i16 y2, i32 thickness, TextureBase* texture, const ImageOptions& image);
    // The texture (or its source rectangle) at (x, y) at natural size, or
    // stretched to the options' right and bottom.
    bool put_texture_image(i16 x, i16 y, TextureBase* texture, const ImageOptions& image);
    // The named bitmap of a loaded set; the source rectangle is relative to
    // the bitmap. Its texture must already be loaded by the set's user.
    bool put_bitmap(i16 x, i16 y, const char* name, BmpRes* set, const ImageOptions& image);
    // The same through a handle the caller keeps, which finds the name once.
    bool put_bitmap(i16 x, i16 y, BmpHandle& handle, const char* name, const BmpRes* set, const ImageOptions& image);
    // `put_bitmap` with the destination scaled from the virtual screen.
    bool put_bitmap_scaled(i16 x, i16 y, const char* name, BmpRes* set, const ImageOptions& image);
    // A box from the nine bitmaps `base`"0" .. `base`"8": corners at natural
    // size, edges and centre stretched. Answers the number of pieces drawn.
    // The pieces are found once per set and base, and again when the set
    // changes (a small table keeps the boxes drawn by name).
    i32 put_box(i16 x1, i16 y1, i16 x2, i16 y2, const char* base, BmpRes* set, u32 colour, DrawModes modes,
                float angle);
    // The same through handles the caller keeps, which find the nine names
    // once (per-frame callers).
    i32 put_box(i16 x1, i16 y1, i16 x2, i16 y2, BmpBoxHandle& pieces, const char* base, const BmpRes* set, u32 colour,
                DrawModes modes, float angle);

    // Marks where a stretch to keep begins; `end_keep` takes what was added
    // since into `run`. A stretch that emptied the batch, added an actor,
    // a line, a point or (with a draw log) a text line, or holds more than
    // the run's room is not kept
    // (`run->filled` false, and `end_keep` answers false).
    void begin_keep(CanvasKeptRun* run);
    bool end_keep(CanvasKeptRun* run);
    // Adds a kept stretch again as the calls that drew it would have: its
    // first material shared with the batch's last when they are equal, the
    // others after it. Refused (nothing added) without a batch, without
    // room, with a texture not ready, or kept without the draw log that
    // records this frame; with one, the log is told what it was told of
    // the stretch.
    bool put_kept(const CanvasKeptRun& run);
    // A call that tells the draw log names spelled for the call alone (a
    // box's nine pieces) leaves nothing the stretch could hand the log again:
    // a stretch kept while a log listens is then not kept.
    void refuse_keep_with_log();

    // Fades over `duration` ms from `start` (a `Misc::get_time_ms` value):
    // the colour's alpha is replaced by the fade's. With `box` set, x, y and
    // the options' right and bottom are the box of `put_box` and `name` its
    // base name.
    bool put_box_fade_in(u32 start, u32 duration, i16 x, i16 y, const char* name, BmpRes* set,
                         const ImageOptions& image, i32 box);
    void put_box_fade_out(u32 start, u32 duration, i16 x, i16 y, const char* name, BmpRes* set,
                          const ImageOptions& image, i32 box);
    // The bitmap moving from (from_x, from_y) to (to_x, to_y).
    bool put_bitmap_slide(u32 start, u32 duration, i16 from_x, i16 from_y, i16 to_x, i16 to_y, const char* name,
                          BmpRes* set, const ImageOptions& image);
    // The bitmap whose right edge moves from `right_from` to `right_to`; the
    // options' right and bottom are not read.
    bool put_bitmap_stretch(u32 start, u32 duration, i16 right_from, i16 right_to, i16 x, i16 y, const char* name,
                            BmpRes* set, const ImageOptions& image);

    // Factors 1 and the rectangle unchanged while the current mode is 0.
    static bool scale_rect(const ScreenRect& in, float* sx, float* sy, ScreenRect* out);
    static bool scale_rect_factors(const ScreenRect& in, float sx, float sy, ScreenRect* out);
    // A rectangle of the unscaled size centred on the scaled one.
    static bool scale_rect_keep_size(const ScreenRect& in, float* sx, float* sy, ScreenRect* out);
    // From the screen size of layout 0 (640 x 480), 1 (800 x 600) or any
    // other (1024 x 768) to the current one, whether or not scaling is on.
    static bool scale_rect_from_layout(const ScreenRect& in, i32 layout, ScreenRect* out);
    // Points on the edges of their bounding box move with the scaled box.
    static bool scale_triangle(const ScreenPoint in[3], float* sx, float* sy, ScreenPoint out[3]);

    // The stretch being kept, if any: while a draw log records the frame,
    // its calls are kept with the stretch.
    CanvasKeptRun* keeping = nullptr;
    // Counts the drawing calls that added nothing because a texture was not
    // ready, a bitmap was missing or the batch was full: a stretch during
    // which one did is not kept (it would keep the gap).
    u32 refusals = 0;

    // The canvas's own scene; null until the first `recreate`.
    Scene* own_scene = nullptr;

    // The mesh that collects the frame's primitives; null before `recreate`.
    Plane* batch() const;

private:
    // Fills `m` as the material of a primitive drawn with these arguments.
    static void build_material(Material* m, TextureBase* texture, DrawModes modes, i32 blend);
    // The material index for the next primitive: the plane's last material
    // when it equals `m`, else a new one appended after it, so that the
    // materials keep the order of the calls.
    static i32 use_material(Plane* plane, const Material* m);
    // The material index for a primitive drawn with these arguments, as
    // build_material and use_material find it.
    i32 material_for(Plane* plane, TextureBase* texture, DrawModes modes, i32 blend);
    static bool has_room(const Plane* plane, i32 vertices, i32 primitives);

    // What made the batch's last material, while `batch` is the batch's
    // generation (changed whenever its materials may change otherwise than
    // by material_for) and `count` its number of materials.
    struct LastMaterial {
        u32 batch = 0;
        i32 count = -1;
        const TextureBase* texture = nullptr;
        DrawModes modes{};
        i32 blend = 0;
    };
    LastMaterial last_material;
    u32 batch_generation = 1;

    // Where the last put_quads_again left the batch: while the batch, its
    // generation and its counts are as it left them, nothing else was added
    // or emptied since, so its material is still the last and its arrays
    // still where they were.
    struct QuadRun {
        const Plane* plane = nullptr;
        u32 batch = 0;
        i32 vertices = -1, triangles = -1, materials = -1;
        const TextureBase* texture = nullptr;
        DrawModes modes{};
        i32 blend = 0;
        i32 material = 0;
    };
    QuadRun last_run;

    // An interface canvas draws its batch from buffers of its own that hold
    // what they were last written (`held_*`, the same bytes), and writes
    // only what differs: a panel's frame is mostly the last frame's, and
    // copying the whole batch into the shared buffers every frame cost as
    // much as drawing it. The buffers are the batch mesh's (it binds and
    // releases them); a lost device drops them, and the next render makes
    // them again. Effect canvases (a few quads) draw through the shared
    // buffers as any changing mesh does.
    struct DeviceCopy {
        bool on = false;
        const Plane* plane = nullptr;
        i32 vertex_room = 0, index_room = 0;  // the buffers' and the copies' sizes
        i32 vertices = 0, indices = 0;        // how many the buffers hold now
        unsigned char* held_vertices = nullptr;
        u16* held_indices = nullptr;
        DeviceListener listener{};
    };
    DeviceCopy device_copy;
    // Brings the batch mesh's buffers to its vertices and indices; false
    // when they cannot be had (then it draws through the shared buffers).
    bool write_device_copy();
    void drop_device_copy(bool free_copies);
    static void on_device_event(void* user, i32 event, u32 data);

public:
    // What the last render wrote into the batch's buffers (vertices and
    // indices, from where to where; none when it found them as they were).
    struct DeviceWrite {
        i32 vertex_first = 0, vertex_count = 0, index_first = 0, index_count = 0;
    };
    DeviceWrite last_device_write;
};

extern Canvas2D canvas;

// A panel's stretch kept with the key of everything it is drawn from (a
// plain record, zero-filled before its fields are set, compared byte for
// byte): while the key stays, the stretch is put again instead of drawn.
template <class Key>
struct KeptStretch {
    Key key{};
    CanvasKeptRun run;
    // True when the stretch was put again; false when `draw` drew it (and
    // it was kept, where the canvas could keep it).
    template <class Draw>
    bool put(const Key& now, Draw&& draw) {
        if (run.filled && std::memcmp(&now, &key, sizeof key) == 0 && canvas.put_kept(run)) return true;
        canvas.begin_keep(&run);
        draw();
        if (canvas.end_keep(&run)) std::memcpy(&key, &now, sizeof key);
        return false;
    }
    void drop() { run.filled = false; }
};
