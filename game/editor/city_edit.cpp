// The editor's city commands: terrain from a picture, new cities, reading
// and writing city map files, city boxes, walker emitters, the display of
// whole kinds of objects, camera bound planes, scene lights and the views'
// interaction modes.
#include "game/editor/city_edit.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "engine/app/sys.h"
#include "engine/app/world_object.h"
#include "engine/base/file.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/city_box.h"
#include "game/city/city_file.h"
#include "game/res/city_res.h"
#include "game/city/walker_emitter.h"
#include "game/cityview/city_view.h"
#include "game/editor/edit_menu.h"
#include "game/editor/editor_host.h"
#include "game/editor/terrain_bmp.h"
#include "game/placeview/place_view.h"
#include "platform/files.h"

namespace {

constexpr const char* kCityFolder = "CITY\\";
// Room for the longest default either prompt prints: a float near its limit written with %f takes
// 39 digits, a point, six decimals and perhaps a sign, 47 characters and the closing zero.
constexpr i32 kNumberSize = 64;
constexpr const char* kRealFormat = "%f";
constexpr i32 kDefaultCitySide = 50;
// Equal to the top byte value, so accepting both default heights (0 and 255) turns a pixel of 180
// into a height of 180.
constexpr i32 kDefaultHighest = 255;
constexpr float kMaxByte = 255.0f;

// The whole file, or false with a message.
bool read_whole_file(const char* path, std::vector<u8>* out) {
    File file;
    if (!file.open(path, false, false)) {
        editor_report("Cannot open \"%s\".", path);
        return false;
    }
    // An empty file counts as read and leaves the vector empty; the read is skipped because there
    // is nothing to fill. After a failed read the vector keeps its new size, so callers must go by
    // the result and not by the contents.
    out->resize(file.size());
    const bool ok = out->empty() || file.read_whole(out->data(), i32(out->size()));
    file.close();
    if (!ok) editor_report("Cannot read \"%s\".", path);
    return ok;
}

}  // namespace

// ---- helpers ---------------------------------------------------------------------------------

bool parse_whole(const char* text, i32* out) {
    if (!text || !*text) return false;
    // strtoll sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(text, &end, 10);
    // Stopping anywhere but at the end refuses "12x", and stopping at the start refuses "-". The
    // value is parsed wider than the result, so 3000000000 is caught here instead of being cut by
    // the cast. On refusal the output keeps its old value, which callers rely on for defaults.
    if (end == text || *end || errno || n < INT32_MIN || n > INT32_MAX) return false;
    // strtoll skips leading blanks; a prompt's answer must be the number alone.
    if (*text == ' ' || *text == '\t') return false;
    *out = i32(n);
    return true;
}

bool parse_real(const char* text, float* out) {
    if (!text || !*text || *text == ' ' || *text == '\t') return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // strtod also accepts "inf" and "nan", which the finite test turns away. The bound lies just
    // under the largest float (about 3.4e38), so the narrowing below cannot overflow.
    if (end == text || *end || errno || !std::isfinite(v) || std::fabs(v) > 3.0e38) return false;
    *out = float(v);
    return true;
}

bool ask_whole(const char* title, i32 default_value, i32* out) {
    char def[kNumberSize], answer[EditorHost::kAnswerSize];
    std::snprintf(def, sizeof def, "%d", default_value);
    // A cancelled prompt ends silently, while text that is not a number is reported. The output is
    // written in neither case.
    if (!editor_host().prompt(title, def, answer, EditorHost::kAnswerSize)) return false;
    if (parse_whole(answer, out)) return true;
    editor_report("\"%s\" is not a whole number.", answer);
    return false;
}

