/*
 * Gives the short-name container its seeks and its sort order; ResIndexed does the opening,
 * searching and reading, and sorts through the compare_names pointer passed at construction.
 */
#include "engine/base/res_x.h"

#include <cstring>

ResX* ResX::seek_by_name(const char* name, i32* size) { return seek_to(find(name), size) ? this : nullptr; }

ResX* ResX::seek_item(i32 n, i32* size) { return seek_to(n, size) ? this : nullptr; }

int ResX::compare_names(const void* a, const void* b) {
    const auto* ra = static_cast<const ResXIndex*>(a);
    const auto* rb = static_cast<const ResXIndex*>(b);
    int c = std::strcmp(ra->name, rb->name);
    if (c) return c;
    return ra->offset < rb->offset ? -1 : ra->offset > rb->offset ? 1 : 0;
}
