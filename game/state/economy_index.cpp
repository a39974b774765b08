#include "game/state/economy_index.h"

#include <cmath>
#include <cstdlib>

#include "engine/base/error.h"
#include "engine/base/misc.h"
#include "game/res/game_play.h"

void EconomyIndex::init() {
    rate = 0;
    enter_city();
}

namespace {

// A limit of the game-play text; one that is no finite number would carry
// into every company's interest.
float read_limit(const char* key) {
    const float value = float(std::atof(game_play_text_or_fatal("ECONOMY", key)));
    if (!std::isfinite(value)) error.fatal("The game-play text ECONOMY %s is not a number.", key);
    return value;
}

}  // namespace

void EconomyIndex::enter_city() {
    default_rate = read_limit("DEFLI");
    max_deviation = read_limit("MAXDI");
    if (rate == 0.0f) rate = default_rate;
}

void EconomyIndex::keep_in_band() {
    if (!std::isfinite(rate)) rate = default_rate;
    const float low = default_rate - max_deviation, high = default_rate + max_deviation;
    if (rate < low) rate = low;
    if (rate > high) rate = high;
}

void EconomyIndex::next_month() {
    // Both draws are taken, in this order, even when the rate stays.
    const float a = float(misc.random(101));
    // Where the rate lies in its band, 0..100; with no band it is 0, and the
    // clamp below keeps the rate at the default whatever the step.
    const float band = max_deviation * 2.0f;
    const float p = band != 0.0f ? (rate - default_rate + max_deviation) * 100.0f / band : 0.0f;
    const float t = a - p;
    const float step = float(misc.random(10) + 1) / 10.0f;
    if (t > 0.0f)
        rate += step;
    else if (t < 0.0f)
        rate -= step;
    const float low = default_rate - max_deviation, high = default_rate + max_deviation;
    if (rate < low) rate = low;
    if (rate > high) rate = high;
}
