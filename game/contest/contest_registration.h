#pragma once
// Entering a team for a contest: the chefs the player may enter (the
// candidates) and the rules of the registration's two steps: joining
// (which checks the contest's conditions and pre-fills the team), turning
// through the candidates, adding and dropping chefs and entering the team,
// which opens the contest. The registration panel shows this and passes
// its buttons on; the contest's own checks read the candidates from here,
// so the game never asks a panel.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

class CookContest;
class ContestDef;
class UnitChef;

// What the refusal box lists after a failed join: a heading and one line
// per condition the player does not meet (the awards of a Master contest,
// the fee, the rounds' recipes, their ingredients, a chef's skills).
struct RefusalTexts {
    static constexpr i32 kTextMax = 512;
    static constexpr i32 kMaxLines = 5;
    char heading[kTextMax] = {};
    char lines[kMaxLines][kTextMax] = {};
    i32 line_count = 0;
};

class ContestRegistration {
public:
    static constexpr i32 kGrowStep = 10;
    enum Step : u8 { STEP_CLOSED = 0, STEP_INFO = 1, STEP_TEAM = 2 };
    // The presentation's step at which the team step is shown.
    static constexpr i16 kTeamRunStep = 4;

    ContestRegistration() { candidates.init(i32(sizeof(i16)), kGrowStep, 0); }

    // Opens the registration for the contest of the place on that floor;
    // false, leaving it closed, when the floor holds no contest place.
    bool open(i32 floor_id);
    void close();
    bool is_open() const { return contest != nullptr; }

    // Step 1. Join: true when the contest's conditions are met; then the
    // team is pre-filled (a single candidate who qualifies, else the
    // candidates a player position reserves) and step 2 follows. False
    // puts up the refusal.
    bool join();
    // OK of the refusal box, close or forget: the team is emptied.
    void leave();

    // Step 2.
    void select_next();
    void select_previous();
    // Adds the selected chef (with a team of one, in place of the one
    // entered unless that one is reserved); false when nothing changed.
    bool add();
    // Drops the selected chef unless reserved; with one candidate or none
    // the registration goes back to step 1 with an empty team.
    void drop();
    // With a team entered: the contest starts and the registration closes.
    bool enter();
    // Back to step 1; the team stays as it is.
    void back() { step = STEP_INFO; }

    i32 candidate_count() const { return candidates.count; }
    // The unit id of candidate i (1-based); 0 outside.
    i16 candidate(i32 i) const;
    UnitChef* candidate_chef(i32 i) const;
    bool is_in_team(i32 i) const;
    // The refusal box's texts for the open contest.
    void refusal_texts(RefusalTexts* out) const;
    // Whether a player position of the definition names the chef's staff record.
    bool is_reserved(i16 unit) const;

    CookContest* contest = nullptr;
    ContestDef* definition = nullptr;
    u8 step = STEP_CLOSED;
    u8 refusal = 0;
    i16 selection = -1;
    // A chef a caller names before opening, listed ahead of the firms' chefs.
    i16 leading_chef = 0;
    DynArray candidates;  // i16 unit ids, by full name

private:
    void build_candidates();
    void remove_from_team(i16 unit);
};

extern ContestRegistration contest_registration;
