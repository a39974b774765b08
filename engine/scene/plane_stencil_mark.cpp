// The stencil mark: some meshes write a mark into the stencil buffer when
// they are drawn, so that later passes can tell their pixels from the rest
// of the scene. A mesh owned by an actor follows its actor's own switch.
#include "engine/device/sys3d.h"
#include "engine/model/actor.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/view.h"

namespace {

// Fewer stencil bits than this leave no room for the mark beside the other
// users of the stencil buffer.
constexpr u32 kMarkMinStencilBits = 4;

}  // namespace

void Plane::set_stencil_mark(u32 value) { stencil_mark = value; }

i32 Plane::get_stencil_mark() const {
    if (owner_kind == MESH_OWNER_ACTOR && owner) return i32(i8(static_cast<const Actor*>(owner)->stencil_mark));
    return i32(stencil_mark);
}

void Plane::apply_stencil_mark(const View* view) const {
    if (sys3d.stencil_bits < kMarkMinStencilBits || !view->scene || !view->scene->stencil_marks_on()) return;
    const u32 reference = get_stencil_mark() != 0 ? 1u << (sys3d.stencil_bits - 1) : 0u;
    sys3d.device->SetRenderState(D3DRS_STENCILREF, reference);
}
