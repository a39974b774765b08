#pragma once
// RunQueue: the opaque material runs of one group's actors, held back from
// the actors' own draws and drawn together at the end of the group's chain,
// runs that set the same material state one after another. Drawn actor by
// actor, a street of cars alternates between a body's state and a lamp's at
// every run and the commit rewrites the device's stage set-up each time;
// held here, the bodies are drawn in a row and then the lamps.
//
// What keeps the picture: each mesh's runs keep their own order (a decal
// run still follows the run it lies on), since the order is first by the
// run's place in its mesh ("round") and only then by state; runs of equal
// state keep the chain's order among themselves (the order of ties between
// coinciding actors of one look). Each mesh is drawn with the world matrix
// and the feature flags it had at its own draw, so a later actor's callback
// moving a node changes nothing held. A mesh drawn a second time while held
// first has the queue drawn. The queue is only offered where nothing but the
// mesh differs between two actors' draws: pass 1 of a group whose actors
// share its lights, outside a shadow map and a view's own sort.
#include "engine/base/types.h"
#include "platform/d3d9types.h"

class Plane;
class View;
struct Material;

// One held mesh: what its runs need from the moment it was drawn.
struct QueuedMesh {
    Plane* mesh;
    Material* materials;
    // Node 0's world matrix at the mesh's draw: the device's world, or for a
    // baked mesh (world mode 1, drawn with the identity) the object matrix.
    D3DMATRIX world;
    u32 mesh_flags;
    u8 world_mode;
};

// One held run of primitives [cursor, end) of material `material`.
struct QueuedRun {
    u64 key;  // the state it sets: equal keys are drawn in a row
    i32 mesh;
    i32 cursor;
    i32 end;
    i32 material;
    u16 low;
    u16 high;
    u8 round;  // its place among its mesh's runs
};

class RunQueue {
public:
    // Rounds beyond this (a mesh of more runs) are not held: the mesh is
    // drawn at once.
    static constexpr i32 kRounds = 16;

    bool empty() const { return mesh_count == 0; }
    // A new held mesh, or null when the room cannot grow.
    QueuedMesh* add_mesh();
    // A new run of the last mesh added.
    QueuedRun* add_run() {
        if (run_count == run_room) grow_runs();
        QueuedRun* run = &runs[run_count++];
        run->mesh = mesh_count - 1;
        return run;
    }
    // Takes the last mesh added and its runs back out.
    void drop_last_mesh(i32 runs_before);
    i32 run_total() const { return run_count; }
    // Draws every held run by round, then by state, and empties the queue.
    void draw(View* view);
    void release();
    void grow_runs();

    // The room grows by doubling and is kept: a steady frame allocates nothing.
    QueuedMesh* meshes;
    i32 mesh_count;
    i32 mesh_room;
    QueuedRun* runs;
    // The runs in drawing order (indices into `runs`).
    i32* order;
    i32 run_count;
    i32 run_room;
};
