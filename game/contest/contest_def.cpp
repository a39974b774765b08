// Reading a contest definition: the text is read line by line; a line's
// first character makes it a section (no effect), a subsection (which
// selects the round, place, team or player slot the keys after it fill) or
// a key. Names match without regard to case and as prefixes. Everything a
// line may add is bounded by the arrays that hold it later (five rounds'
// recipes in the saved state, the hall's four computer teams of three, nine
// places) and by the text fields, so a text beyond them is refused whole.
#include "game/contest/contest_def.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "engine/base/date_info.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "game/flow/game.h"
#include "game/res/game_play.h"
#include "game/res/ingred_res.h"
#include "game/res/name_tables.h"
#include "game/res/recipe_res.h"
#include "game/res/script_res.h"
#include "game/res/staff_res.h"

// Stays 1 when the game settings have no such key, which makes the difficulty factor 1 at every
// level.
float ContestDef::difficulty_base = 1.0f;
bool ContestDef::difficulty_base_read = false;

namespace {

constexpr i32 kCodeMax = 8;
// The id lists count their entries in a u8; one more than 255 would wrap the count to 0 and lose
// the list.
constexpr i32 kMaxListEntries = 255;
constexpr i32 kMaxSlots = 255;
// Size of the field array in key(). Text after the sixteenth field's start is left unsplit, commas
// included, in that last field.
constexpr i32 kFieldMax = 16;
const char kArchive[] = "CCSCRIPT.RES";
const char* const kFinalCode = "FINAL";
const char* const kFinal2Code = "KQ2HF1";

bool starts_with(const char* text, const char* name) {
    // A text shorter than the name fails on its terminating zero, so nothing past its end is read.
    // Since the name alone sets the length, "Ingredient>" matches "ingred".
    for (; *name; ++text, ++name)
        if (std::tolower(u8(*text)) != std::tolower(u8(*name))) return false;
    return true;
}

// Splits a value at its commas, in place; the count of fields.
i32 split(char* value, char** fields) {
    i32 n = 0;
    // There is at least one field, even for an empty value, so callers may use f[0] without
    // testing the count.
    fields[n++] = value;
    for (char* c = value; *c && n < kFieldMax; ++c)
        if (*c == ',') {
            *c = 0;
            fields[n++] = c + 1;
        }
    return n;
}

i32 to_int(const char* text) {
    const long v = std::strtol(text, nullptr, 10);
    // Where long is wider than 32 bits a plain cast would wrap, so the value is held within plus
    // or minus 2147483647. Text without a number gives 0.
    return v > 0x7fffffffL ? 0x7fffffff : v < -0x7fffffffL ? -0x7fffffff : i32(v);
}

float to_float(const char* text) { return std::strtof(text, nullptr); }

// A competitor's score, scaled by the difficulty, into the 16 bits it is
// kept in: a script's large number is the highest score, not a wrapped one.
i16 to_score(float value) {
    // NaN is the one value unequal to itself. It must be caught first, because it fails both range
    // tests and converting it to an integer is undefined.
    if (!(value == value)) return 0;
    return value >= 32767.0f ? i16(32767) : value <= -32768.0f ? i16(-32768) : i16(value);
}

void read_direction(const char* text, u8* direction) {
    static const struct {
        const char* name;
        // Two-letter names come before the single letters because matching is by prefix: with "n"
        // first, "ne" would be read as north. The values run clockwise from north at 0 in eighths
        // of a turn.
        u8 value;
    } kNames[] = {{"ne", 1}, {"se", 3}, {"sw", 5}, {"nw", 7}, {"n", 0}, {"e", 2}, {"s", 4}, {"w", 6}};
    for (const auto& d : kNames)
        if (starts_with(text, d.name)) {
            *direction = d.value;
            // Text that matches no name leaves the direction unchanged.
            return;
        }
}

// Grows a list of `T` held as pointer and count by one zeroed entry.
template <class T, class N>
T* append(T*& list, N& count) {
    // The block may move when it grows, so pointers into the list from before the call are invalid
    // afterwards. Parser therefore looks up its current team, slot or round anew for each line
    // instead of keeping a pointer.
    list = static_cast<T*>(MEM_RESIZE(list, i32(sizeof(T)) * (i32(count) + 1)));
    // Resized memory is raw; this sets the new entry's fields to their initial values, so a key
    // missing from the text leaves a defined value.
    new (&list[i32(count)]) T();
    return &list[i32(count++)];
}

// Adds entries until there are n and does not shrink a longer list, so subsections may come in any
// order or repeat.
template <class T, class N>
void grow_to(T*& list, N& count, i32 n) {
    while (i32(count) < n) append(list, count);
}

void free_list(void* list) {
    if (list) MEM_DEL(list);
}

bool append_id(i16*& list, u8& count, i16 id) {
    if (count >= kMaxListEntries) return false;
    *append(list, count) = id;
    return true;
}

// Appends `text` to a continuation field; false when the field overflows.
bool append_text(char* field, const char* text) {
    const size_t have = std::strlen(field), add = std::strlen(text);
    // The limit covers the joined text, not the piece being added. An overflow is found before
    // copying, so the field keeps its earlier content.
    if (have + add > size_t(ContestDef::kNameMax)) return false;
    std::memcpy(field + have, text, add + 1);
    return true;
}

// Takes up to three fields: x, y, direction. Missing ones leave their values as they were.
void read_pos(char** f, i32 n, ContestPos* pos) {
    if (n > 0) pos->x = i16(to_int(f[0]));
    if (n > 1) pos->y = i16(to_int(f[1]));
    if (n > 2) read_direction(f[2], &pos->direction);
}

void read_area(char** f, i32 n, i16* area, i32 values) {
    for (i32 i = 0; i < values && i < n; ++i) area[i] = i16(to_int(f[i]));
}

void read_skill(char** f, i32 n, ContestSkillReq* skill) {
    // Three fields name a cuisine class, a type and a level; two name a recipe and a level.
    // CookContest::check_chef tells the forms apart by whether the recipe is a known one.
    if (n >= 3) {
        skill->cuisine_class = recipe_res.find_cuisine_class(f[0]);
        skill->cuisine_type = recipe_res.find_cuisine_type(f[1]);
        skill->level = i16(to_int(f[2]));
    } else if (n == 2) {
        skill->recipe = recipe_res.find_recipe(f[0]);
        skill->level = i16(to_int(f[1]));
    }
}

i16 find_code(const char* code, bool competitor) {
    // A code longer than eight characters is not looked up and gives 0, the value that also means
    // no name.
    if (std::strlen(code) > size_t(kCodeMax)) return 0;
    return i16(competitor ? cook_cont_comp_name_res.find(code) : cook_cont_name_res.find(code));
}

// The current subsection. It matters for keys that occur in several, such as skill, recipe_info
// and ingred, where it decides which record takes the value.
enum Sub { SUB_NONE, SUB_GENERAL, SUB_SKILLS, SUB_OTHERS, SUB_ROUND, SUB_PLACE, SUB_TEAM, SUB_PLAYER, SUB_NEXT };

enum Key {
    K_CONTEST_NAME,
    K_AWARD_NAME,
    K_GRADE,
    K_DATE,
    K_NO_CHEAT,
    K_SKILL,
    K_RECIPE_CLASS,
    K_RECIPE_TYPE,
    K_RECIPE_INFO,
    K_INGRED,
    K_MIN_INGRED,
    K_MAX_TEAM,
    K_REG_FEE,
    K_CASH,
    K_REPUTATION,
    K_MORALE,
    K_POPULARITY,
    K_TEAM_NAME,
    K_COMP_AREA,
    K_COMP_DISH,
    K_COMPETITOR,
    K_COMP_POS,
    K_ROUND_ADMIT,
    K_PLAYER_POS,
    K_PLAYER_NAME,
    K_FINISH_POS,
    K_PLAYER_DISH,
    K_ACTIVE_AREA,
    K_WIN,
    K_LOSE,
    K_UNKNOWN
};

// Searched in order, with the first prefix match taken. A name that is the beginning of another
// must stand after the longer one, or it would take its lines.
const struct {
    const char* name;
    Key key;
} kKeys[] = {
    {"contest_name", K_CONTEST_NAME},
    {"award_name", K_AWARD_NAME},
    {"contest_grade", K_GRADE},
    {"contest_date", K_DATE},
    {"contest_no_cheat", K_NO_CHEAT},
    {"skill", K_SKILL},
    {"recipe_class", K_RECIPE_CLASS},
    {"recipe_type", K_RECIPE_TYPE},
    {"recipe_info", K_RECIPE_INFO},
    {"recipe_popularity", K_POPULARITY},
    {"ingred", K_INGRED},
    {"min_ingred_to_use", K_MIN_INGRED},
    {"max_team_size", K_MAX_TEAM},
    {"reg_fee", K_REG_FEE},
    {"cash", K_CASH},
    {"reputation", K_REPUTATION},
    {"morale", K_MORALE},
    {"team_name", K_TEAM_NAME},
    {"comp_active_area", K_COMP_AREA},
    {"comp_recipe_pos", K_COMP_DISH},
    {"competitor", K_COMPETITOR},
    {"comp_pos", K_COMP_POS},
    {"round_admit", K_ROUND_ADMIT},
    {"player_pos", K_PLAYER_POS},
    {"player_name", K_PLAYER_NAME},
    {"player_recipe_pos", K_PLAYER_DISH},
    {"finish_pos", K_FINISH_POS},
    {"active_area", K_ACTIVE_AREA},
    {"win", K_WIN},
    {"lose", K_LOSE},
};

// The parse of one text: the record, the selection the subsections made
// and the difficulty factor of its competitor lines.
struct Parser {
    ContestDef& def;
    Sub sub = SUB_NONE;
    // The digit of the last numbered Round or Place subsection, counted from 1; both kinds share
    // it. It is 0 until one has been read.
    i32 number = 0;
    float factor = 1.0f;
    const char* failure = nullptr;

