// The job market: candidates generated per city, cuisine class and job from
// the game's looks and names, held at the STAFFRES targets where the player
// runs a restaurant of that class, and renewed when they grow old. Draw lists
// are short-lived locals of one generation; a list that comes out empty (no
// allowed look or no name of the gender in the city's name set) skips the
// candidate with a message rather than drawing from nothing, and a non-chef's
// looks are drawn at most kLookTries times, as names are.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/misc.h"
#include "game/business/firm.h"
#include "game/business/firm_array.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/res/city_res.h"
#include "game/state/game_record.h"
#include "game/state/game_clock.h"
#include "game/res/head_body_res.h"
#include "game/res/model_res.h"
#include "game/res/name_tables.h"
#include "game/res/recipe_res.h"
#include "game/res/uniform_res.h"
#include "game/res/staff_res.h"
#include "game/res/staff_tuning.h"
#include "game/res/unit_res.h"

namespace {

// Caps the redraws when a name pair is already taken. Running out is not a failure: draw_name then
// keeps its last pair.
constexpr i32 kNameTries = 100;
constexpr i32 kLookTries = 100;
// Divides the renewal period to bound the age a new candidate starts with. With renew_minutes at
// 6000, stale_age draws from misc.random(1000).
constexpr float kStaleShare = 6.0f;
constexpr i32 kMaxRecipeSkill = 100;

float now_minutes() { return float(game_clock.day) * float(GAME_CLOCK_DAY_MINUTES) + game_clock.minute; }

// Returns 0 outside game type 2, and callers read 0 as no campaign. A type 2 game with
// scenario_number 0 is therefore treated like free play.
i32 campaign_stage() { return game_record.game_type == 2 ? game_record.scenario_number : 0; }

i32 sign() { return misc.random(2) ? -1 : 1; }

// The list must not be empty, so callers test that first. random_range is used with both ends
// included: 1 to size, less one, gives index 0 to size - 1.
template <class T>
T draw(const std::vector<T>& list) {
    return list[size_t(misc.random_range(1, i32(list.size())) - 1)];
}

// Draws like draw but also removes the entry, so repeated calls never give the same entry twice.
// Calling it until the list is empty yields a shuffled copy. The same non-empty precondition
// holds.
template <class T>
T take(std::vector<T>& list) {
    const size_t i = size_t(misc.random_range(1, i32(list.size())) - 1);
    const T v = list[i];
    list.erase(list.begin() + i32(i));
    return v;
}

// Falls back to name set 0 when the city or its record is missing, so callers need no null check.
i16 city_name_set(i16 city) {
    const City* c = city_array.get_city(city);
    const CityRecord* r = c ? c->record() : nullptr;
    return r ? r->country : 0;
}

// Gives the class's gender letter, or 0 for an unknown class. draw_name treats everything other
// than 'M' as gender 2.
char class_gender(i32 model_class) {
    const ModelClass* c = model_res.model_class(model_class);
    return c ? char(c->gender) : 0;
}

void report_skip(const StaffInfo& s, i16 job, const char* what) {
    error.message("No %s for a job candidate: job %d, city %d, name set %d; the candidate is left out", what, job,
                  s.city, city_name_set(s.city));
}

// First (given) or last names of the set usable for staff and of the gender
// (1 male, 2 female; a name of either gender serves both).
std::vector<i16> staff_names(i16 name_set, bool given, i32 gender) {
    std::vector<i16> list;
    for (i32 n = 1; n <= unit_name_res.count; ++n) {
        const UnitNameRecord* r = unit_name_res.get(n);
        if ((r->given_name != 0) != given || r->country != name_set || r->reserved) continue;
        if (r->kind != 'S' && r->kind != 's') continue;
        if (r->sex != 0 && r->sex != gender) continue;
        list.push_back(i16(n));
    }
    return list;
}

// Fills both name ids and the full name, or returns false with the names untouched when either
// list is empty. s.gender must be set before the call, since it selects the lists.
bool draw_name(StaffInfo& s, i16 name_set) {
    const i32 gender = s.gender == 'M' ? 1 : 2;
    const std::vector<i16> first = staff_names(name_set, true, gender);
    const std::vector<i16> last = staff_names(name_set, false, gender);
    if (first.empty() || last.empty()) return false;
    for (i32 i = 0; i < kNameTries; ++i) {
        s.first_name = draw(first);
        s.last_name = draw(last);
        // Only the names held in unique_names block a pair here. Two generated candidates may
        // still share a name.
        if (staff_res.is_name_free(s.first_name, s.last_name)) break;
    }
    std::snprintf(s.full_name, sizeof s.full_name, "%s %s", unit_name_res.get(s.first_name)->display_name,
                  unit_name_res.get(s.last_name)->display_name);
    return true;
}

// Tells whether a special person of the STAFF table wears this whole-body model. The head_model
// test matters because body_model indexes the whole-body models only when there is no head.
bool special_body(i16 model) {
    for (i32 k = 1; k <= staff_res.table_count; ++k) {
        const StaffInfo* s = staff_res.get(k);
        if (s->special && s->head_model == 0 && s->body_model == model) return true;
    }
    return false;
}

// Gives a new candidate a head start in age, so that candidates made in the same refresh do not
// all reach renew_minutes at the same moment.
float stale_age() { return float(misc.random(i32(staff_tuning.renew_minutes / kStaleShare))); }

// A named look may be offered in this game: campaign looks in a campaign,
// free-play looks outside one.
bool look_allowed(const HeadBodyEntry& e) {
    const i32 stage = campaign_stage();
    if (stage > 0 && !e.campaign_flag) return false;
    return !(stage < 1 && !e.free_play_flag);
}

}  // namespace

