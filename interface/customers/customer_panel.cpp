// The customer information panel's state, list, navigation, figure, input
// and upkeep; the sub-pages' drawing is in customer_pages.cpp. The list
// holds unit ids only, in the order of the restaurant's unit list, and is
// rebuilt on every drawn frame; nothing here allocates after init.
#include "interface/customers/customer_panel.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/app/input_device.h"
#include "engine/audio/sound_man.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/surface.h"
#include "engine/device/texture_manager.h"
#include "engine/model/actor.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/view.h"
#include "engine/ui2d/actor_list.h"
#include "engine/ui2d/bitmap_set.h"
#include "game/business/firm.h"
#include "game/business/food_order.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/state/panel_hooks.h"
#include "game/res/model_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_customer.h"
#include "game/tutorial/tutorial.h"
#include "interface/customers/offer_dish_panel.h"
#include "interface/panel_layout.h"
#include "interface/menus/recipe_menu.h"
#include "interface/staff/staff_figure.h"

namespace {

// Keeps the panel's state and reacts to input. The openers choose a page, load the textures and
// build the figure; detect routes clicks to the list or the customer page, and process replaces a
// selected guest who has left or moved to another firm. They share selected_customer, a unit id
// that may stop resolving, and list_position, its one-based place in entries. entries is refilled
// by build_list while drawing, so process can still use the old order to find the next guest. init
// must run first, since it creates the buttons, sliders and preview that the rest use.
constexpr i32 kEscape = 27;
constexpr i32 kTextureKind = 1;
constexpr float kFollowDistance = 200.0f, kFollowPitch = 0.376f;
// The lesson on guests, and its step in which the player picks one from the list.
constexpr i32 kCustomersLesson = 6, kPickGuestStep = 27;
// A customer's head sits a little behind the body's head bone unless the
// head is one made for the person (staff_figure places those).
constexpr float kCustomerHeadOffset = -0.3f;

void play_through_sound_man(const char* name) { sound_man.play_sound_effect(SoundEffect{name, 0.0f, 0.0f, 0.0f}); }

// The panel's layout by the display's height.
struct Layout {
    // The rows must stand in rising order of max_height, because set_layout takes the first one
    // that fits. The last limit is the largest i32, so a fit is always found.
    i32 max_height, right, bottom;
    i16 list_rows, complaint_rows;
};
constexpr Layout kLayouts[] = {
    {480, 639, 479, 21, 3},
    {600, 799, 599, 28, 5},
    {0x7FFFFFFF, 1023, 767, 38, 7},
};

// A unit without a firm matches, and so does every unit while no firm is current. Only two known
// and different firms count as a mismatch.
bool firm_matches(const Unit* u, const Firm* current) {
    const Firm* f = u->get_firm();
    return !f || !current || f == current;
}

}  // namespace

// Sounds go through this pointer, so another player can be put in its place without touching the
// code that opens the panel.
void (*CustomerInfoPanel::play_effect)(const char* name) = play_through_sound_man;

// ---- creation and release -----------------------------------------------------------------------------------

