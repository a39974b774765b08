/*
 * Passes the physics world's position and angle calls on to the actor, and builds the shape, scale
 * and world matrix it reads back. A shaped() call runs through shaped_actor, actor_model_world and
 * actor_model_frame in turn. Nothing is cached here, so each call works from the actor's present
 * nodes.
 */
#include "engine/model/actor_body.h"

#include "engine/model/actor.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/transform_node.h"

void ActorBody::get_position(D3DVECTOR* out) const {
    D3DMATRIX world;
    actor->get_world_matrix(&world);
    *out = D3DVECTOR{world._41, world._42, world._43};
}

void ActorBody::set_position(const D3DVECTOR& p) { actor->set_position(p); }

void ActorBody::get_angles(float* heading, float* pitch, float* roll) const { actor->get_angles(heading, pitch, roll); }

void ActorBody::set_angles(float heading, float pitch, float roll) { actor->set_angles(heading, pitch, roll); }

ShapedActor ActorBody::shaped() const { return shaped_actor(*actor); }

// Null for an actor in no group, so callers have to test the result.
i32* ActorBody::group_frame_counter() { return actor->group ? &actor->group->portal_entries : nullptr; }

TransformNode* actor_model_frame(const Actor& actor) {
    if (actor.scale_node && actor.node && actor.scale_node->parent == actor.node) return actor.scale_node;
    return actor.node;
}

D3DMATRIX* actor_model_world(D3DMATRIX* out, const Actor& actor) {
    if (TransformNode* frame = actor_model_frame(actor)) {
        // Must come before the copy, or the matrix could miss a recent move of the node.
        frame->update_world(1);
        *out = frame->world;
    } else {
        *out = kIdentityMatrix;
    }
    return out;
}

ShapedActor shaped_actor(const Actor& actor) {
    ShapedActor out{actor.shape, actor.scale};
    actor_model_world(&out.world, actor);
    return out;
}