const i32* kind_display_group(i32 value) {
    // Each group is named by its own first kind, so value 28 gives kinds 28 to 37. The tables are
    // static because the pointer outlives the call, and the closing -1 is what stops the loop in
    // toggle_kind_display.
    static const i32 kItems[] = {1, 2, 20, 21, -1};
    static const i32 kUnits[] = {10, 11, 12, 13, -1};
    static const i32 kBuildings[] = {25, -1};
    static const i32 kKinds26[] = {26, 27, -1};
    static const i32 kCars[] = {28, 29, 30, 31, 32, 33, 34, 35, 36, 37, -1};
    static const i32 kWalkers[] = {38, 39, -1};
    static const i32 kDecors[] = {40, 41, -1};
    static const i32 kStreetLights[] = {42, 43, -1};
    static const i32 kTrafficLights[] = {44, -1};
    switch (value) {
    case 1: return kItems;
    case 10: return kUnits;
    case 25: return kBuildings;
    case 26: return kKinds26;
    case 28: return kCars;
    case 38: return kWalkers;
    case 40: return kDecors;
    case 42: return kStreetLights;
    case 44: return kTrafficLights;
    default: return nullptr;
    }
}

bool toggle_kind_display(i32 value, bool* shown) {
    const i32* group = kind_display_group(value);
    if (!group) return false;
    // The first kind decides for the whole group, which brings a mixed group into step: with 26
    // hidden and 27 shown, value 26 shows both.
    const u8 state = object_display_flags[group[0]] ? 0 : 1;
    for (const i32* k = group; *k >= 0; ++k) object_display_flags[*k] = state;
    *shown = state != 0;
    return true;
}

void add_bound_plane(City& city, const D3DVECTOR& point, const D3DVECTOR& normal, i32* selected) {
    D3DXPLANE plane{};
    plane_from_point_normal(&plane, &point, &normal);
    // The list counts from 1, so the count after appending is also the new plane's number and
    // becomes the selection.
    city.lists[City::CAMERA_PLANES].append(&plane);
    *selected = city.list_count(City::CAMERA_PLANES);
}

void delete_bound_plane(City& city, i32* selected) {
    DynArray& planes = city.lists[City::CAMERA_PLANES];
    // A selection out of range removes nothing but is still corrected below. With three planes and
    // number 3 selected, two remain and the selection moves to 2; with number 1 selected it stays
    // 1 and now names the following plane. 0 is left for an empty list.
    if (*selected >= 1 && *selected <= planes.count) planes.remove(*selected);
    if (planes.count == 0)
        *selected = 0;
    else if (*selected < 1)
        *selected = 1;
    else if (*selected > planes.count)
        *selected = planes.count;
}

// ---- terrain ---------------------------------------------------------------------------------

void city_edit_load_terrain_bmp(EditMenuItem* item) {
    char path[File::kMaxPath + 1];
    if (!editor_host().open_file(
            {.filter_text = "Bitmap (*.bmp)", .pattern = "*.bmp", .title = "(^_^) Load Terrain From Bmp (^_^)"}, path))
        return;
    std::vector<u8> data;
    if (!read_whole_file(path, &data)) return;
    TerrainPicture picture;
    char why[EditorHost::kStatusSize];
    if (!picture.read(data.data(), i32(data.size()), why, sizeof why)) {
        editor_report("%s: %s", path, why);
        return;
    }
    i32 city_id = 0;
    // A nonzero value makes a new city to the picture's size; zero loads into the city shown,
    // which must already fit.
    if (item->value != 0) {
        // Cells lie between vertices, so a side of one pixel would give a city with no cells along
        // it.
        if (picture.width < 2 || picture.height < 2) {
            editor_report("A terrain picture needs at least 2 x 2 pixels.");
            return;
        }
        // A picture of 65 x 33 pixels makes a city of 64 x 32 cells.
        city_id = city_array.add_blank_city(i16(picture.width - 1), i16(picture.height - 1));
    } else if (City* city = city_view.current_city()) {
        city_id = city->id;
    }
    City* city = city_array.get_city(city_id);
    if (!city) return;
    // The picture has one pixel per terrain vertex: reading a picture of
    // another size into the city shown would run past its pixels.
    if (picture.width != city->width + 1 || picture.height != city->height + 1) {
        editor_report("The picture of %d x %d pixels does not fit a city of %d x %d cells (%d x %d needed).",
                      picture.width, picture.height, city->width, city->height, city->width + 1, city->height + 1);
        // A city made for this picture is taken out again, so a refused load leaves no blank city
        // behind. A city that was already there stays.
        if (item->value != 0) city_array.remove_city(city_id);
        return;
    }
    city_view.change_city(i16(city_id));
    float lowest = 0, highest = float(kDefaultHighest);
    // Cancelling either prompt, or answering with something other than a number, leaves the
    // heights as they are; the view has already switched to the city by then.
    if (!ask_real("Lowest height", 0.0f, &lowest) || !ask_real("Highest height", highest, &highest)) return;
    // Both loops include the far edge, since there is one more vertex than cells each way. With
    // heights from 10 to 110, a pixel of 51 gives 10 + 100 * 51 / 255 = 30.
    for (i32 y = 0; y <= city->height; ++y)
        for (i32 x = 0; x <= city->width; ++x)
            city->cell(x, y)->height = lowest + (highest - lowest) * float(picture.at(x, y)) / kMaxByte;
}