namespace {

// Back to the list, the figure taken out of the preview.
bool show_list(CustomerInfoPanel& p) {
    p.page = CustomerInfoPanel::LIST_PAGE;
    p.list_button.enabled = 0;
    p.remove_preview_actors();
    return true;
}

// The button table holds plain functions that take only the panel, so the sub-page is fixed as a
// template argument. step_customer fixes its direction in the same way.
template <i16 kSub>
bool select_tab(CustomerInfoPanel& p) {
    p.select_tab(kSub);
    return true;
}

template <i32 kDirection>
bool step_customer(CustomerInfoPanel& p) {
    p.step_customer(kDirection);
    return true;
}

// The favourite dish offer opens; the button stays down while it is up.
bool offer_dish(CustomerInfoPanel& p) {
    offer_favor_food_panel.open();
    p.offer_button.down = 1;
    return true;
}

// The panel's buttons; `Row` names them in the table's order.
enum Row : size_t { CLOSE, LIST, PREV, NEXT, PROFILE_TAB, ORDER_TAB, COMPLAINTS_TAB, OFFER };

using P = CustomerInfoPanel;
constexpr ButtonOptions kLatch = {.release_mode = 1};
// The starting states agree with what init sets: the list button is disabled because the panel
// begins on the list page, and the profile tab is down because PROFILE is the first sub-page.
constexpr PanelButtonRow<P> kButtons[] = {
    {&P::close_button, {"CLOSEU", "CLOSED", "CLOSEO"}, 212, 33, "CloseCu", nullptr, close_panel, kLatch},
    {&P::list_button,
     {"GOLISTU", "GOLISTD", "GOLISTO", "GOLISTDI"},
     200,
     48,
     "SwitList",
     "SwitLisD",
     show_list,
     {.release_mode = 1, .enabled = 0}},
    {&P::prev_button, {"BACK_U", "BACK_D", "BACK_O"}, 23, 79, "LastCust", nullptr, step_customer<-1>, kLatch},
    {&P::next_button, {"NEXT_U", "NEXT_D", "NEXT_O"}, 175, 79, "NextCust", nullptr, step_customer<1>, kLatch},
    {&P::profile_tab, {"PROFU", "PROFD", "PROFO"}, 115, 51, "Profile", nullptr, select_tab<P::PROFILE>, {.down = 1}},
    {&P::order_tab, {"ORDERU", "ORDERD", "ORDERO"}, 143, 51, "Order", nullptr, select_tab<P::ORDER>},
    {&P::complaints_tab, {"COMPU", "COMPD", "COMPO"}, 171, 51, "Complain", nullptr, select_tab<P::COMPLAINTS>},
    {&P::offer_button, {"offer_up", "offer_dn", "offer_hl", "offer_ds"}, 158, 142, "OfferFd", nullptr, offer_dish},
};

// The customer page's buttons in the order they are read; Back and Next
// repeat while held.
constexpr Row kCustomerPageOrder[] = {LIST, PROFILE_TAB, ORDER_TAB, COMPLAINTS_TAB, PREV, NEXT, OFFER};

// A list row: its faces and help; the rows stand one under another.
constexpr PanelButtonRow<P> kListRow = {
    nullptr, {"LISTDARK", "LISTD", "LISTO"}, P::kRowX, P::kListTop, "VCust", nullptr, nullptr, kLatch};

}  // namespace

void CustomerInfoPanel::init() {
    // Whatever an earlier init created is given back first, so init can be run again without
    // leaking it.
    deinit();
    create_panel_buttons(*this, kButtons, &customer_panel_res, {0, 0});
    close_button.shortcut = kEscape;
    // All kMaxListRows buttons are created, whatever the display height. disp_list decides how
    // many of them show, and the rest stay hidden.
    for (i32 k = 0; k < kMaxListRows; ++k)
        create_button_from_row(row_buttons[k], kListRow, &customer_panel_res, {0, kRowHeight * k});
    open = 0;
    page = LIST_PAGE;
    sub_page = PROFILE;
    list_count = 0;
    list_position = 0;
    following = 0;
    // This must come before the sliders are created, since they take scroll_bottom from it.
    set_layout();
    list_slider.create(203, 79, 212, scroll_bottom, 1, draw_slider, 0, 1, 1);
    order_slider.create(203, 200, 212, scroll_bottom, 1, draw_slider, 0, 1, 1);
    complaint_slider.create(203, 200, 212, scroll_bottom, 1, draw_slider, 0, 1, 1);
    // The sliders start with empty ranges. build_list and the two update functions give them real
    // ones as customers, dishes and opinions become known.
    for (VSlider2D* s : {&list_slider, &order_slider, &complaint_slider}) s->set_range(0, 0, 0);

    // Laid out again (a display mode change), the panel gives back the
    // figure and the scene of its last layout before making them afresh.
    if (preview_view) {
        remove_preview_actors();
        preview_scene.free();
    }
    staff_figure::make_view(preview_scene, preview_view, preview_actors, {});
    body_actor = head_actor = nullptr;
    // The viewport lies two pixels inside the box from 24, 104 to 96, 160 on the customer page, so
    // the figure does not cover the box's edge.
    preview_view->set_viewport(&screen_surface, &depth_surface, 26, 106, 94, 158);
}

