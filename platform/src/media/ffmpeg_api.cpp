// Opens the FFmpeg libraries and fills the function table on first use.
// The outcome is kept for the rest of the process: a missing runtime is
// looked for once and reported once. Only a test may ask for the load to
// be done again (and have it find a library missing).
#include "ffmpeg_api.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/media.h"

namespace plat {
namespace {

#define VANTRELLO_STRINGIFY_(x) #x
#define VANTRELLO_STRINGIFY(x) VANTRELLO_STRINGIFY_(x)

enum Library {
#define VANTRELLO_FFMPEG_ENUM(library, major) library,
    VANTRELLO_FFMPEG_LIBRARIES(VANTRELLO_FFMPEG_ENUM)
#undef VANTRELLO_FFMPEG_ENUM
        kLibraryCount
};

// The sonames of the versions the headers describe: "libavformat.so.59"...
constexpr const char* kSonames[kLibraryCount] = {
#define VANTRELLO_FFMPEG_SONAME(library, major) "lib" #library ".so." VANTRELLO_STRINGIFY(major),
    VANTRELLO_FFMPEG_LIBRARIES(VANTRELLO_FFMPEG_SONAME)
#undef VANTRELLO_FFMPEG_SONAME
};

// What a test's simulated missing runtime appends to the last library's
// name, so that opening it fails as a missing file does.
constexpr const char* kMissingSuffix = ".missing";

enum State : int { kNotLoaded, kLoaded, kMissing };

std::mutex load_mutex;
std::atomic<int> load_state{kNotLoaded};
bool simulate_missing = false;  // under load_mutex
FfmpegApi table;

bool load(FfmpegApi* api) {
    void* handles[kLibraryCount] = {};
    const auto close_all = [&] {
        for (void* h : handles)
            if (h) dlclose(h);
    };
    for (int i = 0; i < kLibraryCount; ++i) {
        std::string name = kSonames[i];
        if (simulate_missing && i == kLibraryCount - 1) name += kMissingSuffix;
        handles[i] = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handles[i]) {
            const char* why = dlerror();
            std::fprintf(stderr, "Movie libraries: cannot load %s: %s\n", name.c_str(), why ? why : "not found");
            close_all();
            return false;
        }
    }
#define VANTRELLO_FFMPEG_LOOKUP(library, name)                                                      \
    api->name = reinterpret_cast<decltype(api->name)>(dlsym(handles[library], #name));              \
    if (!api->name) {                                                                               \
        std::fprintf(stderr, "Movie libraries: %s has no function %s\n", kSonames[library], #name); \
        close_all();                                                                                \
        return false;                                                                               \
    }
    VANTRELLO_FFMPEG_FUNCTIONS(VANTRELLO_FFMPEG_LOOKUP)
#undef VANTRELLO_FFMPEG_LOOKUP
    // The libraries stay open for the rest of the process. Their own
    // messages are kept quiet: the callers report failures in their words.
    api->av_log_set_level(AV_LOG_QUIET);
    return true;
}

}  // namespace

const FfmpegApi* ffmpeg_api() {
    int state = load_state.load(std::memory_order_acquire);
    if (state == kNotLoaded) {
        const std::lock_guard<std::mutex> lock(load_mutex);
        state = load_state.load(std::memory_order_relaxed);
        if (state == kNotLoaded) {
            // Filled aside: a failed load (in a test, after a good one)
            // leaves the table that readers still alive call through intact.
            FfmpegApi loaded;
            state = load(&loaded) ? kLoaded : kMissing;
            if (state == kLoaded) table = loaded;
            load_state.store(state, std::memory_order_release);
        }
    }
    return state == kLoaded ? &table : nullptr;
}

bool media_runtime_available() { return ffmpeg_api() != nullptr; }

void media_reload_for_test(bool runtime_missing) {
    const std::lock_guard<std::mutex> lock(load_mutex);
    simulate_missing = runtime_missing;
    load_state.store(kNotLoaded, std::memory_order_release);
}

}  // namespace plat
