// Clips: named sequences of the animation sequence set that chain a unit's
// animations, branch at random, repeat blocks, hand the unit props and start
// animations on a performer's stage props. A clip runs as ORDER_CUSTOM, one step each time
// an animation of it has played through. A step that passes 100 blocks
// without reaching an animation stops where it is, so that a clip looping
// over labels alone cannot hang the game.
#include <cstring>

#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/interior/item.h"
#include "game/res/anim_sequence.h"
#include "game/res/animation_res.h"
#include "game/units/unit_perform.h"

namespace {

// Walks a unit through a clip by number: clip_sequence, clip_block and clip_element name a group,
// statement and entry that are looked up in cust_anim_res at each use. play_clip puts them on the
// first entry, rebuilds the repeat counters and issues the order. The order's start and process
// then pair clip_step, which carries out props, jumps and repeats until it lands on an animation,
// with clip_check, which turns that position into a unit action. Block and element both 0 mean the
// clip has ended. finish_clip runs the same pair without waiting for animations to play.
constexpr i32 kMaxPasses = 100;

SequenceEntry* first_entry(const SequenceStatement* block) { return block ? block->get_entry(1) : nullptr; }

}  // namespace

// Takes one weight off the remainder and picks that choice once the remainder is at most r. With
// weights 30 and 70 the remainder starts at 100: r = 80 picks the first (70 < 81), while r = 69
// passes it (70 < 70 fails) and picks the second (0 < 70). So 70..99 gives the first and 0..69 the
// second.
bool goto_step(i32& weight_left, i32 weight, i32 r) {
    weight_left -= weight;
    return weight_left < r + 1;
}

void Unit::free_clip_counters() {
    if (clip_counters) MEM_DEL(clip_counters);
    clip_counters = nullptr;
    clip_counter_count = 0;
}

void Unit::add_clip_counter(i16 block, i16 repeats) {
    const size_t n = size_t(clip_counter_count + 1) * sizeof(ClipCounter);
    clip_counters = static_cast<ClipCounter*>(clip_counters ? MEM_RESIZE(clip_counters, n) : MEM_ALLOC(n));
    clip_counters[clip_counter_count] = ClipCounter{block, repeats};
    ++clip_counter_count;
}

ClipCounter* Unit::get_clip_counter(i32 n) const {
    return n >= 1 && n <= clip_counter_count ? &clip_counters[n - 1] : nullptr;
}

ClipCounter* Unit::find_clip_counter(i16 block) const {
    for (i32 n = clip_counter_count; n >= 1; --n)
        if (clip_counters[n - 1].block == block) return &clip_counters[n - 1];
    return nullptr;
}

// Counters are spent as a clip runs, so each start rebuilds them from the group; an unknown
// sequence leaves none.
void Unit::reset_clip_counters() {
    free_clip_counters();
    const SequenceGroup* group = cust_anim_res.get(clip_sequence);
    for (i32 i = group ? group->statements.count : 0; i >= 1; --i) {
        const SequenceStatement* s = group->get_statement(i);
        if (s && s->goto_count()) add_clip_counter(s->number, *s->goto_count());
    }
}

void Unit::play_clip(i32 sequence) {
    const SequenceGroup* group = cust_anim_res.get(sequence);
    clip_sequence = group ? group->number : 0;
    clip_block = clip_element = 0;
    reset_clip_counters();
    if (group) {
        const SequenceStatement* first = group->get_statement(1);
        clip_block = first ? first->number : 0;
        const SequenceEntry* e = first_entry(first);
        clip_element = e ? e->number : 0;
    }
    // Issued for an unknown sequence too: its position is 0/0, so the order's start sets the idle
    // action at once.
    issue_order(UnitOrder::set(ORDER_CUSTOM, 0, 0, 0, 0));
}

const char* Unit::get_clip_pose_name() const {
    const SequenceEntry* e = clip_element ? cust_anim_res.get_entry(clip_element) : nullptr;
    if (!e) return nullptr;
    if (e->sequence_animation()) return e->sequence_animation();
    return e->stop_animation();
}

namespace {

const SequenceEntry* entry_after(const SequenceEntry* e) {
    return e && e->next ? cust_anim_res.get_entry(e->next) : nullptr;
}

}  // namespace

