#pragma once
// A route on the walk mesh: an origin and way points up to the destination.
// Each way point keeps the portal (the polygon edge) it lies on, so the
// smoothing can slide it along. Entries are stored from the destination back
// toward the origin: stored entry 1 is the destination, and way point i
// (1..count) is stored entry count - i + 1; way point 0 is the origin.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

struct WayPoint {
    float point[3];
    i32 portal_a[3];  // the end on the mover's left as it crosses toward the destination
    i32 portal_b[3];
};
static_assert(sizeof(WayPoint) == 36, "a way point is packed as 36 bytes");

class WayPointList {
public:
    static constexpr i32 kGrowStep = 16;
    static constexpr i32 kPackedHeader = 4;

    WayPointList() { init(); }
    ~WayPointList() { entries.release(); }
    WayPointList(const WayPointList&) = delete;
    WayPointList& operator=(const WayPointList&) = delete;

    void init();
    void copy(const WayPointList& other);
    void assign(const WayPointList& other);
    void reset(i32 sx, i32 sy, i32 sz, i32 gx, i32 gy, i32 gz);
    void reset_f(float sx, float sy, float sz, float gx, float gy, float gz);
    void set_destination(i32 x, i32 y, i32 z);
    void add_portal(i32 ax, i32 ay, i32 az, i32 bx, i32 by, i32 bz);
    void append(const WayPoint& w);
    void push_destination(const WayPoint& w);
    i32 count() const { return entries.count; }
    WayPoint* get(i32 i);
    const WayPoint* get(i32 i) const { return const_cast<WayPointList*>(this)->get(i); }
    WayPoint* destination() { return entries.count ? static_cast<WayPoint*>(entries.get(1)) : nullptr; }
    // Empties the list, keeping its storage and its origin.
    void empty() { entries.clear(false); }
    // Removes way point i (1..count).
    void remove(i32 i) { entries.remove(entries.count - i + 1); }
    void translate(float dx, float dy, float dz);
    void scale(float s, float sz);
    // Size of the packed form; written when the record is not null.
    i32 write_packed(void* record) const;
    // Rebuilds the list from a packed form of `size` bytes; answers the bytes
    // read, or 0 (list emptied) for a record that is cut off or malformed.
    i32 read_packed(const void* record, i32 size);
    void smooth(float radius, float offset, float band, float unused);

    DynArray entries;
    WayPoint origin;
};
