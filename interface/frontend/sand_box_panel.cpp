// The sandbox set-up's frame: creating and freeing the form, opening and
// closing it, the table lists it offers (cities, chefs, themes, company
// names), which page's widgets show, and the frame drawn under both pages.
// Each page's buttons, clicks and drawing live in its own file.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/app/config.h"
#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/surface.h"
#include "engine/device/texture_manager.h"
#include "engine/model/anim_def.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/scene.h"
#include "engine/scene/view.h"
#include "engine/texts/text_tables.h"
#include "engine/ui2d/actor_list.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/font.h"
#include "engine/ui2d/text_box.h"
#include "game/business/company_recipe.h"
#include "game/business/group_base.h"
#include "game/res/city_res.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/res/animation_res.h"
#include "game/res/firm_res.h"
#include "game/res/model_res.h"
#include "game/res/name_tables.h"
#include "game/res/recipe_res.h"
#include "interface/frontend/demo_screen.h"
#include "interface/frontend/sand_box_parts.h"
#include "interface/hud/control_bar.h"
#include "interface/hud/top_menu_bar.h"

using namespace sand_box_ui;

namespace {

constexpr u32 kReleaseAfterMs = 10000;
constexpr i32 kListGrow = 30;
constexpr i32 kChefKind = 2, kPlayerKind = 12;
constexpr i32 kStarterCuisines = 3;
constexpr i32 kItalianCuisine = 3, kItalianTheme = 4;
constexpr float kPreviewNear = 8.0f, kPreviewFar = 16392.0f;
constexpr u8 kComputerRed[4] = {255, 0, 0, 255};
constexpr u8 kComputerYellow[4] = {255, 255, 0, 255};

}  // namespace

const char* sand_box_ui::sandbox_text(i32 n) { return text_sandb.get_text("SANDBOXP", n); }

SandBoxPanel::~SandBoxPanel() {
    Frame2D::close(this);
    deinit();
}

// Positions run from 1 to list.count; anything else gives nullptr, which city_ticked() and
// choose_name() rely on for indexes out of range.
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
    // The second button starts down, which agrees with the cuisine 2 that show() chooses.
    for (i32 n = 0; n < kCuisines; ++n)
        cuisine_buttons[n].create(2, kCuisineRows[n].y, pictures, "cusin_u", "cusin_d", "cusin_d", nullptr,
                                  {.down = u8(n == 1)});
    create_page_buttons(*this, kFirstPageButtons);
    create_page_buttons(*this, kSecondPageButtons);
    for (i32 n = 0; n < kColours; ++n)
        colour_buttons[n].create(kColourRows[n].x, kColourButtonY, pictures, kColourRows[n].up, kColourRows[n].down,
                                 kColourRows[n].up, nullptr, {.down = u8(n == 0)});
    // The name boxes' line stands on the bottom of their field (13, 118)-(203, 133): our fonts draw their
    // capitals at the line's top and leave its last rows empty, so a line set at the field's top, or centred,
    // left the letters against the field's upper edge. Dark on the light field.
    constexpr TextBoxOptions kNameLine = {
        .colour = kBlack, .modes = kTint, .alignment = u8(TextBox2D::ALIGN_LEFT) | u8(TextBox2D::VALIGN_BOTTOM)};
    player_name_box.create_aligned(13, 118, 203, 133, nullptr, kPlayerNameLen, &font_verdana_10_bold, kNameLine);
    player_name_box.set_text(sandbox_text(13));
    // The name is copied back from the box rather than from the table, so player_name matches what
    // the box holds.
    std::snprintf(player_name, sizeof player_name, "%s", player_name_box.text ? player_name_box.text : "");
    static_assert(kCompanyNameTyped == GROUP_NAME_LEN, "the box takes what the company keeps");
    company_name_box.create_aligned(13, 118, 203, 133, nullptr, kCompanyNameTyped, &font_verdana_10_bold, kNameLine);
    name_scroll_bar.create(192, 162, 202, 322, kShownNames, draw_scroll_bar, 0, 1, 1);
    name_scroll_bar.set_range(1, firm_name_res.count > 0 ? firm_name_res.count : 1, 1);
    // A list that already has an element size is left alone, so a repeated init() does not set up
    // a list that may still hold rows.
    for (DynArray* list : {&name_buttons, &city_buttons, &theme_buttons})
        if (!list->elem_size) list->init(sizeof(SandBoxRow), kListGrow, 0);
    if (!characters.elem_size) characters.init(sizeof(i16), kListGrow, 0);
    if (!saved_camera) saved_camera = static_cast<CameraParams*>(MEM_ALLOC_ZERO(sizeof(CameraParams)));
    // The scene, view and actor list are made together and freed together, so preview_scene alone
    // tells whether all three exist, here and in deinit().
    if (!preview_scene) {
        preview_scene = mem_new<Scene>();
        preview_scene->init();
        preview_view = mem_new<View>();
        preview_view->init();
        preview_actors = mem_new<ActorList>();
    }
    // The viewport is set outside the block above, so a repeated init() fits an existing preview
    // view to the current screen size.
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

