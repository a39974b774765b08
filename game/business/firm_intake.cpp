// A player's restaurant draws customers from its city's pools and from the
// other player restaurants of its city at a fixed interval of game minutes,
// and gives customers back to the pools when it is poorly rated. It keeps
// two counts: customers of the general pool and of its firm type's pool;
// their sum, with the building's base demand, is what the city's visitor
// generation sends to it. Computer companies' firms take no part.
#include <algorithm>

#include "game/business/firm.h"
#include "game/business/firm_constants.h"
#include "game/business/franchise.h"
#include "game/business/group_base.h"
#include "game/city/city.h"
#include "game/state/game_clock.h"

namespace {

constexpr i32 kGeneralPool = 0;
// A pool share never counts for more than this (nor when its divisor is 0).
constexpr float kMaxShare = 5.0f;
constexpr float kTop = 100.0f;
constexpr float kLeastRating = 0.1f;

float share(float part, float whole) { return whole != 0.0f ? std::min(part / whole, kMaxShare) : kMaxShare; }

// The two drawn counts, 0 the general pool's and 1 the type pool's; the
// record is packed, so they are read and written by value.
i32 pool_count(const Firm& f, i32 which) {
    return which == 0 ? i32(f.general_pool_customers) : i32(f.type_pool_customers);
}
void set_pool_count(Firm& f, i32 which, i32 n) {
    if (which == 0)
        f.general_pool_customers = n;
    else
        f.type_pool_customers = n;
}

i32 drawn_total(const Firm& f) { return f.general_pool_customers + f.type_pool_customers; }

float land_value_of(const Firm& f) {
    const i32 base = firm_constants.land_cost_base;
    return base ? std::clamp(f.land_price() * kTop / float(base), 0.0f, kTop) : 0.0f;
}

}  // namespace

i32 Firm::type_pool_kind() const {
    switch (firm_type) {
    case 0: return 3;
    case 1: return 1;
    case 2: return 5;
    case 3: return 4;
    case 4: return 2;
    default: return 1;
    }
}

i32 Firm::base_demand() const { return firm_constants.min_demand * footprint_w * (footprint_h - 1) * floors.count; }

i32 Firm::max_demand() const { return firm_constants.max_demand * footprint_w * (footprint_h - 1) * floors.count; }

i32 Firm::get_customer_capacity() const {
    return i32(float(drawn_total(*this) + base_demand()) + level_customer_bonus);
}

bool Firm::has_customers_on_the_way() const { return drawn_total(*this) > groups_today; }

float Firm::pool_share(i32 kind) const {
    const City* c = get_city();
    if (!c) return 0.0f;
    const i32 mine = kind == kGeneralPool ? general_pool_customers : type_pool_customers;
    return share(float(mine), float(c->get_customer_pool(kind)));
}

void Firm::customer_intake_step() {
    if (is_ai_owned()) return;
    if (game_clock.minutes_since(last_intake_time) < firm_constants.intake_interval) return;
    last_intake_time = game_clock.minute;
    lose_to_pool();
    draw_from_pool();
    draw_from_competitors();
    update_market_share();
}

void Firm::lose_to_pool() {
    City* c = get_city();
    const float r = float(overall_rating);
    const float d = r > kLeastRating ? (kTop - r) / r : 0.0f;
    if (!c || d <= 0.0f) return;
    for (i32 which = 0; which < 2; ++which) {
        const i32 kind = which == 0 ? kGeneralPool : type_pool_kind();
        const i32 mine = pool_count(*this, which);
        const float s = share(float(mine), float(c->get_customer_pool(kind)));
        i32 n = std::max(0, i32(float(mine) * d * d * s * s * firm_constants.pulled_back));
        if (n <= 0) continue;
        n = std::min(n, mine);
        set_pool_count(*this, which, mine - n);
        c->add_customer_pool(kind, n);
    }
}