void city_edit_new_city(EditMenuItem*) {
    i32 w = 0, h = 0;
    if (!ask_whole("Width", kDefaultCitySide, &w) || !ask_whole("Height", kDefaultCitySide, &h)) return;
    // One less than the picture limit, because a city of n cells has n + 1 vertices a side. The
    // test comes before the sizes are narrowed to 16 bits.
    if (w <= 0 || h <= 0 || w > TerrainPicture::kMaxSide - 1 || h > TerrainPicture::kMaxSide - 1) {
        editor_report("A city of %d x %d cells cannot be made.", w, h);
        return;
    }
    const i32 id = city_array.add_blank_city(i16(w), i16(h));
    if (!city_array.get_city(id)) return;
    city_view.change_city(i16(id));
}

// ---- city map files ----------------------------------------------------------------------

void city_edit_load_city_file(EditMenuItem* item) {
    char path[File::kMaxPath + 1];
    if (!editor_host().open_file({.filter_text = "CityFile (*.MAP)",
                                  .pattern = "*.MAP",
                                  .folder = kCityFolder,
                                  .title = item->user_text ? item->user_text : ""},
                                 path))
        return;
    // Only a listed file is read: its entry holds the size read from its header.
    CityFile* entry = nullptr;
    const size_t length = std::strlen(path);
    // The dialog's path may be longer than the listed one, so the entry's path is compared with
    // its tail, ignoring case: an entry CITY\A.MAP matches a choice ending in city\a.map. The
    // search runs from the last entry and stops at the first match.
    for (i32 n = city_file_array.count(); n >= 1 && !entry; --n) {
        CityFile* e = city_file_array.get(n);
        const size_t l = std::strlen(e->path);
        if (l <= length && !strcasecmp(path + (length - l), e->path)) entry = e;
    }
    if (!entry) {
        editor_report("\"%s\" is not in the list of city map files.", path);
        return;
    }
    // -1 stands for a new city of the file's own size with everything read. Any other value is
    // passed on as the flags of what to read into the city shown.
    if (item->value == -1) {
        const i32 id = city_array.add_blank_city(entry->width, entry->height);
        City* city = city_array.get_city(id);
        if (!city) return;
        char name[File::kMaxPath + 1];
        misc.file_name_part(name, entry->path);
        // A result of 0 means no record has that name, and the city then takes record 1.
        const i32 record = city_res.find_by_prefix(name);
        city->city_record = i16(record ? record : 1);
        entry->read(*city, CityFile::kAllFlags);
        city_view.change_city(i16(id));
        return;
    }
    City* city = city_view.current_city();
    if (!city) return;
    entry->read(*city, u32(item->value));
    city_view.refresh_city(0xFF);
}

