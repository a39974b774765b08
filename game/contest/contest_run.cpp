// The contest presentation: a state machine on the contest's run step that
// stages the contest in the hall of its place (camera moves, each team's
// entrance, the rounds' dishes, the finale). The contest's decisions are
// made by the rounds' operations; this only shows them.
#include "game/contest/cook_contest.h"

void CookContest::process() {}
