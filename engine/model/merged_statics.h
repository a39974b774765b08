#pragma once
// MergedStatics: the actors of one scene group that never move (a city
// block's road pieces, lamp posts and fixed decor), their meshes copied once
// into world space as a few shared meshes, so that a frame draws a run of
// neighbouring actors of one material in one call instead of one call an
// actor. Each actor stays in the group's chain and is culled as before; only
// an actor that is drawn exactly as its own mesh would draw it (in place,
// unfaded, unrecoloured, its materials as they were merged or alike) is
// taken from the merged copy, every other one draws itself. An actor that
// leaves the group is forgotten: its copy is never drawn again, but its
// place is kept for an actor laid there alike (a guest's cutlery lifted and
// laid again); one that joins is added to the copy as it stands.
#include "engine/base/types.h"
#include "platform/d3d9types.h"

class Actor;
class ActorDef;
class Plane;
class SceneGroup;
class View;
struct Material;

class MergedStatics {
public:
    // Pieces of at most 65,535 vertices and triangles each (16-bit indices).
    static constexpr i32 kMaxPieces = 8;
    static constexpr i32 kMaxSlots = 16;
    static constexpr i32 kMaxMembers = 512;

    // Whether `actor` may be merged: a single static mesh of a kind placed
    // by its root node, opaque, without animations or per-draw effects, and
    // ready to draw (a lower level of detail, when a view picks one, is
    // drawn by the actor itself).
    static bool mergeable(const Actor* actor);
    // Merges the group's flagged actors that are mergeable now (none left
    // out for lack of room). Returns the number merged.
    i32 build(SceneGroup* group);
    // Adds the group's mergeable actors that are not members yet to the
    // copy as it stands, the places of members that left kept for the next
    // actor laid there to adopt. False when there is no copy, no room, or
    // more places left than members (the copy is then made anew, which
    // drops them); nothing is drawn from the copy until it is made again.
    bool append(SceneGroup* group);
    void free();

    // The frame's marks: forgotten before a chain is walked, set for each
    // culled-in member that the copy may stand for.
    void clear_marks();
    bool take(Actor* actor, View* view);
    // A member the cull left out, marked to be asked at the draw whether it
    // lies wholly outside the view's sides (its copy then draws nothing, so
    // a run may pass over it). Asked only where a run would pass over it to
    // a taken neighbour: most left-out members lie past every taken one. The
    // chain walk and the draw see the same frame (nothing between them moves
    // or changes a member). True when marked.
    bool bridge(Actor* actor);
    // The marked members' triangles, a call per run of neighbours alike.
    void draw(View* view, i32 pass);
    // The member leaves: its copy is never drawn again.
    void forget(i32 slot);
    // Whether a member's mesh may have changed its geometry since the copy
    // last looked (one count for every merged mesh), and the look: a member
    // whose geometry changed (an item lit again) has its place written again
    // from it, or leaves the copy to join again as it is now.
    bool edits_unseen() const;
    void follow_edits();
    // A mergeable actor that joined after the copy was made takes the place
    // of a member of its kind that left: as it is when that member's copy is
    // bit for bit what the actor's own would be (the same vertices moved by
    // its world, the same triangles of the same materials: a guest's cutlery
    // laid again where it was lifted), else with its vertices written again
    // where their triangles are the actor's own (cutlery laid at another
    // place). True when it did; otherwise it must be added to the copy.
    bool adopt(Actor* actor);

    i32 member_count() const { return count; }
    i32 piece_count() const { return pieces; }
    Plane* piece(i32 n) const { return n >= 0 && n < pieces ? meshes[n] : nullptr; }

private:
    struct Span {
        u16 first;  // triangles of the member's piece, in the slot's run
        u16 end;
        i8 local;  // the member's own material index, -1: none
    };
    struct Member {
        Actor* actor;
        const ActorDef* def;
        const Plane* mesh;
        D3DMATRIX world;
        u8 piece;
        u8 flags_a, flags_b, daylit;
        u32 color;
        u32 stencil_mark;
        // Its vertices in the piece (in what was the record's padding: a
        // piece holds at most 65,535).
        u16 first_vertex;
        u16 vertex_count;
        // Its mesh's last geometry change when copied: the copy is stale once it moves.
        u32 geometry_edits;
    };
    bool place(Actor* actor);
    // Room for `wanted` members in the records, grown from what is there.
    void reserve_members(i32 wanted);
    // Piece n's triangles sorted by material, members in order within each,
    // and its members' spans made offsets from their runs' starts.
    void settle_piece(i32 n);
    // Where each of `mesh`'s materials goes in piece n (-1: a new merged
    // material, none shared by two of its own); answers the count of new ones.
    i32 map_materials(const Plane* piece, i32 n, const Plane* mesh, i32* map) const;
    struct SlotList {
        u8 piece;
        u8 slot;
        i32 first;  // in `entries`
        i32 count;
    };
    // Whether the member draws as it was merged, its geometry changes aside
    // (`follow_edits` looks at those).
    bool still_as_merged(const Member& m) const;
    // Whether member k, left out by the cull, is drawn as merged and lies
    // wholly outside one of the view's four sides.
    bool outside_sides(i32 k, View* view) const;
    // Whether the members left out in `in[from..to)` all lie outside the
    // view's sides, each asked once a frame (its mark then says).
    bool passes_over(const u16* in, i32 from, i32 to, View* view);
    // Whether the left member k's copy is what `actor`'s own mesh makes.
    bool holds_copy_of(i32 k, const Actor* actor) const;
    // The same for the mesh's state and triangles, its vertices aside.
    bool holds_triangles_of(i32 k, const Actor* actor) const;
    // Member k's vertices written again in its place from its mesh as it is
    // now (an item lit again), where its triangles are still those there.
    bool copy_again(i32 k);
    // The left member k's record made the joining actor's.
    void take_place(i32 k, Actor* actor);
    // The mesh and its data mesh marked as copied: their geometry changes
    // are counted for `edits_unseen`.
    static void note_copied(Plane* mesh);
    // The lists of members with triangles in each merged material, in
    // member order, the materials ordered by their device state.
    void list_slots();

    Plane* meshes[kMaxPieces] = {};
    // Which model's material each merged material holds: its data mesh and
    // its material there.
    const Plane* slot_data[kMaxPieces][kMaxSlots] = {};
    i8 slot_local[kMaxPieces][kMaxSlots] = {};
    i32 pieces = 0;
    Member* members = nullptr;
    Span* spans = nullptr;  // count x kMaxSlots
    // Both below 0: a run's walk passes over either until a taken member.
    static constexpr i8 kBridge = -1;
    static constexpr i8 kLeftOut = -2;
    // Per member in this chain walk: 0 not taken, kLeftOut left out by the
    // cull and not asked yet, kBridge asked and outside the view's sides,
    // else the receiver level + 1.
    i8* marks = nullptr;
    u16* entries = nullptr;
    SlotList slot_lists[kMaxPieces * kMaxSlots] = {};
    i32 slot_list_count = 0;
    i32 count = 0;
    i32 capacity = 0;
    u8 any_marked = 0;
    u32 seen_edits = 0;
};