    bool fail(const char* why) {
        failure = why;
        return false;
    }

    // Teams are indexed from 0, so this is the one added last. Player slots and rounds are counted
    // from 1, which is why slot() passes the plain count.
    ContestTeam* team() const { return def.get_team(i32(def.team_count) - 1); }
    ContestCompetitor* competitor() const {
        ContestTeam* t = team();
        return t && t->competitor_count ? &t->competitors[t->competitor_count - 1] : nullptr;
    }
    ContestPlayerSlot* slot() const { return def.get_slot(def.player_slot_count); }
    ContestRound* round() const { return def.get_round(number); }
    bool grow_rounds(i32 n) {
        if (n > ContestDef::kMaxRounds) return fail("more than five rounds");
        grow_to(def.rounds, def.round_count, n);
        return true;
    }
    // Creates prizes on demand: a first value for place 3 also adds zeroed prizes 1 and 2. Null
    // means no numbered subsection has been read yet.
    ContestPrize* place() {
        if (number < 1) return nullptr;
        grow_to(def.prizes, def.prize_count, number);
        return def.get_prize(number);
    }

    bool subsection(const char* name) {
        // Reads the single digit right after the word. Without a digit from 1 to 9 the earlier
        // selection and number stay in force.
        const auto numbered = [&](const char* word, Sub kind) {
            const char n = name[std::strlen(word)];
            if (n < '1' || n > '9') return false;
            sub = kind;
            number = n - '0';
            return true;
        };
        if (starts_with(name, "General")) {
            sub = SUB_GENERAL;
        } else if (starts_with(name, "CookingSkills")) {
            sub = SUB_SKILLS;
        } else if (starts_with(name, "Others")) {
            sub = SUB_OTHERS;
        } else if (starts_with(name, "Round")) {
            // The round is created by its heading, so one without keys still counts towards
            // round_count.
            if (numbered("Round", SUB_ROUND)) return grow_rounds(number);
        } else if (starts_with(name, "Place")) {
            numbered("Place", SUB_PLACE);
        } else if (starts_with(name, "Team")) {
            if (def.team_count >= ContestDef::kMaxTeams) return fail("more than four computer teams");
            sub = SUB_TEAM;
            // Each Team heading starts a new team, and the team and competitor keys that follow go
            // to the newest one.
            append(def.teams, def.team_count);
        } else if (starts_with(name, "PlayerPos")) {
            sub = SUB_PLAYER;
        } else if (starts_with(name, "NextContest")) {
            sub = SUB_NEXT;
        }
        return true;
    }