void CustomerInfoPanel::deinit() {
    // The actors go first, while both the scene and the actor list still exist; dropping them
    // after the deletes below would use freed memory.
    remove_preview_actors();
    preview_scene.free();
    for (TextureBase** t : {&pic_custom, &pic_recipes, &pic_beverages}) {
        // The pointer is cleared after release because load_pictures loads only the textures whose
        // pointer is null.
        if (*t) texture_manager.release(*t);
        *t = nullptr;
    }
    for (size_t i = 0; i < std::size(kButtons); ++i) row_button(*this, kButtons, i).deinit();
    for (Button2D& b : row_buttons) b.deinit();
    for (VSlider2D* s : {&list_slider, &order_slider, &complaint_slider}) s->deinit();
    if (preview_actors) mem_delete(preview_actors);
    preview_actors = nullptr;
    if (preview_view) {
        preview_view->free();
        mem_delete(preview_view);
    }
    preview_view = nullptr;
    open = 0;
}

void CustomerInfoPanel::set_layout() {
    // A height of 768 passes the 480 and 600 limits and takes the last row, giving a bottom edge
    // of 767 and seven complaint rows.
    const i32 h = current_display_mode.height;
    const Layout* l = &kLayouts[0];
    for (const Layout& c : kLayouts)
        if (h <= c.max_height) {
            l = &c;
            break;
        }
    screen_left = screen_top = 0;
    screen_right = l->right;
    screen_bottom = l->bottom;
    // Both values hang from the bottom edge: with 599 the bottom piece starts at 520 and the
    // scroll bars end just above it, at 519.
    bottom_piece_top = i16(l->bottom - 79);
    scroll_bottom = i16(l->bottom - 80);
    // The cap keeps list_rows within the row_buttons array, which detect_list indexes without any
    // other check.
    list_rows = std::min<i16>(l->list_rows, i16(kMaxListRows));
    complaint_rows = l->complaint_rows;
    // Only displays up to 480 high get five rows, and that number also switches the order slider
    // on in disp_order and detect_customer_page.
    order_rows = h <= 480 ? 5 : 7;
}

void CustomerInfoPanel::load_pictures() {
    const struct {
        TextureBase* CustomerInfoPanel::*texture;
        const char* name;
    } kTextures[] = {{&CustomerInfoPanel::pic_custom, "CUSTOM"},
                     {&CustomerInfoPanel::pic_recipes, "RECIPREV"},
                     {&CustomerInfoPanel::pic_beverages, "BEVEPREV"}};
    // Only missing textures are loaded, so reopening the panel before process has released them
    // costs nothing.
    for (const auto& t : kTextures)
        if (!(this->*t.texture)) this->*t.texture = texture_manager.load(t.name, kTextureKind, false, false);
}

// ---- openers and closing ------------------------------------------------------------------------------------

void CustomerInfoPanel::open_list() {
    city_view.close_panels(false, false, false);
    load_pictures();
    // Set after close_panels, so the panel ends up open whatever that call closes.
    open = 1;
    page = LIST_PAGE;
    list_button.enabled = 0;
    remove_preview_actors();
}

void CustomerInfoPanel::open_on_customer(i16 unit_id) {
    selected_customer = unit_id;
    // The list otherwise dates from the last drawn frame, when this customer may not have been in
    // it, and the search below needs its current place.
    build_list();
    for (i32 i = 1; i <= list_count; ++i)
        if (entries[i - 1] == unit_id) list_position = i16(i);
    city_view.close_panels(false, false, false);
    page = CUSTOMER_PAGE;
    list_button.enabled = 1;
    load_pictures();
    update_complaint_range();
    // The old figure has to leave the scene, and the lights be set, before the new figure is
    // built.
    reset_preview_scene();
    build_preview();
    open = 1;
    play_effect("I_PANEL");
}

void CustomerInfoPanel::show_list_page() {
    page = LIST_PAGE;
    list_button.enabled = 0;
    remove_preview_actors();
}

void CustomerInfoPanel::close() {
    open = 0;
    city_view.stop_follow(false);
    following = 0;
    remove_preview_actors();
    // Starts the delay after which process releases the preview textures. Closing does not release
    // them itself, so a quick reopening finds them still loaded.
    hide_time = misc.get_time_ms();
}

