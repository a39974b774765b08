// Held props: real items of the item array, made for the purpose, that
// follow a unit's hands, head or body. A unit holds at most four in its left
// list (left hand, head, the chosen point) and four in its right list (the
// right hand). A prop appears at once or fades in, and goes at once or fades
// out; a prop marked to keep stays until a forced release.
#include <algorithm>
#include <cstring>

#include "engine/app/sys.h"
#include "game/business/firm.h"
#include "game/city/game_view_hooks.h"
#include "game/interior/item.h"
#include "game/res/item_res.h"
#include "game/res/model_res.h"
#include "game/units/unit.h"
#include "game/units/prop_ids.h"

namespace {

// List numbers, not array indexes: slot_of turns them round, so props must be indexed through it.
constexpr i32 kLeft = 1, kRight = 0;
constexpr i32 kPointRight = 0, kPointLeft = 1, kPointChosen = 2, kPointHead = 3;
// The full fade step, which means "at once": an attached prop is not made transparent first, and a
// released one is deleted without fading.
constexpr i32 kFadeShown = 10;
// The fade step of a tick: elapsed ms × 0.255 × the game speed, at least 1.
constexpr float kFadePerMs = 0.255f;
constexpr i32 kFadeDivisor = 10;
// The two story characters and the unique-model class whose chosen attach
// point sits higher, and by how much.
constexpr i16 kTallCharacterA = 10, kTallCharacterB = 11, kTallModelClass = 2;
constexpr float kRaisedPoint = 16.0f;

// Letters other than 'r', 'l' and 'h' fall to the chosen point instead of being refused. Head and
// chosen point share the left list with the left hand, so a point says more than its list does.
i32 point_of(char hand) {
    switch (hand) {
    case 'r': return kPointRight;
    case 'l': return kPointLeft;
    case 'h': return kPointHead;
    default: return kPointChosen;
    }
}

i32 list_of_point(i32 point) { return point == kPointRight ? kRight : kLeft; }

// The array index of a list: the left list is stored first.
i32 slot_of(i32 list) { return list ? 0 : 1; }

// In quota mode a firm's units skip fading: their props appear and vanish at once, whatever fade
// was asked for. A unit without a firm does fade.
bool detailed(const Firm* firm) { return !firm || firm->process_mode != FIRM_PROCESS_QUOTA; }

}  // namespace

// Closes the gaps left by empty slots and by props whose item has gone, keeping the order: {A,
// gone, B, 0} becomes {A, B, 0, 0}. Entries move, so an index into the list does not stay valid
// across this call.
void Unit::compact_props(i32 list) {
    UnitProp* p = props[slot_of(list)];
    i32 kept = 0;
    for (i32 i = 0; i < kPropsPerList; ++i)
        if (p[i].item && item_array.get(p[i].item)) p[kept++] = p[i];
    // Without this the moved entries would stand in the list twice.
    for (i32 i = kept; i < kPropsPerList; ++i) p[i] = UnitProp{};
}

// Compacts before counting, so the result is also the index of the first free slot;
// attach_prop_info stores the new prop there.
i32 Unit::count_left_props() {
    compact_props(kLeft);
    i32 n = 0;
    for (const UnitProp& p : props[slot_of(kLeft)]) n += p.item != 0;
    return n;
}

i32 Unit::count_right_props() {
    compact_props(kRight);
    i32 n = 0;
    for (const UnitProp& p : props[slot_of(kRight)]) n += p.item != 0;
    return n;
}

// The common end of the attach methods. Returns the new item's id, or 0 when the definition is
// unknown, its type cannot be held, or the point's list is full.
i32 Unit::attach_prop_info(i32 info, i32 point, i32 fade, const float* offset, bool keep, const float* values) {
    const ItemInfo* def = item_res.get_info(info);
    const ItemType* type = def ? item_res.get_type(def->type) : nullptr;
    if (!type || !(type->flags & ITEM_FLAG_HOLDABLE)) return 0;
    // The sign of a stored fade is its direction and 0 means finished, so an attached prop needs
    // at least 1; a request of 0 or less becomes the slowest fade in.
    fade = std::clamp(fade, 1, kFadeShown);
    const i32 list = list_of_point(point);
    const i32 held = list == kLeft ? count_left_props() : count_right_props();
    // A fifth prop of a list is refused before its item is made.
    if (held >= kPropsPerList) return 0;
    Item tmpl;
    tmpl.setup(info, 0, cell_x(), cell_y());
    tmpl.floor = floor_id;
    tmpl.carrier_id = id;
    tmpl.flags |= Item::FLAG_HELD;
    // Starts invisible only if it is going to fade in; otherwise the alpha from the setup stays.
    if (fade != kFadeShown && detailed(get_firm())) tmpl.alpha = 0;
    const i32 item = item_array.add(tmpl);
    UnitProp& p = props[slot_of(list)][held];
    p = UnitProp{};
    p.item = item;
    p.fade = i8(fade);
    // fade_props returns at once while this flag is clear, so a new fade would not move without
    // it.
    props_may_fade = 1;
    p.point = list == kRight ? 0 : point;
    p.keep = keep;
    // The sizes come from the prop's fields, so a caller's array must have at least as many
    // floats. A null pointer leaves the values of the reset slot.
    if (offset) std::memcpy(p.offset, offset, sizeof p.offset);
    if (values) std::memcpy(p.values, values, sizeof p.values);
    return item;
}

