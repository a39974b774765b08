// The planar stencil mirror: the mirror mesh is drawn first so that its
// visible pixels mark the stencil, then the scene is drawn mirrored in the
// mirror's plane only where the mark is.
#include "engine/device/sys3d.h"
#include "engine/model/actor.h"
#include "engine/scene/mirror_view.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/view.h"
#include "platform/vmath.h"

namespace {

constexpr i32 kMirrorShadeMode = 26;
constexpr u32 kAllColours = 0xF;

// Stencil test off and colour writes on again: how the mirror leaves the device.
void end_stencil_mirror() {
    sys3d.set_stencilenable(0);
    sys3d.set_color_write_enable(kAllColours);
}

}  // namespace

void Plane::draw_stencil_mirror(View* view) {
    i32 m = -1;
    for (i32 i = material_count - 1; i >= 0 && m < 0; --i)
        if (materials[i].shade_mode == kMirrorShadeMode) m = i;
    if (m < 0) return;
    // The last triangle of the mirror material; a mirror mesh keeps three
    // vertices of its own per triangle, in triangle order.
    i32 t = 0;
    if (material_count >= 2) t = material_ends ? i32(material_ends[m]) - 1 : -1;
    if (t < 0 || t >= triangle_count) return;
    D3DVECTOR c[3];
    for (i32 k = 0; k < 3; ++k)
        if (!vertex_position(3 * t + k, &c[k])) return;
    D3DXPLANE mirror;
    plane_from_points(&mirror, &c[0], &c[1], &c[2]);
    D3DMATRIX reflect;
    D3DXMatrixReflect(&reflect, &mirror);

    const CameraParams own = view->camera;
    view->set_camera(&own);
    CameraParams mirrored;
    mirror_camera(&mirrored, view->camera, reflect, true);
    View temp;
    set_up_mirror_view(&temp, view, mirrored, ViewCopyOptions{1, true, true});

    // Mark the mirror's visible pixels with stencil 1, writing no colour.
    IDirect3DDevice9* device = sys3d.device;
    device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
    // The switch and the colour mask go through the device layer's caches,
    // which the scene's own stencil set-up and the commits read.
    sys3d.set_stencilenable(1);
    device->SetRenderState(D3DRS_STENCILREF, 1);
    device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    sys3d.set_color_write_enable(0);
    if (FAILED(device->BeginScene())) {
        end_stencil_mirror();
        temp.destroy();
        return;
    }
    draw(view, 1, 0, nullptr);
    draw(view, 2, 0, nullptr);

    // The mirrored scene, only where the mark is.
    sys3d.set_color_write_enable(kAllColours);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    const D3DMATRIX main_view = *view->get_device_view_matrix();
    matrix_multiply(&sys3d.view_matrix, &reflect, &main_view);
    device->SetTransform(D3DTS_VIEW, &sys3d.view_matrix);
    sys3d.mark_vertex_shader_changes(VSCHANGE_VIEW);
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    temp.add_clip_plane(&mirror);
    // Like the reflection textures, the mirror shows the meshes whose detail
    // reaches its thresholds; a view without thresholds would show none.
    temp.detail_thresholds[0] = reflection_thresholds[0];
    temp.detail_thresholds[1] = reflection_thresholds[1];
    sys3d.set_cull_mode(D3DCULL_CCW);
    // The material commits set the cull mode of each material; mirrored
    // drawing makes them swap its winding too.
    sys3d.set_mirrored(1);
    if (temp.scene && temp.scene->is_ready()) {
        temp.billboard_flag = 1;
        temp.mirror_height = c[0].z;
        temp.scene->draw(&temp);
        temp.billboard_flag = 0;
    }
    sys3d.set_mirrored(0);
    sys3d.set_cull_mode(D3DCULL_CW);

    sys3d.view_matrix = main_view;
    device->SetTransform(D3DTS_VIEW, &sys3d.view_matrix);
    sys3d.set_stencilenable(0);
    device->EndScene();
    temp.destroy();
}

void SceneGroup::draw_stencil_mirrors(View* view) {
    if (view->test_box(&bounds) == 0) return;
    if (mesh_visible(view) && mesh->is_reflective()) mesh->draw_stencil_mirror(view);
    if (detail_mesh && detail_mesh->is_ready() && detail_mesh->is_reflective()) detail_mesh->draw_stencil_mirror(view);
    for (Actor* actor = oldest_actor; actor; actor = actor->group_newer) {
        if (!actor->is_drawable() || !actor->mesh) continue;
        float point[4];
        actor->get_world_point(point, false);
        const Sphere sphere = {{point[0], point[1], point[2]}, point[3]};
        if (view->test_sphere(&sphere, 0.0f) == 0) continue;
        if (actor->mesh->is_ready() && actor->mesh->is_reflective()) actor->mesh->draw_stencil_mirror(view);
    }
}

void Scene::draw_stencil_mirrors(View* view) {
    for (i32 n = 1; n <= num_groups; ++n)
        if (SceneGroup* group = get_group(n)) group->draw_stencil_mirrors(view);
}
