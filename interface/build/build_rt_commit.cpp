// The build wizard's commit: turns the confirmed choices into a restaurant
// of the player's company. It resolves the site again, places the building
// from the site's first corner, clears the site, creates the restaurant and
// only then pays, so that a failed creation costs nothing; it gives the
// restaurant the site's lasting properties and tells the other restaurants.
#include <cmath>

#include "engine/audio/sound_man.h"
#include "engine/math/vector.h"
#include "game/business/firm.h"
#include "game/business/firm_sites.h"
#include "game/business/group.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/res/city_res.h"
#include "game/city/firm_upgrade_array.h"
#include "game/city/occupier_array.h"
#include "game/cityview/city_view.h"
#include "game/state/messages.h"
#include "game/res/firm_res.h"
#include "interface/build/build_rt_bd_panel.h"
#include "interface/build/build_rt_ip_panel.h"
#include "interface/build/build_rt_rr_panel.h"
#include "platform/d3dx9math.h"

namespace {

constexpr i32 kPlayerCompany = 1;
constexpr i32 kBalanceCash = 0, kBalanceProperty = 3;
constexpr float kHalfCell = CITY_CELL_SIZE / 2.0f;

// What the commit reads of the site.
struct CommitSite {
    Occupier* occupier;
    i16 city;
    i16 view_rating;
    i16 sale_state;
    i16 street;
    D3DVECTOR position;  // the reference: a restaurant's founding site
    i32 width, depth;    // in cells
    float heading;
};

bool resolve_site(CommitSite* out, u8 kind, bool rebuild, i16 rebuild_id) {
    const BuildRtBdPanel& bd = building_resturant_building_detail_panel;
    if (kind == BuildRtBdPanel::KIND_PLOT) {
        OccupierEmptySpace* p = bd.selected_plot();
        if (!p) return false;
        *out = {p,
                p->city,
                p->view_rating,
                p->sale_state,
                p->street,
                {p->position.x, p->position.y, p->position.z},
                p->plot_width,
                p->plot_height,
                p->angle_x};
        return true;
    }
    if (kind != BuildRtBdPanel::KIND_BUILDING) return false;
    Building* b = nullptr;
    if (rebuild) {
        Occupier* o = occupier_array.get_occupier(rebuild_id);
        b = o ? o->as_building() : nullptr;
    } else {
        b = bd.selected_building();
    }
    if (!b) return false;
    *out = {b,
            b->city,
            b->view_rating,
            b->sale_state,
            b->street,
            {b->position.x, b->position.y, b->position.z},
            b->footprint_width(),
            b->footprint_height(),
            b->angle_x};
    if (Firm* f = b->as_firm()) {
        out->position = {float(f->created_position[0]), float(f->created_position[1]), float(f->created_position[2])};
        out->width = f->footprint_w;
        out->depth = f->footprint_h;
    }
    return true;
}

// The restaurant keeps the site's first corner: its centre moves by half
// the difference of the footprints along the site's axes.
D3DVECTOR place_on_site(const CommitSite& s, i32 w, i32 d) {
    D3DMATRIX m;
    matrix_rotation_z(&m, s.heading);
    matrix_set_translation(&m, &s.position);
    const D3DVECTOR shift{float(w - s.width) * kHalfCell, float(d + 1 - s.depth) * kHalfCell, 0.0f};
    D3DVECTOR at;
    D3DXVec3TransformCoord(&at, &shift, &m);
    return at;
}

void keep_site(Firm* firm, const CommitSite& s) {
    firm->created_position[0] = i32(s.position.x);
    firm->created_position[1] = i32(s.position.y);
    firm->created_position[2] = i32(s.position.z);
    firm->footprint_w = u8(s.width);
    firm->footprint_h = u8(s.depth);
    firm->sale_state = s.sale_state;
    firm->street = s.street;
}

void remove_upgrades(Building* b) {
    for (i32 n = b->upgrades.count; n >= 1; --n) {
        const i16 upgrade = b->get_upgrade_item(n);
        if (b->upgrade_actors) {
            if (Actor* actor = CityView::world_actor(b->upgrade_actors[n - 1])) CityView::delete_actor(actor);
            b->upgrade_actors[n - 1] = 0;
        }
        if (firm_upgrade_array.get(upgrade))
            firm_upgrade_array.del(upgrade);
        else
            b->remove_upgrade_item(n);
    }
}

void announce(const Firm* firm, const GroupBase* company) {
    const FirmInfo* info = firm_res.get_info(firm->firm_type);
    const City* city = city_array.get_city(firm->city);
    const CityRecord* record = city ? city->record() : nullptr;
    message_res.broadcast(MESSAGE_NEW_RESTAURANT, company ? company->name : "", info ? info->name : "",
                          record ? record->name : "");
}

}  // namespace

i32 BuildRtRrPanel::commit_independent() {
    const BuildRtIpPanel& ip = building_resturant_independent_panel;
    const u8 kind = building_resturant_building_detail_panel.selection_kind;
    CommitSite site{};
    if (!resolve_site(&site, kind, rebuild, rebuild_firm_id)) return 0;
    const i32 record = building_res.find(ip.firm_type, ip.width, ip.depth + 1);
    // Without a building of that type and size nothing is built or paid.
    if (record == 0) return 0;
    GroupBase* company = group_array.get(kPlayerCompany);
    const float price = ip.stored_price;
    FirmSettings settings;
    settings.storeys = settings.storeys_above = i16(ip.floor_index + 1);
    settings.group_id = kPlayerCompany;
    settings.cuisine_class = ip.cuisine_class;
    settings.firm_type = ip.firm_type;
    settings.name = name;
    settings.view_rating = site.view_rating;
    i32 made = 0;
    if (kind == BuildRtBdPanel::KIND_BUILDING && rebuild) {
        made = occupier_array.rebuild_firm(site.occupier->id, i16(record), settings);
        Occupier* o = made ? occupier_array.get_occupier(made) : nullptr;
        Firm* firm = o ? o->as_firm() : nullptr;
        if (!firm) return 0;
        keep_site(firm, site);
        if (company) company->transfer_between_categories(kBalanceProperty, kBalanceCash, price, false);
        created_firm_id = i16(made);
        city_view.change_city(firm->city);
        city_view.stop_follow(false);
        city_view.focus_on_occupier(firm, false, false);
        return 1;
    }
    const D3DVECTOR at = place_on_site(site, ip.width, ip.depth);
    if (Building* b = site.occupier->as_building()) remove_upgrades(b);
    occupier_array.remove(site.occupier->id);
    made = occupier_array.add_firm(site.city, at.x, at.y, at.z, site.heading, i16(record), settings);
    Occupier* o = made ? occupier_array.get_occupier(made) : nullptr;
    Firm* firm = o ? o->as_firm() : nullptr;
    if (!firm) return 0;
    if (company) company->transfer_between_categories(kBalanceProperty, kBalanceCash, price, false);
    keep_site(firm, site);
    created_firm_id = i16(made);
    building_resturant_building_detail_panel.clear_lists();
    announce(firm, company);
    // The player sees what was bought: the new restaurant becomes the one
    // on show (the top bar names it), framed whole as a new game frames
    // the player's first restaurant.
    city_view.stop_follow(false);
    show_firm(firm);
    return 1;
}

i32 BuildRtRrPanel::commit() {
    const i32 answer = mode == 1 ? commit_independent() : 0;
    if (answer) sound_man.play_music_cue(kBuiltCue);
    return answer;
}