    bool key(const char* line) {
        Key k = K_UNKNOWN;
        for (const auto& entry : kKeys)
            if (starts_with(line, entry.name)) {
                k = entry.key;
                break;
            }
        const char* gt = std::strchr(line, '>');
        // Unknown keys and lines without a closing bracket are skipped as successes, so they do
        // not make the text fail.
        if (k == K_UNKNOWN || !gt) return true;
        char value[ContestDef::kLineMax + 1];
        // The copy is needed because split writes zeros over the commas. It fits because read_line
        // keeps at most kLineMax characters.
        std::strcpy(value, gt + 1);
        char* f[kFieldMax];
        const i32 n = split(value, f);
        switch (k) {
        case K_CONTEST_NAME: def.contest_id = find_code(f[0], false); break;
        case K_AWARD_NAME:
            // Measured and copied from the uncut line rather than from f[0], so an award name may
            // contain commas.
            if (std::strlen(gt + 1) > size_t(ContestDef::kAwardNameMax)) return fail("award name too long");
            std::strcpy(def.award_name, gt + 1);
            break;
        case K_GRADE: {
            static const char* const kGrades[] = {"International", "Master", "National", "Regional", "Local"};
            for (i32 g = 0; g < 5; ++g)
                if (starts_with(f[0], kGrades[g])) def.grade = u8(g + 1);
            break;
        }
        case K_DATE:
            // The value lists the date in the reverse of julian_date's argument order. With fewer
            // than three fields the date stays unset.
            if (n >= 3) def.date = date_info.julian_date(to_int(f[2]), to_int(f[1]), to_int(f[0]));
            break;
        case K_NO_CHEAT: def.no_cheat = 1; break;
        case K_SKILL:
            if (sub == SUB_SKILLS) {
                if (def.skill_req_count >= kMaxListEntries) return fail("too many skill requirements");
                read_skill(f, n, append(def.skill_reqs, def.skill_req_count));
            } else if (sub == SUB_PLACE) {
                if (ContestPrize* p = place()) {
                    // Reset first, so that a second skill line in the other form does not leave
                    // the earlier line's recipe or cuisine beside its own values.
                    p->skill = ContestSkillReq();
                    read_skill(f, n, &p->skill);
                }
            }
            break;
        case K_RECIPE_CLASS:
            if (ContestRound* r = round()) r->cuisine_class = recipe_res.find_cuisine_class(f[0]);
            break;
        case K_RECIPE_TYPE:
            if (ContestRound* r = round()) r->cuisine_type = recipe_res.find_cuisine_type(f[0]);
            break;
        case K_RECIPE_INFO: {
            const i16 recipe = recipe_res.find_recipe(f[0]);
            if (sub == SUB_ROUND) {
                if (ContestRound* r = round()) {
                    r->recipe = recipe;
                    // The round's cuisine follows from its dish. A recipe_class or recipe_type
                    // line therefore has to come after this key to take effect.
                    const RecipeInfo* info = recipe_res.get_recipe(recipe);
                    r->cuisine_class = info ? info->first_cuisine_class() : 0;
                    r->cuisine_type = info ? info->default_cuisine_type() : 0;
                }
            } else if (sub == SUB_PLACE) {
                if (ContestPrize* p = place(); p && !append_id(p->recipes, p->recipe_count, recipe))
                    return fail("too many prize recipes");
            }
            break;
        }
        case K_INGRED: {
            const i16 id = ingred_res.find_ingredient(f[0]);
            bool ok = true;
            if (sub == SUB_ROUND) {
                if (ContestRound* r = round()) ok = append_id(r->ingredients, r->ingredient_count, id);
            } else if (sub == SUB_PLACE) {
                if (ContestPrize* p = place()) ok = append_id(p->ingredients, p->ingredient_count, id);
            }
            if (!ok) return fail("too many ingredients");
            break;
        }
        case K_MIN_INGRED:
            if (number >= 1) {
                // Growing first guarantees that round() on the next line finds an entry.
                if (!grow_rounds(number)) return false;
                round()->min_ingredients = u8(to_int(f[0]));
            }
            break;
        case K_MAX_TEAM: def.max_team_size = u8(to_int(f[0])); break;
        case K_REG_FEE: def.reg_fee = to_float(f[0]); break;
        case K_CASH:
            if (ContestPrize* p = place()) p->cash = to_float(f[0]);
            break;
        case K_REPUTATION:
            if (ContestPrize* p = place()) p->reputation = i16(to_int(f[0]));
            break;
        case K_MORALE:
            if (ContestPrize* p = place()) p->morale = i16(to_int(f[0]));
            break;
        case K_POPULARITY:
            if (ContestPrize* p = place()) {
                // One value is kept as it is; several are cut to the number of rounds read so far.
                // With three rounds, five values store three, while several values ahead of any
                // Round heading store none.
                const i32 take = n == 1 ? 1 : (n < def.round_count ? n : def.round_count);
                for (i32 i = 0; i < take; ++i) *append(p->popularity, p->popularity_count) = i16(to_int(f[i]));
            }
            break;
        case K_TEAM_NAME:
            if (ContestTeam* t = team()) t->name_id = find_code(f[0], true);
            break;
        case K_COMP_AREA:
            if (ContestTeam* t = team()) read_area(f, n, t->active_area, 4);
            break;
        case K_COMP_DISH:
            if (ContestTeam* t = team()) {
                read_area(f, n, t->dish_pos, 2);
                t->dish_item = 0;
            }
            break;
        case K_COMPETITOR:
            if (ContestTeam* t = team()) {
                if (t->competitor_count >= ContestDef::kMaxCompetitors)
                    return fail("more than three competitors in a team");
                ContestCompetitor* c = append(t->competitors, t->competitor_count);
                if (n > 1) c->name_id = find_code(f[1], true);
                const CookContCompNameRecord* rec = c->name_id ? cook_cont_comp_name_res.get(c->name_id) : nullptr;
                c->model = rec ? rec->model : 0;
                // The final's scores are not scaled. The test relies on contest_id, so
                // contest_name must come before the competitor lines.
                if (def.is_campaign_final()) factor = 1.0f;
                // With a factor of 1.5, limits of 40 and 60 become 60 and 90. Missing fields count
                // as 0.
                c->score_min = to_score(float(n > 2 ? to_int(f[2]) : 0) * factor);
                c->score_max = to_score(float(n > 3 ? to_int(f[3]) : 0) * factor);
                // Keeps score_min at or below score_max. A line that gives 40 and no upper limit
                // is read as 40 and 0, and is stored as 0 to 40.
                if (c->score_min > c->score_max) {
                    const i16 low = c->score_max;
                    c->score_max = c->score_min;
                    c->score_min = low;
                }
                // The bonus is limited to the 16-bit range like the scores, but the difficulty
                // factor is not applied to it.
                c->score_bonus = to_score(float(n > 4 ? to_int(f[4]) : 0));
            }
            break;
        case K_COMP_POS:
            if (ContestCompetitor* c = competitor()) {
                read_pos(f, n, &c->start_pos);
                // Fields four to six hold the cooking place in the same form as the starting
                // place, so the same reader is used from the fourth field on.
                if (n > 3) read_pos(f + 3, n - 3, &c->cook_pos);
            }
            break;
        case K_ROUND_ADMIT:
            if (ContestCompetitor* c = competitor()) {
                // Fields come in pairs of round and dish; an odd one at the end is ignored. Pairs
                // beyond kMaxAdmits are dropped without failing the text.
                for (i32 i = 0; i + 1 < n && c->admit_count < ContestDef::kMaxAdmits; i += 2) {
                    ContestAdmit* a = append(c->admits, c->admit_count);
                    a->round = i16(to_int(f[i]));
                    a->recipe = recipe_res.find_recipe(f[i + 1]);
                }
            }
            break;
        case K_PLAYER_POS: {
            if (def.player_slot_count >= kMaxSlots) return fail("too many player positions");
            ContestPlayerSlot* s = append(def.player_slots, def.player_slot_count);
            read_pos(f, n, &s->start_pos);
            if (n > 3) read_pos(f + 3, n - 3, &s->cook_pos);
            break;
        }
        case K_PLAYER_NAME:
            // Applies to the slot added last, so the name has to follow its player_pos line.
            // CookContest::is_unreserved later reads this staff id.
            if (ContestPlayerSlot* s = slot(); s && n >= 2)
                s->staff =
                    i16(staff_res.find_by_name(i16(unit_name_res.find_name(f[0])), i16(unit_name_res.find_name(f[1]))));
            break;
        case K_FINISH_POS:
            if (ContestPlayerSlot* s = slot()) {
                read_pos(f, n, &s->finish_pos);
                if (n > 3) read_pos(f + 3, n - 3, &s->finish_pos2);
            }
            break;
        case K_PLAYER_DISH:
            read_area(f, n, def.dish_pos, 2);
            def.dish_item = 0;
            break;
        case K_ACTIVE_AREA: read_area(f, n, def.active_area, 4); break;
        case K_WIN:
        case K_LOSE: {
            char* next = k == K_WIN ? def.win_next : def.lose_next;
            char* script = k == K_WIN ? def.win_script : def.lose_script;
            // Values are added to what earlier lines left, so a long one can be spread out: "win"
            // lines with AB and then CD give ABCD. The second field, if present, extends the
            // script text the same way.
            if (!append_text(next, f[0]) || (n > 1 && !append_text(script, f[1])))
                return fail("continuation longer than 260 characters");
            break;
        }
        case K_UNKNOWN: break;
        }
        return true;
    }

