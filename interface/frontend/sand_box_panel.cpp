#include "interface/frontend/sand_box_panel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "engine/app/config.h"
#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/app/mouse_cursor.h"
#include "engine/app/sys.h"
#include "engine/app/world_object.h"
#include "engine/audio/sound_man.h"
#include "engine/base/date_info.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/device/surface.h"
#include "engine/model/actor.h"
#include "engine/model/anim_def.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_light.h"
#include "engine/math/vector.h"
#include "engine/scene/view.h"
#include "engine/texts/text_tables.h"
#include "engine/ui2d/actor_list.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/company_recipe.h"
#include "game/business/firm_sites.h"
#include "game/business/recipe_research.h"
#include "game/business/group.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/city_file.h"
#include "game/city/city_res.h"
#include "game/interior/item_preview.h"
#include "game/interior/place.h"
#include "game/interior/place_building.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/flow/random_customer.h"
#include "game/flow/game_clock.h"
#include "game/flow/game_play.h"
#include "game/interior/item_preview.h"
#include "game/res/animation_res.h"
#include "game/res/firm_res.h"
#include "game/res/firm_upgrade_res.h"
#include "game/res/item_res.h"
#include "game/res/model_res.h"
#include "game/res/name_tables.h"
#include "game/res/recipe_res.h"
#include "interface/hud/control_bar.h"
#include "interface/frontend/demo_screen.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/main_menu.h"
#include "interface/hud/top_menu_bar.h"

namespace {

constexpr i32 kTextureKind = 1;
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u, kLilac = 0xFFCCCCFFu;
constexpr DrawModes kTint = {2, 0, 0};
constexpr u32 kReleaseAfterMs = 10000;
constexpr i32 kListGrow = 30;
constexpr i32 kFadeOutTitleCue = 2;
constexpr i32 kChefKind = 2, kPlayerKind = 12;
constexpr i32 kStarterCuisines = 3;
constexpr i32 kItalianCuisine = 3, kItalianTheme = 4;
constexpr i32 kBarTop = 30, kBarBottom = 30;
constexpr i32 kNameBarX1 = 8, kNameBarY1 = 141, kNameBarX2 = 208, kNameBarY2 = 157;
constexpr i32 kNameListBottom = 329;
constexpr i32 kCityBoxX1 = 8, kCityBoxX2 = 208, kCityBoxTop = 331, kCityBoxPitch = 21, kCityBoxHeight = 20;
constexpr i32 kThemeRow = 40;
constexpr i32 kPreviewLeft = 250, kPreviewTop = 61, kPreviewBottomGap = 31;
constexpr float kPreviewNear = 8.0f, kPreviewFar = 16392.0f;
constexpr float kTurnScale = 2000.0f, kMaxTurn = 2.96705961f;
constexpr float kPi = 3.14159265f;
constexpr u8 kLoopAnimation = 1;
constexpr i16 kPreviewFootprint = 4;  // the width and depth digits of the building shown
constexpr float kStoreyHeight = 160.0f, kBuildingItemY = -376.0f;
constexpr i32 kNameRowX1 = 12, kNameRowX2 = 188, kNameRowTop = 162, kNameRowPitch = 16;

struct CuisineRow {
    const char* faces[3];  // up, under the cursor, down
    i16 y;
    i16 label;  // text of section SANDBOXP
};
constexpr CuisineRow kCuisineRows[SandBoxPanel::kCuisines] = {
    {{"am_u", "am_h", "am_d"}, 242, 21}, {{"fr_u", "fr_h", "fr_d"}, 176, 20}, {{"it_u", "it_h", "it_d"}, 209, 22},
    {{"ge_u", "ge_h", "ge_d"}, 275, 23}, {{"cf_u", "cf_h", "cf_d"}, 308, 24}, {{"ds_u", "ds_h", "ds_d"}, 341, 25},
};

constexpr const char* kThemePrefixes[16] = {"STEA_", "HCRT_", "MUS_",  "SEA_", "ITAL_", "RGM_", "RRF_", "RAQ_",
                                            "RF1_",  "RCS_",  "RCS2_", "RCT_", "RDH_",  "RDM_", "RDF_", "RDC_"};

struct ColourRow {
    const char* up;
    const char* down;
    i16 x;
    u8 player[4];
};
constexpr ColourRow kColourRows[SandBoxPanel::kColours] = {
    {"blue_u", "blue_h", 8, {0, 0, 255, 255}},         {"brown_u", "brown_h", 48, {128, 64, 0, 255}},
    {"red_u", "red_h", 88, {255, 0, 0, 255}},          {"green_u", "green_h", 128, {0, 255, 0, 255}},
    {"yellow_u", "yellow_h", 168, {255, 255, 0, 255}},
};
constexpr u8 kComputerRed[4] = {255, 0, 0, 255};
constexpr u8 kComputerYellow[4] = {255, 255, 0, 255};

void put(i32 x, i32 y, const char* name, BmpRes* set, i32 right = -1, i32 bottom = -1) {
    canvas.put_bitmap(i16(x), i16(y), name, set, {.right = i16(right), .bottom = i16(bottom)});
}

const char* sandbox_text(i32 n) { return text_sandb.get_text("SANDBOXP", n); }

i32 screen_w() { return current_display_mode.width; }
i32 screen_h() { return current_display_mode.height; }

bool mouse_over(const Button2D& b) {
    return b.drawn && input_device.is_mouse_in_area(b.draw_rect[0], b.draw_rect[1], b.draw_rect[2], b.draw_rect[3]);
}

bool clicked(Button2D& b) { return b.visible && b.enabled && b.detect(0, 0, 255, 0, 0, 0) != 0; }
// A repeating button acts when released over it and, while held over it,
// every 100 ms once held for 500 ms.
bool clicked_or_held(Button2D& b) { return b.visible && b.enabled && b.detect(0, 0, 255, 0, 0, 1) != 0; }

// The money keys of the sandbox, read the first time a capital button is
// used and kept for the rest of the run.
i32 sandbox_money(const char* key) { return std::atoi(game_play_text_or_fatal("SANDBOX", key)); }

// g = cos(t / 70) x 3 (or the sine over 80) rounded with halves away from 0.
i32 bob(double value) { return i32(std::lround(value * 3.0)); }

bool draw_city_box(Button2D* b, i32 pass);
bool draw_theme_button(Button2D* b, i32 pass);
bool draw_name_row(Button2D* b, i32 pass);
bool draw_scroll_bar(Slider2D* s, i32 pass);

i16 row_value_of(const DynArray& list, const Button2D* b) {
    for (i32 i = 1; i <= list.count; ++i) {
        const SandBoxRow* r = sand_box_panel.row(list, i);
        if (r->button == b) return r->value;
    }
    return 0;
}

}  // namespace

SandBoxPanel::~SandBoxPanel() {
    Frame2D::close(this);
    deinit();
}

SandBoxRow* SandBoxPanel::row(const DynArray& list, i32 i) const {
    if (i < 1 || i > list.count) return nullptr;
    return static_cast<SandBoxRow*>(list.get(i));
}

