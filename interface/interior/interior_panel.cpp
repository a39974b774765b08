// The interior catalogue's state: its menus, categories, sub-categories and
// entry lists, their layout and scrolling, the tools, and what a pick hands
// to the city view. Drawing is interior_draw.cpp, the 3D preview
// interior_preview.cpp.
#include "interface/interior/interior_panel.h"

#include <iterator>

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/group.h"
#include "game/cityview/base_view.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/state/panel_hooks.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/room.h"
#include "game/res/furni_res.h"
#include "game/res/item_set_res.h"
#include "generated/texts/t_help3.h"
#include "interface/customers/customer_panel.h"
#include "interface/frontend/system_menu_panel.h"
#include "interface/hud/adventure_panel.h"
#include "interface/hud/message_panel.h"
#include "interface/hud/mini_map.h"
#include "interface/hud/restaurant_panel.h"
#include "interface/menus/food_menu_panel.h"
#include "interface/menus/recipe_menu.h"
#include "interface/reports/report_panel.h"
#include "interface/staff/staff_panel.h"
#include "interface/hud/control_bar.h"
#include "interface/hud/hud_panels.h"
#include "interface/lesson_window.h"
#include "interface/panel_layout.h"

namespace {

constexpr i32 kEscape = 27;
// Lesson 4 at step 5 turns the sub-category of the single pieces into that of the table sets.
constexpr i16 kLesson4FromKind = 1, kLesson4ToKind = 2;
// How long the panel's texture is kept after close(). Reopening within this time finds it still
// loaded.
constexpr u32 kReleaseAfterMs = 10000;
constexpr i32 kScrollThumb = 2;
// Lifts are item class 9: their actors carry the walls' texture.
constexpr i16 kLiftClass = 9;

// The category and sub-category buttons stand in a row each, from the
// panel's top left corner, their faces named by their kind's prefix.
constexpr i32 kCategoryX = 128, kCategoryStep = 40, kCategoryY = 4;
constexpr i32 kSubX = 352, kSubStep = 32, kSubY = 12;

// A kind of 0 marks the end of a list: the places that a row leaves out are filled with zeros, and
// the building loops stop there.
struct KindRow {
    i16 kind;
    const char* prefix;  // null: no faces of its own
};

// The category buttons of each menu, left to right.
struct MenuRow {
    i16 menu;
    // Five is also the limit written into the loop of build_categories(); a longer row needs both
    // changed.
    KindRow categories[5];
};
// Menus 1 to 4 carry the numbers of the room types they serve, which is how menu_of_selection()
// finds them.
constexpr MenuRow kMenus[] = {
    {kWholeRestaurantMenu,
     {{CATEGORY_FURNITURE, "m_fur_"},
      {CATEGORY_DECORATION, "m_dec_"},
      {CATEGORY_RAW, "m_raw_"},
      {CATEGORY_LIGHTING, "m_lg_"},
      {CATEGORY_OTHER, "m_oth_"}}},
    {1, {{CATEGORY_DINING, "m_eaa_"}, {CATEGORY_ROOM_RAW, "m_raw_"}}},
    {2, {{CATEGORY_MEN_ROOM, "m_wc_"}, {CATEGORY_ROOM_RAW, "m_raw_"}}},
    {3, {{CATEGORY_LADIES_ROOM, "m_wc_"}, {CATEGORY_ROOM_RAW, "m_raw_"}}},
    {4, {{CATEGORY_KITCHEN, "m_ctr_"}, {CATEGORY_ROOM_RAW, "m_raw_"}, {CATEGORY_LIGHTING, "m_lg_"}}},
};

// The help of a room menu's first category: title and text.
struct CategoryHelp {
    i16 kind;
    const char* (*title)();
    const char* (*text)();
};
constexpr CategoryHelp kCategoryHelp[] = {
    {CATEGORY_DINING, t_help3_inthelp_1, t_help3_inthelp_2},
    {CATEGORY_MEN_ROOM, t_help3_inthelp_7, t_help3_inthelp_8},
    {CATEGORY_LADIES_ROOM, t_help3_inthelp_13, t_help3_inthelp_14},
    {CATEGORY_KITCHEN, t_help3_inthelp_29, t_help3_inthelp_30},
};

// Sub-category kinds are the catalogue kinds.
enum SubKind : i16 {
    SUB_SETS = 1,
    SUB_TABLE_SETS = 2,
    SUB_WALLS = FURNI_WALL_TEXTURES,
    SUB_FLOORS = FURNI_FLOOR_TEXTURES,
    SUB_ROOMS = FURNI_ROOMS,
    SUB_RECEPTION = 12,
    SUB_PERFORMANCE = 13,
};

// A row applies when its category fits and neither menu condition rules it out.
// build_subcategories() takes the first such row and looks no further.
struct SubRow {
    i16 category;
    i16 only_menu;  // 0 any menu, else the menu it belongs to
    i16 not_menu;   // 0 none, else the menu it does not belong to
    KindRow subs[3];
};
// Where a category differs between menus it has two rows that exclude each other. Lighting in menu
// 4 matches the row with two kinds; in other menus that row fails and the next one gives three.
constexpr SubRow kSubs[] = {
    {CATEGORY_FURNITURE, 0, 0, {{SUB_SETS, "s_sts_"}, {SUB_TABLE_SETS, "s_lts_"}}},
    {CATEGORY_DECORATION, 0, 0, {{3, "s_wm_"}, {4, "s_fp_"}, {5, "s_tm_"}}},
    {CATEGORY_ROOM_RAW, 4, 0, {{SUB_FLOORS, "s_flo_"}}},
    {CATEGORY_ROOM_RAW, 0, 4, {{SUB_WALLS, "s_wal_"}, {SUB_FLOORS, "s_flo_"}}},
    {CATEGORY_RAW, 0, 0, {{SUB_WALLS, "s_wal_"}, {SUB_FLOORS, "s_flo_"}, {SUB_ROOMS, "s_roo_"}}},
    {CATEGORY_LIGHTING, 4, 0, {{9, "s_lw_"}, {10, "s_lf_"}}},
    {CATEGORY_LIGHTING, 0, 4, {{9, "s_lw_"}, {10, "s_lf_"}, {11, "s_lt_"}}},
    {CATEGORY_DINING, 0, 0, {{14, nullptr}}},
    {CATEGORY_MEN_ROOM, 0, 0, {{15, nullptr}}},
    {CATEGORY_LADIES_ROOM, 0, 0, {{16, nullptr}}},
    {CATEGORY_KITCHEN, 0, 0, {{17, nullptr}}},
};
// Which of these two lists serves the "other" category depends on whether performances are
// available. Alone, the reception kind has no faces, as there is nothing to choose between.
constexpr KindRow kOtherWithShows[] = {{SUB_RECEPTION, "s_rcp_"}, {SUB_PERFORMANCE, "s_pf_"}};
constexpr KindRow kOtherPlain[] = {{SUB_RECEPTION, nullptr}};

// The tools, placed from the panel's top right corner: the first four set
// the city view's mode, the last closes the catalogue.
template <i8 kMode>
bool set_tool_mode(InteriorPanel&) {
    // The mode is a template argument so that each tool has a plain function of its own to put
    // into the table.
    city_view.set_mode(kMode);
    return true;
}
bool close_catalogue(InteriorPanel& panel) {
    panel.close();
    return true;
}
enum ToolId : u8 { ADJUST_ITEM, DELETE_ITEM, ADJUST_ROOM, DELETE_ROOM, CLOSE_TOOL };
// The rows must stay in the order of ToolId, because detect() compares a row's index with
// CLOSE_TOOL. The horizontal offsets are negative since init() anchors the row at the panel's
// right edge.
const PanelButtonRow<InteriorPanel> kTools[] = {
    {&InteriorPanel::adjust_item_button,
     {"aitem_up", "aitem_dn", "aitem_hl", nullptr},
     -151,
     9,
     nullptr,
     nullptr,
     set_tool_mode<CITY_MODE_MOVE_ITEM>},
    {&InteriorPanel::delete_item_button,
     {"ditem_up", "ditem_dn", "ditem_hl", nullptr},
     -123,
     9,
     nullptr,
     nullptr,
     set_tool_mode<CITY_MODE_DELETE_ITEM>},
    {&InteriorPanel::adjust_room_button,
     {"aroom_up", "aroom_dn", "aroom_hl", "aroom_ds"},
     -95,
     9,
     nullptr,
     "aroom_ds",
     set_tool_mode<CITY_MODE_ADJUST_ROOM>},
    {&InteriorPanel::delete_room_button,
     {"droom_up", "droom_dn", "droom_hl", "droom_ds"},
     -67,
     9,
     nullptr,
     "droom_ds",
     set_tool_mode<CITY_MODE_DELETE_ROOM>},
    {&InteriorPanel::close_button,
     {"close_up", "close_dn", "close_hl", nullptr},
     -23,
     1,
     "CloseInt",
     nullptr,
     close_catalogue},
};

// Makes the four bitmap names of a button from its prefix: "m_fur_" with last "d" gives
// "m_fur_up", "m_fur_dn", "m_fur_hl" and "m_fur_d". A null prefix leaves the bare endings.
void face_names(const char* prefix, const char* last, char out[4][16]) {
    static constexpr const char* kSuffix[3] = {"up", "dn", "hl"};
    for (i32 i = 0; i < 4; ++i) {
        String s;
        s.init_with(prefix ? prefix : "");
        s.append(i < 3 ? kSuffix[i] : last);
        const char* t = s.c_str();
        i32 n = 0;
        // Longer names are cut at 15 characters, which leaves room for the closing zero.
        for (; t[n] && n < 15; ++n) out[i][n] = t[n];
        out[i][n] = 0;
    }
}

// The lists hold pointers and own the buttons behind them, so each button is shut down and freed
// before the list forgets it. Selections are positions in these lists, so a caller has to reset or
// rebuild them afterwards.
void delete_buttons(DynArray& list) {
    for (i32 n = list.count; n >= 1; --n) {
        Button2D* b = *static_cast<Button2D**>(list.get(n));
        b->deinit();
        mem_delete(b);
    }
    list.clear(false);
}

// Kinds 3 and 4 are the raw materials of a room menu and of the whole
// restaurant: the same category for keeping the selection.
bool same_category(i16 a, i16 b) {
    const auto raw = [](i16 k) { return k == CATEGORY_ROOM_RAW || k == CATEGORY_RAW; };
    return a == b || (raw(a) && raw(b));
}

bool restricted_stage() { return game.game_type == 1 && (game.tutorial_lesson == 1 || game.tutorial_lesson == 2); }

}  // namespace