// The owned pointers are set to nullptr once freed, so the destructor can call this again after an
// earlier deinit() without freeing them twice.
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
    for (const PanelButtonRow<SandBoxPanel>& b : kFirstPageButtons) (this->*b.button).deinit();
    for (const PanelButtonRow<SandBoxPanel>& b : kSecondPageButtons) (this->*b.button).deinit();
    player_name_box.free();
    company_name_box.free();
    name_scroll_bar.deinit();
    if (saved_camera) MEM_DEL(saved_camera);
    saved_camera = nullptr;
    if (preview_scene) {
        // The preview is taken down from the inside out: its contents and actor list first, then
        // the view, and last the scene the view was given.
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
    // A row holds only a pointer to its button, so the buttons must be deleted while the rows can
    // still be read; clearing the list alone would leak them.
    for (i32 i = list.count; i >= 1; --i) mem_delete(row(list, i)->button);
    list.clear(false);
}

SandBoxRow* SandBoxPanel::add_row(DynArray& list, i16 value, ButtonDrawFn draw) {
    // The list stores its own copy of the row and owns the button from here on; clear_rows()
    // deletes it. The row returned is that stored copy, fetched as the last position, so callers
    // can change it in place.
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
    // This sets character_index, the same value the chef arrows change before calling
    // build_preview(), so it has to come before the preview is built below.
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
    // hide() hands saved_camera back to the city view, so this has to run before the panel can be
    // closed.
    turn_camera_away(saved_camera);
    for (const char* set : {"SandBox", "SandBox2"}) {
        // "SandBox" has seven letters, so set[7] is its terminating zero, while in "SandBox2" it
        // is '2'. Only the second set therefore depends on game_serial.
        if (set[7] == '2' && !game_config.game_serial) continue;
        i16 record = 0, index = 0;
        if (AnimDef* def = animation_res.find(set, &record, &index, 1)) game.add_animated_model(1, def);
    }
}

void SandBoxPanel::hide() {
    player_name_box.release_focus();
    company_name_box.release_focus();
    clear_preview();
    // The rows go with their buttons here, and show() and go_to_page(2) build them anew, so no row
    // pointer may be kept across a close.
    for (DynArray* list : {&name_buttons, &city_buttons, &theme_buttons}) clear_rows(*list);
    characters.clear(false);
    name_list_open = 0;
    // Zero means that no release is pending, so a tick time of 0 is stored as 1 to keep process()
    // from ignoring it.
    hidden_at = sys.last_tick_time ? sys.last_tick_time : 1;
    top_menu_bar.shown = 1;
    bot_menu_bar.shown = 1;
    sys.resume();
    visible = 0;
    drawn = 0;
    if (city_view.view && saved_camera) city_view.view->set_camera(saved_camera);
    for (const char* set : {"SandBox", "SandBox2"}) {
        i16 record = 0, index = 0;
        // Both sets are tried whatever game_serial says; a set without a record is passed over
        // before the lookup.
        if (animation_res.find_record(set))
            if (AnimDef* def = animation_res.find(set, &record, &index, 0)) game.remove_animated_model(1, def, 0);
    }
}

void SandBoxPanel::process() {
    if (visible || hidden_at == 0) return;
    // Once the panel has been hidden for more than ten seconds the gradient is let go: hidden at
    // 5000, it is released at the first call after 15000. Reopening sooner keeps it, and disp()
    // loads it again when it is gone. The pictures' texture stays until deinit().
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
        // Records whose names begin with "MainMenu", in any case, are not offered. Row positions
        // and record numbers can therefore differ, which is why the row keeps the record number:
        // if record 1 is skipped, record 2 becomes row 1 with value 2.
        if (strncasecmp(record->name, "MainMenu", 8) == 0) continue;
        SandBoxRow* r = add_row(city_buttons, i16(n), draw_city_box);
        // Ticks the first city offered; check_city_for_cuisine() replaces this tick when page 2
        // opens.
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
            // Models without an idle action are left out. The list stores model numbers as i16,
            // the type character_model() reads back.
            if (unit_kind == kind && u->idle_action >= 0) {
                const i16 record = i16(n);
                characters.append(&record);
            }
        }
    };
    // The chefs come first and the other kind after them, so position 1 is a chef whenever one
    // qualifies.
    take(kChefKind);
    if (game_config.game_serial) take(kPlayerKind);
    character_index = characters.count > 0 ? 1 : 0;
}