bool SandBoxPanel::init() {
    const i32 h = screen_h();
    left = 0;
    top = 0;
    right = i16(screen_w() - 1);
    bottom = i16(h - 1);
    pictures = &sand_box_panel_res;
    gradient_texture = nullptr;
    // The set's pictures lie on one texture, held while the panel exists.
    if (!pictures_texture) pictures_texture = texture_manager.load("sandboxp", kTextureKind, false, false);
    hidden_at = 0;
    page = 1;
    theme = 1;
    for (i32 n = 0; n < kCuisines; ++n)
        cuisine_buttons[n].create(2, kCuisineRows[n].y, pictures, "cusin_u", "cusin_d", "cusin_d", nullptr,
                                  {.down = u8(n == 1)});
    prev_character_button.create(8, 405, pictures, "c_left_u", "c_left_d", "c_left_h", nullptr, {.release_mode = 1});
    next_character_button.create(83, 405, pictures, "c_righ_u", "c_righ_d", "c_righ_h", nullptr, {.release_mode = 1});
    main_menu_button.create(6, i16(h - 70), pictures, "s_left_u", "s_left_d", "s_left_h", nullptr, {});
    next_page_button.create(182, i16(h - 70), pictures, "s_righ_u", "s_righ_d", "s_righ_h", nullptr, {});
    play_button.create(182, i16(h - 70), pictures, "s_righ_u", "s_righ_d", "s_righ_h", nullptr, {});
    back_button.create(6, i16(h - 70), pictures, "s_left_u", "s_left_d", "s_left_h", nullptr, {});
    for (i32 n = 0; n < kColours; ++n)
        colour_buttons[n].create(kColourRows[n].x, 196, pictures, kColourRows[n].up, kColourRows[n].down,
                                 kColourRows[n].up, nullptr, {.down = u8(n == 0)});
    capital_up_button.create(153, 272, pictures, "bg_addu", "bg_addd", "bg_addo", nullptr, {.release_mode = 1});
    capital_down_button.create(135, 272, pictures, "bg_subu", "bg_subd", "bg_subo", nullptr, {.release_mode = 1});
    next_name_button.create(191, 140, pictures, "c_righ_u", "c_righ_d", "c_righ_h", nullptr, {.release_mode = 1});
    prev_name_button.create(8, 140, pictures, "c_left_u", "c_left_d", "c_left_h", nullptr, {.release_mode = 1});
    prev_character_button.set_help_bitmap("SandPChe");
    next_character_button.set_help_bitmap("SandNChe");
    main_menu_button.set_help_bitmap("SandMain");
    next_page_button.set_help_bitmap("SandNext");
    play_button.set_help_bitmap("SandPlay");
    back_button.set_help_bitmap("SandBack");
    capital_up_button.set_help_bitmap("SandINPr");
    capital_down_button.set_help_bitmap("SandDEPr");
    next_name_button.set_help_bitmap("SandNCNa");
    prev_name_button.set_help_bitmap("SandPCNa");
    player_name_box.create(13, 118, 203, nullptr, kPlayerNameLen, &font_verdana_10_bold, {.colour = kWhite});
    player_name_box.set_text(sandbox_text(13));
    std::snprintf(player_name, sizeof player_name, "%s", player_name_box.text ? player_name_box.text : "");
    company_name_box.create(13, 118, 203, nullptr, kCompanyNameLen, &font_verdana_10_bold, {.colour = kWhite});
    name_scroll_bar.create(192, 162, 202, 322, kShownNames, draw_scroll_bar, 0, 1, 1);
    name_scroll_bar.set_range(1, firm_name_res.count > 0 ? firm_name_res.count : 1, 1);
    for (DynArray* list : {&name_buttons, &city_buttons, &theme_buttons})
        if (!list->elem_size) list->init(sizeof(SandBoxRow), kListGrow, 0);
    if (!characters.elem_size) characters.init(sizeof(i16), kListGrow, 0);
    if (!saved_camera) saved_camera = static_cast<CameraParams*>(MEM_ALLOC_ZERO(sizeof(CameraParams)));
    if (!preview_scene) {
        preview_scene = mem_new<Scene>();
        preview_scene->init();
        preview_view = mem_new<View>();
        preview_view->init();
        preview_actors = mem_new<ActorList>();
    }
    preview_view->set_viewport(&screen_surface, &depth_surface, kPreviewLeft, kPreviewTop, screen_w() - 1,
                               h - kPreviewBottomGap);
    preview_view->set_depth_params(kPreviewNear, kPreviewFar, kPreviewFar);
    preview_view->set_clear(0, 1, 0);
    preview_view->set_scene(preview_scene);
    CameraParams camera;
    camera.init();
    camera.target = D3DVECTOR{0.0f, 0.0f, 45.0f};
    camera.heading = 1.825f;
    camera.pitch = 0.295f;
    camera.distance = 120.4f;
    preview_view->set_camera(&camera);
    return true;
}

bool SandBoxPanel::deinit() {
    if (gradient_texture) texture_manager.release(gradient_texture);
    gradient_texture = nullptr;
    if (pictures_texture) texture_manager.release(pictures_texture);
    pictures_texture = nullptr;
    for (DynArray* list : {&name_buttons, &city_buttons, &theme_buttons})
        if (list->elem_size) clear_rows(*list);
    characters.clear(true);
    for (Button2D& b : cuisine_buttons) b.deinit();
    for (Button2D& b : colour_buttons) b.deinit();
    for (Button2D* b :
         {&prev_character_button, &next_character_button, &main_menu_button, &next_page_button, &play_button,
          &back_button, &capital_up_button, &capital_down_button, &next_name_button, &prev_name_button})
        b->deinit();
    player_name_box.free();
    company_name_box.free();
    name_scroll_bar.deinit();
    if (saved_camera) MEM_DEL(saved_camera);
    saved_camera = nullptr;
    if (preview_scene) {
        clear_preview();
        mem_delete(preview_actors);
        preview_view->free();
        mem_delete(preview_view);
        preview_scene->free();
        mem_delete(preview_scene);
    }
    preview_actors = nullptr;
    preview_view = nullptr;
    preview_scene = nullptr;
    return true;
}

void SandBoxPanel::clear_rows(DynArray& list) {
    for (i32 i = list.count; i >= 1; --i) mem_delete(row(list, i)->button);
    list.clear(false);
}

SandBoxRow* SandBoxPanel::add_row(DynArray& list, i16 value, ButtonDrawFn draw) {
    SandBoxRow r{mem_new<Button2D>(), value};
    r.button->create_custom(0, 0, 1, 1, draw, {});
    list.append(&r);
    return row(list, list.count);
}

void SandBoxPanel::set_only_down(Button2D* buttons, i32 count, i32 chosen) {
    for (i32 i = 0; i < count; ++i) buttons[i].down = u8(i == chosen);
}

// ---- Opening and closing