// disp, detect and render_preview all ask this, so drawing, input and the figure stop together
// while the offer panel is up or the in-game menu covers a tutorial.
bool CustomerInfoPanel::blocked() const {
    if (tutorial.running() && panels().in_game_menu_shown()) return true;
    return offer_favor_food_panel.visible != 0;
}

// ---- the list ---------------------------------------------------------------------------------------------

void CustomerInfoPanel::build_list() {
    list_count = 0;
    Firm* firm = city_view.current_firm();
    if (firm) {
        // The scan stops when entries is full, so customers beyond kMaxEntries are not listed.
        // Without a current firm the list is empty.
        for (i32 n = 1; n <= firm->unit_count() && list_count < kMaxEntries; ++n) {
            const Unit* u = unit_array.get(firm->get_unit_id(n));
            if (u && u->unit_type == UNIT_CUSTOMER) entries[list_count++] = u->id;
        }
    }
    // The slider's present value is handed back in with the new range, so rebuilding on every
    // frame does not throw the scroll position away.
    list_slider.set_range(0, last_scroll_value(list_count, list_rows), list_slider.value);
}

UnitCustomer* CustomerInfoPanel::selected() const {
    // An id of 0 means nobody is selected. Holding the id instead of a pointer lets a departed
    // customer show up as null here, which callers must expect.
    Unit* u = selected_customer > 0 ? unit_array.get(selected_customer) : nullptr;
    return u ? u->as_customer() : nullptr;
}

void CustomerInfoPanel::select_entry(i32 i) {
    // Positions count from one, and anything outside the list is ignored without changing the
    // selection or the page.
    if (i < 1 || i > list_count) return;
    list_position = i16(i);
    selected_customer = entries[i - 1];
    page = CUSTOMER_PAGE;
    list_button.enabled = 1;
    update_complaint_range();
    reset_preview_scene();
    build_preview();
}

void CustomerInfoPanel::step_customer(i32 direction) {
    if (list_count < 1) return;
    i32 p = list_position;
    // Stepping wraps around. In a list of five, Back from 1 goes to 5 and Next from 5 goes to 1. A
    // position of 0, which process sets when nobody is left, leads to the last entry with Back and
    // the first with Next.
    if (direction < 0)
        p = p < 2 ? list_count : p - 1;
    else
        p = p >= list_count ? 1 : p + 1;
    list_position = i16(p);
    selected_customer = entries[p - 1];
    build_preview();
    // The camera was following the previous customer, so following ends here; the player starts it
    // again for the new one.
    city_view.stop_follow(false);
    following = 0;
}

i32 CustomerInfoPanel::find_replacement(i32 from) const {
    Firm* current = city_view.current_firm();
    // The first sweep runs from the given place to the end and the second over the whole list, so
    // later neighbours are preferred. With eight entries and a start of 6 it tries 6, 7 and 8,
    // then begins at 1. Ids that no longer resolve are skipped, and 0 means that nobody fits.
    for (i32 pass = 0; pass < 2; ++pass)
        for (i32 i = pass ? 1 : from; i <= list_count; ++i) {
            const Unit* u = unit_array.get(entries[i - 1]);
            if (u && u->id != selected_customer && firm_matches(u, current)) return i;
        }
    return 0;
}

void CustomerInfoPanel::update_complaint_range() {
    UnitCustomer* c = selected();
    const i32 n = c ? c->opinions.count : 0;
    complaint_slider.set_range(0, last_scroll_value(n, complaint_rows), complaint_slider.value);
}

void CustomerInfoPanel::update_order_range() {
    UnitCustomer* c = selected();
    // The extra row is the favourite dish, which disp_order draws after the last ordered one.
    const i32 n = c ? c->dish_count + 1 : 0;
    order_slider.set_range(0, last_scroll_value(n, order_rows), order_slider.value);
}

// ---- the figure ---------------------------------------------------------------------------------------------

void CustomerInfoPanel::reset_preview_scene() {
    if (preview_actors) staff_figure::drop(preview_scene, *preview_actors, body_actor, head_actor);
    staff_figure::light_scene(preview_scene, preview_view ? preview_view->camera.heading : 0.0f);
}

