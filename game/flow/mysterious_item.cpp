// MYSITEM's rows and the player's held items. Codes are found in any case,
// but the held items stay ordered by the codes' bytes, which is the order
// the panels list them in.
#include "game/state/mysterious_item.h"

#include <algorithm>
#include <cstring>

#include "engine/base/mem.h"
#include "game/business/firm.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"

namespace {

// Characters of a MYSITEM record.
constexpr i32 kCodeWidth = 16, kNameAt = 16, kNameWidth = 128, kDescriptionAt = 144, kDescriptionWidth = 200,
              kTextAt = 344, kTextWidth = 64, kValueAt = 408, kValueWidth = 6, kAllStaffAt = 414, kTargetAt = 415,
              kSkillAt = 417, kMoraleAt = 420, kClassesAt = 423, kBonusWidth = 3, kExtraAt = 441, kExtraWidth = 8,
              kSourceSize = 449;

// The record's six class bonuses are stored for classes 2, 3, 1, 4, 5, 6.
constexpr i32 kStoredClass[MysteriousItemInfo::kClassCount] = {2, 3, 1, 4, 5, 6};

// The two characters are copied into a terminated buffer because the record's fields sit side by
// side with no end mark. Anything but CH or NC, blanks included, means any staff.
i32 target_of(const char* source) {
    char t[3] = {source[kTargetAt], source[kTargetAt + 1], 0};
    if (equal_ignoring_case(t, "CH")) return MYSTERIOUS_CHEFS;
    if (equal_ignoring_case(t, "NC")) return MYSTERIOUS_NOT_CHEFS;
    return MYSTERIOUS_ANY_STAFF;
}

void read_item(void* record, const char* src, i32 n) {
    MysteriousItemInfo& m = *static_cast<MysteriousItemInfo*>(record);
    TableReader::text_field(m.code, src, 0, kCodeWidth);
    TableReader::shown_text_field(m.name, src, kNameAt, kNameWidth);
    TableReader::shown_text_field(m.description, src, kDescriptionAt, kDescriptionWidth);
    TableReader::shown_text_field(m.text, src, kTextAt, kTextWidth);
    m.value = TableReader::float_field(src, kValueAt, kValueWidth);
    // N in either case stores 1, which makes use() go through the firm's whole staff; any other
    // character stores 0, and use() then needs one chosen unit.
    const char all = src[kAllStaffAt];
    m.all_staff = all == 'N' || all == 'n' ? 1 : 0;
    m.target = target_of(src);
    m.skill_bonus = float(TableReader::int_field(src, kSkillAt, kBonusWidth));
    m.morale_bonus = float(TableReader::int_field(src, kMoraleAt, kBonusWidth));
    // The stored order is turned into class order here. Characters 423 to 425 hold class 2 and go
    // to class_bonus[1], while the third bonus, at 429, holds class 1 and goes to class_bonus[0].
    for (i32 i = 0; i < MysteriousItemInfo::kClassCount; ++i)
        m.class_bonus[kStoredClass[i] - 1] =
            float(TableReader::int_field(src, kClassesAt + i * kBonusWidth, kBonusWidth));
    TableReader::text_field(m.extra, src, kExtraAt, kExtraWidth);
    m.number = n;
}

// The list holds pointers, so each argument is the address of a pointer. An entry whose item has
// no row compares as an empty code and so sorts ahead of the coded ones.
int compare_entries(const void* a, const void* b) {
    const MysteriousItemEntry* x = *static_cast<MysteriousItemEntry* const*>(a);
    const MysteriousItemEntry* y = *static_cast<MysteriousItemEntry* const*>(b);
    const MysteriousItemInfo* p = mysterious_item_res.get_item(x->item);
    const MysteriousItemInfo* q = mysterious_item_res.get_item(y->item);
    return std::strcmp(p ? p->code : "", q ? q->code : "");
}

}  // namespace

void MysteriousItemRes::init() {
    deinit();
    load_records("MYSITEM", kSourceSize, read_item);
    loaded = 1;
}

// Answers 0 before init() has run or for a null code, and add_by_name() takes 0 to mean that there
// is no such item.
i32 MysteriousItemRes::find_by_name(const char* code) const {
    if (!loaded || !code) return 0;
    return find_text(code, offsetof(MysteriousItemInfo, code), true);
}

MysteriousItemArray::MysteriousItemArray() { list.init(sizeof(MysteriousItemEntry*), kGrowStep, 0); }

// Indices start at 1. The slot holds a pointer to the entry, so it is read through once more; a
// bad index gives null.
MysteriousItemEntry* MysteriousItemArray::get(i32 index) const {
    void* slot = index >= 1 ? list.get(index) : nullptr;
    return slot ? *static_cast<MysteriousItemEntry**>(slot) : nullptr;
}