void SandBoxPanel::show() {
    visible = 1;
    drawn = 0;
    top_menu_bar.shown = 0;
    bot_menu_bar.shown = 0;
    build_city_list();
    build_character_list();
    page = 1;
    capital = kStartCapital;
    player_name_box.set_text(sandbox_text(13));
    std::snprintf(player_name, sizeof player_name, "%s", player_name_box.text ? player_name_box.text : "");
    cuisine = 2;
    set_only_down(cuisine_buttons, kCuisines, cuisine - 1);
    theme = 1;
    set_only_down(colour_buttons, kColours, 0);
    light_preview();
    build_preview();
    set_page_camera();
    show_page_widgets();
    turn_camera_away(saved_camera);
    for (const char* set : {"SandBox", "SandBox2"}) {
        if (set[7] == '2' && !game_config.game_serial) continue;
        i16 record = 0, index = 0;
        if (AnimDef* def = animation_res.find(set, &record, &index, 1)) game.add_animated_model(1, def);
    }
}

void SandBoxPanel::hide() {
    player_name_box.release_focus();
    company_name_box.release_focus();
    clear_preview();
    for (DynArray* list : {&name_buttons, &city_buttons, &theme_buttons}) clear_rows(*list);
    characters.clear(false);
    name_list_open = 0;
    hidden_at = sys.last_tick_time ? sys.last_tick_time : 1;
    top_menu_bar.shown = 1;
    bot_menu_bar.shown = 1;
    sys.resume();
    visible = 0;
    drawn = 0;
    if (city_view.view && saved_camera) city_view.view->set_camera(saved_camera);
    for (const char* set : {"SandBox", "SandBox2"}) {
        i16 record = 0, index = 0;
        if (animation_res.find_record(set))
            if (AnimDef* def = animation_res.find(set, &record, &index, 0)) game.remove_animated_model(1, def, 0);
    }
}

void SandBoxPanel::process() {
    if (visible || hidden_at == 0) return;
    if (sys.last_tick_time - hidden_at > kReleaseAfterMs) {
        if (gradient_texture) texture_manager.release(gradient_texture);
        gradient_texture = nullptr;
        hidden_at = 0;
    }
}

// ---- The lists

void SandBoxPanel::build_city_list() {
    clear_rows(city_buttons);
    for (i32 n = 1; n <= city_res.count; ++n) {
        const CityRecord* record = city_res.get(n);
        if (strncasecmp(record->name, "MainMenu", 8) == 0) continue;
        SandBoxRow* r = add_row(city_buttons, i16(n), draw_city_box);
        r->button->down = u8(city_buttons.count == 1);
    }
}

void SandBoxPanel::build_character_list() {
    characters.clear(false);
    auto take = [this](i32 kind) {
        for (i32 n = 1; n <= model_res.unique_count; ++n) {
            const ModelUnique* u = model_res.unique(n);
            // The model's class stands for its kind of unit (class 2 the
            // chef) until the staff table names the jobs.
            const i32 unit_kind = u->job ? u->job : u->model_class;
            if (unit_kind == kind && u->idle_action >= 0) {
                const i16 record = i16(n);
                characters.append(&record);
            }
        }
    };
    take(kChefKind);
    if (game_config.game_serial) take(kPlayerKind);
    character_index = characters.count > 0 ? 1 : 0;
}

void SandBoxPanel::build_theme_list() {
    clear_rows(theme_buttons);
    const i32 types = firm_res.available_type_count();
    for (i32 t = 0; t < types; ++t) {
        const FirmInfo* info = firm_res.get_info(t);
        if (!info || !info->find_cuisine_class(i16(cuisine))) continue;
        SandBoxRow* r = add_row(theme_buttons, i16(t), draw_theme_button);
        if (theme_buttons.count == 1) {
            r->button->down = 1;
            theme = u8(t);
        }
    }
    // Italian cuisine opens on the Italian restaurant, whichever lower type
    // also serves it; a list without that type keeps its own first.
    if (cuisine != kItalianCuisine || theme_buttons.count == 0) return;
    for (i32 i = 1; i <= theme_buttons.count; ++i) {
        SandBoxRow r = *row(theme_buttons, i);
        if (r.value != kItalianTheme) continue;
        row(theme_buttons, 1)->button->down = 0;
        theme_buttons.remove(i);
        theme_buttons.insert_at(1, &r);
        r.button->down = 1;
        theme = u8(kItalianTheme);
        break;
    }
}

void SandBoxPanel::build_name_list() {
    clear_rows(name_buttons);
    for (i32 r = 1; r <= firm_name_res.count; ++r)
        if (firm_name_res.get(r)->firm_type == theme) add_row(name_buttons, i16(r), draw_name_row);
    if (name_buttons.count > 0) choose_name(1);
    name_scroll_bar.set_range(1, name_buttons.count > 0 ? name_buttons.count : 1, 1);
}

void SandBoxPanel::choose_name(i32 index) {
    const SandBoxRow* chosen = row(name_buttons, index);
    if (!chosen) return;
    for (i32 i = 1; i <= name_buttons.count; ++i) row(name_buttons, i)->button->down = u8(i == index);
    company_name_box.set_text(firm_name_res.get(chosen->value)->name);
    std::snprintf(company_name, sizeof company_name, "%s", firm_name_res.get(chosen->value)->name);
    name_index = i16(index);
}

const char* SandBoxPanel::city_for_cuisine(i32 cuisine_number) {
    switch (cuisine_number) {
    case 1: return "Los Angeles";
    case 3:
    case 5: return "Rome";
    case 4: return "Munich";
    default: return "Paris";
    }
}

void SandBoxPanel::check_city_for_cuisine(i32 cuisine_number) {
    const i32 record = city_res.find(city_for_cuisine(cuisine_number));
    for (i32 i = 1; i <= city_buttons.count; ++i) {
        SandBoxRow* r = row(city_buttons, i);
        r->button->down = u8(record != 0 && r->value == record);
    }
}

bool SandBoxPanel::city_ticked(i32 i) const {
    const SandBoxRow* r = row(city_buttons, i);
    return r && r->button->down;
}

i32 SandBoxPanel::ticked_count() const {
    i32 n = 0;
    for (i32 i = 1; i <= city_buttons.count; ++i) n += city_ticked(i);
    return n;
}

void SandBoxPanel::add_start_recipes() {
    for (i32 r = 1; r <= recipe_res.count; ++r)
        if (recipe_res.get_recipe(r)->sandbox_start) recipe_array.add(r, true, 0);
}

i16 SandBoxPanel::character_model(i32 n) const {
    if (n < 1 || n > characters.count) return 0;
    return *static_cast<const i16*>(characters.get(n));
}

bool SandBoxPanel::has_name(const char* text) {
    for (; text && *text; ++text)
        if (!std::isspace(static_cast<unsigned char>(*text))) return true;
    return false;
}

void SandBoxPanel::colours_for(i32 colour_button, u8 player[4], u8 computer[4]) {
    if (colour_button < 1 || colour_button > kColours) colour_button = BLUE;
    std::memcpy(player, kColourRows[colour_button - 1].player, 4);
    std::memcpy(computer, colour_button == RED ? kComputerYellow : kComputerRed, 4);
}

