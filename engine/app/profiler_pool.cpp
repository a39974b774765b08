/*
 * Builds the table that turns a cycle profiler's label id into its text. The engine's own texts
 * are added first and the application's after them, and since each text takes the next free index,
 * the order of adding decides the ids. The pool keeps its own copies and frees them when
 * destroyed.
 */
#include <cstdio>

#include "engine/app/profiler.h"
#include "engine/app/world_object.h"
#include "engine/base/mem.h"

namespace {

// The position in this list is the id passed to enter and leave, so inserting or moving a text
// shifts the ids after it.
const char* const kEngineLabels[] = {
    "Grand total",
    "total disp frame",
    "World view display",
    "View3D::render billboard",
    "View3D::render",
    "view3d render reflection",
    "Scene::render billboard",
    "Scene::render",
    "render sky box",
    "turn on light",
    "sort sector",
    "render all sector front to back",
    "render grouped primitive",
    "render sector",
    "render plane (wall)",
    "render plane (road)",
    "render plane (water)",
    "render plane (2D)",
    "render plane (actor)",
    "render plane (billboard)",
    "render plane (particles)",
    "render plane (others)",
    "render actors in sector",
    "disp actor (others)",
    "update bones for actor (others)",
    "update skins for actor (others)",
    "disp groupable actor",
    "flush groupable actor",
    "plane recalculate change",
    "plane render all triangle",
    "plane set material",
    "plane set stage",
    "plane set custom texture",
    "plane apply stage",
    "plane submit hardware skin",
    "plane draw primitives",
    "submit dynamic vertex",
    "submit dynamic index",
    "submit static vertex/index",
    "render all sector back to front",
    "sector sort actor",
    "draw shadow",
    "create shadow volume",
    "render shadow volume",
    "turn off light",
    "view3d render primitives",
    "view3d render actor",
    "view3d EndScene",
    "display optimization profile",
    "debug_display_top_bar",
    "view2d render",
    "minimap display",
    "mist display",
    "World activate sectors",
    "display dialog sys",
    "total detect",
    "detect dialog sys",
    "detect interface sys",
    "total process",
    "game process",
    "physics process",
    "physics check pass through",
    "physics get slope height",
    "find path",
    "find polygon",
    "collision detection process",
    "weather process",
    "cloud process",
    "mist process",
    "particle process",
    "particle emitter update",
    "particle event sequence update",
    "particle run event",
    "particle update",
    "particle add particle",
    "particle create particle",
    "particle reuse particle",
    "dynamic grass process",
    "generate grass",
    "grass merge grid planes",
    "change grass alpha",
    "minimap process",
    "modify light process",
    "modify item process",
    "process interface sys",
    "total sys yield",
    "flip (Awaiting GPU to render)",
    "dummy 1",
    "dummy 2",
    "dummy 3",
    "dummy 4",
};
// Keeps the list in step with kFirstAppLabel: with one text more or less, the application's labels
// would land on the wrong ids.
static_assert(sizeof(kEngineLabels) / sizeof(kEngineLabels[0]) == 91);

constexpr i32 kFirstAppLabel = 91;
constexpr i32 kLastAppLabel = 191;
constexpr i32 kGrowth = 16;

}  // namespace

// Frees the texts before the array that points to them.
CpuUsageIDPool::~CpuUsageIDPool() {
    for (i32 i = 0; i < count; ++i) MEM_DEL(names[i]);
    if (names) MEM_DEL(names);
    names = nullptr;
    count = capacity = 0;
}

// Expects an empty pool, as index and id agree only when counting starts at 0. The result is 91 +
// 101 = 192 labels, ids 0 to 191.
void CpuUsageIDPool::fill() {
    for (const char* text : kEngineLabels) add(text);
    for (i32 id = kFirstAppLabel; id <= kLastAppLabel; ++id) add(register_profile_labels(id));
    enabled = 1;
}

// Longer texts are cut to 50 characters and null becomes an empty text, so an id keeps its place
// even without a name. The text is copied and need not outlive the call.
void CpuUsageIDPool::add(const char* text) {
    if (count == capacity) {
        // Growing by 16, the 192 labels of fill take 12 resizes.
        i32 grown = capacity + kGrowth;
        names = static_cast<char**>(MEM_RESIZE(names, i32(sizeof(char*)) * grown));
        capacity = grown;
    }
    char* name = static_cast<char*>(MEM_ALLOC(kNameSize));
    std::snprintf(name, kNameSize, "%s", text ? text : "");
    names[count++] = name;
}

// The text belongs to the pool and lasts as long as it does. Adding more labels may move the array
// but not the texts.
const char* CpuUsageIDPool::get_item(i32 id) const {
    if (id < 0 || id >= count) return "";
    return names[id];
}