void CustomerInfoPanel::remove_preview_actors() {
    if (preview_actors) staff_figure::drop(preview_scene, *preview_actors, body_actor, head_actor);
    // The cleared body pointer is what tells process to build the figure again while the customer
    // page is open.
    body_actor = head_actor = nullptr;
    preview_scene.clear(nullptr);
}

void CustomerInfoPanel::build_figure(Scene& scene, ActorList& list, UnitCustomer* c, Actor*& body, Actor*& head) {
    staff_figure::Figure f;
    // A unique model is one piece and replaces both body and head. Without a customer the Figure
    // stays as constructed.
    if (c && c->has_unique_model()) {
        f.unique = model_res.unique(c->look.unique_model);
    } else if (c) {
        f.body = model_res.body(c->look.body_model);
        // A head_model of 0 means the body comes without a separate head.
        f.head = c->look.head_model ? model_res.head(c->look.head_model) : nullptr;
    }
    staff_figure::build(scene, list, f, false, body, head);
    // The offset applies only to a separate head taken from the shared models. A unique model has
    // no f.head, so it is left alone.
    if (head && f.head && f.head->source != MODEL_FROM_CUSTOM) head->set_position_xyz(kCustomerHeadOffset, 0.0f, 0.0f);
}

void CustomerInfoPanel::build_preview() {
    UnitCustomer* c = selected();
    if (!c || !preview_actors) return;
    build_figure(preview_scene, *preview_actors, c, body_actor, head_actor);
}

void CustomerInfoPanel::render_preview() {
    // Repeats the conditions under which disp shows the customer page, so the figure cannot appear
    // over the list or while the panel is blocked.
    if (!open || page != CUSTOMER_PAGE || blocked()) return;
    if (preview_view && preview_view->is_valid()) preview_view->render(0);
}

// ---- pure helpers -------------------------------------------------------------------------------------------

i32 CustomerInfoPanel::bar_cut(float fill) {
    const float f = std::clamp(fill, 0.0f, 1.0f);
    // The small addition guards the truncation: a fill of 0.8 gives slightly less than 2 in
    // floating point, which would be cut to 1 without it. In-between values round down, so 0.75
    // cuts 2 rows.
    return std::clamp(i32((1.0f - f) * 10.0f + 1e-4f), 0, 10);
}

// late is written on every call. From kLateMinutes on, the fill is 0 and late is true; below that
// the fill grows with the wait, and a negative time counts as 0.
float CustomerInfoPanel::wait_fill(i32 minutes, bool* late) {
    *late = minutes >= kLateMinutes;
    return *late ? 0.0f : float(std::max(minutes, 0)) / float(kLateMinutes);
}

i32 CustomerInfoPanel::wait_icons(i32 minutes) {
    if (minutes < 0) minutes = 0;
    // Half-star steps of the waiting time, rounded half away from zero.
    const float stars = minutes < kLateMinutes ? std::floor(float(minutes) * 10.0f / kLateMinutes + 0.5f) / 2.0f : 5.0f;
    const i32 n = i32(stars);
    // One icon is added to the whole stars below five, so the result runs from 1 to 5. Half of
    // kLateMinutes gives 2.5 stars, truncated to 2, and so 3 icons.
    return n < 5 ? n + 1 : n;
}

i32 CustomerInfoPanel::budget_icons(i32 level) {
    i32 n = 0;
    // Each threshold reached adds an icon: level 20 gives one, 21 two, 50 three, and 81 or more
    // five. A level of 0 or less gives none.
    for (i32 threshold : {1, 21, 41, 61, 81})
        if (level >= threshold) ++n;
    return n;
}

// Two steps of seriousness make one icon, rounded up: 1 and 2 give one, 3 and 4 give two.
i32 CustomerInfoPanel::complaint_icons(i32 seriousness) { return seriousness > 0 ? (seriousness + 1) / 2 : 0; }

// The largest offset that still fills the page: 30 entries in 28 rows can scroll by 2. A list that
// fits cannot scroll at all.
i32 CustomerInfoPanel::last_scroll_value(i32 count, i32 shown) { return count > shown ? count - shown : 0; }