void SandBoxPanel::build_theme_list() {
    clear_rows(theme_buttons);
    const i32 types = firm_res.available_type_count();
    // Firm types count from 0, unlike the city, model and name records, and theme holds the type
    // itself, not a row position.
    for (i32 t = 0; t < types; ++t) {
        const FirmInfo* info = firm_res.get_info(t);
        if (!info || !info->find_cuisine_class(i16(cuisine))) continue;
        SandBoxRow* r = add_row(theme_buttons, i16(t), draw_theme_button);
        // The first type that serves the cuisine becomes the choice. If none does, the list is
        // empty and theme keeps its earlier value.
        if (theme_buttons.count == 1) {
            r->button->down = 1;
            theme = u8(t);
        }
    }
    // Italian cuisine opens on the Italian restaurant, whichever lower type
    // also serves it; a list without that type keeps its own first.
    if (cuisine != kItalianCuisine || theme_buttons.count == 0) return;
    for (i32 i = 1; i <= theme_buttons.count; ++i) {
        // The row is copied because remove() takes it out of the list; the copy keeps the button
        // pointer, so the button survives the move. Types 1, 3 and 4 end up as 4, 1 and 3.
        SandBoxRow r = *row(theme_buttons, i);
        if (r.value != kItalianTheme) continue;
        // The first row is released before the Italian one is pressed. In this order it also works
        // when the Italian row is already first, where the reverse would leave it unpressed.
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
    // Only names of the current theme are taken, so theme must be settled before this runs. Each
    // row keeps the name's record number.
    for (i32 r = 1; r <= firm_name_res.count; ++r)
        if (firm_name_res.get(r)->firm_type == theme) add_row(name_buttons, i16(r), draw_name_row);
    // With no names for the theme, the company name and its box keep what they had.
    if (name_buttons.count > 0) choose_name(1);
    // The upper end is held at 1 or more, so an empty list still gives the scroll bar a valid
    // range.
    name_scroll_bar.set_range(1, name_buttons.count > 0 ? name_buttons.count : 1, 1);
}

void SandBoxPanel::choose_name(i32 index) {
    const SandBoxRow* chosen = row(name_buttons, index);
    // An index outside the list changes nothing: the buttons, the box and company_name stay as
    // they were.
    if (!chosen) return;
    for (i32 i = 1; i <= name_buttons.count; ++i) row(name_buttons, i)->button->down = u8(i == index);
    // The lookup goes through the row's record number, since index counts only the names of this
    // theme.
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
    // Cuisine 2 and any number not listed above end here.
    default: return "Paris";
    }
}

void SandBoxPanel::check_city_for_cuisine(i32 cuisine_number) {
    const i32 record = city_res.find(city_for_cuisine(cuisine_number));
    for (i32 i = 1; i <= city_buttons.count; ++i) {
        SandBoxRow* r = row(city_buttons, i);
        // A lookup result of 0 counts as not found and clears the tick from every row; otherwise
        // the row with that record is ticked and the others are cleared, including any the player
        // had ticked.
        r->button->down = u8(record != 0 && r->value == record);
    }
}

bool SandBoxPanel::city_ticked(i32 i) const {
    const SandBoxRow* r = row(city_buttons, i);
    return r && r->button->down;
}

i32 SandBoxPanel::ticked_count() const {
    i32 n = 0;
    // Each ticked city adds 1, as the bool converts to 0 or 1.
    for (i32 i = 1; i <= city_buttons.count; ++i) n += city_ticked(i);
    return n;
}

void SandBoxPanel::add_start_recipes() {
    for (i32 r = 1; r <= recipe_res.count; ++r)
        if (recipe_res.get_recipe(r)->sandbox_start) recipe_array.add(r, true, 0);
}

i16 SandBoxPanel::character_model(i32 n) const {
    // The 0 returned also covers character_index 0, the state of an empty chef list.
    if (n < 1 || n > characters.count) return 0;
    return *static_cast<const i16*>(characters.get(n));
}

bool SandBoxPanel::has_name(const char* text) {
    // A null text counts as blank, as does one made only of white space: "  " gives false and " A"
    // gives true. The cast matters because isspace() is undefined for negative char values.
    for (; text && *text; ++text)
        if (!std::isspace(static_cast<unsigned char>(*text))) return true;
    return false;
}