bool Unit::raises_chosen_point() {
    const i16 character = get_story_character();
    if (character == kTallCharacterA || character == kTallCharacterB) return true;
    const ModelUnique* m = model_res.unique(look.unique_model);
    return m && m->model_class == kTallModelClass;
}

// The chosen point holds one prop at a time: the previous one goes at once, even if marked to
// keep. This happens before the new item is looked up, so a failed attach leaves the point empty.
i32 Unit::attach_prop(i32 type, i32 fade, const float* offset, bool keep, const float* values) {
    UnitProp* p = props[slot_of(kLeft)];
    // Runs downwards because an immediate release compacts the list: the entries that move down
    // have been visited already, and none is skipped.
    for (i32 i = kPropsPerList - 1; i >= 0; --i)
        if (p[i].item && p[i].point == kPointChosen) release_prop_item(p[i].item, kLeft, kFadeShown, true);
    float raised[3] = {};
    if (raises_chosen_point()) {
        if (offset) std::memcpy(raised, offset, sizeof raised);
        raised[2] += kRaisedPoint;
    }
    return attach_prop_info(item_res.pick_random_info(type, nullptr, nullptr), kPointChosen, fade, raised, keep,
                            values);
}

// Picks a random definition of the type. Unlike attach_prop it leaves the props already at the
// point, so one hand can hold several until its list is full.
i32 Unit::attach_prop_to_hand(i32 type, char hand, i32 fade, const float* offset, bool keep, const float* values) {
    return attach_prop_info(item_res.pick_random_info(type, nullptr, nullptr), point_of(hand), fade, offset, keep,
                            values);
}

i32 Unit::attach_named_prop(const char* name, char hand, i32 fade, const float* offset, bool keep,
                            const float* values) {
    return attach_prop_info(item_res.find_info_by_name(name), point_of(hand), fade, offset, keep, values);
}

// Searches the left list first, and each list from its latest prop back. The hand reported is
// really the list: a prop on the head also gives 'l'. Both outputs may be null, and they stay
// unwritten when nothing is found.
bool Unit::find_prop(i32 type, i32* item, char* hand) {
    for (i32 list : {kLeft, kRight}) {
        const UnitProp* p = props[slot_of(list)];
        for (i32 i = kPropsPerList - 1; i >= 0; --i) {
            const Item* it = item_array.get(p[i].item);
            if (!it || it->type != type) continue;
            if (item) *item = p[i].item;
            if (hand) *hand = list == kLeft ? 'l' : 'r';
            return true;
        }
    }
    return false;
}

// Being const, it cannot compact the lists first, so it has to pass over slots whose item has
// gone.
bool Unit::holds_prop_of_types(const i32* types, i32 type_count) const {
    for (const auto& list : props) {
        for (const UnitProp& p : list) {
            // A slot without a prop holds item 0, which is no item.
            const Item* it = item_array.get(p.item);
            if (it && std::find(types, types + type_count, i32(it->type)) != types + type_count) return true;
        }
    }
    return false;
}

// Takes the fade with either sign and turns it into a fade out of -1 to -10: 3 and -3 both give
// -3, 0 gives -1, and 25 gives -10, which is at once. A kept prop stays unless the release is
// forced.
void Unit::release_prop_item(i32 item, i32 list, i32 fade, bool forced) {
    fade = std::clamp(-std::abs(fade), -kFadeShown, -1);
    const i32 l = list ? kLeft : kRight;
    UnitProp* p = props[slot_of(l)];
    for (i32 i = 0; i < kPropsPerList; ++i) {
        if (!p[i].item || p[i].item != item) continue;
        if (p[i].keep && !forced) return;
        Item* it = item_array.get(item);
        if (fade == -kFadeShown || !detailed(get_firm())) {
            if (it) {
                // The actor is deleted while the item still leads to it; once the item is gone its
                // handle would be lost.
                if (Actor* a = it->get_actor()) game_views.delete_actor(a);
                it->actor = 0;
                item_array.del(item);
            }
            p[i] = UnitProp{};
            compact_props(l);
        } else {
            // A fading prop stays in its list and counts towards the limit of four until
            // fade_props sees its alpha reach 0.
            p[i].fade = i8(fade);
            props_may_fade = 1;
            if (it) it->flags |= Item::FLAG_REMOVING;
        }
        // After the compaction slot i may hold another prop, so the loop must not go on.
        return;
    }
}