    bool line(const char* text) {
        switch (text[0]) {
        // The first character can be tested directly because read_line has removed leading blanks.
        case '[': return subsection(text + 1);
        case '<': return key(text + 1);
        default: return true;
        }
    }
};

}  // namespace

// Raises base to the given level; level 0 gives 1. For base 1.5 and level 3 the result goes 1.5,
// then 1.5 * 2.25 = 3.375, and level -3 gives its reciprocal.
float ContestDef::difficulty_factor(float base, i32 level) {
    // Repeated squaring of the base by the level's bits.
    u32 e = u32(level < 0 ? -i64(level) : level);
    float result = 1.0f, b = base;
    while (e) {
        if (e & 1) result *= b;
        b *= b;
        e >>= 1;
    }
    return level < 0 ? 1.0f / result : result;
}

// Inner lists go before the arrays whose entries point to them; the other way round, those
// pointers would be read from freed memory.
void ContestDef::release_lists() {
    for (i32 i = 0; i < round_count; ++i) free_list(rounds[i].ingredients);
    for (i32 i = 0; i < prize_count; ++i) {
        free_list(prizes[i].recipes);
        free_list(prizes[i].ingredients);
        free_list(prizes[i].popularity);
    }
    for (i32 t = 0; t < team_count; ++t) {
        for (i32 c = 0; c < teams[t].competitor_count; ++c) free_list(teams[t].competitors[c].admits);
        free_list(teams[t].competitors);
    }
    free_list(rounds);
    free_list(skill_reqs);
    free_list(prizes);
    free_list(player_slots);
    free_list(teams);
    // With pointers and counts both reset, a second call frees nothing and append can start new
    // lists.
    rounds = nullptr;
    skill_reqs = nullptr;
    prizes = nullptr;
    player_slots = nullptr;
    teams = nullptr;
    round_count = skill_req_count = prize_count = team_count = 0;
    player_slot_count = 0;
}

