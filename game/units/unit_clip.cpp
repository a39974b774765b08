// Clips: named sequences of the animation sequence set that chain a unit's
// animations, branch at random, repeat blocks, hand the unit props and start
// animations on a performer's stage props. A clip runs as ORDER_CUSTOM, one step each time
// an animation of it has played through. A step that passes 100 blocks
// without reaching an animation stops where it is, so that a clip looping
// over labels alone cannot hang the game.
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/interior/item.h"
#include "game/res/anim_sequence.h"
#include "game/res/animation_res.h"
#include "game/units/unit_perform.h"

namespace {

constexpr i32 kMaxPasses = 100;

SequenceEntry* first_entry(const SequenceStatement* block) { return block ? block->get_entry(1) : nullptr; }

}  // namespace

bool goto_step(i32& weight_left, i32 weight, i32 r) {
    weight_left -= weight;
    return weight_left < r + 1;
}

void Unit::free_clip_counters() {
    if (clip_counters) MEM_DEL(clip_counters);
    clip_counters = nullptr;
    clip_counter_count = 0;
}

void Unit::play_clip(i32 sequence) {
    free_clip_counters();
    const SequenceGroup* group = cust_anim_res.get(sequence);
    clip_sequence = group ? group->number : 0;
    clip_block = clip_element = 0;
    if (group) {
        for (i32 i = group->statements.count; i >= 1; --i) {
            const SequenceStatement* s = group->get_statement(i);
            if (!s || !s->goto_count()) continue;
            const size_t n = size_t(clip_counter_count + 1) * sizeof(ClipCounter);
            clip_counters = static_cast<ClipCounter*>(clip_counters ? MEM_RESIZE(clip_counters, n) : MEM_ALLOC(n));
            clip_counters[clip_counter_count] = ClipCounter{s->number, *s->goto_count()};
            ++clip_counter_count;
        }
        const SequenceStatement* first = group->get_statement(1);
        clip_block = first ? first->number : 0;
        const SequenceEntry* e = first_entry(first);
        clip_element = e ? e->number : 0;
    }
    issue_order(UnitOrder::set(ORDER_CUSTOM, 0, 0, 0, 0));
}

const char* Unit::get_clip_pose_name() const {
    const SequenceEntry* e = clip_element ? cust_anim_res.get_entry(clip_element) : nullptr;
    if (!e) return nullptr;
    if (e->sequence_animation()) return e->sequence_animation();
    return e->stop_animation();
}

namespace {

// The block after the current one, and its first element.
void next_block(i16& block, i16& element) {
    const SequenceStatement* s = block ? cust_anim_res.get_statement(block) : nullptr;
    const SequenceStatement* n = s && s->next ? cust_anim_res.get_statement(s->next) : nullptr;
    block = n ? n->number : 0;
    const SequenceEntry* e = first_entry(n);
    element = e ? e->number : 0;
}

}  // namespace

void Unit::clip_step(bool skip) {
    for (i32 pass = 0; pass < kMaxPasses; ++pass) {
        if (skip) {
            skip = false;
        } else {
            const SequenceEntry* e = clip_element ? cust_anim_res.get_entry(clip_element) : nullptr;
            if (e && e->next)
                clip_element = e->next;
            else
                next_block(clip_block, clip_element);
        }
        const SequenceStatement* block = clip_block ? cust_anim_res.get_statement(clip_block) : nullptr;
        if (block && block->goto_count()) {
            i16* counter = nullptr;
            for (i32 i = clip_counter_count - 1; i >= 0; --i)
                if (clip_counters[i].block == block->number) {
                    counter = &clip_counters[i].repeats;
                    break;
                }
            if (counter && *counter == 0) {
                next_block(clip_block, clip_element);
                block = clip_block ? cust_anim_res.get_statement(clip_block) : nullptr;
            } else if (counter && *counter > 0) {
                --*counter;
            }
        } else if (block && block->label_name()) {
            next_block(clip_block, clip_element);
            block = clip_block ? cust_anim_res.get_statement(clip_block) : nullptr;
        }
        if (block && clip_element) {
            const SequenceEntry* e = cust_anim_res.get_entry(clip_element);
            if (e && (e->kind == SEQ_SEQUENCE || e->kind == SEQ_STOP)) return;
            if (e && e->kind == SEQ_GOTO) {
                // Weighted choice among this block's Goto elements.
                i32 total = 0;
                const SequenceEntry* last = e;
                for (const SequenceEntry* g = e; g && g->kind == SEQ_GOTO;
                     g = g->next ? cust_anim_res.get_entry(g->next) : nullptr) {
                    total += g->goto_choice()->weight;
                    last = g;
                }
                const i32 r = misc.random(total);
                i32 w = total;
                const SequenceEntry* chosen = nullptr;
                for (const SequenceEntry* g = first_entry(block); g;
                     g = g->next ? cust_anim_res.get_entry(g->next) : nullptr) {
                    if (g->kind != SEQ_GOTO) continue;
                    if (goto_step(w, g->goto_choice()->weight, r)) {
                        chosen = g;
                        break;
                    }
                }
                clip_element = last->number;
                const SequenceGroup* group = cust_anim_res.get(clip_sequence);
                for (i32 i = group && chosen ? group->statements.count : 0; i >= 1; --i) {
                    const SequenceStatement* s = group->get_statement(i);
                    const char* label = s ? s->label_name() : nullptr;
                    if (label && __builtin_strcmp(label, chosen->goto_choice()->label) == 0) {
                        clip_block = s->number;
                        const SequenceEntry* f = first_entry(s);
                        clip_element = f ? f->number : 0;
                        skip = true;
                        break;
                    }
                }
                continue;
            }
            // Set_Item, Unset_Item, Item_Sequence and Item_Stop: every element
            // of the kind that follows in the block is acted on.
            const i32 kind = e ? e->kind : -1;
            for (const SequenceEntry* g = e; g && g->kind == kind;
                 g = g->next ? cust_anim_res.get_entry(g->next) : nullptr) {
                if (const SeqSetItem* set = g->set_item())
                    attach_named_prop(set->item, char(set->slot), set->number, nullptr, false, nullptr);
                else if (const SeqUnsetItem* unset = g->unset_item())
                    release_hand_props(char(unset->slot), unset->number, false);
                else if (const SeqItemSequence* seq = g->item_sequence())
                    clip_item_sequence(seq->item, seq->animation);
                else if (const char* stop = g->item_stop())
                    clip_item_sequence(stop, nullptr);
                clip_element = g->number;
            }
        } else if (!block && !clip_element) {
            return;
        }
    }
}

void Unit::clip_item_sequence(const char* item_name, const char* sequence) {
    const UnitPerform* performer = as_perform();
    Item* prop = performer ? performer->find_stage_prop(item_name) : nullptr;
    if (!prop) return;
    for (i16 i = kUsedItems; i >= 1; --i)
        if (used_items[i - 1].item == prop->id) remove_used_item(i);
    // An empty name stops the prop's own animation.
    prop->set_anim_name(sequence ? sequence : "");
    if (sequence) add_used_item(prop->id, ITEM_OWN_ANIMATION_ACTION);
}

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
    return false;
}

void Unit::order_custom_start(ItemPlacement&) {
    clip_step(true);
    clip_check();
}

i32 Unit::order_custom_process() {
    if (action.id != ACTION_CLIP) return 0;
    clip_step(false);
    return clip_check() ? 1 : 0;
}

void Unit::finish_clip() {
    if (!clip_sequence) return;
    for (i32 i = 0; i < kMaxPasses; ++i) {
        clip_step(false);
        if (clip_check()) return;
    }
}