// Follows the statement's next link, not the group's list order. An empty block leaves clip_block
// set with element 0, which clip_step passes over.
void Unit::clip_next_block() {
    const SequenceStatement* s = clip_block ? cust_anim_res.get_statement(clip_block) : nullptr;
    const SequenceStatement* n = s && s->next ? cust_anim_res.get_statement(s->next) : nullptr;
    clip_block = n ? n->number : 0;
    const SequenceEntry* e = first_entry(n);
    clip_element = e ? e->number : 0;
}

void Unit::clip_next_element() {
    const SequenceEntry* e = clip_element ? cust_anim_res.get_entry(clip_element) : nullptr;
    if (e && e->next)
        clip_element = e->next;
    else
        clip_next_block();
}

// Runs for each clip_step pass that lands in a counted block. With repeats 2, two passes stay in
// the block, leaving 1 and then 0, and the third moves on to the next block.
void Unit::clip_repeat_block() {
    ClipCounter* counter = find_clip_counter(clip_block);
    if (!counter) return;
    // A spent counter passes the block; a negative one repeats it for ever.
    if (counter->repeats == 0)
        clip_next_block();
    else if (counter->repeats > 0)
        --counter->repeats;
}

bool Unit::clip_goto() {
    const SequenceStatement* block = cust_anim_res.get_statement(clip_block);
    const SequenceEntry* e = cust_anim_res.get_entry(clip_element);
    // Weighted choice among this block's Goto elements.
    i32 total = 0;
    const SequenceEntry* last = e;
    for (const SequenceEntry* g = e; g && g->kind == SEQ_GOTO; g = entry_after(g)) {
        total += g->goto_choice()->weight;
        last = g;
    }
    const i32 r = misc.random(total);
    i32 w = total;
    const SequenceEntry* chosen = nullptr;
    for (const SequenceEntry* g = first_entry(block); g; g = entry_after(g)) {
        if (g->kind != SEQ_GOTO) continue;
        if (goto_step(w, g->goto_choice()->weight, r)) {
            chosen = g;
            break;
        }
    }
    // Set before the label search, so that when no label matches the next advance leaves the whole
    // run of Goto elements.
    clip_element = last->number;
    const SequenceGroup* group = cust_anim_res.get(clip_sequence);
    // Searched from the end: of two blocks with the same label, the later one is taken.
    for (i32 i = group && chosen ? group->statements.count : 0; i >= 1; --i) {
        const SequenceStatement* s = group->get_statement(i);
        const char* label = s ? s->label_name() : nullptr;
        if (label && std::strcmp(label, chosen->goto_choice()->label) == 0) {
            clip_block = s->number;
            const SequenceEntry* f = first_entry(s);
            clip_element = f ? f->number : 0;
            return true;
        }
    }
    // No such label: the clip goes on after the Goto elements.
    return false;
}

void Unit::clip_set_items() {
    for (const SequenceEntry* g = cust_anim_res.get_entry(clip_element); g && g->kind == SEQ_SET_ITEM;
         g = entry_after(g)) {
        const SeqSetItem* set = g->set_item();
        attach_named_prop(set->item, char(set->slot), set->number, nullptr, false, nullptr);
        // Stays on the last entry handled, because the next pass of clip_step advances before it
        // looks; the other prop runs below do the same.
        clip_element = g->number;
    }
}

void Unit::clip_unset_items() {
    for (const SequenceEntry* g = cust_anim_res.get_entry(clip_element); g && g->kind == SEQ_UNSET_ITEM;
         g = entry_after(g)) {
        const SeqUnsetItem* unset = g->unset_item();
        release_hand_props(char(unset->slot), unset->number, false);
        clip_element = g->number;
    }
}

void Unit::clip_item_sequences() {
    for (const SequenceEntry* g = cust_anim_res.get_entry(clip_element); g && g->kind == SEQ_ITEM_SEQUENCE;
         g = entry_after(g)) {
        const SeqItemSequence* seq = g->item_sequence();
        clip_item_sequence(seq->item, seq->animation);
        clip_element = g->number;
    }
}

