// A panel's frame as the city view runs it, one benchmark row per panel:
// the panel's tick step, its input pass (no event) and its three drawing
// passes into the 2D canvas, whose batch is then dropped. The city view
// shows the street floor of one open restaurant of the player's (ITALIAN33
// furnished from FIRM\SandBoxRome.FRM) with 200 units on it: the staffed
// bistro's six staff and 194 guests. Counters: `allocs_per_frame` (the
// whole process) and `heap_blocks_per_frame` (the tracked heap) after a
// warm-up. Goal (Release): well under 50 us a frame (the staff panel, of a
// restaurant with 40 staff, and the customer list of 194 guests: under
// 80 us; the conversation with both portraits: under 100 us besides their
// renders; the options dialog under 80 us; the credits under 200 us
// besides their model's render), 0 allocations. BM_RecreateAllPanels: every
// panel closed and opened again at 1024 x 768, under 50 ms.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "engine/ui2d/frame.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/firm_array.h"
#include "game/business/firm_file.h"
#include "game/business/food_order.h"
#include "game/city/building.h"
#include "game/city/city_array.h"
#include "game/city/occupier_array.h"
#include "game/city/visitor.h"
#include "game/cityview/city_view.h"
#include "game/state/panel_hooks.h"
#include "game/contest/cook_contest.h"
#include "game/interior/floor.h"
#include "game/interior/place.h"
#include "game/res/recipe_res.h"
#include "interface/contest/cook_cont_reg_panel.h"
#include "interface/frontend/option_menu.h"
#include "interface/frontend/system_menu_panel.h"
#include "interface/business/end_of_month_report.h"
#include "interface/customers/customer_dialog_panel.h"
#include "interface/customers/customer_panel.h"
#include "interface/hud/control_bar.h"
#include "interface/hud/message_panel.h"
#include "interface/hud/tips_panel.h"
#include "interface/hud/hud_panels.h"
#include "interface/hud/mini_map.h"
#include "interface/hud/restaurant_panel.h"
#include "interface/hud/top_menu_bar.h"
#include "interface/staff/staff_panel.h"
#include "interface/reports/report_management.h"
#include "interface/reports/report_list.h"
#include "interface/reports/report_panel.h"
#include "interface/interior/interior_panel.h"
#include "interface/menus/food_menu_panel.h"
#include "game/business/food_menu.h"
#include "game/res/beverage_res.h"
#include "interface/menus/recipe_menu.h"
#include "tests/support/heap_allocations.h"
#include "interface/frontend/credits_screen.h"
#include "interface/frontend/game_option_ex.h"
#include "interface/panel_set.h"
#include "tests/support/staffed_bistro.h"
#include "tests/support/tips_list.h"