i32 SandBoxPanel::down_colour() const {
    for (i32 n = 0; n < kColours; ++n)
        if (colour_buttons[n].down) return n + 1;
    return BLUE;
}

// ---- Pages

void SandBoxPanel::show_page_widgets() {
    const u8 first = page == 1, second = page == 2;
    const i32 shown_cuisines = game.game_type == 1 ? kStarterCuisines : RecipeRes::available_cuisine_classes();
    for (i32 n = 0; n < kCuisines; ++n) cuisine_buttons[n].visible = u8(first && n < shown_cuisines);
    for (Button2D* b : {&prev_character_button, &next_character_button, &main_menu_button, &next_page_button})
        b->visible = first;
    player_name_box.visible = first;
    // A name box that leaves the screen takes the keyboard with it.
    if (!first) player_name_box.release_focus();
    if (!second) company_name_box.release_focus();
    for (Button2D* b :
         {&play_button, &back_button, &capital_up_button, &capital_down_button, &next_name_button, &prev_name_button})
        b->visible = second;
    for (Button2D& b : colour_buttons) b.visible = second;
    company_name_box.visible = second;
    for (DynArray* list : {&city_buttons, &name_buttons})
        for (i32 i = 1; i <= list->count; ++i) row(*list, i)->button->visible = second;
}

void SandBoxPanel::go_to_page(i32 new_page) {
    page = u8(new_page);
    show_page_widgets();
    if (page == 2) {
        build_theme_list();
        build_name_list();
        check_city_for_cuisine(cuisine);
    }
    name_list_open = 0;
    build_preview();
    set_page_camera();
}

bool SandBoxPanel::drop_focus(TextBox2D& box) {
    if (text_box_focus != &box) return false;
    const bool outside_left =
        input_device.press_count(0) && !input_device.press_count_in_area(box.left, box.top, box.right, box.top + 15, 0);
    if (input_device.press_count(1) || outside_left) box.kill_focus();
    return false;
}

bool SandBoxPanel::detect(u8 key) {
    if (!visible) return false;
    rotate_preview();
    if (key != 0) return false;
    return page == 1 ? detect_first_page() : detect_second_page();
}

bool SandBoxPanel::detect_first_page() {
    if (clicked(main_menu_button)) {
        hide();
        main_menu.load_pictures();
        main_menu.show();
        return true;
    }
    if (clicked(next_page_button)) {
        // A blank name keeps the player here without a word.
        if (has_name(player_name)) go_to_page(2);
        return true;
    }
    if (player_name_box.visible && player_name_box.detect(0)) {
        std::snprintf(player_name, sizeof player_name, "%s", player_name_box.text ? player_name_box.text : "");
        return true;
    }
    const i32 count = characters.count;
    if (clicked_or_held(prev_character_button)) {
        character_index = i16(character_index - 1 < 1 ? count : character_index - 1);
        build_preview();
        return true;
    }
    if (clicked_or_held(next_character_button)) {
        character_index = i16(character_index + 1 > count ? (count ? 1 : 0) : character_index + 1);
        build_preview();
        return true;
    }
    drop_focus(player_name_box);
    for (i32 n = 0; n < kCuisines; ++n)
        if (clicked(cuisine_buttons[n])) {
            set_only_down(cuisine_buttons, kCuisines, n);
            cuisine = u8(n + 1);
            return true;
        }
    return false;
}

bool SandBoxPanel::detect_name_list() {
    if (name_scroll_bar.detect()) return true;
    if (input_device.press_count(1) ||
        (input_device.press_count(0) &&
         !input_device.press_count_in_area(kNameBarX1, kNameBarY1, kNameBarX2, kNameListBottom, 0))) {
        name_list_open = 0;
        return true;
    }
    const i32 first = name_scroll_bar.value;
    for (i32 i = first; i <= name_buttons.count && i < first + kShownNames; ++i)
        if (clicked(*row(name_buttons, i)->button)) {
            choose_name(i);
            name_list_open = 0;
            return true;
        }
    return true;
}

bool SandBoxPanel::detect_second_page() {
    if (name_list_open) return detect_name_list();
    if (input_device.click_in_area(kNameBarX1, kNameBarY1, kNameBarX2, kNameBarY2, 0) &&
        !mouse_over(next_name_button) && !mouse_over(prev_name_button) && name_buttons.count > 0) {
        name_list_open = u8(!name_list_open);
        return true;
    }
    if (clicked(play_button)) {
        // A game needs a city: with none ticked (a cuisine whose city the
        // CITY table lacks ticks none) Play waits, as with a blank name.
        if (has_name(player_name) && has_name(company_name) && ticked_count() > 0) start_game();
        return true;
    }
    if (clicked(back_button)) {
        go_to_page(1);
        return true;
    }
    if (clicked_or_held(capital_up_button)) {
        static const i32 max_money = sandbox_money("MAXMONEY");
        capital += kCapitalStep;
        if (capital > max_money) capital = max_money;
        return true;
    }
    if (clicked_or_held(capital_down_button)) {
        static const i32 min_money = sandbox_money("MINMONEY");
        capital -= kCapitalStep;
        if (capital < min_money) capital = min_money;
        return true;
    }
    const bool next = clicked_or_held(next_name_button);
    if (next || clicked_or_held(prev_name_button)) {
        const i32 n = name_buttons.count;
        i32 i = next ? name_index + 1 : name_index - 1;
        if (i > n) i = 1;
        if (i < 1) i = n;
        choose_name(i);
        name_scroll_bar.set_value(name_index);
        return true;
    }
    if (company_name_box.visible && company_name_box.detect(0)) {
        std::snprintf(company_name, sizeof company_name, "%s", company_name_box.text ? company_name_box.text : "");
        return true;
    }
    drop_focus(company_name_box);
    for (i32 n = 0; n < kColours; ++n)
        if (clicked(colour_buttons[n])) {
            set_only_down(colour_buttons, kColours, n);
            return true;
        }
    for (i32 i = 1; i <= city_buttons.count; ++i) {
        Button2D* b = row(city_buttons, i)->button;
        // The click itself toggles the box.
        if (!clicked(*b)) continue;
        // At least one city stays chosen.
        if (ticked_count() == 0) b->down = 1;
        return true;
    }
    if (theme_buttons.count > 1)
        for (i32 i = 1; i <= theme_buttons.count; ++i) {
            SandBoxRow* r = row(theme_buttons, i);
            if (!clicked(*r->button)) continue;
            for (i32 k = 1; k <= theme_buttons.count; ++k) row(theme_buttons, k)->button->down = u8(k == i);
            if (r->value != theme) {
                theme = u8(r->value);
                build_name_list();
            }
            return true;
        }
    return false;
}

// ---- The game start

