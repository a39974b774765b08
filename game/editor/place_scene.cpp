// The lines of the place's scene script. Whole numbers of the set, item and
// unit lines are grouped by thousands the way the script texts write them;
// the other lines use fixed decimals.
#include "game/editor/place_scene.h"

#include <cstdarg>
#include <cstdio>

#include "engine/base/string.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_light.h"
#include "game/city/curve.h"
#include "game/city/decor.h"
#include "game/res/id_list.h"
#include "game/interior/item.h"
#include "game/interior/item_set.h"
#include "game/interior/place.h"
#include "game/interior/rect_list.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "game/res/model_res.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_player.h"

namespace {

// Builds a scene script as text from a place and its scene. place_scene_script writes the opening,
// then runs one section writer after another on the same string, and the writers add their lines
// through append_format. List entries that lead to no object are skipped, but a unit, light or
// curve without a line form makes its writer return false, which ends the run. The text is then
// incomplete, so callers must go by the result and not by what stands in out.
constexpr const char* kOpening = "\"Script\"\r\n{\r\n\tinit\r\n\t{\r\n";
constexpr const char* kClosing = "\t}\r\n}\r\n";
constexpr const char* kEndLine = "\r\n";
// Items with this placement code stand on other items.
constexpr u8 kOnOtherItem = 'O';
// Unit positions are divided by this and cut to a whole cell: a position of 40 gives 40 / 16,
// which is cell 2.
constexpr i32 kUnitCell = 16;

// The attribute lets the compiler check the values, from parameter 3 on, against the format in
// parameter 2.
void append_format(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void append_format(std::string* out, const char* format, ...) {
    // One call adds at most 1023 characters; vsnprintf cuts whatever goes beyond and still ends
    // the text with a zero.
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    *out += line;
}

// The result is copied into a std::string because the local String, and the text it owns, ends
// with the call.
std::string grouped(i32 n) {
    String s;
    s.assign_number(n);
    return s.c_str();
}

// N, E, S, W for the directions 0, 2, 4, 6.
const char* compass(i32 direction) {
    // Each odd direction shares the name of the even one below it, so 3 gives E. The mask keeps
    // the index within the table: 10 becomes 2 (E) and -2 becomes 6 (W).
    static const char* const kNames[] = {"N", "N", "E", "E", "S", "S", "W", "W"};
    return kNames[direction & 7];
}

void set_lines(const Place& place, std::string* out) {
    for (i32 i = 1; i <= place.all_item_sets.count; ++i) {
        const ItemSet* set = item_set_array.get(id_list_at(place.all_item_sets, i));
        // Definitions count from 1, so 0 or a number past set_count has no record to take a code
        // from.
        if (!set || set->definition < 1 || set->definition > item_set_res.set_count) continue;
        const SetInfo* info = item_set_res.get_set(set->definition);
        const i32 d = set->direction & 7;
        // The anchor corner turns with the set: N writes (x1, y1), E (x2, y1), S (x2, y2) and W
        // (x1, y2).
        const i32 a = d == 2 || d == 4 ? set->x2 : set->x1;
        const i32 b = d == 4 || d == 6 ? set->y2 : set->y1;
        append_format(out, "\t\tFUNC(\"add_set\", \"%s\", \"%s\", %s, %s)\r\n", info->code, compass(d),
                      grouped(a).c_str(), grouped(b).c_str());
    }
}

void item_lines(const Place& place, std::string* out) {
    // Two passes over the same list: the first writes the items that stand by themselves, the
    // second those on other items, so that whatever carries an item is already there when the
    // script adds it.
    for (const bool on_others : {false, true})
        for (i32 i = 1; i <= place.all_items.count; ++i) {
            const Item* item = item_array.get(id_list_at(place.all_items, i));
            // Items that belong to a set get no line of their own, since the add_set line stands
            // for them; writing both would place them twice.
            if (!item || item->set_id != 0) continue;
            if ((item->placement_code() == kOnOtherItem) != on_others) continue;
            const ItemInfo* info = item_res.get_info(item->info);
            append_format(out, "\t\tFUNC(\"add_item\", \"%s\", \"%s\", %s, %s)\r\n", info ? info->name : "",
                          compass(item->direction), grouped(item->x1).c_str(), grouped(item->y1).c_str());
        }
}

// A null pointer must not reach a %s, so a missing name is written as an empty string.
const char* name_or_empty(const char* name) { return name ? name : ""; }

bool unit_lines(const Place& place, std::string* out, std::string* unknown) {
    for (i32 i = 1; i <= place.units.count; ++i) {
        Unit* unit = unit_array.get(id_list_at(place.units, i));
        UnitPlayer* player = unit ? unit->as_player() : nullptr;
        if (!player) continue;
        const Unit* linked = unit_array.get(player->represented_unit);
        // This test comes before the type check, so a player unit that represents a chef is left
        // out quietly and cannot fail the script.
        if (linked && linked->unit_type == UNIT_CHEF) continue;
        if (player->unit_type != UNIT_PLAYER && player->unit_type != UNIT_PLAYER_UNIQUE) {
            *unknown = "a unit of type " + std::to_string(player->unit_type);
            return false;
        }
        const UnitAppearance& look = player->look;
        const ModelClass* cls = model_res.model_class(look.model_class);
        // The line has two model fields: head and body for an ordinary player unit, the unique
        // model and an empty second field for a unique one. A model that is not found also leaves
        // its field empty.
        std::string first, second;
        if (player->unit_type == UNIT_PLAYER) {
            const ModelHead* head = model_res.head(look.head_model);
            const ModelBody* body = model_res.body(look.body_model);
            first = head ? head->name : "";
            second = body ? body->name : "";
        } else {
            const ModelUnique* unique = model_res.unique(look.unique_model);
            first = unique ? unique->name : "";
        }
        append_format(out, "\t\tFUNC(\"add_unit\", \"%s\", \"%s\", \"%s\", %s, %s, %s, \"%s\", \"%s\")\r\n",
                      cls ? cls->name : "", first.c_str(), second.c_str(),
                      grouped(i32(player->pos_x / kUnitCell)).c_str(), grouped(i32(player->pos_y / kUnitCell)).c_str(),
                      grouped(player->facing.get_direction()).c_str(), player->script_name,
                      name_or_empty(player->display_name));
    }
    return true;
}

bool light_lines(Scene* scene, std::string* out, std::string* unknown) {
    // Indexed by kind - 1, so the names must keep the order of the SceneLight kinds; the range
    // check below keeps the index between 0 and 3.
    static const char* const kKinds[] = {"AMBIENT", "DIRECTIONAL", "SPOT", "POINT"};
    // Without a scene the index starts at -1 and the section stays empty, which still counts as
    // success.
    for (i32 i = scene ? scene->light_count() - 1 : -1; i >= 0; --i) {
        const SceneLight* l = scene->get_light(i);
        if (!l) continue;
        if (l->kind < SceneLight::KIND_AMBIENT || l->kind > SceneLight::KIND_POINT) {
            *unknown = "a light of type " + std::to_string(l->kind);
            return false;
        }
        append_format(out,
                      "\t\tFUNC(\"add_light\", \"%s\", XYZ(%.2f, %.2f, %.2f), %.2f, %.2f, %.2f, %.4f, XYZ(%d, %d, "
                      "%d))\r\n",
                      kKinds[l->kind - 1], double(l->position.x), double(l->position.y), double(l->position.z),
                      double(l->heading), double(l->pitch), double(l->range), double(l->intensity), l->color.r,
                      l->color.g, l->color.b);
    }
    return true;
}

void decor_lines(const Place& place, std::string* out) {
    // Runs from the last decor to the first, as the light, curve and area loops do, so the lines
    // stand in reverse list order.
    for (i32 i = place.decors.count; i >= 1; --i) {
        const Decor* d = place.get_decor(i);
        if (!d || !d->info) continue;
        append_format(out, "\t\tFUNC(\"add_decor\", \"%s\", \"%s\", XYZ(%.2f, %.2f, %.2f), %.2f)\r\n", d->info->folder,
                      d->info->name, double(d->x), double(d->y), double(d->z), double(d->heading));
    }
}

bool curve_lines(const Place& place, std::string* out, std::string* unknown) {
    for (i32 i = place.curves.count; i >= 1; --i) {
        Curve* c = place.get_curve(i);
        if (!c) continue;
        const D3DVECTOR& s = c->start.p;
        const D3DVECTOR& e = c->end.p;
        // The control points are written between the two ends, in the order the curve passes from
        // start to end.
        if (BezierCurve* b = c->as_bezier()) {
            const D3DVECTOR& c1 = b->control1.p;
            const D3DVECTOR& c2 = b->control2.p;
            append_format(out,
                          "\t\tFUNC(\"add_curve_bezier\", XYZ(%.2f, %.2f, %.2f), XYZ(%.2f, %.2f, %.2f), XYZ(%.2f, "
                          "%.2f, %.2f), XYZ(%.2f, %.2f, %.2f))\r\n",
                          double(s.x), double(s.y), double(s.z), double(c1.x), double(c1.y), double(c1.z), double(c2.x),
                          double(c2.y), double(c2.z), double(e.x), double(e.y), double(e.z));
        } else if (c->as_straight()) {
            append_format(out, "\t\tFUNC(\"add_curve_straight\", XYZ(%.2f, %.2f, %.2f), XYZ(%.2f, %.2f, %.2f))\r\n",
                          double(s.x), double(s.y), double(s.z), double(e.x), double(e.y), double(e.z));
        } else {
            *unknown = "a curve of an unknown type";
            return false;
        }
    }
    return true;
}

void area_lines(Place& place, std::string* out) {
    for (i32 kind = 1; kind <= Place::max_area; ++kind) {
        RectList* list = place.get_area(kind);
        if (!list) continue;
        // Both calls work on the list that get_area hands out, not on a copy, which is why the
        // place is not const here. They must come before size() is read, as they can change the
        // number of rectangles.
        list->split_to_cells();
        list->optimize();
        for (i32 i = list->size(); i >= 1; --i) {
            const Rect& r = list->get(i);
            append_format(out, "\t\tFUNC(\"add_area\", %d, %d, %d, %d, %d)\r\n", kind, r.x1, r.y1, r.x2, r.y2);
        }
    }
}

}  // namespace

bool place_scene_script(Place& place, Scene* scene, std::string* out, std::string* unknown) {
    out->assign(kOpening);
    set_lines(place, out);
    *out += kEndLine;
    item_lines(place, out);
    *out += kEndLine;
    // The text so far stays in out when a section fails. The areas come after the last section
    // that can fail, so a failed run has not touched their lists.
    if (!unit_lines(place, out, unknown)) return false;
    *out += kEndLine;
    if (!light_lines(scene, out, unknown)) return false;
    *out += kEndLine;
    decor_lines(place, out);
    *out += kEndLine;
    if (!curve_lines(place, out, unknown)) return false;
    *out += kEndLine;
    area_lines(place, out);
    *out += kEndLine;
    *out += kClosing;
    return true;
}
