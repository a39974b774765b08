#include "game/business/firm_sites.h"

#include <cstdio>
#include <cstring>

#include "engine/base/misc.h"

#include "game/business/firm.h"
#include "game/business/firm_array.h"
#include "game/business/people_hooks.h"
#include "game/business/firm_file.h"
#include "game/business/group.h"
#include "game/city/city.h"
#include "game/city/city_map.h"
#include "game/res/city_res.h"
#include "game/city/occupier_array.h"
#include "game/city/game_view_hooks.h"
#include "game/interior/floor.h"
#include "game/res/map_item_res.h"

namespace {

// Market classes 0..2: firms of one cuisine class and market class compete
// for a city's demand.
constexpr i32 kMarketClasses = 3;

// The firm map items of a city with their records, in sector and list order.
template <class Visit>
void for_each_map_firm(City& city, Visit&& visit) {
    if (!city.city_map) return;
    for (i32 s = 1; s <= city.city_map->sector_count; ++s)
        for (MapItem* item = city.city_map->sector(s)->object_list(); item; item = item->next) {
            if (item->type != MAP_ITEM_FIRM || !item->occupier_id) continue;
            MapItemInfo* info =
                item->record >= 1 && item->record <= map_item_res.count ? map_item_res.item(item->record) : nullptr;
            MapItemInfoFirm* record = info ? info->as_firm() : nullptr;
            if (record) visit(*item, *record);
        }
}

}  // namespace

void remove_map_firms_of_mode(City& city, u8 game_mode) {
    for_each_map_firm(city, [&](MapItem& item, const MapItemInfoFirm& record) {
        if (record.game_modes != game_mode || !occupier_array.get_firm(item.occupier_id)) return;
        occupier_array.remove(item.occupier_id);
        item.occupier_id = 0;
    });
}

namespace {

// A site of the start city becomes the player's restaurant of the chosen
// theme on the theme's building of the site's size, with a market class
// drawn at random; the firm keeps its plot, city, heading, company and
// storeys. False, with nothing changed, when the theme has no building of
// that size.
bool rebuild_site(Firm& firm, const MapItemInfoFirm& record, const SandboxStart& start, i32 layout) {
    const i32 market_class = misc.random_range(0, kMarketClasses - 1);
    const BuildingRecord* site =
        record.building >= 1 && record.building <= building_res.count ? building_res.get(record.building) : nullptr;
    const i32 building = site ? building_res.find(start.firm_type, site->footprint_width, site->footprint_height) : 0;
    if (!building) return false;
    FirmSettings s;
    s.storeys = firm.storeys;
    s.storeys_above = firm.storeys_above;
    s.cuisine_class = start.cuisine_class;
    s.second_class = u8(market_class);
    s.firm_type = u8(start.firm_type);
    s.name = start.name;
    s.layout_file = layout;
    return occupier_array.rebuild_firm(firm.id, i16(building), s) != 0;
}

}  // namespace

i32 set_up_sandbox_firms(City& city, bool start_city, const SandboxStart& start) {
    i32 first = 0;
    // The start city's restaurants are furnished from "SandBox" + the city's name.
    char layout_name[sizeof "SandBox" + sizeof CityRecord::name];
    const CityRecord* city_record = city.record();
    std::snprintf(layout_name, sizeof layout_name, "SandBox%s", city_record ? city_record->name : "");
    const i16 layout = start_city ? firm_file_array.find_file(layout_name) : 0;
    for_each_map_firm(city, [&](MapItem& item, const MapItemInfoFirm& record) {
        Firm* firm = occupier_array.get_firm(item.occupier_id);
        if (!firm) return;
        // Sites of free games (either kind) stay in the start city: the
        // computer's as they are, any other as the player's restaurant. A
        // site whose size the theme has no building for goes with the rest.
        if (start_city && record.game_modes != MODE_SCENARIO) {
            if (firm->is_ai_owned()) return;
            if (rebuild_site(*firm, record, start, layout)) {
                if (first) return;
                first = firm->id;
                people_hooks.place_player_chef(first, start);
                game_views.change_city(city.id);
                return;
            }
        }
        occupier_array.remove(item.occupier_id);
        item.occupier_id = 0;
    });
    return first;
}

Firm* find_firm_by_name(const char* name) {
    if (!name) return nullptr;
    for (i32 i = firm_array.count(); i >= 1; --i) {
        Firm* f = firm_array.get(i);
        if (f && std::strcmp(f->get_name(), name) == 0) return f;
    }
    return nullptr;
}

Firm* find_firm_by_name_number(i32 n) {
    if (n <= 0) return nullptr;
    for (i32 i = firm_array.count(); i >= 1; --i) {
        Firm* f = firm_array.get(i);
        if (f && f->rest_name_id == n) return f;
    }
    return nullptr;
}

Firm* first_player_firm(i32 city_id) {
    for (i32 i = 1; i <= firm_array.count(); ++i) {
        Firm* f = firm_array.get(i);
        if (f && f->city == city_id && f->get_group() && f->get_group()->as_group()) return f;
    }
    return nullptr;
}

i32 firm_namesake_number(const Firm& firm) {
    const GroupBase* company = firm.get_group();
    i32 number = 0, namesakes = 0;
    for (i32 i = 1; company && i <= company->firm_count(); ++i) {
        const Firm* other = occupier_array.get_firm(company->get_firm_id(i));
        if (!other || std::strcmp(other->name, firm.name) != 0) continue;
        ++namesakes;
        if (other == &firm) number = namesakes;
    }
    return namesakes < 2 ? 0 : number;
}

const char* shown_firm_name(const Firm& firm) {
    // A few texts in turn, so that two names compared in one expression hold.
    static char texts[4][FIRM_NAME_LEN + 16];
    static u32 next = 0;
    const i32 number = firm_namesake_number(firm);
    if (!number) return firm.get_name();
    char* shown = texts[next++ % 4];
    std::snprintf(shown, sizeof texts[0], "%s %d", firm.get_name(), number);
    return shown;
}

void show_firm(Firm* firm) {
    if (!firm) return;
    if (game_views.shown_city() != firm->get_city()) game_views.change_city(firm->city);
    // The camera takes in the whole building (aimed before the firm is
    // selected, at a building's distance); its street storey is shown cut open.
    game_views.focus_on_occupier(firm, true, true);
    game_views.show_firm_floor(firm->id, firm->get_main_floor_index());
    game_views.set_last_selection(firm->id);
}