// An item already held only has its count raised, which keeps one entry per item and leaves the
// order as it was. The result is the entry's index.
i32 MysteriousItemArray::add(i32 item, i32 n) {
    for (i32 index = list.count; index >= 1; --index) {
        MysteriousItemEntry* e = get(index);
        if (e->item != item) continue;
        e->count += n;
        return index;
    }
    auto* e = static_cast<MysteriousItemEntry*>(MEM_ALLOC_ZERO(sizeof(MysteriousItemEntry)));
    e->item = item;
    e->count = n;
    list.append(&e);
    // Sorting may move the new entry away from the end, so its index is looked up afterwards by
    // pointer. With B and C held, a new A is appended third but answers 1.
    list.sort(compare_entries);
    for (i32 index = 1; index <= list.count; ++index)
        if (get(index) == e) return index;
    return 0;
}

i32 MysteriousItemArray::add_by_name(const char* code, i32 n) {
    const i32 item = mysterious_item_res.find_by_name(code);
    return item ? add(item, n) : 0;
}

void MysteriousItemArray::give_all(i32 n) {
    for (i32 item = 1; item <= mysterious_item_res.count; ++item) add_by_name(mysterious_item_res.get(item)->code, n);
}

// The list owns its entries, so the entry is freed before its slot goes. Indices taken earlier may
// name other entries afterwards.
void MysteriousItemArray::remove(i32 index) {
    MysteriousItemEntry* e = get(index);
    if (!e) return;
    MEM_DEL(e);
    list.remove(index);
}

void MysteriousItemArray::clear() {
    for (i32 index = 1; index <= list.count; ++index) MEM_DEL(get(index));
    list.clear(false);
}

namespace {

// What one item does to one staff member: skill and morale, and for a chef
// the cuisine classes' bonuses.
void apply_mysterious_item(const MysteriousItemInfo& info, UnitStaff& member) {
    constexpr float kMaxFigure = 100;
    // A zero bonus skips the clamp too. Skill 95 with a bonus of 10 ends at 100, and 15 with -20
    // ends at 0.
    if (info.skill_bonus != 0) member.skill = std::clamp(member.skill + info.skill_bonus, 0.0f, kMaxFigure);
    if (info.morale_bonus != 0) member.morale = std::clamp(member.morale + info.morale_bonus, 0.0f, kMaxFigure);
    // Class bonuses reach a chef under either of the other two targets; staff who are not chefs
    // get skill and morale alone.
    if (UnitChef* chef = member.as_chef(); chef && info.target != MYSTERIOUS_NOT_CHEFS)
        for (i32 c = 1; c <= MysteriousItemInfo::kClassCount; ++c)
            if (info.class_bonus[c - 1] != 0) chef->raise_class_skill(c, i32(info.class_bonus[c - 1]));
}

}  // namespace

// One of the item is used up only after it has been applied to somebody. Each failure returns
// before the count is touched, so the player keeps the item.
i32 MysteriousItemArray::use(i32 index, const Firm* firm, i32 unit_id) {
    MysteriousItemEntry* entry = get(index);
    if (!entry) return MYSTERIOUS_BAD_INDEX;
    if (!firm) return MYSTERIOUS_OTHER_FIRM;
    const MysteriousItemInfo* info = mysterious_item_res.get_item(entry->item);
    if (!info) return MYSTERIOUS_NOBODY;
    if (info->all_staff == 0) {
        Unit* unit = unit_array.get(unit_id);
        UnitStaff* member = unit ? unit->as_staff() : nullptr;
        if (!member) return MYSTERIOUS_NO_STAFF;
        if (member->get_firm() != firm) return MYSTERIOUS_OTHER_FIRM;
        if (!member->can_use_mysterious_item(i16(entry->item))) return MYSTERIOUS_WRONG_STAFF;
        apply_mysterious_item(*info, *member);
    } else if (info->all_staff == 1) {
        i32 applied = 0;
        // The chosen unit_id plays no part here: the whole unit array is walked and members of
        // other firms are passed over.
        for (i32 id = unit_array.size(); id >= 1; --id) {
            Unit* unit = unit_array.get(id);
            UnitStaff* member = unit ? unit->as_staff() : nullptr;
            if (!member || member->get_firm() != firm) continue;
            const bool chef = member->as_chef() != nullptr;
            if ((info->target == MYSTERIOUS_CHEFS && !chef) || (info->target == MYSTERIOUS_NOT_CHEFS && chef)) continue;
            apply_mysterious_item(*info, *member);
            ++applied;
        }
        // With no fitting member in the firm, nothing has changed and the item is kept.
        if (!applied) return MYSTERIOUS_NOBODY;
    } else {
        return MYSTERIOUS_NOBODY;
    }
    // A count of 3 becomes 2 and the entry stays; a count of 1 becomes 0 and remove() frees the
    // entry, so it must not be read after this line.
    if (--entry->count < 1) remove(index);
    return MYSTERIOUS_USED;
}
