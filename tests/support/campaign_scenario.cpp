// Campaign scenarios by title, and a campaign begun at one of them.
#include "tests/support/campaign_scenario.h"

#include <cstdlib>
#include <cstring>

#include "game/business/group.h"
#include "game/flow/game.h"
#include "game/res/game_play.h"
#include "game/res/scenario_res.h"

// Scenarios count from 1, which leaves 0 free for "none". With no campaign record the loop never
// starts, and of equal titles the first wins.
i16 scenario_titled(i32 campaign, const char* title) {
    const ScenaRes* scenarios = campaign_res.get(campaign);
    for (i32 n = 1; scenarios && n <= scenarios->scenario_count; ++n)
        if (const ScenarioInfo* s = scenarios->get(n); s && std::strcmp(s->title, title) == 0) return i16(n);
    return 0;
}

bool begin_campaign_at(i32 campaign, const char* title) {
    // Looked up before the world is cleared, so an unknown title leaves the current game as it
    // was; a failure of start_campaign comes after the world was replaced.
    const i16 number = scenario_titled(campaign, title);
    if (!number) return false;
    game.game_type = i16(campaign);
    game.clear_world();
    game.init_world();
    game.world_ready = 1;
    game.create_companies();
    game.scenario_number = number;
    game.retry_count = 0;
    if (!game.start_campaign()) return false;
    if (GroupBase* player = group_array.player())
        player->set_starting_cash(float(std::atoi(game_play_text_or_fatal("GROUP", "CASHRPG"))));
    game.create_residents();
    return true;
}