// Rebuilds the record in place. The arguments are taken by value, so renew_candidates can pass the
// record's own fields even though clear wipes them first. City and class are set before the
// generators run because those read the city for the name set.
void StaffInfo::generate(i16 new_job, i16 new_city, i16 new_class, i16 new_id) {
    clear();
    city = new_city;
    cuisine_class = new_class;
    const bool made = new_job == 2 ? generate_chef(0) : generate_staff(new_job);
    if (!made) {
        // A failed generator may have filled some fields already, so the record is wiped again.
        // clear sets active to 1, hence the explicit 0, which adjust_candidates tests to detect
        // the failure.
        clear();
        city = new_city;
        cuisine_class = new_class;
        active = 0;
    }
    job = new_job;
    id = new_id;
}

// Works in two modes. With main_class 0 it draws the look, name and main class of a market
// candidate. With a class given, as add_chef does, the model and name already in the record are
// kept and only the figures and recipes are drawn.
bool StaffInfo::generate_chef(i16 main_class) {
    StaffTuning& t = staff_tuning;
    t.read_chef_keys();
    job = 2;
    if (!main_class) {
        const i16 name_set = city_name_set(city);
        std::vector<i16> looks;
        // Leaves out models worn by special people of the table, so a random candidate cannot look
        // like one of them.
        for (i32 m = model_res.unique_count; m >= 1; --m)
            if (model_res.unique(m)->job == 2 && !special_body(i16(m))) looks.push_back(i16(m));
        if (looks.empty()) {
            report_skip(*this, 2, "chef model");
            return false;
        }
        head_model = 0;
        body_model = draw(looks);
        gender = class_gender(model_res.unique(body_model)->model_class);
        if (!draw_name(*this, name_set)) {
            report_skip(*this, 2, "name");
            return false;
        }
    }
    listed = 1;
    age = u8(misc.random_range(t.min_age, t.max_age));
    i32 s = sign();
    // Age sets the base and a signed random amount spreads it. At age 40 with age_skill 1.5 the
    // base is 60, and a draw of 7 with sign -1 gives 53. The clamp keeps the result within 0 to
    // 100.
    skill = i16(std::clamp(i32(float(age) * t.age_skill + float(misc.random(t.skill_random) * s)), 0, 100));
    if (!main_class) special = 0;
    s = sign();
    instinct = i16(std::clamp(i32(float(age) * t.age_instinct + float(misc.random(t.instinct_random) * s)), 0, 100));

    const i32 classes = RecipeRes::available_cuisine_classes();
    const i32 types = RecipeRes::available_cuisine_types();
    const i32 main = main_class ? main_class : misc.random_range(1, classes);
    const float e = std::clamp(float(age) / float(t.max_age), 0.0f, 1.0f);
    // Blends from min_recipes to kRecipeSlots as age nears max_age; at half of max_age it is the
    // average of the two. As long as min_recipes does not exceed kRecipeSlots, wanted stays within
    // the recipes array.
    const i32 wanted = i32(float(t.min_recipes) * (1 - e) + float(kRecipeSlots) * e);

    // The main class goes first and the others follow shuffled, so the main class gets its recipes
    // before the wanted count can run out.
    std::vector<i32> class_order{main};
    std::vector<i32> rest;
    for (i32 c = 1; c <= classes; ++c)
        if (c != main) rest.push_back(c);
    while (!rest.empty()) class_order.push_back(take(rest));
    std::vector<i32> type_order;
    for (i32 c = 1; c <= types; ++c) rest.push_back(c);
    while (!rest.empty()) type_order.push_back(take(rest));

    // Weights for learning one, two or more recipes of a class and type. The last two grow with
    // age. With weights 10, 20 and 10 at half of max_age they become 10, 10 and 5: a draw of 0 to
    // 9 gives one recipe, 10 to 19 two, and 20 to 24 three or more.
    const i32 p1 = t.one_weight;
    const i32 p2 = t.two_weight * age / t.max_age;
    const i32 pm = t.many_weight * age / t.max_age;
    const i32 total = p1 + p2 + pm;
    i32 given = 0;
    for (i32 c : class_order)
        for (i32 ty : type_order) {
            // Leaves only the inner loop. The outer loop still visits the remaining classes, but
            // each of them stops here at once.
            if (given >= wanted) break;
            const i32 x0 = misc.random(total);
            i32 x = x0 < p1 ? 1 : x0 < p1 + p2 ? 2 : misc.random_range(3, t.most_recipes);
            if (c == main) x *= t.main_class_factor;
            // Caps the number at what is still wanted after the main class factor has raised it,
            // which keeps given from passing wanted.
            x = std::min(x, wanted - given);
            if (!x) continue;
            std::vector<i16> list;
            for (i32 r = recipe_res.count; r >= 1; --r) {
                const RecipeInfo* info = recipe_res.get_recipe(r);
                if (info->first_cuisine_class() == c && info->default_cuisine_type() == ty) list.push_back(i16(r));
            }
            // Taking from the list prevents the same recipe from being learnt twice. If the
            // cuisine has fewer recipes than x, the loop ends early and the slots go to later
            // cuisines.
            while (x > 0 && !list.empty()) {
                const i16 recipe = take(list);
                float v = float(skill + misc.random(t.skill_random) * sign());
                // Recipes outside the main class are known less well: with a factor of 2, a drawn
                // 60 becomes 30.
                if (c != main) v /= float(t.main_class_factor);
                recipes[given].recipe = recipe;
                recipes[given].skill = std::clamp(v, 0.0f, float(kMaxRecipeSkill));
                ++given;
                --x;
            }
        }

    float sum = 0;
    for (i32 c = 1; c <= classes; ++c)
        for (i32 ty = 1; ty <= types; ++ty) sum += get_cuisine_skill(c, ty);
    // Averages over every class and type pair, including those where the chef knows nothing and
    // scores 0. The recipes must therefore be complete by now. Salary and reputation both scale
    // with this figure.
    const float shown = classes != 0 && types != 0 ? sum / float(classes * types) * t.display_skill : 0;
    salary = main_class ? -1 : i32(shown * t.age_salary);
    reputation = i16(shown * t.age_reputation);
    // The floor at 0 stops a candidate made early in the game from getting a negative time.
    if (!main_class) generated_at = std::max(0.0f, now_minutes() - stale_age());
    return true;
}

