#pragma once
// The three files of one animation (source, cache and bone data share the
// base path folder + name) and the rule that picks the cache over the
// source, shared by the one-call and the background loads.
#include <cstdio>

struct AnimPaths {
    char source[261], cache[261], bones[261];
    AnimPaths(const char* folder, const char* name) {
        std::snprintf(source, sizeof(source), "%s%s.AM2", folder, name);
        std::snprintf(cache, sizeof(cache), "%s%s.AMT", folder, name);
        std::snprintf(bones, sizeof(bones), "%s%s.AM3", folder, name);
    }
};

// The cache is current when it is newer than the source and the bone data
// is absent or older than it.
bool anim_cache_is_current(const AnimPaths& paths);
