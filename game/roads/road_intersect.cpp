/*
 * Runs the light phases of junctions and keeps the list that owns them. A junction holds numbered
 * sets of light ids and borrowed pointers to path links; update takes it through open, changing
 * and clearing, writing pass states to the links and light states to the lights. Junctions come
 * either from road pieces as they are built or from the links of a finished graph through rebuild,
 * and their set numbers and light ids are filled in afterwards. Saved states name junctions by id,
 * so they can be read only once those exist.
 */
#include "game/roads/road_intersect.h"

#include <cstdio>
#include <cstring>

#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/nav/bounded_reader.h"
#include "engine/nav/path_nodes.h"
#include "game/res/road_arrays.h"
#include "game/roads/traffic_light.h"

// Has to precede the other set calls, which ignore a k outside the current count. The new sets
// start zeroed.
void RoadIntersect::set_set_count(i32 n) {
    if (sets) MEM_DEL(sets);
    sets = nullptr;
    set_count = 0;
    if (n <= 0) return;
    sets = static_cast<RoadLightSet*>(MEM_ALLOC_ZERO(n * i32(sizeof(RoadLightSet))));
    set_count = n;
}

void RoadIntersect::set_set_number(i32 k, i32 number) {
    if (k >= 0 && k < set_count) sets[k].set_number = number;
}

void RoadIntersect::set_light_count(i32 k, i32 n) {
    if (k < 0 || k >= set_count) return;
    RoadLightSet& s = sets[k];
    if (s.light_ids) MEM_DEL(s.light_ids);
    s.light_ids = nullptr;
    s.light_count = 0;
    if (n <= 0) return;
    s.light_ids = static_cast<i32*>(MEM_ALLOC_ZERO(n * 4));
    s.light_count = n;
}

void RoadIntersect::set_light(i32 k, i32 j, i32 light_id) {
    if (k >= 0 && k < set_count && j >= 0 && j < sets[k].light_count) sets[k].light_ids[j] = light_id;
}

i32 RoadIntersect::add_link(PathLink* link) {
    if (link_count == link_capacity) {
        links = grow_array(links, link_count, link_capacity + kLinkGrowStep);
        link_capacity += kLinkGrowStep;
    }
    // Only the pointer is kept, so the link must stay at its address for as long as the junction
    // uses it.
    links[link_count++] = link;
    return link_count;
}

void RoadIntersect::show_set(i32 number, i32 state) const {
    for (i32 k = 0; k < set_count; ++k) {
        if (sets[k].set_number != number) continue;
        for (i32 j = 0; j < sets[k].light_count; ++j)
            if (TrafficLight2* light = traffic_light_array.get(sets[k].light_ids[j]))
                traffic_light_update(light, state);
        return;
    }
}

// Following leads from a link's end node to the links of its group that start there. A link takes
// the state before its followers are visited, and links already in that state are passed over, so
// a ring 1-2, 2-3, 3-1 ends back at the first link.
void RoadIntersect::set_link_state(PathLink* link, u8 state, bool follow) {
    link->pass_state = state;
    if (!follow) return;
    for (i32 i = 0; i < link_count; ++i) {
        PathLink* p = links[i];
        if (p->light_group != kLightGroupFree && p->light_group == link->light_group && p->node_a == link->node_b &&
            p->pass_state != state)
            set_link_state(p, state, true);
    }
}

void RoadIntersect::update(u32 now) {
    if (set_count <= 0) return;
    switch (phase_state) {
    case PHASE_OPEN:
        // Unsigned subtraction survives a wrap of the clock: a start of 4294967000 and a now of
        // 200 give 496.
        if (now - phase_start < kOpenMs) return;
        // From here on phase names the incoming set while the others close. Three sets run 0, 1,
        // 2, 0; a single set follows itself and is not closed.
        if (++phase >= set_count) phase = 0;
        phase_start = now;
        phase_state = PHASE_CHANGING;
        break;
    case PHASE_CHANGING:
        if (now - phase_start < kChangeOverMs) return;
        phase_start = now;
        phase_state = PHASE_CLEARING;
        break;
    // Clearing has no timer: it is tried again on each update until the way is empty.
    default: break;
    }
    if (phase < 0 || phase >= set_count) phase = 0;
    const i32 open = sets[phase].set_number;
    // Per set number 1..5: -1 unchanged, else the light state to show.
    i32 shown[kLastSet + 1] = {-1, -1, -1, -1, -1, -1};
    // States are collected and shown once at the end, so a later mark replaces an earlier one and
    // a set gets only its final state.
    auto mark = [&shown](i32 group, i32 state) {
        if (group >= kFirstSet && group <= kLastSet) shown[group] = state;
    };
    auto closed_group = [open](const PathLink* p) {
        return p->light_group != kLightGroupFree && p->light_group != open;
    };
    if (phase_state == PHASE_CHANGING) {
        for (i32 i = 0; i < link_count; ++i) {
            if (!closed_group(links[i])) continue;
            links[i]->pass_state = kPassClosing;
            mark(links[i]->light_group, LIGHT_AMBER);
        }
    } else if (phase_state == PHASE_CLEARING) {
        for (i32 i = 0; i < link_count; ++i) {
            if (!closed_group(links[i])) continue;
            links[i]->pass_state = kPassClosed;
            mark(links[i]->light_group, LIGHT_RED);
        }
        bool clear = true;
        // Occupied links, and those following them in their group, go back from closed to closing,
        // and their lights from red to amber. The loop above closes them again on the next update,
        // so a link left empty stays closed.
        for (i32 i = 0; i < link_count; ++i) {
            if (!closed_group(links[i]) || links[i]->occupants == 0) continue;
            set_link_state(links[i], kPassClosing, true);
            mark(links[i]->light_group, LIGHT_AMBER);
            clear = false;
        }
        // The incoming set opens only when no link of another controlled group is occupied. Its
        // open time counts from here, however long the clearing took.
        if (clear) {
            for (i32 i = 0; i < link_count; ++i)
                if (links[i]->light_group == open) links[i]->pass_state = kPassOpen;
            mark(open, LIGHT_GREEN);
            phase_start = now;
            phase_state = PHASE_OPEN;
        }
    }
    for (i32 s = kFirstSet; s <= kLastSet; ++s)
        if (shown[s] >= 0) show_set(s, shown[s]);
}