void Unit::clip_item_stop() {
    for (const SequenceEntry* g = cust_anim_res.get_entry(clip_element); g && g->kind == SEQ_ITEM_STOP;
         g = entry_after(g)) {
        clip_item_sequence(g->item_stop(), nullptr);
        clip_element = g->number;
    }
}

// With skip set, the first pass judges the current position instead of advancing. Start needs this
// for the clip's first entry, and a successful Goto sets it again so that its target is not
// stepped over.
void Unit::clip_step(bool skip) {
    for (i32 pass = 0; pass < kMaxPasses; ++pass) {
        if (skip)
            skip = false;
        else
            clip_next_element();
        const SequenceStatement* block = clip_block ? cust_anim_res.get_statement(clip_block) : nullptr;
        if (block && block->goto_count())
            clip_repeat_block();
        else if (block && block->label_name())
            clip_next_block();
        // Read again because the repeat or label step above may have moved to another block.
        block = clip_block ? cust_anim_res.get_statement(clip_block) : nullptr;
        const SequenceEntry* e = block && clip_element ? cust_anim_res.get_entry(clip_element) : nullptr;
        if (!block || !clip_element) {
            if (!block && !clip_element) return;
            continue;
        }
        if (!e) continue;
        switch (e->kind) {
        case SEQ_SEQUENCE:
        case SEQ_STOP: return;
        case SEQ_GOTO: skip = clip_goto(); break;
        case SEQ_SET_ITEM: clip_set_items(); break;
        case SEQ_UNSET_ITEM: clip_unset_items(); break;
        case SEQ_ITEM_SEQUENCE: clip_item_sequences(); break;
        case SEQ_ITEM_STOP: clip_item_stop(); break;
        default: break;
        }
    }
}

// Acts only for a performer that has the named stage prop; a null sequence stops the prop.
void Unit::clip_item_sequence(const char* item_name, const char* sequence) {
    const UnitPerform* performer = as_perform();
    Item* prop = performer ? performer->find_stage_prop(item_name) : nullptr;
    if (!prop) return;
    // Drops the prop's earlier entries first, so that a new animation does not list it twice.
    // Slots are 1-based, the array 0-based.
    for (i16 i = kUsedItems; i >= 1; --i)
        if (used_items[i - 1].item == prop->id) remove_used_item(i);
    // An empty name stops the prop's own animation.
    prop->set_anim_name(sequence ? sequence : "");
    if (sequence) add_used_item(prop->id, ITEM_OWN_ANIMATION_ACTION);
}

// True means the clip is over and its counters and used items are released. On a stop entry
// clip_element is kept, so get_clip_pose_name still finds the stop animation.
bool Unit::clip_check() {
    const SequenceEntry* e = clip_element ? cust_anim_res.get_entry(clip_element) : nullptr;
    if (e && e->kind == SEQ_STOP) {
        free_clip_counters();
        clear_used_items();
        set_action(UnitAction::set(ACTION_CLIP_STOP, 0, 0, 0), 0);
        return true;
    }
    if (e && e->kind == SEQ_SEQUENCE) {
        set_action(UnitAction::set(ACTION_CLIP, 0, 0, 0), 0);
        return false;
    }
    if (!clip_block && !clip_element) {
        free_clip_counters();
        clear_used_items();
        set_action(UnitAction::set(ACTION_IDLE, 0, 0, 0), 0);
        return true;
    }
    // Reached when clip_step ran out of passes between animations: the action stays as it was and
    // the position is kept for the next step.
    return false;
}

void Unit::order_custom_start(ItemPlacement&) {
    clip_step(true);
    clip_check();
}

i32 Unit::order_custom_process() {
    // Only a playing clip animation moves the clip on; after a stop entry the action is
    // ACTION_CLIP_STOP and no further step is taken.
    if (action.id != ACTION_CLIP) return 0;
    clip_step(false);
    return clip_check() ? 1 : 0;
}

// Props are still handed over and released on the way, as in normal play. The limit of 100 steps
// ends the call for a clip that repeats for ever.
void Unit::finish_clip() {
    if (!clip_sequence) return;
    for (i32 i = 0; i < kMaxPasses; ++i) {
        clip_step(false);
        if (clip_check()) return;
    }
}