// Declared in interior_draw.cpp.
bool interior_draw_entry(Button2D* b, i32 pass);
bool interior_draw_scrollbar(Slider2D* s, i32 pass);

// Brings the preview nearer in steps of 5 until the projected length is large enough or the
// distance is down to 20. If the length never suffices, a start of 32 is tried at 32, 27, 22 and
// 20, which makes 4 steps. A start of 20 or less is tried once and returned unchanged. The last
// call of projected is always made with the distance that is returned.
float fit_preview_distance(float start, ProjectFn projected, void* context, i32* steps) {
    constexpr float kBase = 95.0f, kRatio = 0.7f, kStep = 5.0f, kClosest = 20.0f;
    float d = start;
    i32 n = 0;
    for (;;) {
        const i32 length = projected(context, d);
        ++n;
        // The limit is 0.7 * 95 = 66.5, so a length of 67 is enough and 66 is not.
        if (float(length) / kBase >= kRatio || d <= kClosest) break;
        d -= kStep;
        // Without this the last step could jump past the nearest distance, as from 22 to 17.
        if (d < kClosest) d = kClosest;
    }
    if (steps) *steps = n;
    return d;
}

// Set numbers start at 1, so the 0 that entry_number() gives when nothing is chosen leads to null
// here, as does a number past the end.
SetInfo* interior_set(i32 n) { return n >= 1 && n <= item_set_res.set_count ? item_set_res.get_set(n) : nullptr; }

