#pragma once
// ActorBody: an engine actor as the physics world sees it. Actors are plain
// records without virtual operations, so whoever gives an actor a body keeps
// one of these beside it for as long as the body lives and hands it to
// `PhysicsWorld::add_body`. It lives beside the actor rather than in the
// physics code, which knows nothing of models or the scene: this is where
// an actor's nodes become the plain world matrix the pair tests read.
#include "engine/physics/physics_body.h"

class Actor;
class TransformNode;

class ActorBody final : public BodyActor {
public:
    explicit ActorBody(Actor* a) : actor(a) {}

    // The translation of the actor's world matrix.
    void get_position(D3DVECTOR* out) const override;
    void set_position(const D3DVECTOR& p) override;
    void get_angles(float* heading, float* pitch, float* roll) const override;
    void set_angles(float heading, float pitch, float roll) override;
    ShapedActor shaped() const override;
    // The scene group's one 32-bit per-frame counter, the number of portals
    // the frame's portal walk crossed into it; the walk rebuilds it.
    i32* group_frame_counter() override;

    Actor* actor;
};

// The node whose world matrix carries the actor's model coordinates into
// the world, scale included: its scale node while that hangs under the root
// node, else the root node.
TransformNode* actor_model_frame(const Actor& actor);
// That node's world matrix brought up to date; the identity for an actor
// without a node.
D3DMATRIX* actor_model_world(D3DMATRIX* out, const Actor& actor);
// The actor's shape, scale and model frame as the pair tests take them.
ShapedActor shaped_actor(const Actor& actor);