void city_edit_save_city_file(EditMenuItem*) {
    City* city = city_view.current_city();
    if (!city) return;
    // The folder has to exist before the dialog is told to open in it.
    if (!plat::is_folder("CITY")) plat::create_folder("CITY");
    char path[File::kMaxPath + 1];
    if (!editor_host().save_file({.filter_text = "CityFile (*.MAP)",
                                  .pattern = "*.MAP",
                                  .folder = kCityFolder,
                                  .title = "(^_^) Save CityFile (^_^)",
                                  .default_extension = "MAP"},
                                 path))
        return;
    // The new entry is fetched by the index that adding it returned, and nothing is written when
    // there is none.
    CityFile* entry = city_file_array.get(city_file_array.add(nullptr, path));
    if (!entry) return;
    entry->write(*city);
    // Scanning follows the write so that the list is brought up to date with the finished file.
    // The entry is not used after this point; the message takes the path from the dialog.
    city_file_array.scan();
    editor_report("File %s saved", path);
}

void city_edit_top_view(EditMenuItem*) { city_view.top_view(true); }

void city_edit_reset_camera(EditMenuItem*) { city_view.reset_camera(true); }

// ---- city boxes and walker emitters ------------------------------------------------------

void city_edit_delete_marked_city_boxes(EditMenuItem*) {
    City* city = city_view.current_city();
    // Counting down keeps the numbers still to be visited valid when a removal shortens the list.
    // Without a city the count is 0 and the loop does not run.
    for (i32 n = city ? city->list_count(City::CITY_BOXES) : 0; n >= 1; --n) {
        const CityBox* box = city_box_array.get_box(city->list_id(City::CITY_BOXES, n));
        if (box && box->mark) city_box_array.remove(box->id);
    }
}

void city_edit_delete_all_city_boxes(EditMenuItem*) {
    City* city = city_view.current_city();
    for (i32 n = city ? city->list_count(City::CITY_BOXES) : 0; n >= 1; --n)
        city_box_array.remove(city->list_id(City::CITY_BOXES, n));
}

namespace {

// Every marked walker emitter of the current city.
template <class Fn>
void for_marked_emitters(Fn fn) {
    // The mark of an emitter is its `reserved` field. The callback gets the emitter itself, so its
    // changes are kept.
    City* city = city_view.current_city();
    for (i32 n = city ? city->list_count(City::WALKER_EMITTERS) : 0; n >= 1; --n)
        if (WalkerEmitter* e = walker_emitter_array.get(city->list_id(City::WALKER_EMITTERS, n)); e && e->reserved)
            fn(*e);
}

}  // namespace

void city_edit_set_emitter_type(EditMenuItem* item) {
    const i32 type = item->value;
    // The type is tested as a range, so this relies on the emitter types being numbered without
    // gaps from COMMERCIAL to TOURIST. It also keeps the value fit for a byte.
    if (type < WalkerEmitter::COMMERCIAL || type > WalkerEmitter::TOURIST) return;
    // The view's own type changes even when no emitter is marked.
    city_view.emitter_type = u8(type);
    for_marked_emitters([&](WalkerEmitter& e) { e.emitter_type = u8(type); });
}

void city_edit_set_emitter_weight(EditMenuItem*) {
    // A reference, so the answer is stored in the view directly.
    i32& stored = city_view.emitter_weight;
    i32 weight = stored;
    // A negative answer becomes 0. Cancelling keeps the stored weight, yet the marked emitters
    // below still receive it.
    if (ask_whole("Capacity weight", stored, &weight)) stored = weight < 0 ? 0 : weight;
    for_marked_emitters([&](WalkerEmitter& e) { e.capacity_weight = stored; });
}

// ---- display, planes, lights, modes ----------------------------------------------------

void city_edit_toggle_kind_display(EditMenuItem* item) {
    bool shown = false;
    if (toggle_kind_display(item->value, &shown)) editor_report("%s %s", item->caption, shown ? "shown" : "hidden");
}

