/*
 * Answers the tips browser's queries by forwarding them to the tip array and tables.
 */
#include "interface/tutorial/game_tips_list.h"

#include "game/tutorial/tips.h"

i32 GameTipsList::count() const { return tips_array.slot_count(); }

TipInstance* GameTipsList::get(i32 id) { return tips_array.get(id); }

i32 GameTipsList::latest_unread() const { return tips_array.newest_unread(); }

i32 GameTipsList::category_of(i16 tip) const {
    // A tip or type that the tables lack gives 0 or an empty text, so callers need no null check.
    const Tip* t = tips_res.get_tip(tip);
    return t ? t->type : 0;
}

const char* GameTipsList::text_of(i16 tip) const {
    const Tip* t = tips_res.get_tip(tip);
    return t ? t->text : "";
}

const char* GameTipsList::category_name(i32 category) const {
    const TipType* t = tips_res.get_type(category);
    return t ? t->name : "";
}