CustomerInfoPanel::Gauges CustomerInfoPanel::gauges_of(UnitCustomer& c) {
    Gauges g;
    g.satisfaction = c.satisfaction() / 100.0f;
    if (const FoodOrder* o = c.get_current_food_order()) {
        if (o->state == ORDER_SERVED) {
            g.waiting = 1.0f;
        } else {
            g.waiting = wait_fill(i32(game_clock.minutes_since(o->time_ordered)), &g.late);
        }
    }
    // The price bar is full at 40, so an order at 10 fills a quarter and dearer ones fill no more.
    // Complaints work the same way with a limit of five, so three fill 0.6.
    g.price = std::min(c.get_current_order_price(), 40.0f) / 40.0f;
    g.complaints = float(std::min(c.opinions.count, 5)) / 5.0f;
    return g;
}

bool CustomerInfoPanel::took_set_meal(const UnitCustomer& c) {
    return (c.message_flags & UnitCustomer::MSG_SET_KIND) != 0;
}

float CustomerInfoPanel::bill_amount(const UnitCustomer& c) {
    // A set meal's guest keeps its price in the bill field.
    if (took_set_meal(c)) return c.bill_amount;
    float sum = 0;
    // Without a set meal the bill is the sum of the single dish prices, bounded by the size of the
    // array.
    for (i32 i = 0; i < c.dish_count && i < UnitCustomer::kMaxDishes; ++i) sum += c.dishes[i].price;
    return sum;
}

// ---- input --------------------------------------------------------------------------------------------------

bool CustomerInfoPanel::detect() {
    if (!open || blocked()) return false;
    // The close button and Escape are tested before either page sees the input, so they work on
    // both.
    if (click_row(*this, kButtons, CLOSE)) return true;
    if (input_device.event_char == kEscape) {
        close();
        return true;
    }
    if (page == LIST_PAGE) return detect_list();
    return detect_customer_page();
}

bool CustomerInfoPanel::detect_list() {
    if (list_slider.detect()) return true;
    if (input_device.is_mouse_in_area(16, 72, 212, scroll_bottom) && input_device.wheel_delta() != 0) {
        // Turning the wheel away from the player scrolls up.
        list_slider.set_value(list_slider.value - (input_device.wheel_delta() > 0 ? 1 : -1));
        return true;
    }
    const i32 first = first_row();
    for (i32 k = 0; k < list_rows; ++k) {
        const i32 i = first + k + 1;
        if (i > list_count) break;
        if (panel_clicked(row_buttons[k])) {
            row_buttons[k].down = 0;
            // The sub-page is not touched by this, so the customer page opens on the tab used last
            // unless the lesson below picks one.
            select_entry(i);
            // The customers lesson has the player open a guest's order first.
            if (tutorial.lesson == kCustomersLesson && tutorial.current_step() == kPickGuestStep) select_tab(ORDER);
            return true;
        }
    }
    // A press anywhere else on the panel is reported as handled, so the caller can keep it from
    // whatever lies behind.
    return input_device.double_press_in_area(8, 32, 235, 439, 0) != 0;
}

void CustomerInfoPanel::select_tab(i16 sub) {
    sub_page = sub;
    // All three tabs are set from the one value, so exactly one is down whether a click or the
    // lesson chose it.
    profile_tab.down = u8(sub == PROFILE);
    order_tab.down = u8(sub == ORDER);
    complaints_tab.down = u8(sub == COMPLAINTS);
}

void CustomerInfoPanel::show_recipe(i16 company_recipe) {
    city_view.close_panels(false, false, false);
    recipe_menu_interface.show_recipe(company_recipe);
}

