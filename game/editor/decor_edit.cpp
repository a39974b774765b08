// The editor's decor commands, on the decors of the city shown by the city
// view (value 0) or of the place shown by the place view (any other value):
// deleting, marking, shadows and the type of the marked decors.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/misc.h"
#include "engine/device/texture.h"
#include "engine/model/actor.h"
#include "engine/scene/plane.h"

#include "game/city/city.h"
#include "game/city/decor.h"
#include "game/cityview/base_view.h"
#include "game/cityview/city_view.h"
#include "game/editor/city_edit.h"
#include "game/editor/edit_menu.h"
#include "game/editor/editor_host.h"
#include "game/res/id_list.h"
#include "game/interior/place.h"
#include "game/placeview/place_view.h"

namespace {

constexpr i32 kDefaultShadowSide = 100;
constexpr u16 kRefreshDecors = 0x80;

// The folders the type dialogs open at, kept for the run.
char decor_folder[DecorInfo::kFolderSize];
char replace_folder[DecorInfo::kFolderSize];

// Asks a decor model file from the folder, which then becomes the folder
// the next dialog opens at; the type it names, loaded when needed.
DecorInfo* choose_decor_type(char* folder, const char* title) {
    if (!folder[0]) std::snprintf(folder, DecorInfo::kFolderSize, "%s", DecorInfo::kDefaultFolder);
    char path[File::kMaxPath + 1];
    if (!editor_host().open_file({.filter_text = "SMO (*.SMO)", .pattern = "*.SMO", .folder = folder, .title = title},
                                 path))
        return nullptr;
    // The chooser lists the folder's own files: the folder stays, the name
    // is the file's without its extension.
    char name[DecorInfo::kNameSize];
    const char* file = path + std::strlen(folder);
    const char* dot = std::strrchr(file, '.');
    const size_t length = dot ? size_t(dot - file) : std::strlen(file);
    if (length == 0 || length >= sizeof name) return nullptr;
    std::memcpy(name, file, length);
    name[length] = 0;
    if (DecorInfo* found = decor_info_array.find(name, folder)) return found;
    return decor_info_array.find_or_load(name, folder, 1);
}

}  // namespace

void for_target_decors(i32 value, const std::function<void(Decor&)>& fn) {
    if (value == 0) {
        City* city = city_view.current_city();
        for (i32 n = city ? city->list_count(City::DECORS) : 0; n >= 1; --n)
            if (Decor* d = decor_array.get(city->list_id(City::DECORS, n))) fn(*d);
        return;
    }
    Place* place = place_view.get_current_place();
    for (i32 n = place ? place->decors.count : 0; n >= 1; --n)
        if (Decor* d = decor_array.get(id_list_at(place->decors, n))) fn(*d);
}

void delete_decor(Decor& decor) {
    BaseView::delete_actor(CityView::world_actor(decor.actor_index));
    decor_array.remove(decor.id);
}

namespace {

// The decor the target's view has tinted under the mouse may be gone.
void forget_hovered_decor(i32 value) {
    if (value == 0)
        city_view.hovered_decor = 0;
    else
        place_view.highlighted_decor = 0;
}

}  // namespace

void city_edit_delete_all_decors(EditMenuItem* item) {
    i32 count = 0;
    for_target_decors(item->value, [&](Decor&) { ++count; });
    if (count == 0 || !editor_host().confirm("Do you want to delete all the objects?")) return;
    for_target_decors(item->value, [](Decor& d) { delete_decor(d); });
    forget_hovered_decor(item->value);
    if (item->value == 0) city_view.refresh_city(kRefreshDecors);
}

void city_edit_unmark_decors(EditMenuItem* item) {
    for_target_decors(item->value, [](Decor& d) {
        if (!d.marker) return;
        d.marker = 0;
        // The view makes the actor again, without the tint of the mark.
        BaseView::delete_actor(CityView::world_actor(d.actor_index));
    });
}

void city_edit_delete_marked_decors(EditMenuItem* item) {
    i32 count = 0;
    for_target_decors(item->value, [&](Decor& d) {
        if (!d.marker) return;
        delete_decor(d);
        ++count;
    });
    forget_hovered_decor(item->value);
    editor_report("%d decor(s) deleted.", count);
}