// Draws a body from the job's uniforms first, then finds a head that fits it, then a name and
// figures. It returns false at the first of these that cannot be filled, and generate then clears
// the record.
bool StaffInfo::generate_staff(i16 new_job) {
    const i16 name_set = city_name_set(city);
    job = new_job;
    std::vector<i16> bodies;
    for (i32 u = uniform_res.count; u >= 1; --u) {
        const Uniform* uniform = uniform_res.get(u);
        if (uniform->job != new_job) continue;
        // A model used by several uniforms enters the list once for each, so it is drawn more
        // often.
        for (i32 m = 1; m <= uniform->models.count; ++m)
            if (const i16 model = uniform->model(m); model_res.body(model)) bodies.push_back(model);
    }
    if (bodies.empty()) {
        report_skip(*this, new_job, "uniform model");
        return false;
    }
    const HeadBodyEntry* look = nullptr;
    bool accepted = false;
    for (i32 tries = 0; tries < kLookTries && !accepted; ++tries) {
        body_model = draw(bodies);
        const ModelBody* body = model_res.body(body_model);
        gender = class_gender(body->model_class);
        // Must be reset on each try. Otherwise a named look refused earlier could lend its
        // person_name to an ordinary head and body accepted later.
        look = nullptr;
        if (body->source == MODEL_FROM_CUSTOM) {
            std::vector<const HeadBodyEntry*> named;
            for (i32 n = 1; n <= model_head_body_res.count; ++n)
                if (model_head_body_res.get(n)->body_model == body_model) named.push_back(model_head_body_res.get(n));
            // Giving up on this body still uses up a try, so the loop ends even if no body ever
            // finds a match.
            if (named.empty()) continue;
            look = draw(named);
            head_model = look->head_model;
            accepted = look_allowed(*look);
        } else {
            std::vector<i16> heads;
            for (i32 h = 1; h <= model_res.head_count; ++h) {
                const ModelHead* head = model_res.head(h);
                // Heads from custom models are excluded here, because they are offered only
                // through their head and body entries above.
                if (head->job == new_job && head->source != MODEL_FROM_CUSTOM &&
                    class_gender(head->model_class) == gender)
                    heads.push_back(i16(h));
            }
            if (heads.empty()) continue;
            head_model = draw(heads);
            accepted = true;
        }
    }
    if (!accepted) {
        report_skip(*this, new_job, "allowed look");
        return false;
    }
    // A look with its own person name keeps it, and first_name and last_name then stay 0 from
    // clear. Other looks get a drawn name.
    if (!look || !look->person_name[0]) {
        if (!draw_name(*this, name_set)) {
            report_skip(*this, new_job, "name");
            return false;
        }
    } else {
        std::snprintf(full_name, sizeof full_name, "%.31s", look->person_name);
    }
    const UnitJob* record = unit_res.job(new_job);
    const JobTuning t = read_job_tuning(record ? record->code : "");
    listed = 1;
    age = u8(misc.random_range(t.min_age, t.max_age));
    float pay = float(age) * t.age_salary + float(misc.random(t.salary_random) * sign());
    float ability = float(age) * t.age_skill + float(misc.random(t.skill_random) * sign());
    if (const i32 stage = campaign_stage()) {
        staff_tuning.read_stage_key();
        const float scale = std::floor((float(stage) + staff_tuning.stage_effect) / staff_tuning.stage_effect);
        // Raises pay and ability in whole steps. With stage_effect 3, stages 1 and 2 give 1,
        // stages 3 to 5 give 2, and stage 6 gives 3. The stage key has to be read before this.
        pay *= scale;
        ability *= scale;
    }
    // Clamped after the scaling, so a late campaign stage cannot push skill past 100.
    skill = i16(std::clamp(i32(ability), 0, 100));
    salary = i32(pay);
    generated_at = std::max(0.0f, now_minutes() - stale_age());
    return true;
}