// deinit() may have run before this; it sets the textures it releases to null, so they are not
// released twice.
InteriorPanel::~InteriorPanel() { deinit(); }

void InteriorPanel::open_on_display() {
    const DisplayMode& m = current_display_mode;
    Frame2D::open(this, i16(m.interior_left), i16(m.interior_top), i16(m.interior_width), i16(m.interior_height), 0, 1,
                  0);
}

// Prepares the panel without filling it: the lists stay empty and lists_built stays 0 until
// open_menu() runs.
bool InteriorPanel::init() {
    bitmaps = &interior_panel_res;
    set_texture = nullptr;
    swatch = nullptr;
    close_time = 0;
    lists_built = 0;
    // Positions in the lists count from 1, so 0 stands for no selection.
    category_sel = subcategory_sel = entry_sel = first_visible = 0;
    menu = kWholeRestaurantMenu;
    for (DynArray* list : {&categories, &subcategories, &entries})
        if (!list->elem_size) list->init(sizeof(Button2D*), kListGrow, 0);
    create_panel_buttons(*this, kTools, bitmaps, {right, top});
    close_button.shortcut = kEscape;
    scrollbar.create_custom(i16(right - 27), i16(top + 40), i16(right - 18), i16(top + 159), kScrollThumb,
                            interior_draw_scrollbar, 0, 1, 1);
    // No rows yet: the same empty range that entries_built() produces for an empty list.
    scrollbar.set_range(0, -1, 0);
    create_preview();
    return true;
}

bool InteriorPanel::deinit() {
    free_preview();
    scrollbar.deinit();
    for (DynArray* list : {&categories, &subcategories, &entries})
        if (list->elem_size) {
            // The buttons have to go first, as clearing the list would lose the only pointers
            // through which they can be freed.
            delete_buttons(*list);
            list->clear(true);
        }
    for (const PanelButtonRow<InteriorPanel>& t : kTools) (this->*t.button).deinit();
    if (set_texture) texture_manager.release(set_texture);
    set_texture = nullptr;
    if (swatch) texture_manager.release(swatch);
    swatch = nullptr;
    category_sel = subcategory_sel = entry_sel = first_visible = 0;
    lists_built = 0;
    return true;
}

// Positions count from 1, and any other position gives null. The button still belongs to the list,
// so the pointer is good only until that list is rebuilt.
Button2D* InteriorPanel::button(const DynArray& list, i32 n) const {
    return n >= 1 && n <= list.count ? *static_cast<Button2D**>(list.get(n)) : nullptr;
}

// Gives 0 without a selection. No button can have that kind, since the tables use 0 as their end
// mark.
i16 InteriorPanel::category_kind() const {
    const Button2D* b = button(categories, category_sel);
    return b ? b->id : 0;
}

i16 InteriorPanel::subcategory_kind() const {
    const Button2D* b = button(subcategories, subcategory_sel);
    return b ? b->id : 0;
}