void RoadIntersect::deinit() {
    if (links) MEM_DEL(links);
    links = nullptr;
    link_count = link_capacity = 0;
    // The light ids hang on the sets, so they are freed before the set array. Of the links only
    // the array of pointers goes.
    for (i32 k = 0; k < set_count; ++k)
        if (sets[k].light_ids) MEM_DEL(sets[k].light_ids);
    if (sets) MEM_DEL(sets);
    sets = nullptr;
    set_count = 0;
}

// The elements are pointers, so a junction keeps its address when the array grows.
void RoadIntersectList::init(DynArrayB& array) { array.init(i32(sizeof(RoadIntersect*)), kGrowStep, kReuseDelay, 0); }

RoadIntersect* RoadIntersectList::get(i32 index) const {
    if (index < 1 || index > array.count) return nullptr;
    return *static_cast<RoadIntersect**>(array.get(index));
}

i32 RoadIntersectList::add() {
    // No constructor runs; zeroed memory is the starting state, with null arrays and zero counts.
    auto* junction = static_cast<RoadIntersect*>(MEM_ALLOC_ZERO(i32(sizeof(RoadIntersect))));
    const i32 index = array.add(&junction);
    junction->id = index;
    return index;
}

void RoadIntersectList::remove(i32 index) {
    RoadIntersect* junction = get(index);
    if (!junction) return;
    junction->deinit();
    MEM_DEL(junction);
    array.remove(index);
}

void RoadIntersectList::clear() {
    // Counting down keeps the indices still to be visited valid while entries are removed.
    for (i32 index = array.count; index >= 1; --index) remove(index);
    array.clear(false);
}

void RoadIntersectList::free() {
    clear();
    array.clear(true);
}

void RoadIntersectList::rebuild(PathNodes* graph) {
    clear();
    if (!graph) return;
    RoadIntersect* current = nullptr;
    for (i32 n = 1; n <= graph->link_count(); ++n) {
        PathLink* link = graph->get_link(n);
        if (!link || link->junction_key == 0) continue;
        if (link->light_group != kLightGroupFree) link->pass_state = kPassClosed;
        // Links of one junction must follow one another in the graph: keys 4, 4, 0, 4, 7 make two
        // junctions, but 4, 7, 4 would make three. The set count is taken from the first link.
        if (!current || current->key != link->junction_key) {
            current = get(add());
            current->key = link->junction_key;
            current->set_set_count(link->junction_sets);
        }
        current->add_link(link);
    }
}

void RoadIntersectList::update_all(u32 now) {
    for (i32 index = array.count; index >= 1; --index)
        if (RoadIntersect* junction = get(index)) junction->update(now);
}

// Links keep their stored keys through a rebuild while junctions are numbered afresh, so a key
// need not equal the index returned here.
i32 RoadIntersectList::find_by_key(i32 key) const {
    for (i32 index = 1; index <= array.count; ++index)
        if (RoadIntersect* junction = get(index); junction && junction->key == key) return index;
    return 0;
}

bool RoadIntersectList::write_states(File& file) const {
    i32 live = 0;
    for (i32 index = 1; index <= array.count; ++index) live += get(index) ? 1 : 0;
    bool ok = file.write_long(live);
    for (i32 index = array.count; index >= 1; --index) {
        const RoadIntersect* j = get(index);
        if (!j) continue;
        // Each entry carries its id, so the reader does not depend on the order. After the first
        // failed write ok stays false and nothing more is written.
        ok = ok && file.write_long(j->id) && file.write_long(j->phase) && file.write_long(i32(j->phase_start));
        ok = ok && file.write(&j->phase_state, 1);
    }
    return ok;
}

bool RoadIntersectList::read_states(FileMem& source) {
    BoundedReader in(source, "Junction states");
    const i32 n = in.count(kStateBytes);
    for (i32 k = 0; k < n && in.ok; ++k) {
        const i32 id = in.value();
        const i32 phase = in.value();
        const u32 start = u32(in.value());
        u8 state = 0;
        in.block(&state, 1);
        if (!in.ok) break;
        RoadIntersect* j = get(id);
        if (!j) return in.fail("a junction state names no junction") != 0;
        // A junction without sets (its links named none) only has phase 0.
        const i32 phases = j->set_count > 0 ? j->set_count : 1;
        if (phase < 0 || phase >= phases || state > RoadIntersect::PHASE_CLEARING)
            return in.fail("a junction's phase lies outside its sets") != 0;
        // Assigned only after the whole entry has passed its checks, so a bad entry leaves its
        // junction unchanged. Entries read before it stay applied.
        j->phase = phase;
        j->phase_start = start;
        j->phase_state = state;
    }
    return in.ok;
}