i32 SandBoxPanel::choose_start_city() const {
    const FirmInfo* info = firm_res.get_info(theme);
    const i32 home = info ? info->city : 0;
    i32 last = 0;
    for (i32 i = 1; i <= city_buttons.count; ++i) {
        if (!city_ticked(i)) continue;
        if (row(city_buttons, i)->value == home) return home;
        last = row(city_buttons, i)->value;
    }
    return last;
}

namespace {

// A city's places open for entering as their buildings' settings from the
// city map say.
void open_sandbox_places(const City& city) {
    for (i32 n = 1; n <= city.list_count(City::PLACE_BUILDINGS); ++n)
        if (const PlaceBuilding* building = city.get_place_building(n))
            if (Place* place = building->get_place()) place->access = building->mode ? 1 : 0;
}

// "<first name>.MAP" of a CITY record.
void map_file_name(i32 record, char* out, size_t size) {
    std::snprintf(out, size, "%s.MAP", city_res.get(record)->name);
}

bool has_map_file(i32 record) {
    if (record < 1 || record > city_res.count) return false;
    char file[CityRecord::kNameLen + 8];
    map_file_name(record, file, sizeof file);
    return city_file_array.find(file) != nullptr;
}

}  // namespace

bool SandBoxPanel::start_game() {
    // A ticked city without a map file is left out; with none left the
    // start stops before anything of the running world is cleared.
    i32 playable = 0;
    for (i32 i = 1; i <= city_buttons.count; ++i) {
        if (!city_ticked(i)) continue;
        if (has_map_file(row(city_buttons, i)->value)) {
            ++playable;
            continue;
        }
        char file[CityRecord::kNameLen + 8];
        map_file_name(row(city_buttons, i)->value, file, sizeof file);
        error.message("The city %s has no map file CITY\\%s; it is left out of the game.",
                      city_res.get(row(city_buttons, i)->value)->name, file);
    }
    if (playable == 0) {
        error.message("None of the chosen cities has a map file; the game cannot start.");
        return false;
    }
    game.begin_busy();
    mouse_cursor.set_shape(GAME_BUSY_CURSOR);
    load_progress.begin(LOADING_TYPE_SANDBOX);
    sound_man.play_music_cue(kFadeOutTitleCue);
    sound_man.stop_all(false, true);
    game.clear_world();
    game.init_world();

    game_clock.init(kStartYear, 1, 1);
    game.game_type = 0;
    game.scenario_number = 0;
    game.months_allowed = kMonthsAllowed;
    game.deadline_day = date_info.add_months(game_clock.day, kMonthsAllowed);
    u8 player_colour[4], computer_colour[4];
    colours_for(down_colour(), player_colour, computer_colour);
    if (GroupBase* company = group_array.get(1)) {
        company->free_supply_entries();
        company->init(GROUP_CLASS_PLAYER, company_name, "", player_colour);
        company->id = 1;
    } else {
        group_array.add(GROUP_CLASS_PLAYER, company_name, "", player_colour);
    }
    if (GroupBase* computer = group_array.get(2))
        std::memcpy(computer->colour, computer_colour, 4);
    else
        group_array.add(GROUP_CLASS_AI, text_rg.get_raw("GROUP_AI", 1), text_rg.get_raw("GROUP_AI", 2),
                        computer_colour);

    // The start city: the theme's home city when ticked, else the ticked
    // city nearest the end of the list; one without a map file gives way to
    // the last one that has one.
    i32 start_record = choose_start_city();
    if (!has_map_file(start_record))
        for (i32 i = city_buttons.count; i >= 1; --i)
            if (city_ticked(i) && has_map_file(row(city_buttons, i)->value)) {
                start_record = row(city_buttons, i)->value;
                break;
            }
    // Each city, from the last ticked to the first, comes with its map; in
    // the start city the sites become the player's restaurants of the chosen
    // theme, cuisine and name and the computer's stay; every other firm goes.
    const SandboxStart sandbox_start{theme, cuisine, company_name, character_model(character_index), player_name};
    i32 start_city = 0, first_added = 0;
    for (i32 i = city_buttons.count; i >= 1; --i) {
        if (!city_ticked(i)) continue;
        const i16 record = row(city_buttons, i)->value;
        const i32 id = city_array.add_city_for_record(record);
        City* city = city_array.get_city(id);
        if (!city) continue;
        if (!first_added) first_added = id;
        if (record == start_record) start_city = id;
        set_up_sandbox_firms(*city, record == start_record, sandbox_start);
        open_sandbox_places(*city);
    }
    if (!start_city) start_city = first_added;
    if (GroupBase* player = group_array.get(1)) player->set_starting_cash(float(capital));
    add_start_recipes();
    // The research starts afresh: with every budget at 0 its day's step
    // only chooses each entry's first target.
    recipe_research.daily_step();
    game.create_residents();
    random_customer_system.plan_month(true);

    hide();
    sys.set_game_mode(GAME_MODE_CITY, true);
    // The camera goes to the player's first restaurant, else the start city
    // shows from its default camera.
    city_view.change_city(i16(start_city));
    city_view.reset_camera(true);
    show_firm(first_player_firm(start_city));
    load_progress.end();
    game.end_busy();
    return true;
}

// ---- The preview

void SandBoxPanel::light_preview() {
    if (!preview_scene) return;
    const Box3 bounds{{-10.0f, -10.0f, -1000.0f}, {50000.0f, 50000.0f, 3000.0f}};
    preview_scene->clear(&bounds);
    struct LightRow {
        u32 kind;
        u8 colour[4];
        float intensity;
    };
    const LightRow rows[] = {{SceneLight::KIND_DIRECTIONAL, {255, 255, 255, 255}, 1.8f},
                             {SceneLight::KIND_AMBIENT, {80, 80, 80, 80}, 0.5f},
                             {SceneLight::KIND_POINT, {150, 150, 150, 255}, 1.5f}};
    for (const LightRow& row : rows) {
        SceneLight* light = preview_scene->add_light();
        if (!light) continue;
        light->set_kind(row.kind);
        light->color = ColorRGBA{row.colour[0], row.colour[1], row.colour[2], row.colour[3]};
        light->intensity = row.intensity;
        if (row.kind == SceneLight::KIND_DIRECTIONAL) light->heading = light->pitch = kPi / 4.0f;
        if (row.kind == SceneLight::KIND_POINT) {
            light->position = D3DVECTOR{500.0f, -500.0f, 1000.0f};
            light->range = 1000.0f;
            light->attenuation[0] = 0.01f;
            light->attenuation[1] = 0.001f;
            light->attenuation[2] = 0.0f;
        }
        light->mark_changed();
    }
}

void SandBoxPanel::clear_preview() {
    if (!preview_actors) return;
    for (i32 k = preview_actors->count(); k >= 1; --k) {
        Actor* actor = preview_actors->get(k);
        if (!actor) continue;
        // The building item gives back its item preview.
        if (actor->owner && actor->owner->kind == OWNER_ITEM_PREVIEW) {
            item_preview_list.set(actor, nullptr);
            actor->owner = nullptr;
        }
        preview_scene->remove_actor(actor);
    }
    preview_actors->clear();
    preview_actor = nullptr;
}