// Looks at the pressed state of the buttons and not at subcategory_sel; building the list and
// clicking both keep the two in step.
bool InteriorPanel::subcategory_pressed(i16 kind) const {
    for (i32 n = subcategories.count; n >= 1; --n)
        if (const Button2D* b = button(subcategories, n); b && b->id == kind && b->down) return true;
    return false;
}

// The number in the tables, not the position in the list. Records that do not suit the restaurant
// are left out, so the entry at position 3 may well be record 17.
i16 InteriorPanel::entry_number() const {
    const Button2D* b = button(entries, entry_sel);
    return b ? b->id : 0;
}

// The room type is itself the number of the menu, provided that kMenus has a row for it.
i16 InteriorPanel::menu_of_selection() {
    const Room* room = room_array.get(city_view.room_id);
    // A room type without a catalogue menu of its own would show an empty
    // strip: it gets the whole restaurant's.
    if (!room) return kWholeRestaurantMenu;
    for (const MenuRow& m : kMenus)
        if (m.menu == room->room_type) return m.menu;
    return kWholeRestaurantMenu;
}

// ---- the lists ----------------------------------------------------------------------------------------------

void InteriorPanel::build_categories(bool keep) {
    // Must be read before the old buttons are deleted, because the kind is stored in the button
    // itself.
    const i16 kept = category_kind();
    delete_buttons(categories);
    category_sel = 0;
    const MenuRow* row = nullptr;
    for (const MenuRow& m : kMenus)
        if (m.menu == menu) row = &m;
    if (!row) return;
    for (i32 i = 0; i < 5 && row->categories[i].kind; ++i) {
        const KindRow& k = row->categories[i];
        char faces[4][16];
        face_names(k.prefix, "d", faces);
        Button2D* b = mem_new<Button2D>();
        b->create(i16(left + kCategoryX + kCategoryStep * i), i16(top + kCategoryY), bitmaps, faces[0], faces[1],
                  faces[2], faces[3], {});
        b->id = k.kind;
        // Only the first button of a room's menu gets a help text here, and only if its kind is in
        // kCategoryHelp.
        if (i == 0 && menu != kWholeRestaurantMenu)
            for (const CategoryHelp& h : kCategoryHelp)
                if (h.kind == k.kind) b->set_help_text(h.title(), h.text());
        categories.append(&b);
    }
    // Looks for the former category in the new menu. Going from the whole restaurant's raw
    // materials to menu 4 lands on position 2, because same_category() treats both raw kinds as
    // one. If nothing fits, the first category is taken.
    if (keep)
        for (i32 n = 1; n <= categories.count && !category_sel; ++n)
            if (same_category(button(categories, n)->id, kept)) category_sel = i16(n);
    if (!category_sel && categories.count) category_sel = 1;
    // The early campaign stages keep furniture and raw materials closed.
    const i16 chosen = category_kind();
    if (restricted_stage() && menu == kWholeRestaurantMenu &&
        (chosen == CATEGORY_FURNITURE || chosen == CATEGORY_RAW)) {
        // Lighting instead while lesson 1 is at steps 12 and 13.
        const bool lighting = tutorial_lesson::lesson_at(1, 12) || tutorial_lesson::lesson_at(1, 13);
        const i16 wanted = lighting ? CATEGORY_LIGHTING : CATEGORY_DECORATION;
        for (i32 n = categories.count; n >= 1; --n)
            if (button(categories, n)->id == wanted) {
                category_sel = i16(n);
                break;
            }
    }
    // Set for the whole list at the end, after every rule has had its say, so that exactly the
    // chosen button is pressed.
    for (i32 n = 1; n <= categories.count; ++n) button(categories, n)->down = u8(n == category_sel);
}

void InteriorPanel::build_subcategories(bool keep) {
    // Read before the buttons are deleted, as in build_categories(). The rows to build follow from
    // the chosen category, so the category list must be finished by now.
    const i16 kept = subcategory_kind();
    delete_buttons(subcategories);
    subcategory_sel = 0;
    const i16 category = category_kind();
    const KindRow* rows = nullptr;
    i32 count = 0;
    if (category == CATEGORY_OTHER) {
        rows = game.performances_available() ? kOtherWithShows : kOtherPlain;
        count = game.performances_available() ? 2 : 1;
    } else {
        for (const SubRow& s : kSubs) {
            // A condition of 0 does not restrict the row; both are measured against the menu that
            // is open now.
            if (s.category != category || (s.only_menu && s.only_menu != menu) || (s.not_menu && s.not_menu == menu))
                continue;
            rows = s.subs;
            while (count < 3 && s.subs[count].kind) ++count;
            break;
        }
    }
    for (i32 i = 0; i < count; ++i) {
        char faces[4][16];
        face_names(rows[i].prefix, "ds", faces);
        Button2D* b = mem_new<Button2D>();
        // A sub-category without faces of its own names no bitmap: it is
        // listed and selected, but nothing of it is drawn.
        b->create(i16(left + kSubX + kSubStep * i), i16(top + kSubY), bitmaps, faces[0], faces[1], faces[2], faces[3],
                  {});
        b->id = rows[i].kind;
        subcategories.append(&b);
    }
    // Only the very same kind is kept; otherwise the first sub-category is chosen.
    if (keep)
        for (i32 n = 1; n <= subcategories.count && !subcategory_sel; ++n)
            if (button(subcategories, n)->id == kept) subcategory_sel = i16(n);
    if (!subcategory_sel && subcategories.count) subcategory_sel = 1;
    // Lesson 4 at step 5 leads to the table sets: the sub-category of kind 1 gives way to kind 2.
    if (tutorial_lesson::lesson_at(4, 5) && subcategory_kind() == kLesson4FromKind)
        for (i32 n = 1; n <= subcategories.count; ++n)
            if (button(subcategories, n)->id == kLesson4ToKind) {
                subcategory_sel = i16(n);
                break;
            }
    for (i32 n = 1; n <= subcategories.count; ++n) button(subcategories, n)->down = u8(n == subcategory_sel);
}

