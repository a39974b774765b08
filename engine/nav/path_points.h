#pragma once
// The way points in which the path graph's way-point route hands over its
// result: positions to walk through, 0-based, some marked to stay in place.
// Straightening drops the points a traveller can skip by walking straight
// from an earlier point to a later one, each shortcut checked with the
// graph's straight-run probe. Beside it, a list of 32-byte records that can
// be copied and assigned.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "platform/d3d9types.h"

class PathNodes;

struct PathPoint {
    D3DVECTOR position;
    i32 point_type;  // nonzero: straightening keeps the point
    i32 extra;       // carried along for the owner
};
static_assert(sizeof(PathPoint) == 20, "a way point is saved as 20 bytes");

class PathPoints : public DynArray {
public:
    static constexpr i32 kGrowStep = 16;
    // Gives up on an anchor after this many failed shortcuts.
    static constexpr i32 kMostFailedShortcuts = 5;

    PathPoints() { init(i32(sizeof(PathPoint)), kGrowStep, 0); }

    void add(float x, float y, float z, i32 point_type, i32 extra);
    // n is 1-based; beyond the end the point is appended.
    void insert_at(float x, float y, float z, i32 point_type, i32 n, i32 extra);
    i32 last_index() const { return count > 0 ? count - 1 : 0; }
    PathPoint* get(i32 i) const;
    void remove(i32 i) {
        if (i >= 0) DynArray::remove(i + 1);
    }
    PathPoint* last() const { return count > 0 ? get(count - 1) : nullptr; }
    // Only on a list of more than one point.
    void set_last(const D3DVECTOR& position, i32 point_type);
    bool save(File& file) const { return write_file(file); }
    bool load(File& file) { return read_file(file); }
    void straighten(PathNodes& graph, float radius, i32 first);

private:
    // The probe says an agent of the radius walks straight from p to point q.
    bool shortcut_free(PathNodes& graph, float radius, const D3DVECTOR& p, i32 q) const;
    i32 type_of(i32 i) const { return get(i)->point_type; }
};

class PathRecordList : public DynArray {
public:
    static constexpr i32 kRecordBytes = 32;
    static constexpr i32 kGrowStep = 30;

    PathRecordList() { init(); }
    PathRecordList(const PathRecordList& other) : DynArray() { copy_from(other); }
    PathRecordList& operator=(const PathRecordList& other) {
        if (this != &other) assign(other);
        return *this;
    }

    void init() { DynArray::init(kRecordBytes, kGrowStep, 0); }
    void copy_from(const PathRecordList& other);
    void assign(const PathRecordList& other);
};