void city_edit_add_bound_plane(EditMenuItem*) {
    City* city = city_view.current_city();
    if (!city || !city_view.view) return;
    const float cx = float(current_display_mode.width) / 2, cy = float(current_display_mode.height) / 2;
    float gx = 0, gy = 0;
    // The plane passes through the ground point under the middle of the screen; its height is
    // looked up separately from the terrain further down.
    city_view.screen_to_ground(i32(cx), i32(cy), &gx, &gy, 0.0f);
    Segment ray{};
    city_view.view->screen_to_ray(cx, cy, &ray);
    // The normal follows the view ray from start to end, so it points away from the camera. It is
    // normalised in place because the ray's length carries no meaning here.
    D3DVECTOR normal = {ray.end.x - ray.start.x, ray.end.y - ray.start.y, ray.end.z - ray.start.z};
    vec3_normalize_copy(&normal, &normal);
    float height = 0;
    city->get_ground_height(gx, gy, &height);
    i32 selected = 0;
    add_bound_plane(*city, {gx, gy, height}, normal, &selected);
    city_view.selected_plane = i16(selected);
}

void city_edit_delete_bound_plane(EditMenuItem*) {
    City* city = city_view.current_city();
    if (!city) return;
    // The view keeps the selection in 16 bits while the helper works on an i32, hence the copy out
    // and back.
    i32 selected = city_view.selected_plane;
    delete_bound_plane(*city, &selected);
    city_view.selected_plane = i16(selected);
}

namespace {

struct LightField {
    const char* prompt;
    // A member pointer lets one piece of code edit whichever field the menu value picks.
    float SceneLight::*field;
};

const LightField* light_field(i32 value) {
    static const LightField kFields[] = {
        {"Enter h_dir", &SceneLight::heading},
        {"Enter v_dir", &SceneLight::pitch},
        {"Enter radius", &SceneLight::range},
        {"Enter brightness", &SceneLight::intensity},
    };
    // Values start at 4 because 1 to 3 are the position's parts: 4 gives the first row, 7 the
    // last. The table's order is therefore tied to the menu values.
    return value >= 4 && value <= 7 ? &kFields[value - 4] : nullptr;
}

}  // namespace

bool ask_real(const char* title, float default_value, float* out) {
    char def[kNumberSize], answer[EditorHost::kAnswerSize];
    std::snprintf(def, sizeof def, kRealFormat, double(default_value));
    // Unlike ask_whole, this reports nothing for a bad answer. The default is taken by value, so a
    // caller may pass the same variable as default and output.
    return editor_host().prompt(title, def, answer, EditorHost::kAnswerSize) && parse_real(answer, out);
}

// The light editor of both views: one field of the scene's light `selected`.
void edit_scene_light(Scene* scene, i32 selected, i32 value) {
    // Numbers here run from 0, unlike the selections of city lists and bound planes, which start
    // at 1.
    if (!scene || selected < 0 || selected >= scene->light_count()) return;
    SceneLight* light = scene->get_light(selected);
    if (!light) return;
    static const char* const kPositionPrompts[] = {"Enter pos_x", "Enter pos_y", "Enter pos_z"};
    float* target = nullptr;
    const char* prompt = nullptr;
    // The position's parts sit inside a nested vector, which a plain float member pointer of the
    // light cannot name, so they are picked by address.
    if (value >= 1 && value <= 3) {
        target = value == 1 ? &light->position.x : value == 2 ? &light->position.y : &light->position.z;
        prompt = kPositionPrompts[value - 1];
    } else if (const LightField* f = light_field(value)) {
        target = &(light->*(f->field));
        prompt = f->prompt;
    } else {
        return;
    }
    float answer = 0;
    // The light's present value is offered as the default. A cancelled or unreadable answer
    // returns before the light is written or marked as changed.
    if (!ask_real(prompt, *target, &answer)) return;
    *target = answer;
    light->mark_changed();
}

// The low byte is taken as a signed number, so an item value of 255 or -1 both give mode -1.
void city_edit_set_place_view_mode(EditMenuItem* item) { place_view.set_mode(i8(item->value & 0xFF)); }

void city_edit_set_city_view_mode(EditMenuItem* item) { city_view.set_mode(i8(item->value & 0xFF)); }
