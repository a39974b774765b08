// The contest presentation: a state machine on the contest's run step that
// stages the contest in the hall of its place. It moves the place view's
// camera along the hall's fixed camera positions, brings in one team after
// another (creating its contestants and walking them to their cooking
// places), places each team's finished dish, and at the end sends the
// player's contestants to their finishing places. The contest's decisions
// are made by the rounds' operations; this only shows them. Times come from
// the program's millisecond clock, so the show goes on while the game is
// paused only where the place view lets it.
#include <cmath>

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/audio/sound_man.h"
#include "engine/base/misc.h"
#include "engine/scene/view.h"
#include "game/city/game_view_hooks.h"
#include "game/contest/contest_view_hooks.h"
#include "game/contest/cook_contest.h"
#include "game/flow/game.h"
#include "game/state/lessons.h"
#include "game/state/panel_hooks.h"
#include "game/interior/place.h"
#include "game/res/item_res.h"
#include "game/res/model_res.h"
#include "game/res/name_tables.h"
#include "game/business/company_recipe.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"

namespace {

constexpr float kPi = 3.14159265f;

// A camera position of the hall: target, heading, pitch and distance.
struct HallCamera {
    // Angles are in radians. The heading may lie outside a single turn, because with() normalises
    // it before use.
    float x, y, z, heading, pitch, distance;
};

constexpr HallCamera kHallStart = {1525.17f, 1517.19f, 159.15f, 1.643f, 0.48188f, 1800};
constexpr HallCamera kHallClose = {1525.17f, 1517.19f, 80.15f, 1.643f + kPi, 0.48188f, 500};
constexpr HallCamera kOpeningOrbit = {1561.21f, 1552.28f, 48.15f, -2.4761f, 0.787293f, 1175.96f};
constexpr HallCamera kPlayerEntrance = {2429.26f, 1438.61f, 79.4113f, -0.0001f, 0.09348f, 500};
// Team entrances by team number mod 3.
constexpr HallCamera kTeamEntrance[3] = {{1566.39f, 1961.22f, 100.33f, 1.58f, 0.18f, 82.84f},
                                         {1544.29f, 929.23f, 107.66f, -1.57108f, 0.12695f, 82.84f},
                                         {1994.51f, 1419.35f, 80, -0.0001f, 0.09348f, 80.9f}};
constexpr HallCamera kOverview = {1410.07f, 1436.85f, 123.15f, -3.13965f, 0.1912f, 880.26f};
constexpr HallCamera kCookingView = {1410.07f, 1436.85f, 123.15f, -3.1327f, 0.09869f, 934.6f};
// Rounds 1 to 5 (the fifth shares the first's).
constexpr HallCamera kRoundCamera[5] = {{1752.1f, 1417.86f, 123.15f, 2.33598f, 0.71662f, 1497.16f},
                                        {2495.71f, 1130.6f, 835.15f, 0.57385f, 0.35079f, 1349.21f},
                                        {2215.02f, 1829.21f, 835.15f, -2.60323f, 0.63977f, 1349.21f},
                                        {1780.12f, 1892.1f, 587.15f, -2.26344f, 0.3094f, 1349.21f},
                                        {1752.1f, 1417.86f, 123.15f, 2.33598f, 0.71662f, 1497.16f}};
constexpr HallCamera kFinale = {1526.47f, 1555.1f, 89, 2.7009f, 0.00754f, 466.41f};

constexpr i32 kHallCloseMs = 1500, kTurnRoundMs = 1000, kEntranceWaitMs = 2000;
// The first three values divide the elapsed milliseconds, so they are milliseconds per radian: a
// full turn takes about 31.4 s at 5000, 12.6 s at 2000 and 3.1 s at 500.
constexpr float kSlowOrbit = 5000, kOpeningSpin = 2000, kArrivalSpin = 500, kArrivalPitch = 0.4f;
// The raise is pi / 6, a tilt of 30 degrees added to the pitch the camera has at that moment.
constexpr float kFinaleRaise = 0.5235988f, kFinaleLift = 10;
constexpr float kFollowNear = 500, kFollowPitch = 0.2f;
// A contestant walking onto the arena is followed closer; the arena is
// probed at the middle of its 2 x 2 cells.
constexpr float kFollowArena = 150, kFollowArenaPitch = 0.1f, kArenaProbe = 16;
constexpr i32 kWinCue = 24, kLoseCue = 25;
// Step 24 counts a contestant as shown once its current action is one of these ids.
constexpr i32 kShownMotions[] = {235, 237, 505, 239, 241};

// Brings an angle into the range above -pi up to and including pi. Step 6 relies on this range
// when it corrects a negative heading difference with one added turn.
float normalised(float a) {
    while (a > kPi) a -= 2 * kPi;
    while (a <= -kPi) a += 2 * kPi;
    return a;
}

// Without a place camera the result is all zeros, so callers need no null check of their own.
CameraParams current_camera() {
    CameraParams c{};
    if (View* view = game_views.place_camera()) view->get_camera(&c);
    return c;
}

// Starts from the current camera so that fields a HallCamera lacks keep their values. The heading
// is wrapped: kHallClose's 1.643 + pi = 4.7846 becomes -1.4986.
CameraParams with(const HallCamera& h) {
    CameraParams c = current_camera();
    c.target = {h.x, h.y, h.z};
    c.heading = normalised(h.heading);
    c.pitch = h.pitch;
    c.distance = h.distance;
    return c;
}

void set_now(const CameraParams& c) {
    if (View* view = game_views.place_camera()) view->set_camera(&c);
}

// When the view cannot glide, the camera jumps to the goal at once. The hook for arrival reports
// true in that case too, so steps that wait on arrived() still go on.
void move_to(const CameraParams& c, i32 duration = 0) {
    if (!contest_view_hooks.glide(current_camera(), c, duration)) set_now(c);
}

bool arrived() { return contest_view_hooks.glide_arrived(); }

void end_move() { contest_view_hooks.end_glide(); }

// Turns the camera from wherever it stands now, so repeated calls add up to an orbit. A null pitch
// leaves the pitch alone.
void spin(float by, const float* pitch = nullptr) {
    CameraParams c = current_camera();
    c.heading = normalised(c.heading + by);
    if (pitch) c.pitch = *pitch;
    set_now(c);
}

void stop_following() { contest_view_hooks.stop_following(); }

bool clicked() { return input_device.click(0) != 0; }

}  // namespace