// Returns the record to its empty state. parse itself does not do this at the start, so lists and
// continuation texts add to whatever the record already holds.
void ContestDef::clear() {
    release_lists();
    contest_id = 0;
    award_name[0] = 0;
    grade = 0;
    date = 0;
    no_cheat = 0;
    max_team_size = 0;
    reg_fee = 0;
    std::memset(active_area, 0, sizeof active_area);
    std::memset(dish_pos, 0, sizeof dish_pos);
    dish_item = 0;
    win_next[0] = win_script[0] = lose_next[0] = lose_script[0] = 0;
}

// Copies one line without surrounding blanks or comment and moves the cursor past it. A false
// result means the line was too long; the rest of it is still consumed. Each call with bytes
// remaining advances by at least one, so the loop in parse ends.
bool ContestDef::read_line(const char** cursor, i32* remaining, char* line) {
    const char* p = *cursor;
    i32 left = *remaining;
    while (left > 0 && *p && *p != '\r' && *p != '\n' && std::isspace(u8(*p))) ++p, --left;
    i32 n = 0;
    bool fits = true;
    while (left > 0 && *p && *p != '\r' && *p != '\n') {
        if (n < kLineMax)
            line[n++] = *p;
        else
            fits = false;
        ++p, --left;
    }
    // One character is taken. After CR LF the LF is left over and reads as an empty line, which
    // parse skips.
    if (left > 0) ++p, --left;  // the line's end
    line[n] = 0;
    // The comment is cut before the trim, so blanks in front of it go too: "<cash>100  // x"
    // becomes "<cash>100". The length check came earlier and thus counts the comment's characters.
    if (char* comment = std::strstr(line, "//")) *comment = 0;
    for (n = i32(std::strlen(line)); n > 0 && std::isspace(u8(line[n - 1]));) line[--n] = 0;
    *cursor = p;
    *remaining = left;
    return fits;
}