bool CustomerInfoPanel::detect_customer_page() {
    // A shown dish row's box opens the recipe panel on its recipe.
    if (UnitCustomer* c = sub_page == ORDER ? selected() : nullptr) {
        const i32 first = order_slider.value;
        const i32 count = std::min<i32>(c->dish_count, UnitCustomer::kMaxDishes);
        // The loop walks the same rows at the same offsets as disp_order. A change to the row
        // layout there must be repeated here, or presses would land on the wrong dish.
        for (i32 i = first; i < count && i - first < order_rows; ++i) {
            const i32 dy = kOrderRowHeight * (i - first);
            // A drink's item id is not a company recipe, so its box is passed over before
            // show_recipe could misread it.
            if (c->dishes[i].is_beverage() || !input_device.double_press_in_area(24, 194 + dy, 64, 234 + dy, 0))
                continue;
            show_recipe(c->dishes[i].item);
            return true;
        }
    }
    // The profile's dish box opens it on the dish being ordered or eaten.
    if (sub_page == PROFILE && input_device.double_press_in_area(24, 238, 64, 278, 0)) {
        const UnitCustomer* c = selected();
        const FoodOrder* o = c ? c->get_current_food_order() : nullptr;
        if (o && o->state < ORDER_SERVED && !o->is_beverage_order()) show_recipe(o->recipe_id);
        return true;
    }
    if (input_device.double_press_in_area(24, 104, 96, 160, 0)) {
        // A press on the figure toggles: it stops the camera if it is following, and otherwise
        // starts it on the selected customer.
        if (following) {
            city_view.stop_follow(false);
            following = 0;
        } else if (UnitCustomer* c = selected()) {
            Firm* firm = c->get_firm();
            const Floor* floor = c->get_floor();
            // If the customer is on another floor of the firm, that floor is shown first. Floors
            // are numbered from one.
            if (firm && floor && city_view.shown_floor() != floor)
                for (i32 i = 1; i <= firm->floor_count(); ++i)
                    if (firm->get_floor(i) == floor) city_view.show_firm_floor(firm->id, i);
            city_view.camera_follow_unit(c->id, kFollowDistance, kFollowPitch);
            following = 1;
        }
        return true;
    }
    for (Row row : kCustomerPageOrder)
        if (click_row(*this, kButtons, row, {.repeat = row == PREV || row == NEXT ? 1 : 0})) return true;
    if (input_device.double_press_in_area(8, 32, 235, 439, 0)) return true;
    if (sub_page == COMPLAINTS && complaint_slider.detect()) return true;
    if (sub_page == ORDER && order_rows == 5 && order_slider.detect()) return true;
    return false;
}

// ---- upkeep -------------------------------------------------------------------------------------------------

void CustomerInfoPanel::process() {
    // hide_time is 0 when no release is due and is cleared afterwards, so the textures are
    // released once per closing. Reopening in time keeps them, because the test also requires a
    // closed panel.
    if (!open && hide_time != 0 && misc.get_time_ms() - hide_time >= kReleaseDelayMs) {
        for (TextureBase** t : {&pic_custom, &pic_recipes, &pic_beverages}) {
            if (*t) texture_manager.release(*t);
            *t = nullptr;
        }
        hide_time = 0;
    }
    if (!open) return;
    if (page == CUSTOMER_PAGE) {
        // The search runs over the list of the last drawn frame, in which
        // the customer who left still holds its place.
        Firm* current = city_view.current_firm();
        UnitCustomer* c = selected();
        const bool gone = !c;
        // A customer counts as moved only if both firms are known and differ. One without a firm
        // stays selected.
        const bool moved = c && c->get_firm() && current && c->get_firm() != current;
        if (gone || moved) {
            if (gone) {
                city_view.stop_follow(false);
                following = 0;
                remove_preview_actors();
                reset_preview_scene();
            }
            // For a departed guest the search starts at the next place in the list, so the panel
            // moves on to the neighbour. For one who moved it starts at the top.
            const i32 i = find_replacement(gone ? list_position + 1 : 1);
            if (i) {
                list_position = i16(i);
                selected_customer = entries[i - 1];
                if (moved) reset_preview_scene();
                build_preview();
            } else {
                // Nobody suits, so the selection is emptied while the page stays as it is;
                // selected then returns null and the sub-pages draw without a customer.
                list_position = 0;
                selected_customer = 0;
                if (moved) remove_preview_actors();
            }
        }
        if (!body_actor) build_preview();
    }
    // Opinions can be added while the panel is open, so the range is refreshed here and not only
    // when a customer is chosen.
    if (selected()) update_complaint_range();
}