void SandBoxPanel::build_preview() {
    clear_preview();
    if (!preview_actors) return;
    if (page == 1)
        build_character_preview();
    else if (city_buttons.count > 0)
        build_building_preview();
}

Actor* SandBoxPanel::add_preview_actor(ActorDef* def, float x, float y, float z) {
    if (!def) return nullptr;
    Actor* actor = preview_actors->get(preview_actors->add(def));
    if (!actor) return nullptr;
    // The preview's event callback is set here once item previews exist.
    actor->set_position_xyz(x, y, z);
    preview_scene->add_actor(actor);
    return actor;
}

void SandBoxPanel::build_character_preview() {
    ModelUnique* model = model_res.unique(character_model(character_index));
    Actor* actor = add_preview_actor(model ? model->get_actor_def() : nullptr, 0.0f, 0.0f, 0.0f);
    if (!actor) return;
    // The unique-model record becomes the owner (kind 23) here once model records are world objects.
    preview_actor = actor;
    if (!actor->anim) {
        const ModelClass* model_class = model_res.model_class(model->model_class);
        if (model_class && model_class->anim_record) actor->anim = animation_res(model_class->anim_record);
    }
    AnimDef* set = actor->anim;
    if (!set) return;
    // The chef stands in its own idle action, started at a random point so
    // that switching characters does not always show the first frame.
    const char* name = get_action_anim_name(model->idle_action, ACTION_KIND_PERSON_B, actor, set);
    const AnimDef::Found found = set->find_animation(name, ACTION_KIND_PERSON_B, actor);
    const AnimRecord* record = found.number ? set->get_animation(found.number, found.part) : nullptr;
    const i32 length = record ? i32(record->end - record->start) : 0;
    // A start before the clock's zero would hold the pose until the clock reached it.
    const i32 now = actor->clock_now();
    const i32 offset = std::min(length > 0 ? misc.random(length) : 0, std::max(now, 0));
    actor->play_animation(set, name, now - offset, kLoopAnimation, 0, 0.0f);
}

void SandBoxPanel::build_building_preview() {
    // Only the 4 x 4 footprint is shown, storey on storey; an upgrade that
    // replaces one already standing takes its place.
    struct Placed {
        i16 upgrade;
        i32 position;
    };
    std::vector<Placed> placed;
    for (i32 n = 1; FirmUpgradeItemInfo* upgrade = firm_upgrade_item_res.get(n); ++n) {
        if (upgrade->building_code1 != kPreviewFootprint || upgrade->building_code2 != kPreviewFootprint ||
            upgrade->firm_type != theme)
            continue;
        if (upgrade->replaced) {
            for (auto it = placed.begin(); it != placed.end(); ++it) {
                if (it->upgrade != upgrade->replaced) continue;
                if (Actor* old = preview_actors->get(it->position)) preview_scene->remove_actor(old);
                preview_actors->remove(it->position);
                placed.erase(it);
                break;
            }
        }
        const i32 storey = upgrade->storey_kind == UPGRADE_FIRST_FLOOR || upgrade->storey_kind == UPGRADE_ROOF
                               ? i32(upgrade->storey_kind)
                               : i32(UPGRADE_GROUND);
        Actor* actor = add_preview_actor(upgrade->get_model(), 0.0f, 0.0f, float(storey - 1) * kStoreyHeight);
        // The upgrade record becomes the owner (kind 47) here once upgrade records are world objects.
        if (actor) placed.push_back({i16(n), actor->list_index});
    }
    const FirmInfo* firm = firm_res.get_info(theme);
    ItemInfo* item = firm ? item_res.get_info(firm->items[0]) : nullptr;
    Actor* actor = add_preview_actor(item ? item->get_model() : nullptr, 0.0f, kBuildingItemY, 0.0f);
    if (!actor) return;
    preview_actor = actor;
    if (!actor->anim && item->animation[0]) {
        i16 record = 0, index = 0;
        actor->anim = animation_res.find(item->animation, &record, &index, 1);
    }
    if (ItemPreview* preview = item_preview_list.set(actor, item)) {
        preview->kind = OWNER_ITEM_PREVIEW;
        actor->owner = preview;
    }
    if (actor->anim) {
        const char* name = get_action_anim_name(0, ACTION_KIND_ITEM_PREVIEW, actor, actor->anim);
        actor->play_animation(actor->anim, name, actor->clock_now(), kLoopAnimation, 0, 0.0f);
    }
}

void SandBoxPanel::set_page_camera() {
    if (!preview_view) return;
    CameraParams camera = preview_view->camera;
    const bool first = page == 1;
    camera.target = D3DVECTOR{0.0f, 0.0f, first ? 42.0f : 250.0f};
    camera.heading = first ? 1.68f : 2.12682f;
    camera.pitch = first ? 0.0f : 0.3275f;
    camera.distance = first ? 127.4f : 1926.4f;
    preview_view->set_camera(&camera);
    // The key light follows the camera: a little right and above on page 1,
    // from behind and high on page 2.
    for (i32 n = 1; SceneLight* light = preview_scene->get_light(n); ++n) {
        if (light->kind == SceneLight::KIND_AMBIENT) light->intensity = first ? 0.825f : 0.5f;
        if (light->kind != SceneLight::KIND_DIRECTIONAL) continue;
        light->heading = camera.heading + (first ? 0.17453292f : 2.3561945f);
        light->pitch = camera.pitch + (first ? 0.61086524f : 2.3561945f);
        light->mark_changed();
    }
}

bool SandBoxPanel::rotate_preview() {
    if (!preview_view) return false;
    const i32 w = screen_w(), h = screen_h();
    if (!input_device.is_mouse_in_area(kPreviewLeft, kPreviewTop, w - 1, h - kPreviewBottomGap)) return false;
    // Shift, Control or Alt held, or the left button with the right, stop the turn.
    if (input_device.modifiers != 0 || !input_device.right_held || input_device.left_held) return false;
    const float dx = float(input_device.x - input_device.right_button.press_x) / kTurnScale;
    const float dy = float(input_device.y - input_device.right_button.press_y) / kTurnScale;
    if (dx == 0.0f && dy == 0.0f) return false;
    CameraParams camera = preview_view->camera;
    camera.heading += std::clamp(dx, -kMaxTurn, kMaxTurn);
    if (camera.heading > kPi) camera.heading -= 2.0f * kPi;
    if (camera.heading < -kPi) camera.heading += 2.0f * kPi;
    camera.pitch = std::clamp(camera.pitch - dy, 0.0f, kPi / 2.0f);
    preview_view->set_camera(&camera);
    return true;
}

void SandBoxPanel::render_preview() {
    if (!visible || !preview_view || !preview_view->is_valid()) return;
    preview_view->render(1);
}

// ---- Drawing

