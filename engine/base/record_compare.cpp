/*
 * Orders record pointers by copying out each element's pointer, then the key it leads to.
 */
#include "engine/base/record_compare.h"

#include <cstring>

#include "engine/base/types.h"

namespace {

u32 first_field(const void* element) {
    const void* record;
    std::memcpy(&record, element, sizeof record);
    u32 key;
    std::memcpy(&key, record, sizeof key);
    return key;
}

}  // namespace

int compare_record_key(const void* a, const void* b) {
    u32 ka = first_field(a);
    u32 kb = first_field(b);
    // A subtraction would wrap: 0 minus 0xFFFFFFFF gives 1, not a negative.
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

int compare_record_key_alt(const void* a, const void* b) { return compare_record_key(a, b); }
