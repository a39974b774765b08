#pragma once
// A billboard: one textured quad that turns toward the camera each time it
// is drawn. The sun and moon of the light system are billboards, and so are
// sprites, decor markers and street-light glows. It owns its mesh; a scene
// that lists it orients and draws it in its ordinary pass, or in its sky
// pass for the sky layer, and deletes it when the scene is freed.
#include "engine/base/types.h"
#include "engine/scene/colour.h"
#include "platform/d3d9types.h"

class Plane;
class View;

// What Billboard::create needs: where and how large, its texture, how it
// turns, and the material's stage words.
struct BillboardSetup {
    D3DVECTOR position{};
    float width = 0.0f;
    float height = 0.0f;
    const char* texture = nullptr;
    i32 axis_mode = 0;  // Billboard::AXIS_*
    ColorRGBA colour{255, 255, 255, 255};
    // Drawn by the ordinary pass only in reflection views (mesh kind 6).
    bool height_clip_only = false;
    float camera_pull = 0.0f;
    D3DVECTOR follow{};
    i32 shade_mode = 0;  // the material's second stage word
    i32 stage_mode = 1;  // the first; 1 as a fresh material has it
    i32 pass = 1;        // the fourth
    u32 render_flags = 0;
};

class Billboard {
public:
    // Axis modes: facing the camera fully; lying flat and turning with the
    // camera's heading; standing upright and turning with its heading.
    enum : i32 { AXIS_FULL = 0, AXIS_FLAT = 1, AXIS_UPRIGHT = 2 };
    // The scene's sky pass draws billboards of this layer.
    static constexpr i32 kSkyLayer = 2;

    Billboard() = default;
    virtual ~Billboard();
    Billboard(const Billboard&) = delete;
    Billboard& operator=(const Billboard&) = delete;

    // Builds the quad; nothing when already created.
    void create(const BillboardSetup& setup);
    // Frees the mesh unless `keep_mesh` (an actor sharing it keeps it).
    void release(bool keep_mesh);

    // The quad's world matrix for the view's camera.
    void orient(View* view);
    // The centre of the visibility test, and its radius.
    D3DVECTOR cull_center(View* view) const;
    float cull_radius() const;
    Plane* plane() const { return mesh; }
    bool is_created() const { return created != 0; }

    void set_position(const D3DVECTOR& p) { position = p; }
    void set_width(float w) { width = w; }
    void set_height(float h) { height = h; }
    float get_width() const { return width; }
    float get_height() const { return height; }
    D3DVECTOR get_position() const { return position; }
    void set_color(ColorRGBA colour);
    ColorRGBA get_color() const;

    u8 created = 0;
    i32 layer = 0;
    Plane* mesh = nullptr;
    D3DVECTOR position{};
    float width = 0.0f;
    float height = 0.0f;
    i32 axis_mode = AXIS_FULL;
    float camera_pull = 0.0f;
    D3DVECTOR follow{};
    // The order of the scene's billboard queue: higher values first.
    float sort_value = 0.0f;

private:
    void write_colour(ColorRGBA colour);
};