bool SandBoxPanel::disp(i32 pass) {
    if (!visible) return false;
    const i32 w = screen_w(), h = screen_h();
    if (pass == 1) {
        if (!gradient_texture) gradient_texture = texture_manager.load("gradient", kTextureKind, false, false);
        if (gradient_texture) canvas.put_texture(0, kBarTop, i16(w - 1), i16(h - kBarBottom), gradient_texture, {}, 3);
        put(0, 30, "top1px", pictures, w - 1);
        put(8, 38, "title", pictures);
        put(0, 61, "side", pictures);
        put(528, 61, "side1px", pictures, w - 18);
        put(w - 17, 61, "side1pxE", pictures);
        put(0, 445, "sideb1px", pictures, -1, h - 35);
        put(0, h - 34, "sidebot", pictures);
    } else if (pass == 2) {
        canvas.put_texture(0, 0, i16(w - 1), kBarTop, nullptr, {.colour = kBlack}, 3);
        canvas.put_texture(0, i16(h - kBarBottom), i16(w - 1), i16(h - 1), nullptr, {.colour = kBlack}, 3);
    }
    if (page == 1)
        disp_first_page(pass);
    else
        disp_second_page(pass);
    drawn = 1;
    return true;
}

void SandBoxPanel::disp_first_page(i32 pass) {
    if (pass == 1) {
        help_system.set_help(13, 118, 203, 133, "SandPNam");
        put(0, 141, "separat", pictures);
        put(0, 375, "separat", pictures);
        put(8, 69, "titleT1", pictures);
        put(8, 116, "textbox", pictures);
        put(33, 405, "chefCoun", pictures);
    } else if (pass == 4) {
        font_verdana_12_bold.put_text(8, 96, sandbox_text(1), kWhite, -1, 0, {}, {});
        font_verdana_12_bold.put_text(8, 156, sandbox_text(2), kWhite, -1, 0, {}, {});
        font_verdana_12_bold.put_text(8, 380, sandbox_text(3), kWhite, -1, 0, {}, {});
        font_verdana_10_bold.put_paragraph(8, 435, 198, 515, sandbox_text(4), kWhite, {});
        if (main_menu_button.visible)
            font_verdana_12_bold.put_text(main_menu_button.draw_rect[2] + 3, main_menu_button.draw_rect[1] + 7,
                                          sandbox_text(5), kWhite, -1, 0, {}, {});
        if (next_page_button.visible)
            font_verdana_12_bold.put_text_right(next_page_button.draw_rect[0] - 3, next_page_button.draw_rect[1] + 7,
                                                sandbox_text(6), kWhite, 0, {}, {});
        if (characters.count > 0) {
            char counter[32];
            std::snprintf(counter, sizeof counter, "%d/%d", character_index, characters.count);
            font_verdana_10.center_text(33, 405, 73, 421, counter, kBlack, 0, kTint, {});
        }
    }
    if (characters.count <= 1) prev_character_button.visible = next_character_button.visible = 0;
    if (pass == 1 || pass == 4) {
        prev_character_button.disp(pass);
        next_character_button.disp(pass);
    }
    for (i32 n = 0; n < kCuisines; ++n) {
        Button2D& b = cuisine_buttons[n];
        if (!b.visible) continue;
        b.disp(pass);
        const bool over = mouse_over(b);
        if (pass == 1) {
            const CuisineRow& c = kCuisineRows[n];
            put(b.draw_rect[0], b.draw_rect[1], b.down ? c.faces[2] : over ? c.faces[1] : c.faces[0], pictures);
        } else if (pass == 4) {
            font_verdana_10.center_text(b.draw_rect[0] + 35, b.draw_rect[1], b.draw_rect[2] - 3, b.draw_rect[3],
                                        sandbox_text(kCuisineRows[n].label), b.down || over ? kWhite : kLilac, 0, kTint,
                                        {});
        }
    }
    main_menu_button.disp(pass);
    next_page_button.disp(pass);
    player_name_box.disp(1, 1, pass);
}

void SandBoxPanel::disp_second_page(i32 pass) {
    if (pass == 1) {
        help_system.set_help(13, 118, 203, 133, "SandCNam");
        help_system.set_help(prev_name_button.draw_rect[0] + 2, 141, next_name_button.draw_rect[2] - 2, 157,
                             "SandSCNa");
        for (i32 y : {166, 241, 296}) put(0, y, "separat", pictures);
        put(8, 69, "titleT2", pictures);
        put(8, 141, "textbox", pictures);
        put(8, 116, "textbox", pictures);
        put(8, 270, "dollarSi", pictures);
        put(25, 271, "capitalB", pictures);
    } else if (pass == 4) {
        const i32 ys[] = {96, 176, 251, 311};
        for (i32 k = 0; k < 4; ++k) font_verdana_12_bold.put_text(8, ys[k], sandbox_text(7 + k), kWhite, -1, 0, {}, {});
        if (back_button.visible)
            font_verdana_12_bold.put_text(back_button.draw_rect[2] + 3, back_button.draw_rect[1] + 7, sandbox_text(11),
                                          kWhite, -1, 0, {}, {});
        if (play_button.visible)
            font_verdana_12_bold.put_text_right(play_button.draw_rect[0] - 3, play_button.draw_rect[1] + 7,
                                                sandbox_text(12), kWhite, 0, {}, {});
        if (const SandBoxRow* chosen = row(name_buttons, name_index))
            font_verdana_10_bold.center_text(kNameBarX1, kNameBarY1, kNameBarX2, kNameBarY2,
                                             firm_name_res.get(chosen->value)->name, kBlack, 0, kTint, {});
        font_verdana_10.put_text_right(122, 273, misc.format_number(capital, 1), kBlack, 0, kTint, {});
    }
    play_button.disp(pass);
    back_button.disp(pass);
    for (i32 i = 1; i <= city_buttons.count; ++i) {
        Button2D* b = row(city_buttons, i)->button;
        const i32 y = kCityBoxTop + kCityBoxPitch * (i - 1);
        b->move(kCityBoxX1, i16(y), kCityBoxX2, i16(y + kCityBoxHeight), 0);
        b->set_hit_rect(kCityBoxX1, i16(y), kCityBoxX2, i16(y + kCityBoxHeight), 0);
        b->disp(pass);
    }
    for (Button2D& b : colour_buttons) b.disp(pass);
    capital_up_button.disp(pass);
    capital_down_button.disp(pass);
    if (name_buttons.count <= 1) next_name_button.visible = prev_name_button.visible = 0;
    next_name_button.disp(pass);
    prev_name_button.disp(pass);
    company_name_box.disp(1, 1, pass);
}

void SandBoxPanel::disp_arrow(i32 pass) {
    if (!visible || pass != 1) return;
    const i32 g = bob(std::cos(double(misc.get_time_ms()) / 70.0));
    if (page == 1) {
        for (const Button2D& b : cuisine_buttons)
            if (b.visible && b.down) {
                put(25 + g, b.draw_rect[1] - 10 - g, "arrow", pictures);
                return;
            }
        return;
    }
    for (i32 n = kColours - 1; n >= 0; --n)
        if (colour_buttons[n].down) {
            put(colour_buttons[n].draw_rect[2] - 10 + g, 186 - g, "arrow", pictures);
            return;
        }
}