void Unit::release_hand_props(char hand, i32 fade, bool forced) {
    const i32 point = point_of(hand);
    const i32 list = list_of_point(point);
    UnitProp* p = props[slot_of(list)];
    // The right list has a single point, so everything in it goes. In the left list the point must
    // match, or emptying the left hand would also take what is on the head.
    for (i32 i = kPropsPerList - 1; i >= 0; --i)
        if (p[i].item && (list == kRight || p[i].point == point)) release_prop_item(p[i].item, list, fade, forced);
}

// Works on the whole list of the hand, not on its point: 'l' also releases props of the type on
// the head or at the chosen point. This fits the hand that find_prop reports.
void Unit::release_props_of_type(i32 type, char hand, i32 fade, bool forced) {
    const i32 list = list_of_point(point_of(hand));
    UnitProp* p = props[slot_of(list)];
    for (i32 i = kPropsPerList - 1; i >= 0; --i) {
        const Item* it = item_array.get(p[i].item);
        if (it && it->type == type) release_prop_item(p[i].item, list, fade, forced);
    }
}

void Unit::release_list_props(i32 list, i32 fade, bool forced) {
    UnitProp* p = props[slot_of(list ? kLeft : kRight)];
    for (i32 i = kPropsPerList - 1; i >= 0; --i)
        if (p[i].item) release_prop_item(p[i].item, list, fade, forced);
}

void Unit::release_all_props(i32 fade, bool forced) {
    release_list_props(kRight, fade, forced);
    release_list_props(kLeft, fade, forced);
}

void Unit::fade_props(u32 elapsed_ms) {
    if (!props_may_fade) return;
    // With 16 ms at speed 1 this is 4.08, so a prop with fade 5 changes its alpha by 5 x 4.08 / 10
    // = 2.04 in the tick.
    const float c = std::max(1.0f, float(elapsed_ms) * kFadePerMs * float(sys.speed));
    for (i32 list : {kLeft, kRight}) {
        UnitProp* p = props[slot_of(list)];
        for (i32 i = 0; i < kPropsPerList; ++i) {
            Item* it = item_array.get(p[i].item);
            if (!it || p[i].fade == 0) continue;
            if (p[i].fade > 0) {
                if (it->alpha == Item::kAlphaShown) continue;
                const float a = float(it->alpha) + float(p[i].fade) * c / kFadeDivisor;
                // Capped before the value is narrowed to eight bits, where a larger one would wrap
                // round to nearly invisible.
                if (a >= Item::kAlphaShown) {
                    it->alpha = Item::kAlphaShown;
                    p[i].fade = 0;
                } else {
                    it->alpha = u8(a);
                }
            } else {
                const float a = float(it->alpha) - float(-p[i].fade) * c / kFadeDivisor;
                // Forced, since the keep mark was already checked when the fade out began. The
                // release compacts the list, so a prop that moves into slot i gets its next step
                // in the following call.
                if (a <= 0)
                    release_prop_item(p[i].item, list, -kFadeShown, true);
                else
                    it->alpha = u8(a);
            }
        }
    }
    // A fade left on a prop whose item has gone keeps the flag, as the
    // item's number could name one again.
    bool fading = false;
    for (const auto& list : props)
        for (const UnitProp& p : list) fading = fading || p.fade != 0;
    props_may_fade = u8(fading);
}

// Can be called again and again with the same value: the prop is attached only when it is missing
// and released only when it is held. It is attached without the keep mark, so the unforced release
// can remove it.
void Unit::keep_idle_prop(bool idle) {
    if (get_story_character() != STORY_PELLO || as_player()) return;
    i32 item = 0;
    char hand = 0;
    const bool held = find_prop(PROP_PELLOS_IDLE, &item, &hand);
    if (idle && !held) attach_prop_to_hand(PROP_PELLOS_IDLE, 'l', kFadeShown, nullptr, false, nullptr);
    if (!idle && held) release_props_of_type(PROP_PELLOS_IDLE, 'l', kFadeShown, false);
}