// On failure the record is emptied and the reason handed out through failure, which may be null.
// The reasons are string literals, so the pointer stays valid after the parser is gone.
bool ContestDef::parse(const char* text, i32 size, const char** failure) {
    // The base is read from the game settings once and shared by all definitions. The flag is set
    // even when the key is missing, so the search is not repeated.
    if (!difficulty_base_read) {
        GamePlaySection* section = game_play_res.find_section("GAME");
        GamePlayKey* key = section ? game_play_res.find_key(section, "DIFFREDU") : nullptr;
        if (key) difficulty_base = to_float(key->value);
        difficulty_base_read = true;
    }
    Parser parser{*this};
    // The retry count enters here, and the scaled scores are stored. A later change of the count
    // shows up only after the text is parsed again.
    parser.factor = difficulty_factor(difficulty_base, game.retry_count);
    char line[kLineMax + 1];
    // Every line is read, the last one without a break and LF-only ends too.
    bool ok = true;
    while (ok && text && size > 0) {
        if (!read_line(&text, &size, line))
            ok = parser.fail("line longer than 1235 characters");
        else if (line[0])
            ok = parser.line(line);
    }
    // Can be judged only at the end, since the team size and the player positions may come in any
    // order.
    if (ok && max_team_size > player_slot_count) ok = parser.fail("team larger than its player positions");
    if (!ok) {
        clear();
        if (failure) *failure = parser.failure;
    }
    return ok;
}

void ContestDef::load_named(const char* name) {
    i32 size = 0;
    const char* text = script_res.get_contest_script(name, &size);
    // A name without a script is no error: the record stays as it was and nothing is reported.
    if (!text) return;
    const char* failure = nullptr;
    if (!parse(text, size, &failure))
        error.message("Contest definition damaged - %s : %s : %s", kArchive, name, failure);
}

bool ContestDef::is_campaign_final() const {
    // An id of 0 means that no contest name was recognised. Testing it first keeps such a record
    // from passing as the final if the code lookup also gave 0.
    return game.game_type == 1 && contest_id != 0 && contest_id == find_code(kFinalCode, false);
}

bool ContestDef::is_campaign2_final() const {
    return game.game_type == 2 && contest_id != 0 && contest_id == find_code(kFinal2Code, false);
}