// Counts table people as well as generated ones, so both fill the target.
i32 StaffRes::count_available(i16 job, i16 city, i16 cuisine_class) const {
    i32 n = 0;
    for (i32 k = 0; k < count; ++k) {
        const StaffInfo& s = records[k];
        if (s.job == job && s.listed && s.city == city && s.cuisine_class == cuisine_class && s.is_available()) ++n;
    }
    return n;
}

// force skips both the panels_open check and the refresh interval. Balancing comes first: a record
// it switches back on keeps its old generated_at, so the renewal that follows can replace it in
// the same refresh.
void StaffRes::refresh_candidates(bool force) {
    const float now = now_minutes();
    if (!force && (panels_open || now - last_refresh < staff_tuning.refresh_minutes)) return;
    last_refresh = now;
    balance_candidates();
    renew_candidates();
}

void StaffRes::balance_candidates() {
    const i32 classes = RecipeRes::available_cuisine_classes();
    for (i32 c = 1; c <= city_array.count(); ++c) {
        if (!city_array.get_city(c)) continue;
        for (i32 k = 1; k <= classes; ++k) {
            bool has_firm = false;
            for (i32 f = 1; f <= firm_array.count() && !has_firm; ++f) {
                const Firm* firm = firm_array.get(f);
                has_firm = firm && firm->city == c && firm->cuisine_class == k && !firm->is_ai_owned();
            }
            if (!has_firm) continue;
            for (i32 j = 0; j < 5; ++j) {
                // have is not recounted between the two tests, so at most one of them acts. With a
                // target of 4 and 6 present, two are switched off.
                const i32 target = staff_tuning.targets[j];
                const i32 have = count_available(i16(kStaffJobs[j]), i16(c), i16(k));
                if (have < target) adjust_candidates(i16(kStaffJobs[j]), i16(c), i16(k), target - have, true);
                if (have > target) adjust_candidates(i16(kStaffJobs[j]), i16(c), i16(k), have - target, false);
            }
        }
    }
    // Has to follow the balancing loop, which may have just switched chefs on. Table records are
    // not touched.
    if (game_record.game_type == 2)
        for (i32 k = table_count; k < count; ++k)
            if (records[k].job == 2) records[k].active = 0;
}