namespace {

constexpr i16 kPlayer = 1;
constexpr i32 kUnits = 200;
constexpr i32 kWarmUpFrames = 200;
constexpr float kLunchTime = 12 * 60;
constexpr i32 kPasses[] = {1, 2, 4};

struct PanelRow {
    const char* name;
    void (*open)();
    bool (*detect)();
    void (*draw)(i32 pass);
    // Whether it opened, for the panels that open only with their pictures.
    bool (*shown)() = nullptr;
};

constexpr i32 kStaffShown = 40;
constexpr i32 kQueuedOrders = 30;
Firm* restaurant = nullptr;

// Servers join the restaurant's staff until it has `n` members.
void staff_to(i32 n) {
    i32 members = 0;
    for (i32 i = 1; i <= restaurant->unit_count(); ++i)
        if (Unit* u = unit_array.get(restaurant->get_unit_id(i)); u && u->as_staff()) ++members;
    for (; members < n; ++members) staffed_bistro::hire(restaurant, UNIT_SERVER);
}

// A place holding the sample contest, its registration opened.
void open_contest_registration() {
    if (!cook_cont_reg_panel.opened)
        Frame2D::open(&cook_cont_reg_panel, i16(CookContRegPanel::x()), i16(CookContRegPanel::y()),
                      CookContRegPanel::kWidth, CookContRegPanel::kHeight, 0, 1, 0);
    Place* hall = mem_new<Place>();
    floor_array.add(hall);
    hall->init(0, 30, 30);
    hall->contest->set_definition("SPRING.TXT");
    cook_cont_reg_panel.open(hall->id, 0);
}

// The staff panel's chef page on the status view, 30 dish orders waiting
// for a cook in the restaurant.
void open_status_queue() {
    // The rows before may have left the restaurant (the contest's hall).
    city_view.change_city(restaurant->city);
    city_view.show_firm_floor(restaurant->id, restaurant->get_main_floor_index());
    staff_to(kStaffShown);
    const i16 recipe = i16(recipe_array.add(recipe_res.find_recipe("ONIONSP"), true, 0));
    for (i32 n = 0; n < kQueuedOrders; ++n) {
        FoodOrder order{};
        order.clear();
        order.recipe_id = recipe;
        order.state = ORDER_ORDERED;
        order.firm = restaurant->id;
        restaurant->add_customer_order(order);
    }
    chef_panel.init();
    chef_panel.open();
    chef_panel.show();
    chef_panel.page = ChefInfoPanel::CHEF_PAGE;
    chef_panel.disp(1);
    chef_panel.start_action(ChefInfoPanel::STATUS_VIEW);
    chef_panel.build_portrait();
}

// The restaurant's menu filled to 40 lines (every beverage, four items of
// set 1, the rest dishes of the company's recipes) and the book opened on it.
void open_food_menu_of_40() {
    constexpr i32 kLines = 40, kSetItems = 4;
    city_view.change_city(restaurant->city);
    city_view.show_firm_floor(restaurant->id, restaurant->get_main_floor_index());
    FoodMenu* menu = restaurant->get_food_menu();
    for (i32 b = 1; b <= beverage_res.count; ++b) menu->set_beverage(i16(b), beverage_res.get(b)->standard_price);
    const i32 definitions = recipe_array.size();
    for (i32 r = 1; menu->dish_count() + menu->beverage_count() + menu->set1.item_count() < kLines; ++r) {
        const i16 id = i16(recipe_array.add(recipe_array.get((r - 1) % definitions + 1)->definition, true, 0));
        menu->set_dish(id, recipe_array.get(id)->price, FoodMenuDish::ORIGIN_PANEL, "", 0);
        if (menu->set1.item_count() < kSetItems) menu->add_item(1, id, true);
    }
    if (!food_menu_interface.pictures) food_menu_interface.init();
    food_menu_interface.open = 1;
    food_menu_interface.load_menu();
}

// The conversation panel between the first guest and the restaurant's chef.
void open_conversation() {
    if (!customer_dialog_panel.opened) Frame2D::open(&customer_dialog_panel, -1, -1, 0, 0, 0, 1, 0);
    customer_dialog_panel.open();
    i16 guest = 0;
    for (i32 i = 1; i <= restaurant->unit_count() && !guest; ++i)
        if (Unit* u = unit_array.get(restaurant->get_unit_id(i)); u && u->as_customer()) guest = i16(u->id);
    customer_dialog_panel.add_speech(CustomerDialogPanel::CUSTOMER, guest, "What would you recommend tonight?");
    for (const char* answer : {"The onion soup.", "Nothing at all.", "The chef's special."})
        customer_dialog_panel.add_choice(CustomerDialogPanel::CUSTOMER, answer, true);
    customer_dialog_panel.add_speech(CustomerDialogPanel::CHEF, customer_dialog_panel.chef, "Everything is fresh.");
}

// The credits eight seconds in: the first stage holds its picture under its
// title, the scrollers cross the screen.
void open_credits_holding() {
    panels().start_credits();
    const u32 now = misc.get_time_ms();
    CreditsStageRun& first = credits_screen.runs[credits_screen.run_count - 1];
    first.state = 3;
    first.state_moment = now;
    first.start_moment = now - 8000;
}

const PanelRow kRows[] = {
    {"control_bar", [] { bot_menu_bar.init(); }, [] { return bot_menu_bar.detect(); },
     [](i32 pass) { bot_menu_bar.disp(pass); }},
    {"top_bar", [] { top_menu_bar.init(); }, [] { return top_menu_bar.handle_input(); },
     [](i32 pass) {
         top_menu_bar.draw(pass);
         top_menu_bar.draw_lists(pass);
     }},
    {"option_menu",
     [] {
         option_menu.open();
         option_menu.show();
     },
     [] { return Frame2D::detect(&option_menu, 0); },
     [](i32 pass) {
         Frame2D::disp(&option_menu, pass);
         option_menu.disp_popups(pass);
     }},
    {"system_menu",
     [] {
         game_option_menu.select_page(SystemMenuPanel::SAVE_PAGE);
         game_option_menu.show();
     },
     [] { return game_option_menu.detect(); }, [](i32 pass) { game_option_menu.disp(pass); }},
    // The list on the shown restaurant's detail view, then on the list view.
    {"restaurant_detail",
     [] {
         restaurant_panel.init();
         open_restaurant_list();
     },
     [] { return restaurant_panel.detect(); }, [](i32 pass) { restaurant_panel.draw(pass); },
     [] { return restaurant_panel.visible != 0; }},
    {"restaurant_list",
     [] {
         restaurant_panel.init();
         restaurant_panel.open_on(RestaurantPanel::LIST_VIEW, 0, 0);
     },
     [] { return restaurant_panel.detect(); }, [](i32 pass) { restaurant_panel.draw(pass); },
     [] { return restaurant_panel.visible != 0; }},
    // The staff panel of a restaurant with 40 staff, on its overview and on the chef page.
    {"staff_overview",
     [] {
         staff_to(kStaffShown);
         chef_panel.init();
         chef_panel.open();
         chef_panel.show();
     },
     [] { return chef_panel.detect(); }, [](i32 pass) { chef_panel.disp(pass); }, [] { return chef_panel.shown != 0; }},
    {"staff_chef_page",
     [] {
         staff_to(kStaffShown);
         chef_panel.init();
         chef_panel.open();
         chef_panel.show();
         chef_panel.page = ChefInfoPanel::CHEF_PAGE;
     },
     [] { return chef_panel.detect(); }, [](i32 pass) { chef_panel.disp(pass); }, [] { return chef_panel.shown != 0; }},
    // The shown restaurant's mailbox with five messages of today.
    {"message_panel",
     [] {
         if (Firm* firm = city_view.current_firm())
             for (i32 k = 0; k < 5; ++k) firm->add_message(1, "A guest asks for the chef.");
         message_panel.open();
     },
     [] { return Frame2D::detect(&message_panel, 0); }, [](i32 pass) { Frame2D::disp(&message_panel, pass); },
     [] { return message_panel.visible != 0; }},
    // The tips panel on the newest of six tips in three categories.
    {"tips_panel",
     [] {
         static TipsList tips;
         u32 time = 0;
         for (i16 tip : {11, 12, 41, 42, 71, 13}) tips.add(tip, ++time);
         tips_query = &tips;
         city_view.close_panels(true, true, false);
         tips_panel.show();
     },
     [] { return Frame2D::detect(&tips_panel, 0); },
     [](i32 pass) {
         Frame2D::disp(&tips_panel, pass);
         tips_panel.disp_overlay(pass);
     },
     [] { return tips_panel.visible != 0; }},
    // The month's report on the company page, the restaurant closed for the night.
    {"month_report",
     [] {
         if (Firm* firm = city_view.current_firm()) firm->open_state = FIRM_CLOSED;
         panels().hide_title();
         end_of_month_report.open();
         end_of_month_report.show();
         end_of_month_report.process();
     },
     [] { return Frame2D::detect(&end_of_month_report, 0); },
     [](i32 pass) { Frame2D::disp(&end_of_month_report, pass); }, [] { return end_of_month_report.ready != 0; }},
    // The report hub on its management page's policy tab, its list open.
    {"report_hub",
     [] {
         open_report_hub();
         report_panel.choose_section(ReportPanel::MANAGEMENT);
         report_management_panel.select_tab(ReportManagement::POLICY);
         report_panel.list_open = 1;
     },
     [] { return report_management_panel.detect(0) || report_panel.detect(0); },
     [](i32 pass) {
         Frame2D::disp(&report_panel, pass);
         Frame2D::disp(&report_management_panel, pass);
         report_panel.draw_list(pass);
     },
     [] { return report_panel.visible != 0; }},
    // The interior catalogue on the whole restaurant's furniture, its preview turning.
    {"interior_catalogue",
     [] {
         if (!interior_panel.opened) interior_panel.open_on_display();
         interior_panel.open_menu(InteriorPanel::menu_of_selection());
         interior_panel.show();
     },
     [] { return Frame2D::detect(&interior_panel, 0); }, [](i32 pass) { Frame2D::disp(&interior_panel, pass); },
     [] { return interior_panel.visible != 0; }},
    // Last: opening the map leaves the restaurant for its street.
    {"full_map",
     [] {
         mini_map.init();
         toggle_full_map();
     },
     [] { return mini_map.handle_input(); }, [](i32 pass) { mini_map.draw(pass); }, [] { return mini_map.open != 0; }},
    // The sample contest's registration, step 1, for a contest place of its own.
    {"contest_registration", open_contest_registration, [] { return Frame2D::detect(&cook_cont_reg_panel, 0); },
     [](i32 pass) { Frame2D::disp(&cook_cont_reg_panel, pass); }, [] { return cook_cont_reg_panel.is_open(); }},
    // The chef page's status view over a queue of 30 dish orders, with the chef's portrait built.
    {"staff_status_queue", open_status_queue, [] { return chef_panel.detect(); },
     [](i32 pass) { chef_panel.disp(pass); },
     [] {
         return chef_panel.shown && chef_panel.action == ChefInfoPanel::STATUS_VIEW &&
                chef_panel.queue_count() >= kQueuedOrders && chef_panel.portrait_actor;
     }},
    // The food-menu book on a menu of 40 lines, open on its first spread.
    {"food_menu_40", open_food_menu_of_40, [] { return food_menu_interface.detect(); },
     [](i32 pass) { food_menu_interface.disp(pass); }, [] { return food_menu_interface.open != 0; }},
    // The recipe panel as the Recipes button opens it, its first dish chosen: under 100 us besides the dish's render.
    {"recipe_panel", [] { recipe_menu_interface.show(); }, [] { return recipe_menu_interface.handle_input(); },
     [](i32 pass) {
         recipe_menu_interface.disp(pass);
         recipe_menu_interface.disp_recipe_info(pass);
     },
     [] { return recipe_menu_interface.open_flag != 0; }},
    // The report hub's lists page on the restaurant table, its column chooser open.
    {"report_lists",
     [] {
         open_report_hub();
         report_list_panel.current_list = ReportList::RESTAURANTS;
         report_panel.choose_section(ReportPanel::LISTS);
         report_list_panel.open_column_chooser();
     },
     [] { return report_list_panel.detect(0) || report_panel.detect(0); },
     [](i32 pass) {
         Frame2D::disp(&report_panel, pass);
         Frame2D::disp(&report_list_panel, pass);
         report_list_panel.disp_overlays(pass);
     },
     [] { return report_list_panel.visible != 0; }},
    // The customer panel's list of the 194 guests, and the first guest's profile with its figure.
    {"customer_list",
     [] {
         customer_panel.init();
         customer_panel.open_list();
         customer_panel.build_list();
     },
     [] { return customer_panel.detect(); }, [](i32 pass) { customer_panel.disp(pass); },
     [] { return customer_panel.open && customer_panel.list_count > 0; }},
    {"customer_page",
     [] {
         customer_panel.init();
         customer_panel.open_list();
         customer_panel.build_list();
         customer_panel.select_entry(1);
     },
     [] { return customer_panel.detect(); }, [](i32 pass) { customer_panel.disp(pass); },
     [] { return customer_panel.page == CustomerInfoPanel::CUSTOMER_PAGE && customer_panel.body_actor; }},
    // A conversation: a guest's question with three answers and the chef's reply, both portraits built.
    {"customer_conversation", open_conversation, [] { return customer_dialog_panel.detect(0); },
     [](i32 pass) { Frame2D::disp(&customer_dialog_panel, pass); },
     [] { return customer_dialog_panel.visible && customer_dialog_panel.body[0] && customer_dialog_panel.body[1]; }},
    // The options dialog in play on its video tab, and the credits with their first stage rising.
    {"options_video", [] { game_option_ex.open(GameOptionEX::IN_GAME_MODE); },
     [] { return Frame2D::detect(&game_option_ex, 0); }, [](i32 pass) { Frame2D::disp(&game_option_ex, pass); },
     [] { return game_option_ex.visible != 0; }},
    {"credits", open_credits_holding, [] { return Frame2D::detect(&credits_screen, 0); },
     [](i32 pass) {
         Frame2D::disp(&credits_screen, pass);
         credits_screen.draw_overlay(pass);
     },
     [] { return credits_screen.visible != 0; }},
};

bool started = false;

// The restaurant, opened, staffed and full of guests, shown inside.
bool start_game() {
    if (started) return restaurant != nullptr;
    started = true;
    if (!start_bench_world("bench_panels", true, kLunchTime)) return false;
    init_fonts(font_specs, kFontCount);
    const i16 city = i16(city_array.add_city(256, 256, 1, nullptr));
    const i16 record = i16(building_res.find_by_name("ITALIAN33"));
    for (i32 r = 1; r <= recipe_res.count; ++r)
        if (recipe_res.get_recipe(r)->sandbox_start) recipe_array.add(r, true, 0);
    FirmSettings s;
    s.group_id = kPlayer;
    s.firm_type = u8(building_res.get(record)->firm_type);
    s.cuisine_class = u8(recipe_res.find_cuisine_class("IT"));
    s.layout_file = firm_file_array.find_file("SandBoxRome");
    s.name = "Bench";
    Firm* firm = occupier_array.get_occupier(occupier_array.add_firm(city, 512, 512, 0, 0, record, s))->as_firm();
    firm->set_open_switch(FIRM_OPEN_FOR_BUSINESS);
    firm_array.process();
    if (staffed_bistro::staff(firm)) return false;
    Floor* floor = firm->get_floor(firm->get_main_floor_index());
    for (i32 units = firm->unit_count(); units < kUnits; ++units) {
        i32 x = 0, y = 0;
        if (!floor->find_free_cell(floor->width / 2, floor->height / 2, &x, &y, 0, 60, true)) return false;
        Visitor* v = visitor_array.get(visitor_array.add(city));
        v->target_firm_id = i16(firm->id);
        v->unit_id = floor->add_unit(UNIT_CUSTOMER, x, y, nullptr, 0, i32(v->id), 0);
        if (!v->unit_id) return false;
    }
    city_view.change_city(city);
    city_view.show_firm_floor(firm->id, firm->get_main_floor_index());
    restaurant = firm;
    return true;
}

void frame(const PanelRow& row) {
    panels().process();
    benchmark::DoNotOptimize(row.detect());
    for (i32 pass : kPasses) row.draw(pass);
    canvas.clear_batch();
}

void BM_PanelFrame(benchmark::State& state) {
    if (!start_game()) {
        state.SkipWithError("the restaurant could not be set up");
        return;
    }
    const PanelRow& row = kRows[state.range(0)];
    state.SetLabel(row.name);
    row.open();
    if (row.shown && !row.shown()) {
        state.SkipWithError("the panel did not open");
        return;
    }
    for (i32 i = 0; i < kWarmUpFrames; ++i) frame(row);
    HeapAllocations allocations;
    const u64 blocks = mem.blocks_made();
    i64 frames = 0;
    for (auto _ : state) {
        frame(row);
        ++frames;
    }
    const double n = frames ? double(frames) : 1.0;
    state.counters["allocs_per_frame"] = double(allocations.made()) / n;
    state.counters["heap_blocks_per_frame"] = double(mem.blocks_made() - blocks) / n;
    state.counters["units"] = double(restaurant->unit_count());
}
BENCHMARK(BM_PanelFrame)
    ->ArgName("row")
    ->DenseRange(0, sizeof kRows / sizeof kRows[0] - 1)
    ->Unit(benchmark::kMicrosecond);

void BM_RecreateAllPanels(benchmark::State& state) {
    if (!start_game()) {
        state.SkipWithError("the restaurant could not be set up");
        return;
    }
    for (auto _ : state) recreate_all_panels();
}
BENCHMARK(BM_RecreateAllPanels)->Unit(benchmark::kMillisecond);

void finish() {
    if (!started) return;
    for (const FontSpec& spec : font_specs) spec.font->free();
    stop_bench_world(true);
}

}  // namespace

int main(int argc, char** argv) { return run_business_benchmarks(argc, argv, &finish); }