void SandBoxPanel::disp_themes(i32 pass) {
    if (!visible || page != 2 || theme_buttons.count <= 1) return;
    const i32 w = screen_w(), h = screen_h();
    i32 x0 = w - 1;
    for (i32 i = 1; i <= theme_buttons.count; ++i) {
        const FirmInfo* info = firm_res.get_info(row(theme_buttons, i)->value);
        const i32 x = w - font_verdana_10.text_width(info ? info->name : "", -1, 0, 0, 1.0f) - 57;
        if (x < x0) x0 = x;
    }
    const i32 y0 = h - 38 - kThemeRow * theme_buttons.count;
    if (pass == 1)
        canvas.put_box(i16(x0), i16(y0), i16(w - 1), i16(h - kBarBottom), "tmSel", pictures, kWhite, {}, 0.0f);
    for (i32 i = 1; i <= theme_buttons.count; ++i) {
        Button2D* b = row(theme_buttons, i)->button;
        const i32 y = y0 + 4 + kThemeRow * (i - 1);
        b->move(i16(x0), i16(y), i16(w - 1), i16(y + kThemeRow - 1), 0);
        b->set_hit_rect(i16(x0), i16(y), i16(w - 1), i16(y + kThemeRow - 1), 0);
        b->disp(pass);
    }
}

void SandBoxPanel::disp_name_list(i32 pass) {
    if (!visible || page != 2 || !name_list_open) return;
    const i32 first = name_scroll_bar.value;
    if (pass == 1) {
        put(8, 149, "sndropT", pictures);
        put(8, 157, "sndropT1", pictures);
        put(8, 173, "sndrop1p", pictures, -1, 320);
        put(8, 321, "sndropB", pictures);
        for (i32 k = 1; k <= kShownNames; ++k)
            put(12, kNameRowTop + kNameRowPitch * (k - 1), (k + first) % 2 == 0 ? "rr-ntag1" : "rr-ntag2", pictures);
    }
    for (i32 i = 1; i <= name_buttons.count; ++i) row(name_buttons, i)->button->enabled = 0;
    for (i32 j = 0, i = first; i <= name_buttons.count && j < kShownNames; ++i, ++j) {
        Button2D* b = row(name_buttons, i)->button;
        const i32 y = kNameRowTop + kNameRowPitch * j;
        b->enabled = 1;
        b->move(kNameRowX1, i16(y), kNameRowX2, i16(y + kNameRowPitch - 1), 0);
        b->set_hit_rect(kNameRowX1, i16(y), kNameRowX2, i16(y + kNameRowPitch - 1), 0);
        b->disp(pass);
    }
    name_scroll_bar.disp(pass);
}

namespace {

bool draw_city_box(Button2D* b, i32 pass) {
    SandBoxPanel& p = sand_box_panel;
    const i32 x1 = b->draw_rect[0], y1 = b->draw_rect[1], x2 = b->draw_rect[2], y2 = b->draw_rect[3];
    const CityRecord* record = city_res.get(row_value_of(p.city_buttons, b));
    if (!record) return false;
    const CountryRecord* country = country_res.get(record->country);
    char label[96];
    std::snprintf(label, sizeof label, "%s",
                  text_sandb.get_text("SANDBOXP", 15, record->title, country ? country->name : ""));
    if (pass == 1) {
        put(x1, y1 + 2, "check_u", p.pictures);
        if (b->down) put(x1, y1 + 2, "check_d", p.pictures);
        char help[256];
        std::snprintf(help, sizeof help, "%s", text_help2.get_text("SANDBOX", b->down ? 2 : 1, record->title));
        help_system.set_custom_help(x1, y1, x2, y2, label, help);
    } else if (pass == 4) {
        font_verdana_10.center_paragraph(x1 + 18, y1, x2, y2, label, kWhite, {});
    }
    return true;
}

bool draw_theme_button(Button2D* b, i32 pass) {
    SandBoxPanel& p = sand_box_panel;
    const i32 type = row_value_of(p.theme_buttons, b);
    const FirmInfo* info = firm_res.get_info(type);
    const i32 x1 = b->draw_rect[0], y1 = b->draw_rect[1], x2 = b->draw_rect[2], y2 = b->draw_rect[3];
    const bool over = mouse_over(*b);
    if (pass == 1) {
        char face[16];
        std::snprintf(face, sizeof face, "%s%s", type >= 0 && type < 16 ? kThemePrefixes[type] : "",
                      b->down || over ? "h" : "u");
        put(x2 - 40, y1, face, p.pictures);
        if (b->down) {
            const i32 g = bob(std::sin(double(misc.get_time_ms()) / 80.0));
            put(x2 + g - 50, y1 + g - 10, "arrRD", p.pictures);
        }
    } else if (pass == 4 && info) {
        font_verdana_10.center_text(x1, y1, x2 - 40, y2, info->name,
                                    b->down ? kWhite
                                    : over  ? kLilac
                                            : kBlack,
                                    0, kTint, {});
    }
    return true;
}

bool draw_name_row(Button2D* b, i32 pass) {
    SandBoxPanel& p = sand_box_panel;
    const FirmName* name = firm_name_res.get(row_value_of(p.name_buttons, b));
    const i32 x1 = b->draw_rect[0], y1 = b->draw_rect[1], x2 = b->draw_rect[2], y2 = b->draw_rect[3];
    if (pass == 1) {
        if (b->down)
            put(x1, y1, "rr-ntagD", p.pictures);
        else if (mouse_over(*b))
            put(x1, y1, "rr-ntagO", p.pictures);
    } else if (pass == 4 && name) {
        font_verdana_10_bold.center_text(x1 + 2, y1, x2 - 2, y2, name->name, kBlack, 0, kTint, {});
    }
    return true;
}

bool draw_scroll_bar(Slider2D* s, i32 pass) {
    if (pass != 1) return false;
    BmpRes* set = sand_box_panel.pictures;
    const i32 x1 = s->track[0], y1 = s->track[1], x2 = s->track[2], y2 = s->track[3];
    put(x1, y1, "vback_tp", set);
    put(x1, y1 + 5, "vback_ct", set, x2, y2 - 5);
    put(x1, y2 - 4, "vback_bt", set, x2);
    const char* state = s->dragging ? "dn" : input_device.is_mouse_in_area(x1, y1, x2, y2) ? "hl" : "up";
    char name[16];
    const i32 start = s->thumb_start(), end = s->thumb_end();
    std::snprintf(name, sizeof name, "vb_tp_%s", state);
    put(x1 - 1, start - 1, name, set);
    std::snprintf(name, sizeof name, "vb_ct_%s", state);
    put(x1 - 1, start + 8, name, set, -1, end - 6);
    std::snprintf(name, sizeof name, "vb_bt_%s", state);
    put(x1 - 1, end - 5, name, set);
    return true;
}

}  // namespace