// Worked out afresh on each call from the display mode, the panel's place and the chosen
// sub-category. Drawing, layout and clicks all ask here and so agree on the cells.
InteriorGrid InteriorPanel::grid() const {
    InteriorGrid g;
    g.rows = current_display_mode.interior_rows;
    g.cell_width = kCell;
    g.cell_height = kCell;
    // Wall textures are shown in higher cells, with one row fewer to make up for it.
    if (subcategory_kind() == SUB_WALLS) {
        g.cell_height = kWallCellHeight;
        --g.rows;
    }
    // A display mode without rows would otherwise come to -1 for the wall textures.
    if (g.rows < 0) g.rows = 0;
    g.x0 = left + 352;
    g.y0 = top + 40;
    // Only the columns that fit left of the scroll bar: some records ask for
    // more than the panel is wide.
    const i32 fit = (right - 27 - g.x0 + InteriorGrid::kGap) / (g.cell_width + InteriorGrid::kGap);
    // The gap added to the free width above is there because n columns have only n - 1 gaps
    // between them. The display mode's wish is then cut down to what fits.
    g.columns = current_display_mode.interior_columns;
    if (g.columns > fit) g.columns = fit;
    // Layout and scroll range both divide by the number of columns, so it must not fall to 0 even
    // in a very narrow panel.
    if (g.columns < 1) g.columns = 1;
    return g;
}

void InteriorPanel::build_entries() {
    // Relies on the category and sub-category being chosen already, and ends in entries_built(),
    // which selects, places and scrolls the new list.
    delete_buttons(entries);
    entry_sel = 0;
    const i16 kind = subcategory_kind();
    Firm* firm = city_view.current_firm();
    const Group* company = group_array.player();
    // The suppliers' numbers are copied into a plain array for is_offered_to(). Any beyond the
    // first 64 are left out.
    i16 suppliers[64];
    i32 supplier_count = 0;
    if (company)
        for (i32 i = 1; i <= company->furni_suppliers.count && supplier_count < 64; ++i)
            suppliers[supplier_count++] = company->get_furni_supplier_id(i);
    // Without a current restaurant the filters below work with cuisine 0, type 0 and a single
    // storey.
    const i32 cuisine = firm ? firm->cuisine_class : 0;
    const i32 firm_type = firm ? firm->firm_type : 0;
    const i32 storey = city_view.shown_floor_number();
    const i32 storeys = firm ? firm->storeys : 1;
    // The whole restaurant's menu asks for the open floor outside rooms.
    const i32 room = menu;
    // Runs downwards, so the record with the highest number becomes the first entry. Kind 0, which
    // means no sub-category, gives an empty list.
    for (i32 n = kind ? furni_res.count_of_kind(kind) : 0; n >= 1; --n) {
        if (!furni_res.matches_kind(kind, n) || !furni_res.fits_cuisine(kind, n, cuisine) ||
            !furni_res.is_available(kind, n, room, firm_type, storey, storeys, false) ||
            !furni_res.is_offered_to(kind, n, suppliers, supplier_count, company != nullptr))
            continue;
        Button2D* b = mem_new<Button2D>();
        // Created without a place of its own, which layout_entries() gives it once it comes into
        // view. The first button is made pressed, in agreement with entries_built(), which chooses
        // position 1.
        b->create_custom(0, 0, 0, 0, interior_draw_entry, {.down = u8(entries.count == 0)});
        b->id = i16(n);
        const char* name = "";
        const char* description = "";
        furni_res.get_entry_texts(kind, n, &name, &description);
        String caption;
        // The mark tells interior_draw_entry() how to look up and draw the picture: "#" for wall
        // and floor textures, "_" for the rest.
        caption.init_with(kind == SUB_WALLS || kind == SUB_FLOORS ? "#" : "_");
        caption.append(name);
        b->set_caption(caption.c_str(), &font_verdana_10_bold, {});
        b->set_help_text(description, t_help3_inthelp_19());
        entries.append(&b);
    }
    entries_built();
}