void SandBoxPanel::colours_for(i32 colour_button, u8 player[4], u8 computer[4]) {
    // A button number outside 1 to kColours falls back to BLUE, so the table index below stays in
    // range.
    if (colour_button < 1 || colour_button > kColours) colour_button = BLUE;
    std::memcpy(player, kColourRows[colour_button - 1].player, 4);
    // The computer plays red unless the player chose RED, in which case it gets yellow.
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
    // Game type 1 offers the first three cuisines; otherwise the number comes from the recipes.
    // Buttons from that count on stay hidden, and detect_first_page() tests the buttons on this
    // same page.
    const i32 shown_cuisines = game.game_type == 1 ? kStarterCuisines : RecipeRes::available_cuisine_classes();
    for (i32 n = 0; n < kCuisines; ++n) cuisine_buttons[n].visible = u8(first && n < shown_cuisines);
    for (const PanelButtonRow<SandBoxPanel>& b : kFirstPageButtons) (this->*b.button).visible = first;
    for (const PanelButtonRow<SandBoxPanel>& b : kSecondPageButtons) (this->*b.button).visible = second;
    player_name_box.visible = first;
    // A name box that leaves the screen takes the keyboard with it.
    if (!first) player_name_box.release_focus();
    if (!second) company_name_box.release_focus();
    for (Button2D& b : colour_buttons) b.visible = second;
    company_name_box.visible = second;
    for (DynArray* list : {&city_buttons, &name_buttons})
        for (i32 i = 1; i <= list->count; ++i) row(*list, i)->button->visible = second;
}

void sand_box_ui::label_page_buttons(const SandBoxPanel& panel, const PanelButtonRow<SandBoxPanel>* rows,
                                     const SandBoxPanel::PageLabel* labels, size_t count) {
    // Labels and buttons are matched by index, so both tables must have at least count entries in
    // the same order. A label is skipped while its button is hidden.
    for (size_t i = 0; i < count; ++i) {
        const SandBoxPanel::PageLabel& l = labels[i];
        const Button2D& b = panel.*rows[i].button;
        if (!b.visible || l.side == SandBoxPanel::NO_LABEL) continue;
        if (l.side == SandBoxPanel::LABEL_AFTER)
            font_verdana_12_bold.put_text(b.draw_rect[2] + 3, b.draw_rect[1] + 7, sandbox_text(l.text), kWhite, -1, 0,
                                          {}, {});
        else
            font_verdana_12_bold.put_text_right(b.draw_rect[0] - 3, b.draw_rect[1] + 7, sandbox_text(l.text), kWhite, 0,
                                                {}, {});
    }
}

void SandBoxPanel::go_to_page(i32 new_page) {
    page = u8(new_page);
    show_page_widgets();
    // The order matters: the cuisine decides the themes and the first theme, and that theme
    // decides the names. Each entry to page 2 rebuilds all of this, so an earlier theme, name or
    // city choice there is replaced.
    if (page == 2) {
        build_theme_list();
        build_name_list();
        check_city_for_cuisine(cuisine);
    }
    name_list_open = 0;
    build_preview();
    set_page_camera();
}

// Takes the keyboard from the box on a press of button 1 anywhere, or of button 0 outside the 16
// pixel rows from its top. It returns false in all cases, so the press stays available to the
// caller's later tests.
bool SandBoxPanel::drop_focus(TextBox2D& box) {
    if (text_box_focus != &box) return false;
    const bool outside_left =
        input_device.press_count(0) && !input_device.press_count_in_area(box.left, box.top, box.right, box.top + 15, 0);
    if (input_device.press_count(1) || outside_left) box.kill_focus();
    return false;
}

bool SandBoxPanel::detect(u8 key) {
    if (!visible) return false;
    // The preview turns before the key test, so it keeps turning on calls that carry a key; the
    // pages get their turn only when key is 0.
    rotate_preview();
    if (key != 0) return false;
    return page == 1 ? detect_first_page() : detect_second_page();
}

// ---- Drawing

bool SandBoxPanel::disp(i32 pass) {
    if (!visible) return false;
    const i32 w = screen_w(), h = screen_h();
    // The frame goes down before the page's own drawing in each pass, so the page's pictures and
    // texts lie on top. Pieces on the right and at the bottom are placed from the screen size: at
    // a width of 1024 the right edge starts at x = 1007.
    if (pass == 1) {
        // Loaded on the first draw that needs it, since process() may have released it after the
        // panel was last closed.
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

void SandBoxPanel::disp_arrow(i32 pass) {
    if (!visible || pass != 1) return;
    // The cosine repeats about every 440 ms (2 pi times 70). Below, the offset is added to x and
    // taken from y, so the arrow swings along a diagonal beside the chosen button.
    const i32 g = bob(std::cos(double(misc.get_time_ms()) / 70.0));
    if (page == 1) {
        for (const Button2D& b : cuisine_buttons)
            if (b.visible && b.down) {
                put(25 + g, b.draw_rect[1] - 10 - g, "arrow", pictures);
                return;
            }
        return;
    }
    // If no colour is down, no arrow is drawn.
    for (i32 n = kColours - 1; n >= 0; --n)
        if (colour_buttons[n].down) {
            put(colour_buttons[n].draw_rect[2] - 10 + g, 186 - g, "arrow", pictures);
            return;
        }
}