// Switches existing generated records before making new ones, which limits the growth of the
// array. Table people are never switched here, and people with an employer are never switched off.
void StaffRes::adjust_candidates(i16 job, i16 city, i16 cuisine_class, i32 n, bool add) {
    std::vector<i32> pool;
    for (i32 k = count; k > table_count; --k) {
        const StaffInfo& s = records[k - 1];
        if (s.job != job || s.city != city || s.cuisine_class != cuisine_class) continue;
        if (add ? !s.active : s.active && !s.employer) pool.push_back(k);
    }
    while (n > 0 && !pool.empty()) {
        records[take(pool) - 1].active = add ? 1 : 0;
        --n;
    }
    if (!add) return;
    for (; n > 0; --n) {
        // Built in a local first, so a failure leaves no empty record behind. count + 1 is the id
        // that append gives next.
        StaffInfo made;
        made.generate(job, city, cuisine_class, i16(count + 1));
        if (!made.active) return;  // reported; the next refresh tries again
        const i32 id = append();
        records[id - 1] = made;
    }
}

// Replaces candidates in place, keeping id, job, city and class. Employed people and table records
// are left alone.
void StaffRes::renew_candidates() {
    const float now = now_minutes();
    for (i32 k = count; k > table_count; --k) {
        StaffInfo& s = records[k - 1];
        if (s.active && !s.employer && now - s.generated_at > staff_tuning.renew_minutes)
            s.generate(s.job, s.city, s.cuisine_class, s.id);
    }
}
