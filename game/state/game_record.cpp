/*
 * Turns ratings into stars, tells from the game type and scenario number which features are open,
 * and keeps the list of pinned animation sets. Adding a set readies the list on first use and
 * stamps every listed set at once; after that the stamps stay fresh only while
 * update_animated_models keeps being called.
 */
#include "game/state/game_record.h"

#include <cmath>

#include "engine/model/anim_def.h"
#include "game/res/animation_res.h"

namespace {

constexpr i32 kPinnedGrowStep = 10;

}  // namespace

float GameRecord::rating_to_stars(float rating, u8* half) {
    // Rounds down to half stars: a rating of 73 gives 7.3 half stars, cut to 7, so 3.5 stars with
    // `half` set to 1.
    const float stars = std::trunc(rating / 100.0f * 5.0f * 2.0f) / 2.0f;
    if (half) *half = (stars - std::trunc(stars)) >= 0.5f ? 1 : 0;
    return stars;
}

bool GameRecord::performances_available() const {
    if (game_type == 1) return false;
    return !(game_type == 2 && scenario_number < 5);
}

bool GameRecord::stage_6_features_available() const {
    if (game_type == 1) return false;
    return !(game_type == 2 && scenario_number < 6);
}

bool GameRecord::campaign_past_stage_2() const { return game_type == 2 && scenario_number >= 3; }

void GameRecord::add_animated_model(i32 mode, AnimDef* set) {
    if (mode != 1 || !set) return;
    init_animated_models();
    bool listed = false;
    for (i32 i = animated_models.count; i >= 1 && !listed; --i)
        listed = *static_cast<AnimDef**>(animated_models.get(i)) == set;
    // Each set is listed once, which lets removal stop at the first match.
    if (!listed) animated_models.append(&set);
    update_animated_models();
}

void GameRecord::update_animated_models() {
    for (i32 i = animated_models.count; i >= 1; --i) {
        // The set's name is read through the stored pointer, so a set must leave the list before
        // it is freed.
        AnimDef* set = *static_cast<AnimDef**>(animated_models.get(i));
        i16 record = 0, index = -1;
        animation_res.find(set->name, &record, &index, 0);
        if (AnimationInfo* info = animation_res.get(record)) info->stamp_use(index);
    }
}

void GameRecord::remove_animated_model(i32 mode, AnimDef* set, i32) {
    if (mode != 1) return;
    // A null set empties the whole list.
    if (!set) {
        animated_models.clear(false);
        return;
    }
    for (i32 i = animated_models.count; i >= 1; --i)
        if (*static_cast<AnimDef**>(animated_models.get(i)) == set) {
            animated_models.remove(i);
            return;
        }
}

void GameRecord::init_animated_models() {
    // An element size of 0 marks a list not yet readied, so repeated calls leave the pinned sets
    // in place.
    if (!animated_models.elem_size) animated_models.init(sizeof(AnimDef*), kPinnedGrowStep, 0);
}