void InteriorPanel::entries_built() {
    // Both become 1, or 0 for an empty list. scroll_to(), disp_entries() and detect() all take a
    // first_visible of 0 to mean that there is nothing to handle.
    entry_sel = i16(entries.count ? 1 : 0);
    first_visible = entry_sel;
    layout_entries();
    // The scroll range counts rows, rounded up: 10 entries in 4 columns make 3 rows and the range
    // 0 to 2. The last row can therefore be scrolled up to the top.
    const InteriorGrid g = grid();
    // An empty list gives the range 0..-1: the bar cannot move.
    scrollbar.set_range(0, (entries.count + g.columns - 1) / g.columns - 1, 0);
    // The numbers may now belong to another table, so both the loaded swatch and the notes of
    // failed lookups are out of date.
    if (swatch) texture_manager.release(swatch);
    swatch = nullptr;
    picture_missing = swatch_missing = 0;
}

void InteriorPanel::layout_entries() {
    const InteriorGrid g = grid();
    // Only the entries in view are placed. The others keep whatever rectangle they had, which is
    // why drawing and clicking must keep to the same range.
    if (first_visible >= 1) {
        const i32 last =
            first_visible + g.visible() - 1 < entries.count ? first_visible + g.visible() - 1 : entries.count;
        for (i32 n = first_visible; n <= last; ++n) {
            // Cells fill row by row: with 4 columns the seventh visible entry has i = 6 and stands
            // in column 2 of row 1, both counted from 0.
            const i32 i = n - first_visible, c = i % g.columns, r = i / g.columns;
            const i32 x = g.x0 + (g.cell_width + InteriorGrid::kGap) * c;
            const i32 y = g.y0 + (g.cell_height + InteriorGrid::kGap) * r;
            Button2D* b = button(entries, n);
            // The right and bottom edges belong to the cell, hence the - 1. Drawing and mouse
            // rectangles are set alike, so a click meets what is seen.
            b->move(i16(x), i16(y), i16(x + g.cell_width - 1), i16(y + g.cell_height - 1), 0);
            b->set_hit_rect(i16(x), i16(y), i16(x + g.cell_width - 1), i16(y + g.cell_height - 1), 0);
        }
    }
    // Covers the full grid, even where a short list leaves cells empty.
    scrollbar.set_drag_area(i16(g.x0), i16(g.y0), i16(g.x0 + g.columns * (g.cell_width + InteriorGrid::kGap) - 8),
                            i16(g.y0 + g.rows * (g.cell_height + InteriorGrid::kGap) - 8));
}

void InteriorPanel::scroll_to(i32 value) {
    if (first_visible == 0) return;
    // The bar's value is a row: value 2 with 4 columns makes entry 9 the first one in view.
    first_visible = i16(value * grid().columns + 1);
    layout_entries();
}

// Runs each time a button list is drawn. It first opens furniture and raw materials and then
// closes again what the present stage forbids, so a lock ends by itself once its condition no
// longer holds.
void InteriorPanel::update_button_states() {
    for (i32 n = 1; n <= categories.count; ++n) {
        Button2D* b = button(categories, n);
        if (b->id == CATEGORY_FURNITURE || b->id == CATEGORY_RAW) b->enabled = 1;
    }
    // Game type 1 keeps the building of rooms closed in scenarios 1 to 4. This covers both the
    // rooms sub-category and the two room tools.
    const bool early = game.game_type == 1 && game.scenario_number >= 1 && game.scenario_number <= 4;
    for (i32 n = 1; n <= subcategories.count; ++n) {
        Button2D* b = button(subcategories, n);
        if (b->id != SUB_ROOMS) continue;
        b->enabled = u8(!early);
        if (early) b->set_disabled_help_bitmap("s_roo_ds");
    }
    adjust_room_button.enabled = delete_room_button.enabled = u8(!early);
    // What follows are the locks of lessons 1 and 2. They are passed over for scenario 0, for game
    // type 2, and for game type 1 from scenario 3 on.
    if (game.scenario_number == 0 || (game.game_type == 1 && game.scenario_number > 2) || game.game_type == 2) return;
    const bool locked = game.tutorial_lesson == 1 || game.tutorial_lesson == 2;
    for (i32 n = 1; n <= categories.count; ++n) {
        Button2D* b = button(categories, n);
        const char* help = nullptr;
        switch (b->id) {
        case CATEGORY_FURNITURE: help = "m_fur_d"; break;
        case CATEGORY_RAW: help = "m_raw_d"; break;
        case CATEGORY_OTHER: help = "m_oth_d"; break;
        case CATEGORY_LIGHTING: help = "m_lg_d"; break;
        // Kinds without a picture for the closed state, such as decoration, are not touched by
        // these locks.
        default: continue;
        }
        // Lighting opens while lesson 1 is at step 13.
        const bool closed = locked && !(b->id == CATEGORY_LIGHTING && tutorial_lesson::lesson_at(1, 13));
        b->enabled = u8(!closed);
        if (closed) b->set_disabled_help_bitmap(help);
    }
}

// ---- opening and closing ------------------------------------------------------------------------------------

