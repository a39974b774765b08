#pragma once
// Campaign scenarios found by their titles, and a campaign begun on a fresh
// world at one of them as the title menu begins it at its first: a test
// names the scenario it means, so the campaign's order may change under it.
#include "engine/base/types.h"

// The sample set's scenarios of the first campaign.
inline constexpr const char* kTutorialScenarioTitle = "Cooking School";
inline constexpr const char* kParisScenarioTitle = "A Table by the River";
inline constexpr const char* kRomeScenarioTitle = "Sunny Rome";

// The number of the campaign's scenario of that title; 0 when none.
i16 scenario_titled(i32 campaign, const char* title);

// The campaign (its game type) begun as the title menu begins it (a fresh
// world, the player's starting cash), but at the scenario of that title;
// false when the campaign has none of that title or it cannot be built.
bool begin_campaign_at(i32 campaign, const char* title);
