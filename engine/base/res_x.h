#pragma once
// The resource container with short names: a 16-bit item count (at most
// 32767 items) and 13-byte index records of a 9-byte name and a u32 offset.
// Game sets (*.SET) and some *.RES files use it. Everything else is as for
// ResLX (res_lx.h).
#include "engine/base/res_lx.h"

#pragma pack(push, 1)
struct ResXIndex {
    char name[9];
    u32 offset;
};
#pragma pack(pop)
static_assert(sizeof(ResXIndex) == 13, "a ResX index record is 13 bytes");

class ResX : public ResIndexed {
public:
    ResX() : ResIndexed(2, 9, &ResX::compare_names) {}

    // Null outside 1..N.
    ResXIndex* get_index_record(i32 n) { return reinterpret_cast<ResXIndex*>(index_record(n)); }
    ResX* seek_by_name(const char* name, i32* size);
    ResX* seek_item(i32 n, i32* size);

    static int compare_names(const void* a, const void* b);
};
