// The scene layer's side of the shader sets' view: the view's scene lights
// as the shadow and dot3 constants and the shadow receivers' maps read them.
#include "engine/scene/view_shader_source.h"

#include "engine/device/pixel_shader_pool.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"

namespace {

ShaderLight shader_light_of(const SceneLight& light) {
    ShaderLight out{};
    out.light = light.d3d_light;
    out.view_matrix = light.shadow_view_matrix;
    out.projection_matrix = light.shadow_projection_matrix;
    out.map_width = light.shadow_map ? light.shadow_map->width : 0;
    return out;
}

IDirect3DBaseTexture9* device_texture(TextureBase* map) { return static_cast<TextureRenderTarget*>(map)->texture; }

class ViewShaderSource final : public ShaderViewSource {
public:
    bool has_scene() override { return view && view->is_valid() && view->scene; }

    bool casting_light(ShaderLight* out) override {
        Scene* scene = view->scene;
        const i32 count = scene->light_count();
        if (count == 0) return false;
        // The shadow-map pass marks the light it renders with its casting
        // byte (shadow_spare).
        SceneLight* light = scene->get_light(count - 1);
        for (i32 i = 0; i < count; ++i)
            if (scene->get_light(i)->shadow_spare) {
                light = scene->get_light(i);
                break;
            }
        *out = shader_light_of(*light);
        return true;
    }

    i32 receiving_lights(ShaderLight* out, i32 max) override {
        Scene* scene = view->scene;
        i32 n = 0;
        for (i32 i = 0; i < scene->light_count() && n < max; ++i) {
            SceneLight* light = scene->get_light(i);
            if (!light->is_enabled() || light->within_detail_level(view)) continue;
            light->update();
            out[n++] = shader_light_of(*light);
        }
        return n;
    }

    bool receiver_maps(IDirect3DBaseTexture9** map, IDirect3DBaseTexture9** second) override {
        Scene* scene = view->scene;
        bool found = false;
        for (i32 i = 0; i < scene->light_count(); ++i) {
            SceneLight* light = scene->get_light(i);
            if (!light->is_enabled() || light->within_detail_level(view) || !light->shadow_map) continue;
            *map = device_texture(light->shadow_map);
            *second = light->shadow_map_b ? device_texture(light->shadow_map_b) : nullptr;
            found = *map != nullptr;
        }
        return found;
    }

    bool sun_light(D3DLIGHT9* out) override {
        if (!view->scene->sun_light) return false;
        *out = view->scene->sun_light->d3d_light;
        return true;
    }

    View* view = nullptr;
};

// One source for each set: the plain frame gives the vertex-shader set its
// view but leaves the pool without one, since only the frame with shadow
// maps has receivers.
ViewShaderSource vertex_source, pixel_source;

}  // namespace

void bind_view_to_vertex_shaders(View* view) {
    vertex_source.view = view;
    if (sys3d.vertex_shader_set) sys3d.vertex_shader_set->view = view ? &vertex_source : nullptr;
}

void bind_view_to_pixel_shaders(View* view) {
    pixel_source.view = view;
    if (sys3d.pixel_shader_pool) sys3d.pixel_shader_pool->shadow_view = view ? &pixel_source : nullptr;
}