void InteriorPanel::open_menu(i16 new_menu) {
    // Each list is built from the selection in the one before it, so the order categories,
    // sub-categories, entries must hold. The flag is 0 until the preview is done as well.
    lists_built = 0;
    menu = new_menu;
    build_categories(true);
    build_subcategories(true);
    build_entries();
    // While the catalogue is on view, the preview scene carries on and only its content is built
    // anew.
    if (!visible) reset_preview_scene();
    build_preview();
    lists_built = 1;
    // Noted here so that process() does not take this restaurant for a change and switch back to
    // the whole restaurant's menu.
    if (Firm* firm = city_view.current_firm()) last_firm_id = firm->id;
}

void InteriorPanel::show() {
    // The other restaurant panels that are shown close, in this order, each
    // with its own close; those that give their pictures back later note the time.
    if (chef_panel.shown) chef_panel.close();
    if (food_menu_interface.open) {
        food_menu_interface.reset_widgets();
        food_menu_interface.close_subpanels();
        food_menu_interface.close();
        food_menu_interface.hide_time = misc.get_time_ms();
    }
    if (recipe_menu_interface.open_flag) recipe_menu_interface.hide();
    if (game_option_menu.open) game_option_menu.close();
    if (customer_panel.open) customer_panel.close();
    if (restaurant_panel.visible) {
        restaurant_panel.hide();
        restaurant_panel.reset();
    }
    if (adventure_panel.shown) {
        adventure_panel.hide();
        adventure_panel.reset();
    }
    if (mini_map.open) {
        mini_map.hide();
        mini_map.reset();
    }
    if (report_panel.visible) report_panel.close();
    message_panel.close();
    // After open_menu() the preview is already there; it is made here only when the lists have not
    // been built.
    if (!lists_built) {
        reset_preview_scene();
        build_preview();
    }
    visible = 1;
    drawn = 0;
}

void InteriorPanel::close() {
    // Starts the waiting time after which process() releases set_texture. The swatch is released
    // at once, while the lists and the selection stay as they are.
    close_time = sys.last_tick_time;
    city_view.set_mode(CITY_MODE_INSPECT);
    if (swatch) texture_manager.release(swatch);
    swatch = nullptr;
    clear_preview();
    visible = 0;
    drawn = 0;
}

void InteriorPanel::room_selected() {
    // A hidden catalogue does not follow the selection. When the menu stays the same nothing is
    // rebuilt, so choosing another room of the same type keeps the entry and the scroll position.
    if (!visible) return;
    const i16 wanted = menu_of_selection();
    if (wanted != menu) open_menu(wanted);
}

void InteriorPanel::process() {
    const u32 now = sys.last_tick_time;
    // Unsigned subtraction, so the result is right even when the tick counter wraps around. The
    // time is also noted while the panel is hidden, so the preview does not leap forward on
    // opening.
    const u32 elapsed = now - last_process_time;
    last_process_time = now;
    if (!visible) {
        // A close_time of 0 means that nothing is waiting to be released; it is set back to 0
        // below so that this happens once per closing.
        if (close_time && now - close_time > kReleaseAfterMs) {
            if (set_texture) texture_manager.release(set_texture);
            set_texture = nullptr;
            close_time = 0;
        }
    } else {
        takes_input = u8(!tutorial_lesson::lesson_under_option_menu());
        Firm* firm = city_view.current_firm();
        // Another restaurant has come into view: its rooms and stock differ, so tools and held
        // items are dropped and the whole restaurant's menu is opened. A last_firm_id of 0 means
        // that there is nothing to compare with.
        if (firm && last_firm_id && firm->id != last_firm_id) {
            city_view.set_mode(CITY_MODE_INSPECT);
            open_menu(kWholeRestaurantMenu);
            show();
        }
    }
    // Kept up to date while the panel is closed too, so a change made in that time does not count
    // as one on the next opening.
    if (Firm* firm = city_view.current_firm()) last_firm_id = firm->id;
    turn_preview(elapsed);
}

// ---- input --------------------------------------------------------------------------------------------------