void Firm::draw_from_pool() {
    City* c = get_city();
    const FirmRatingConstants& k = firm_constants;
    const float r = float(overall_rating) / kTop;
    if (!c || r <= 0.0f) return;
    const float a = (float(get_customer_attraction()) * float(k.attraction_con) / kTop + kTop) / kTop;
    const float l = (k.land_value_effect * land_value_of(*this) + kTop) / kTop;
    const float p = (float(popularity_bonus()) * k.rank_effect + kTop) / kTop;
    const float market = float(c->get_base_customers());
    for (i32 which = 0; which < 2 && drawn_total(*this) < max_demand(); ++which) {
        const i32 kind = which == 0 ? kGeneralPool : type_pool_kind();
        const float pool = float(c->get_customer_pool(kind));
        const float s = share(pool, market);
        i32 n = std::max(0, i32(pool * r * r * s * s * a * l * p * k.pull_pools));
        if (n <= 0) continue;
        n = std::min(n, i32(pool));
        set_pool_count(*this, which, pool_count(*this, which) + n);
        c->add_customer_pool(kind, -n);
    }
}

void Firm::draw_from_competitors() {
    City* c = get_city();
    if (!c) return;
    const FirmRatingConstants& k = firm_constants;
    auto versus = [](float mine, float theirs, float weight) {
        return theirs > kLeastRating ? (mine - theirs) * weight / kTop / theirs : 0.0f;
    };
    // The firm's own rank bonus reads every unit of the firm and stays the
    // same while the competitors are weighed: asked once, when first needed.
    i32 own_popularity = -1;
    for (i32 n = c->list_count(City::FIRMS); n >= 1 && drawn_total(*this) < max_demand(); --n) {
        Firm* other = c->get_firm(n);
        if (!other || other == this || other->is_ai_owned()) continue;
        float e = 0.0f;
        const float t = float(other->overall_rating), m = float(overall_rating);
        if (t > kLeastRating) e += (m - t) / t;
        if (price_rating > kLeastRating)
            e += float(other->price_rating - price_rating) * float(k.price_con) / kTop / float(price_rating);
        e += versus(food_rating, other->food_rating, float(k.food_con));
        e += versus(float(environment_rating), float(other->environment_rating), float(k.environment_con));
        e += versus(service_rating, other->service_rating, float(k.service_con));
        e += versus(float(exclusivity_rating), float(other->exclusivity_rating), float(k.exclusivity_con));
        e += versus(float(get_customer_attraction()), float(other->get_customer_attraction()), float(k.attraction_con));
        e += (land_value_of(*this) - land_value_of(*other)) * k.land_value_effect / kTop;
        if (own_popularity < 0) own_popularity = popularity_bonus();
        e += float(own_popularity - other->popularity_bonus()) * k.rank_effect / kTop;
        if (e <= 0.0f) continue;
        for (i32 which = 0; which < 2 && drawn_total(*this) < max_demand(); ++which) {
            // The type pool is contested only between firms of one type.
            if (which == 1 && other->firm_type != firm_type) continue;
            const i32 kind = which == 0 ? kGeneralPool : type_pool_kind();
            const i32 theirs = pool_count(*other, which);
            const float s = share(float(theirs), float(c->get_customer_pool(kind)));
            i32 taken = std::max(0, i32(float(theirs) * e * e * s * s * k.pull_competitors));
            if (taken <= 0) continue;
            taken = std::min(taken, theirs);
            set_pool_count(*this, which, pool_count(*this, which) + taken);
            set_pool_count(*other, which, std::max(0, theirs - taken));
        }
    }
}

void Firm::return_customers() {
    if (general_pool_customers == 0 && type_pool_customers == 0) return;
    City* c = get_city();
    if (!is_ai_owned() && c) {
        c->add_customer_pool(kGeneralPool, general_pool_customers);
        c->add_customer_pool(type_pool_kind(), type_pool_customers);
    }
    general_pool_customers = type_pool_customers = 0;
}

void Firm::fill_base_demand() {
    City* c = get_city();
    if (!c) return;
    for (i32 which = 0; which < 2; ++which) {
        const i32 lack = base_demand() - drawn_total(*this);
        if (lack <= 0) return;
        const i32 kind = which == 0 ? kGeneralPool : type_pool_kind();
        const i32 taken = std::min(lack, c->get_customer_pool(kind));
        set_pool_count(*this, which, pool_count(*this, which) + taken);
        c->add_customer_pool(kind, -taken);
    }
}