namespace {

void ask_shadow_side(EditMenuItem* item, float DecorInfo::*side) {
    i32 answer = 0;
    if (!ask_whole("Shadow size", kDefaultShadowSide, &answer)) return;
    for_target_decors(item->value, [&](Decor& d) {
        if (d.marker && d.info) d.info->*side = float(answer);
    });
}

}  // namespace

void city_edit_set_shadow_width(EditMenuItem* item) { ask_shadow_side(item, &DecorInfo::shadow_width); }

void city_edit_set_shadow_depth(EditMenuItem* item) { ask_shadow_side(item, &DecorInfo::shadow_depth); }

void city_edit_clear_shadow(EditMenuItem* item) {
    for_target_decors(item->value, [](Decor& d) {
        if (d.marker && d.info) d.info->shadow_index = 0;
    });
}

void city_edit_choose_decor_type(EditMenuItem* item) {
    DecorInfo* type = choose_decor_type(decor_folder, "(^_^) Load SMO / BDM (^_^)");
    if (!type) return;
    // A preview showing goes: the view makes it again with the new type,
    // at its yaw and height, where the mouse is.
    if (item->value == 0) {
        city_view.choose_decor(type);
        if (city_view.decor_preview) BaseView::delete_actor(city_view.decor_preview);
        city_view.decor_preview = nullptr;
    } else {
        place_view.choose_decor(type);
        if (place_view.decor_preview) BaseView::delete_actor(place_view.decor_preview);
        place_view.decor_preview = nullptr;
    }
    editor_report("Decor type %s%s", type->folder, type->name);
}

void city_edit_replace_decor_type(EditMenuItem* item) {
    DecorInfo* type = choose_decor_type(replace_folder, "(^_^) Load SMO / BDM (^_^)");
    if (!type) return;
    const bool city = item->value == 0;
    City* shown_city = city_view.current_city();
    Place* place = place_view.get_current_place();
    for_target_decors(item->value, [&](Decor& old) {
        if (!old.marker) return;
        const i32 id =
            decor_array.add(city && shown_city ? shown_city->id : 0, !city && place ? i16(place->id) : 0, type);
        if (Decor* fresh = decor_array.get(id)) {
            fresh->set_position(old.x, old.y, old.z);
            fresh->set_angle_x(old.heading);
            fresh->set_scale(old.decor_scale);
            if (city) city_view.apply_decor_appearance(fresh);
        }
        delete_decor(old);
    });
}

void city_edit_set_decor_texture(EditMenuItem* item) {
    // The last marked decor names the type every marked decor must share.
    Decor* last = nullptr;
    bool mixed = false;
    for_target_decors(item->value, [&](Decor& d) {
        if (!d.marker) return;
        if (!last)
            last = &d;
        else if (d.info != last->info)
            mixed = true;
    });
    if (!last || mixed) return;
    Actor* actor = CityView::world_actor(last->actor_index);
    const Plane* mesh = actor ? actor->mesh : nullptr;
    if (!mesh) return;
    // One chooser entry per textured material, from the last to the first.
    std::vector<std::string> textures;
    for (i32 i = mesh->material_count - 1; i >= 0; --i)
        if (const TextureBase* t = mesh->materials[i].textures[0]) textures.emplace_back(t->name);
    if (textures.empty()) return;
    std::vector<const char*> names;
    for (const std::string& t : textures) names.push_back(t.c_str());
    const i32 old = editor_host().choose("(^_^) Set Texture for Object (^_^)", names.data(), i32(names.size()));
    if (old < 0) return;
    char path[File::kMaxPath + 1];
    if (!editor_host().open_file({.filter_text = names[size_t(old)],
                                  .pattern = "*.*",
                                  .folder = "TEXTURE\\",
                                  .title = "(^_^) Set Texture for Object (^_^)"},
                                 path))
        return;
    char fresh[File::kMaxPath + 1];
    misc.file_name_part(fresh, path);
    if (char* dot = std::strrchr(fresh, '.')) *dot = 0;
    for_target_decors(item->value, [&](Decor& d) {
        if (!d.marker) return;
        d.set_texture_override(textures[size_t(old)].c_str(), fresh);
        // The view makes the actor again with the override.
        BaseView::delete_actor(CityView::world_actor(d.actor_index));
    });
}
