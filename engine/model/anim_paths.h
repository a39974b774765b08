#pragma once
// The three files of one animation (source, cache and bone data share the
// base path folder + name) and the rule that picks the cache over the
// source, shared by the one-call and the background loads.
#include <cstdio>

struct AnimPaths {
    static constexpr int kPathSize = 261;
    char source[kPathSize], cache[kPathSize], bones[kPathSize];
    // False when a path was cut.
    bool fits;
    AnimPaths(const char* folder, const char* name) {
        fits = compose(source, folder, name, ".AM2") & compose(cache, folder, name, ".AMT") &
               compose(bones, folder, name, ".AM3");
    }

private:
    // A path longer than the system's 260 characters is cut: no file has
    // such a name, so the load reports the cut path as missing.
    static bool compose(char (&out)[kPathSize], const char* folder, const char* name, const char* extension) {
        return std::snprintf(out, kPathSize, "%s%s%s", folder, name, extension) < kPathSize;
    }
};

// The cache is current when it is newer than the source and the bone data
// is absent or older than it.
bool anim_cache_is_current(const AnimPaths& paths);
