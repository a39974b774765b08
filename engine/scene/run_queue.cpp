// RunQueue: holding a group's opaque runs and drawing them by round and
// state (see run_queue.h).
#include "engine/scene/run_queue.h"

#include "engine/base/mem.h"
#include "engine/scene/plane.h"

namespace {

constexpr i32 kFirstRoom = 32;

template <typename T>
void grow(T*& block, i32 room) {
    block = static_cast<T*>(MEM_RESIZE(block, room * i32(sizeof(T))));
}

template <typename T>
void free_room(T*& block) {
    if (block) MEM_DEL(block);
    block = nullptr;
}

}  // namespace

QueuedMesh* RunQueue::add_mesh() {
    if (mesh_count == mesh_room) {
        mesh_room = mesh_room ? mesh_room * 2 : kFirstRoom;
        grow(meshes, mesh_room);
    }
    return &meshes[mesh_count++];
}

void RunQueue::grow_runs() {
    run_room = run_room ? run_room * 2 : kFirstRoom;
    grow(runs, run_room);
    grow(order, run_room);
}

void RunQueue::drop_last_mesh(i32 runs_before) {
    --mesh_count;
    run_count = runs_before;
}

void RunQueue::draw(View* view) {
    if (mesh_count == 0) return;
    // By round (a counting sort, so that each round keeps the chain's order),
    // then within a round by key, stably: the runs of one state arrive
    // mostly together already, so the insertion moves little.
    i32 starts[kRounds + 1] = {};
    for (i32 i = 0; i < run_count; ++i) ++starts[runs[i].round + 1];
    for (i32 r = 0; r < kRounds; ++r) starts[r + 1] += starts[r];
    i32 next[kRounds];
    for (i32 r = 0; r < kRounds; ++r) next[r] = starts[r];
    for (i32 i = 0; i < run_count; ++i) order[next[runs[i].round]++] = i;
    for (i32 r = 0; r < kRounds; ++r) {
        for (i32 i = starts[r] + 1; i < starts[r + 1]; ++i) {
            const i32 moving = order[i];
            const u64 key = runs[moving].key;
            i32 j = i;
            for (; j > starts[r] && runs[order[j - 1]].key > key; --j) order[j] = order[j - 1];
            order[j] = moving;
        }
    }

    const QueuedMesh* bound = nullptr;
    const QueuedRun* previous = nullptr;
    for (i32 i = 0; i < run_count; ++i) {
        const QueuedRun& run = runs[order[i]];
        const QueuedMesh& held = meshes[run.mesh];
        if (&held != bound) {
            if (bound) bound->mesh->end_held_runs();
            held.mesh->begin_held_runs(view, held);
            bound = &held;
        }
        held.mesh->draw_held_run(view, held, run, previous ? &meshes[previous->mesh] : nullptr, previous);
        previous = &run;
    }
    if (bound) bound->mesh->end_held_runs();
    for (i32 m = 0; m < mesh_count; ++m) meshes[m].mesh->run_held = 0;
    mesh_count = 0;
    run_count = 0;
}

void RunQueue::release() {
    free_room(meshes);
    free_room(runs);
    free_room(order);
    mesh_count = mesh_room = run_count = run_room = 0;
}