// The contestants of one team (the player's is -1) on the contest place.
template <class Fn>
static void for_team(Place* place, i32 team, Fn fn) {
    // Unit ids run from 1 to count, and a null place gives no iterations.
    for (i32 i = place ? place->units.count : 0; i >= 1; --i) {
        Unit* unit = place->get_unit(i);
        UnitPlayer* p = unit ? unit->as_player() : nullptr;
        // The task test leaves out contestants that have not started the contest task, which
        // for_contestants would include.
        if (p && p->team == team && p->task.id == UnitPlayer::TASK_COOK_CONT) fn(*p);
    }
}

// Every contestant on the place, started or not.
template <class Fn>
static void for_contestants(Place* place, Fn fn) {
    for (i32 i = place ? place->units.count : 0; i >= 1; --i) {
        Unit* unit = place->get_unit(i);
        UnitPlayer* p = unit ? unit->as_player() : nullptr;
        // The player's copies carry kNoTeam like any unit outside the contest, so only their
        // represented_unit tells them apart.
        if (p && (p->team != UnitPlayer::kNoTeam || p->represented_unit)) fn(*p);
    }
}

// Each call runs just the case run_step holds on entry, so a new step takes effect on the next
// call. A waiting step returns without changing anything and is tried again. Values without a
// case, such as 0, 19 and 25, leave the show idle until run_step is set elsewhere.
void CookContest::process() {
    ContestDef* def = get_definition();
    Place* place = get_floor();
    if (!def || !place) return;
    const u32 now = misc.get_time_ms();
    const float elapsed = float(sys.elapsed_ms);
    // The team now entering is not stored but read from the last contestant created. It is worked
    // out before the switch, so step 8 still sees the previous team and step 9 is the first to see
    // the new one.
    const UnitPlayer* last = contestant(last_unit);
    const i32 current_team = last ? last->team : UnitPlayer::kNoTeam;
    // The team whose entrance comes next: the player's first, then 0, 1, ...
    const i32 next_team = last_unit ? current_team + 1 : UnitPlayer::kNoTeam;
    // A team with no contestants on the place counts as waiting, so it cannot hold up the show.
    const auto team_waits = [&](i32 team) {
        bool all = true;
        for_contestants(place, [&](UnitPlayer& p) {
            if (p.team == team && p.task.state != UnitPlayer::CONT_WAIT) all = false;
        });
        return all;
    };
    const auto all_wait = [&] {
        bool all = true;
        for_contestants(place, [&](UnitPlayer& p) { all &= p.task.state == UnitPlayer::CONT_WAIT; });
        return all;
    };
    // After an entrance: the next team's, or the contest when none is left.
    const auto after_entrance = [&](bool skipped) {
        stop_following();
        if (current_team == UnitPlayer::kNoTeam) {
            // With no competing teams the entrances end with the player's. A skipped entrance goes
            // to 99, which cuts to the overview; a watched one goes to 13, which glides there.
            run_step = def->team_count ? 7 : (skipped ? 99 : 13);
        } else if (current_team < def->team_count - 1) {
            // Teams count from 0: with three teams, 0 and 1 lead back to step 7 and team 2 ends
            // the entrances.
            run_step = 7;
        } else if (skipped) {
            run_step = 99;
        } else {
            CameraParams c = current_camera();
            c.pitch += kFinaleRaise;
            c.target.z += kFinaleLift;
            // Step 13 waits for this rise to arrive before it starts the glide to the overview.
            move_to(c);
            run_step = 13;
        }
    };
    // Puts the entering team where its walk would have ended. Each contestant is stopped first,
    // then set on its cooking cell and facing, and its contest task is started afresh. One without
    // a cooking position stays where it is but still gets the task.
    const auto skip_entrance = [&] {
        for_contestants(place, [&](UnitPlayer& p) {
            if (p.team != current_team) return;
            p.stop(false);
            i32 x = 0, y = 0, dir = 0;
            if (cook_position(p.id, &x, &y, &dir)) {
                p.set_cell(i16(floor_id), x, y);
                p.facing.set_direction(dir);
            }
            p.start_task(UnitPlayer::TASK_COOK_CONT, 0);
        });
        after_entrance(true);
    };

    switch (run_step) {
    case 1:
        set_now(with(kHallStart));
        run_step = 2;
        return;
    case 2:
        move_to(with(kHallClose), kHallCloseMs);
        run_step = 3;
        return;
    case 3:
        if (arrived()) run_step = 4;
        return;
    // This step never changes run_step, so the hall keeps turning until the step is set from
    // outside process().
    case 4: spin(elapsed / kSlowOrbit); return;
    case 5:
        move_to(with(kOpeningOrbit));
        // Step 6 measures its full turn from this heading. It also needs orbit_half to be 0 at the
        // start, which init() sees to.
        orbit_start_yaw = kOpeningOrbit.heading;
        run_step = 6;
        return;
    case 6: {
        if (!arrived()) return;
        if (clicked()) {
            run_step = 7;
            return;
        }
        // The difference is brought into 0 to 2 pi, and orbit_half records that it has passed pi.
        // Falling below pi again then means a full turn. From -2.4761, heading 1.0 gives 3.476 and
        // sets orbit_half; heading -2.47 gives 0.006 and ends the orbit. Without the flag the
        // orbit would end on its first call.
        float d = current_camera().heading - orbit_start_yaw;
        if (d < 0) d += 2 * kPi;
        if (orbit_half && d < kPi) {
            run_step = 7;
            return;
        }
        if (!orbit_half && d > kPi) orbit_half = 1;
        spin(elapsed / kOpeningSpin);
        return;
    }
    case 7:
        if (!arrived()) return;
        stop_following();
        // A cut, not a glide. The three entrances are shared in turn, so team 4 uses entrance 4 %
        // 3 = 1.
        set_now(with(next_team == UnitPlayer::kNoTeam ? kPlayerEntrance : kTeamEntrance[next_team % 3]));
        run_step = 8;
        return;
    case 8:
        if (!arrived()) return;
        if (next_team == UnitPlayer::kNoTeam) {
            // Counting down makes member 1 the last copy created, so last_unit normally ends on
            // the one the camera follows. Members without a chef or a slot in the definition are
            // passed over.
            for (i32 m = team_list.count; m >= 1; --m) {
                UnitChef* chef = team_member(m);
                const ContestPlayerSlot* slot = def->get_slot(m);
                if (!chef || !slot) continue;
                const ContestPos& at = slot->start_pos;
                const i16 unit =
                    contest_view_hooks.copy_unit(i16(chef->id), at.x, at.y, at.direction, chef->get_name());
                UnitPlayer* p = contestant(unit);
                if (!p) continue;
                last_unit = unit;
                p->team = UnitPlayer::kNoTeam;
                // Slots of the player's contestants count from 1, as team_member() and get_slot()
                // do; those of competitors below count from 0.
                p->slot = i16(m);
                if (m == 1) contest_view_hooks.follow_unit(unit, kFollowNear, kFollowPitch);
            }
        } else if (const ContestTeam* team = def->get_team(next_team)) {
            stop_following();
            for (i32 c = 0; c < team->competitor_count; ++c) {
                const ContestCompetitor& who = team->competitors[c];
                const ModelUnique* model = model_res.unique(who.model);
                // Name ids count from 1. An id outside the table gives the competitor an empty
                // name.
                const CookContCompNameRecord* name = who.name_id >= 1 && who.name_id <= cook_cont_comp_name_res.count
                                                         ? cook_cont_comp_name_res.get(who.name_id)
                                                         : nullptr;
                const i16 unit = contest_view_hooks.add_unit_by_models(
                    model ? model->model_class : 0, who.model, 0, who.start_pos.x, who.start_pos.y,
                    who.start_pos.direction, "", name ? name->name : "");
                UnitPlayer* p = contestant(unit);
                if (!p) continue;
                // Each created contestant replaces the one before, so last_unit ends on the team's
                // last. Step 10 watches that one pass the camera.
                last_unit = unit;
                p->team = i16(next_team);
                p->slot = i16(c);
            }
        }
        event_time = now;
        run_step = 9;
        return;
    case 9:
        if (clicked()) return skip_entrance();
        // The subtraction is unsigned, so the wait survives a wrap of the clock: from 0xFFFFFF00
        // to 0x700 it gives 2048, which is past 2000.
        if (now - event_time < u32(kEntranceWaitMs)) return;
        for_contestants(place, [&](UnitPlayer& p) {
            if (p.team != current_team) return;
            p.start_task(UnitPlayer::TASK_COOK_CONT, 0);
            // Set after start_task, so that it replaces whatever state the task begins in.
            p.task.state = UnitPlayer::CONT_WAVE;
        });
        run_step = 10;
        return;
    case 10: {
        // The camera follows the player's team, so there is no passing to wait for and no turn to
        // make.
        if (current_team == UnitPlayer::kNoTeam) {
            run_step = 11;
            return;
        }
        if (clicked()) return skip_entrance();
        if (!last) return;
        CameraEyeTarget eye;
        eye.from_params(current_camera());
        const float dx = eye.target.x - eye.eye.x, dy = eye.target.y - eye.eye.y;
        const float vx = last->pos_x - eye.eye.x, vy = last->pos_y - eye.eye.y;
        // The dot product of the horizontal view direction and the direction to the last
        // contestant is negative once that contestant is behind the camera. Until then the camera
        // holds still while the team walks past it.
        if (dx * vx + dy * vy >= 0) return;
        // Mirroring the target through the eye turns the view half round without moving the eye:
        // eye x 100 and target x 180 give 20. The height is kept, so the pitch stays the same.
        eye.target = {2 * eye.eye.x - eye.target.x, 2 * eye.eye.y - eye.target.y, eye.target.z};
        CameraParams turned = current_camera();
        eye.to_params(&turned);
        move_to(turned, kTurnRoundMs);
        run_step = 11;
        return;
    }
    case 11:
        if (clicked()) return skip_entrance();
        if (current_team == UnitPlayer::kNoTeam) {
            const UnitPlayer* followed = contestant(contest_view_hooks.followed_unit());
            if (followed && followed->team == UnitPlayer::kNoTeam) {
                i32 x = 0, y = 0, dir = 0;
                if (cook_position(followed->id, &x, &y, &dir) && followed->cell_x() == x && followed->cell_y() == y) {
                    // The glide is ended first so that it does not work against the spin. This
                    // branch runs on every call while the others are still walking.
                    end_move();
                    spin(elapsed / kArrivalSpin, &kArrivalPitch);
                } else if (place->get_unit_walk_z(followed->pos_x + kArenaProbe, followed->pos_y + kArenaProbe) > 0) {
                    // On the arena's floor the camera follows closer and lower.
                    contest_view_hooks.follow_unit(followed->id, kFollowArena, kFollowArenaPitch);
                }
            }
            if (team_waits(current_team)) {
                event_time = now;
                run_step = 12;
            }
        } else if (team_waits(current_team) && arrived()) {
            event_time = now;
            run_step = 12;
        }
        return;
    case 12:
        if (clicked()) return skip_entrance();
        if (current_team == UnitPlayer::kNoTeam) {
            end_move();
            // Over the 2000 ms pause this turns the camera by 2000 / 500 = 4 radians, about 229
            // degrees.
            spin(elapsed / kArrivalSpin, &kArrivalPitch);
        }
        if (now - event_time >= u32(kEntranceWaitMs)) after_entrance(false);
        return;
    case 13:
        if (arrived()) {
            move_to(with(kOverview));
            run_step = 14;
        }
        return;
    case 14:
        // The stage's GO button moves the step on.
        if (arrived() && !panels().cooking_stage_shown()) panels().show_cooking_stage();
        return;
    case 15:
        move_to(with(kCookingView));
        run_step = 16;
        return;
    case 16:
        if (arrived()) run_step = 17;
        return;
    case 17: {
        const UnitChef* cook = team_member(chosen_chef);
        const Recipe* dish = recipe_array.get(chosen_recipe);
        // This step repeats until everyone waits, and each dish appears as soon as its own cook
        // does. A dish_item other than 0 marks a dish already placed and prevents a second one.
        for_contestants(place, [&](UnitPlayer& p) {
            if (p.task.state != UnitPlayer::CONT_WAIT) return;
            if (p.team == UnitPlayer::kNoTeam) {
                if (cook && p.represented_unit == cook->id && dish && !def->dish_item)
                    def->dish_item = i16(place->add_item(item_res.get_recipe_item(dish->definition, -1), 0,
                                                         def->dish_pos[0], def->dish_pos[1], false, true));
                return;
            }
            ContestTeam* team = def->get_team(p.team);
            // Only the competitor chosen to cook this round brings the team's dish.
            if (team && p.slot == round_cook_of_team(p.team) && !team->dish_item)
                team->dish_item = i16(place->add_item(item_res.get_recipe_item(competitor_recipe(p.id), -1), 0,
                                                      team->dish_pos[0], team->dish_pos[1], false, true));
        });
        // Tested after the loop, so when it passes, every contestant was waiting and had its
        // chance to place a dish in this same call.
        if (!all_wait()) return;
        for_contestants(place, [&](UnitPlayer& p) {
            p.next_state = UnitPlayer::CONT_STAND;
            p.task_advance(1);
        });
        run_step = 18;
        return;
    }
    case 18:
        if (!all_wait() || lesson_hooks.running_lesson()) return;
        // With a bonus game up, the games close and the stage's notice ends the cooking when the player has read it.
        if (panels().mini_game_open()) {
            panels().close_mini_games();
            // Step 19 has no case, so process() idles there and does not reach end_cooking()
            // itself.
            run_step = 19;
            return;
        }
        end_cooking();
        return;
    case 20: {
        stop_following();
        CameraParams from = current_camera();
        if (!contest_view_hooks.followed_unit()) {
            // A heading within 1.51 of zero is pushed out to the nearer limit, so 0.8 becomes 1.51
            // and -0.3 becomes -1.51. Exactly 0 is left as it is.
            if (from.heading > 0 && from.heading < 1.51f) from.heading = 1.51f;
            if (from.heading < 0 && from.heading > -1.51f) from.heading = -1.51f;
        }
        // Coming from kCookingView, pitch 0.09869 is raised to 0.2 and distance 934.6 cut to 750,
        // while heading -3.1327 passes unchanged.
        from.pitch = std::fmin(std::fmax(from.pitch, 0.2f), 0.65f);
        from.distance = std::fmin(std::fmax(from.distance, 200.0f), 750.0f);
        // Must come before move_to, which takes the current camera as the start of its glide.
        set_now(from);
        // Rounds count from 1 and the table from 0. For a round outside 1 to 5 the camera stays at
        // the limited position.
        move_to(round >= 1 && round <= 5 ? with(kRoundCamera[round - 1]) : from);
        run_step = 21;
        return;
    }
    case 21:
        // The board moves the contest to its next round or its finale.
        if (arrived() && !panels().score_board_shown()) panels().show_score_board();
        return;
    case 22:
        set_now(with(kFinale));
        run_step = 23;
        return;
    case 23: {
        if (!arrived()) return;
        const ScoreRow* first = score_table.get(0);
        // Relies on the score table being sorted already, with ties settled by its player_last
        // rule. An empty table counts as a loss.
        const bool won = first && first->team == -1;
        for_team(place, UnitPlayer::kNoTeam, [&](UnitPlayer& p) {
            p.next_state = won ? UnitPlayer::CONT_WIN : UnitPlayer::CONT_LOSE;
            p.task_advance(1);
        });
        sound_man.play_music_cue(won ? kWinCue : kLoseCue);
        run_step = 24;
        return;
    }
    case 24: {
        // All of the player's contestants must be in a listed motion during the same call; with
        // none on the place the result shows at once.
        bool shown = true;
        for_team(place, UnitPlayer::kNoTeam, [&](UnitPlayer& p) {
            bool any = false;
            for (i32 m : kShownMotions) any |= p.action.id == m;
            shown &= any;
        });
        if (!shown) return;
        panels().show_contest_result();
        run_step = 25;
        return;
    }
    case 99:
        // The end of a skipped last entrance: following stops before the cut, and step 14 then
        // opens the stage as after a watched one.
        stop_following();
        set_now(with(kOverview));
        run_step = 14;
        return;
    default: return;
    }
}