void InteriorPanel::pick_entry(i32 position) {
    // The selection is changed only at the very end. The early returns below therefore leave the
    // former entry chosen and pressed.
    Button2D* b = button(entries, position);
    if (!b) return;
    const i16 n = b->id;
    switch (category_kind()) {
    case CATEGORY_FURNITURE:
        city_view.delete_set_previews();
        city_view.held_item_set = n;
        // When this mode is already on, it is left first, so that the second pick enters it anew
        // and does not set the mode it already has.
        if (city_view.mode == CITY_MODE_ADD_ITEM_SET) city_view.set_mode(CITY_MODE_INSPECT);
        city_view.set_mode(CITY_MODE_ADD_ITEM_SET);
        break;
    case CATEGORY_ROOM_RAW:
    case CATEGORY_RAW: {
        const i16 sub = subcategory_kind();
        if (sub == SUB_ROOMS) {
            city_view.new_room_type = n;
            city_view.room_type_shown = n;
            city_view.set_mode(CITY_MODE_ADD_ROOM);
            break;
        }
        // Raw materials have no other kinds to apply; the pick is dropped.
        if (sub != SUB_WALLS && sub != SUB_FLOORS) return;
        Floor* floor = city_view.shown_floor();
        // The whole restaurant's menu changes the open floor, a room's menu only the selected
        // room. If that room cannot be found the pick is dropped, and the floor is not changed in
        // its place.
        Room* room = menu == kWholeRestaurantMenu ? nullptr : room_array.get(city_view.room_id);
        if (!floor || (menu != kWholeRestaurantMenu && !room)) return;
        // A reference into the room or the floor, so the assignment below changes the restaurant
        // at once, without a separate step to confirm.
        i16& target = sub == SUB_WALLS ? (room ? room->wall_texture : floor->wall_texture)
                                       : (room ? room->floor_texture : floor->floor_texture);
        // Picking the texture that is already there spares the refresh and the remaking of the
        // lifts.
        if (target != n) {
            target = n;
            if (sub == SUB_WALLS) {
                city_view.refresh_city(CityView::kRefreshFloorMeshes);
                // The lifts' actors wear the walls' texture: they are made anew.
                for (i32 i = floor->all_items.count; i >= 1; --i) {
                    Item* item = floor->get_item(i);
                    if (!item || item->item_class != kLiftClass) continue;
                    if (Actor* actor = item->get_actor()) {
                        // The city view has to forget the actor before it is deleted, or it would
                        // be left with a pointer to freed memory.
                        city_view.forget_actor(actor);
                        BaseView::delete_actor(actor);
                    }
                }
            } else if (!city_view.cell_display_mode) {
                // The new floor texture is stored in either case, but the meshes are refreshed
                // only while the cell display is off.
                city_view.refresh_city(CityView::kRefreshFloorMeshes);
            }
        }
        // Makes disp_swatch() load the texture of the newly chosen entry at the next drawing.
        if (swatch) texture_manager.release(swatch);
        swatch = nullptr;
        break;
    }
    default:
        // A single item: a second pick of the same one makes a new preview.
        CityView::delete_preview(&city_view.preview_actor);
        city_view.held_item = n;
        if (city_view.mode == CITY_MODE_ADD_ITEM) city_view.set_mode(CITY_MODE_INSPECT);
        city_view.set_mode(CITY_MODE_ADD_ITEM);
        break;
    }
    for (i32 k = 1; k <= entries.count; ++k) button(entries, k)->down = u8(k == position);
    entry_sel = i16(position);
}

bool InteriorPanel::detect(u8 skip) {
    // Controls are tried in a fixed order and the first that takes the event ends the search:
    // tools, Escape, categories, sub-categories, entries, scroll bar and last the preview.
    if (skip || tutorial_lesson::lesson_under_option_menu()) return false;
    // A tool's click is used up here; only Close's is the panel's own.
    for (size_t i = 0; i < std::size(kTools); ++i)
        if (click_row(*this, kTools, i)) return i == CLOSE_TOOL;
    // An Escape that got past the tools is still reported as handled.
    if (input_device.event_type == InputDevice::KEY_DOWN && !input_device.event_is_mouse &&
        input_device.event_char == kEscape)
        return true;
    for (i32 n = categories.count; n >= 1; --n) {
        Button2D* b = button(categories, n);
        if (!panel_clicked(*b)) continue;
        // A click on the category already chosen keeps the lists and the picked entry, but still
        // rebuilds the preview and ends the current tool.
        if (n != category_sel) {
            for (i32 k = 1; k <= categories.count; ++k) button(categories, k)->down = u8(k == n);
            category_sel = i16(n);
            // The former sub-category is not kept, so the new category opens on its first one. The
            // entries come second because they are read from that choice.
            build_subcategories(false);
            build_entries();
        }
        build_preview();
        city_view.set_mode(CITY_MODE_INSPECT);
        return true;
    }
    for (i32 n = subcategories.count; n >= 1; --n) {
        Button2D* b = button(subcategories, n);
        if (!panel_clicked(*b)) continue;
        if (n != subcategory_sel) {
            for (i32 k = 1; k <= subcategories.count; ++k) button(subcategories, k)->down = u8(k == n);
            subcategory_sel = i16(n);
            build_entries();
        }
        build_preview();
        city_view.set_mode(CITY_MODE_INSPECT);
        return true;
    }
    if (first_visible) {
        const InteriorGrid g = grid();
        // The same range as in disp_entries(): entries out of view still hold old rectangles and
        // must not answer to a click.
        const i32 last =
            first_visible + g.visible() - 1 < entries.count ? first_visible + g.visible() - 1 : entries.count;
        for (i32 n = first_visible; n <= last; ++n) {
            if (!panel_clicked(*button(entries, n))) continue;
            pick_entry(n);
            // Comes after pick_entry(), which sets the selection that the preview is to show.
            build_preview();
            return true;
        }
    }
    if (scrollbar.detect()) {
        // The bar only holds a row number; this turns it into a first entry and places the cells
        // anew.
        scroll_to(scrollbar.value);
        return true;
    }
    // Reached only when no control has taken the event, so dragging the preview cannot steal a
    // click from a button.
    return drag_preview();
}
