// The offer-a-dish panel: its layout, the three previews, the price steps,
// the offer and its answer. The customer's answer comes from the guest's
// own rule for a dish offered at the table (UnitCustomer::try_add_repeat_dish).
#include "interface/customers/offer_dish_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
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
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/city/visitor.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/state/panel_hooks.h"
#include "game/res/model_res.h"
#include "game/res/item_res.h"
#include "game/res/recipe_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "game/units/unit_customer.h"
#include "game/tutorial/tutorial.h"
#include "generated/texts/t_custin.h"
#include "interface/customers/customer_panel.h"
#include "interface/menus/recipe_menu.h"
#include "interface/panel_layout.h"
#include "interface/staff/staff_figure.h"

namespace {

constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr DrawModes kTint = {2, 0, 0};
constexpr i32 kEscape = 27;
constexpr i32 kTextureKind = 1;
constexpr i32 kMoneyStyle = 2;
constexpr i32 kMessageWidth = 150, kMessageHeight = 170;
// The number is pi/4 in radians, that is 45 degrees; init() gives it to the middle preview camera
// as its pitch.
constexpr float kQuarterTurn = 0.7853982f;

void put(i32 x, i32 y, const char* name, const ImageOptions& options = {}) {
    canvas.put_bitmap(i16(x), i16(y), name, &offer_favor_food_panel_res, options);
}

// Answers 1 for a null customer, for one without a visitor record and for anyone not female, and 0
// only for a female visitor. The texts therefore get a usable argument even when the customer is
// gone.
i32 gender_arg(const UnitCustomer* c) {
    const Visitor* v = c ? c->get_visitor() : nullptr;
    return !v || v->gender != GENDER_FEMALE ? 1 : 0;
}

// The answer's message by the offer's result.
const char* answer_text(i32 result, i32 g) {
    // Any result without a case of its own falls to text 9, the same text the panel's make_offer()
    // gives when the guest cannot take a further dish at all.
    switch (result) {
    case REPEAT_ACCEPTED: return t_custin_offerfd_6(g);
    case REPEAT_LIST_FULL: return t_custin_offerfd_7(g);
    case REPEAT_HAS_FAVOURITE: return t_custin_offerfd_10(g);
    case REPEAT_NOT_IN_MOOD: return t_custin_offerfd_11(g);
    case REPEAT_POOR_VALUE: return t_custin_offerfd_8(g);
    default: return t_custin_offerfd_9(g);
    }
}

// init() stores this function in choice.chef_chosen. It gets only the choice record, so it reaches
// the panel through the global object, copies the chef first and then rebuilds the figure from it.
void chef_chosen(FavourFoodChoice& c) {
    offer_favor_food_panel.chef = c.chef;
    offer_favor_food_panel.load_chef_preview();
}

}  // namespace

// ---- life -----------------------------------------------------------------------------------------------------

namespace {

// OK makes the offer and shows the customer's answer.
bool make_offer(OfferFavorFoodPanel& p) {
    // A null answer means no offer was made: no message appears and the panel stays as it was, but
    // the click still counts as used.
    if (const char* answer = p.make_offer()) {
        p.message.set_text(answer);
        p.message.show();
    }
    return true;
}

// The offer mode lists the company's recipes of the favourite; its pick and
// the stock kept for it come back here.
bool choose_recipe(OfferFavorFoodPanel& p) {
    // The recipe menu gets the addresses of the panel's own recipe and stock, so those members
    // must outlive the menu's offer mode; close() hides the menu for that reason. When the recipe
    // id finds nothing, no menu opens.
    if (const Recipe* r = recipe_array.get(p.recipe))
        recipe_menu_interface.open_for_offer(r->definition, {&p.recipe, &p.stock});
    return true;
}

bool choose_chef(OfferFavorFoodPanel& p) {
    // Recipe and chef are copied in right before the opening, so the chef panel starts from what
    // this panel now shows. The address of choice also lets close() recognise that the chef panel
    // was opened from here.
    p.choice.recipe = p.recipe;
    p.choice.chef = p.chef;
    chef_assignment_panel.open_for_favour_food(&p.choice);
    return true;
}

// The price buttons take either mouse button and repeat while held; the
// right one steps by the big step. Lowering past the floor leaves the
// click unused.
float price_step(const Button2D& b) {
    return b.activation == Button2D::BY_RIGHT ? OfferFavorFoodPanel::kPriceBigStep : OfferFavorFoodPanel::kPriceStep;
}

bool raise_price(OfferFavorFoodPanel& p) {
    p.step_price(price_step(p.raise_button));
    return true;
}

bool lower_price(OfferFavorFoodPanel& p) { return p.step_price(-price_step(p.lower_button)); }

// The panel's buttons; `Row` names them in the table's order.
enum Row : size_t { OK, CANCEL, RECIPE, CHEF, RAISE, LOWER };

using P = OfferFavorFoodPanel;
constexpr ButtonOptions kLatch = {.release_mode = 1};
// Rows must keep the order of Row, because click() picks a row by that enum. The positions of the
// two price buttons here are only starting values: place_price_buttons() moves them to fit the
// width of the price before they are drawn or read.
constexpr PanelButtonRow<P> kButtons[] = {
    {&P::ok_button, {"okU", "okD", "okH", "okDs"}, 139, 227, nullptr, "OfConDis", make_offer, kLatch},
    {&P::cancel_button, {"cancelU", "cancelD", "cancelH"}, 171, 227, nullptr, nullptr, close_panel, kLatch},
    {&P::recipe_button, {"recipe_u", "recipe_d", "recipe_h"}, 226, 81, "OfRecipe", nullptr, choose_recipe, kLatch},
    {&P::chef_button, {"chef_up", "chef_dn", "chef_hl"}, 226, 145, "OfChef", nullptr, choose_chef, kLatch},
    {&P::raise_button, {"add_up", "add_dn", "add_hl"}, 75, 184, "OfInPric", nullptr, raise_price, kLatch},
    {&P::lower_button, {"sub_up", "sub_dn", "sub_hl"}, 95, 184, "OfDePric", nullptr, lower_price, kLatch},
};

// Only RAISE and LOWER are read with this; the other buttons use the default reading, without the
// right button or repetition.
constexpr ClickRead kPriceRead = {.right_allowed = 1, .repeat = 1};

bool click(OfferFavorFoodPanel& p, Row row, const ClickRead& read = {}) { return click_row(p, kButtons, row, read); }

}  // namespace

// May run again on a panel already set up: the message is closed before it is opened anew, and the
// old models and scenes are given back before the views are made again.
bool OfferFavorFoodPanel::init() {
    centre_on_display(*this, kWidth, kHeight);
    pictures = &offer_favor_food_panel_res;
    const i16 x = left, y = top;
    create_panel_buttons(*this, kButtons, pictures);
    message.close();
    // The answer's box is centred on the display by its own size, independently of the panel's
    // position.
    const PanelOrigin box = centred_origin(kMessageWidth, kMessageHeight);
    message.open(i16(box.x), i16(box.y), kMessageWidth, kMessageHeight, 0, &font_verdana_12_bold, 1, kMessageRoom);
    // The message is set up once here and kept hidden; the OK button later only sets its text and
    // shows it.
    message.hide();
    // Zero means that no release of the texture is pending, see process().
    close_time = 0;

    struct Camera {
        i16 dy;
        float height, heading, pitch, distance;
    };
    // The index ties each camera to the scene, view and actor list of the same preview. The
    // viewports form one column, 64 pixels apart and 68 by 52 in size: the middle one spans x +
    // 254 to x + 322 and y + 82 to y + 134.
    static const Camera kCameras[kPreviews] = {
        {18, 72.0f, 20.5f, 0.0f, 25.0f}, {82, 0.0f, 0.0f, kQuarterTurn, 21.0f}, {146, 72.0f, 20.5f, 0.0f, 25.0f}};
    // Opened again, the panel gives back the models and the scenes of its last opening first.
    if (views[0]) clear_models();
    for (i32 k = 0; k < kPreviews; ++k) {
        if (views[k]) scenes[k].free();
        staff_figure::FigureCamera camera;
        camera.height = kCameras[k].height;
        camera.heading = kCameras[k].heading;
        // A pitch of zero in the table keeps the default of FigureCamera, so only the middle
        // camera sets its own.
        if (kCameras[k].pitch != 0.0f) camera.pitch = kCameras[k].pitch;
        camera.distance = kCameras[k].distance;
        staff_figure::make_view(scenes[k], views[k], actors[k], camera);
        views[k]->set_viewport(&screen_surface, &depth_surface, x + 254, y + kCameras[k].dy, x + 322,
                               y + kCameras[k].dy + 52);
        first_actor[k] = second_actor[k] = nullptr;
    }
    // The chef choice and the recipe menu are handed the same stock list, so whichever of them
    // fills it, make_offer() reads the result from one place.
    choice.chosen = &stock;
    choice.chef_chosen = chef_chosen;
    return true;
}

bool OfferFavorFoodPanel::deinit() {
    // The models go first, while their actor lists and scenes still exist; the lists, views and
    // scenes follow. Released pointers are set to null, so a second call finds nothing left to
    // delete.
    clear_models();
    for (i32 k = 0; k < kPreviews; ++k) {
        if (actors[k]) mem_delete(actors[k]);
        actors[k] = nullptr;
        if (views[k]) {
            views[k]->free();
            mem_delete(views[k]);
        }
        views[k] = nullptr;
        scenes[k].free();
    }
    if (panel_texture) texture_manager.release(panel_texture);
    panel_texture = nullptr;
    for (Button2D* b : {&ok_button, &cancel_button, &recipe_button, &chef_button, &raise_button, &lower_button})
        b->deinit();
    message.close();
    pictures = nullptr;
    return true;
}

// ---- opening and closing --------------------------------------------------------------------------------------

void OfferFavorFoodPanel::reset_lights() {
    // The light is set by the heading of each view's camera, or by zero while a preview has no
    // view yet.
    for (i32 k = 0; k < kPreviews; ++k)
        staff_figure::light_scene(scenes[k], views[k] ? views[k]->camera.heading : 0.0f);
}

void OfferFavorFoodPanel::open() {
    reset_lights();
    visible = 1;
    // Until disp() has drawn the text pass, handle_input() ignores the panel, so the click that
    // opened it cannot also press one of its buttons.
    drawn = 0;
    stock.clear(false);
    customer = customer_panel.selected_customer;
    recipe = chef = 0;
    price = 0;
    UnitCustomer* c = customer_unit();
    // Without a customer the recipe and chef stay 0, which keeps OK disabled, and no preview is
    // loaded.
    if (!c) return;
    recipe = i16(recipe_array.find_recipe(c->get_favourite_recipe()));
    // The recipe's own price is the starting offer. If no recipe is found the price stays 0, and
    // at that price make_offer() offers nothing.
    if (const Recipe* r = recipe_array.get(recipe)) price = r->price;
    // The chef who cooks it: the restaurant's last chef, until the player chooses another.
    if (Firm* firm = city_view.current_firm())
        for (i32 n = firm->unit_count(); n >= 1 && !chef; --n)
            if (Unit* u = unit_array.get(firm->get_unit_id(n)); u && u->as_chef()) chef = i16(u->id);
    // The previews come last because they read the customer and chef ids set above.
    load_customer_preview();
    load_dish_preview();
    load_chef_preview();
}

void OfferFavorFoodPanel::close() {
    // Both choosers are closed only when they work for this panel: the recipe menu in its offer
    // mode, the chef panel when it holds this panel's choice. Left open, they could write into
    // fields that are reset below.
    if (recipe_menu_interface.open_flag && recipe_menu_interface.offer_mode) recipe_menu_interface.hide();
    if (chef_assignment_panel.visible && chef_assignment_panel.favour == &choice) chef_assignment_panel.close();
    clear_models();
    price = 0;
    recipe = chef = customer = 0;
    stock.clear(false);
    // Starts the clock after which process() releases the texture.
    close_time = misc.get_time_ms();
    message.hide();
    visible = drawn = 0;
    // Lets the offer button on the customer page come up again, since the panel it stands for is
    // gone.
    customer_panel.offer_button.down = 0;
}

void OfferFavorFoodPanel::process() {
    if (visible) {
        // The customer may leave the game while the panel is open; the id then finds no unit and
        // the panel closes itself.
        if (!unit_array.get(customer)) close();
        return;
    }
    // The texture is kept for a while after closing, so a quick reopening need not load it again.
    // While the panel is visible the clock is not looked at, and the next close() restarts it.
    if (close_time == 0 || misc.get_time_ms() - close_time <= kReleaseAfterMs) return;
    if (panel_texture) texture_manager.release(panel_texture);
    panel_texture = nullptr;
    close_time = 0;
}

// While this holds the panel stays open but is not drawn, renders no previews and takes no input,
// so a chooser has the screen to itself and the panel returns when the chooser closes.
bool OfferFavorFoodPanel::blocked() const {
    if (recipe_menu_interface.open_flag || chef_assignment_panel.visible) return true;
    return tutorial.running() && panels().in_game_menu_shown();
}

// ---- previews -------------------------------------------------------------------------------------------------

void OfferFavorFoodPanel::clear_models() {
    // Removes up to two actors from each preview but keeps the actor lists, so the next opening
    // can fill them again.
    for (i32 k = 0; k < kPreviews; ++k)
        if (actors[k]) staff_figure::drop(scenes[k], *actors[k], first_actor[k], second_actor[k]);
}

UnitCustomer* OfferFavorFoodPanel::customer_unit() const {
    // The panel keeps ids and looks the unit up on each use, so a unit that has left gives null
    // here instead of a stale pointer. An id that now belongs to another kind of unit gives null
    // as well.
    Unit* u = customer > 0 ? unit_array.get(customer) : nullptr;
    return u ? u->as_customer() : nullptr;
}

UnitChef* OfferFavorFoodPanel::chef_unit() const {
    Unit* u = chef > 0 ? unit_array.get(chef) : nullptr;
    return u ? u->as_chef() : nullptr;
}

void OfferFavorFoodPanel::load_customer_preview() {
    UnitCustomer* c = customer_unit();
    if (!c || !actors[CUSTOMER_PREVIEW]) return;
    CustomerInfoPanel::build_figure(scenes[CUSTOMER_PREVIEW], *actors[CUSTOMER_PREVIEW], c,
                                    first_actor[CUSTOMER_PREVIEW], second_actor[CUSTOMER_PREVIEW]);
}

// Runs on opening and again from chef_chosen() after each pick.
void OfferFavorFoodPanel::load_chef_preview() {
    if (!actors[CHEF_PREVIEW]) return;
    staff_figure::build(scenes[CHEF_PREVIEW], *actors[CHEF_PREVIEW], staff_figure::figure_of_unit(chef, true), true,
                        first_actor[CHEF_PREVIEW], second_actor[CHEF_PREVIEW]);
}

void OfferFavorFoodPanel::load_dish_preview() {
    UnitCustomer* c = customer_unit();
    // The model comes from the customer's favourite, not from the chosen recipe: the recipe menu
    // lists only recipes of that same dish, so a new pick needs no new model.
    RecipeInfo* info = c ? recipe_res.get_recipe(c->get_favourite_recipe()) : nullptr;
    if (!info || !actors[DISH_PREVIEW]) return;
    staff_figure::drop(scenes[DISH_PREVIEW], *actors[DISH_PREVIEW], first_actor[DISH_PREVIEW],
                       second_actor[DISH_PREVIEW]);
    ActorDef* def = info->get_model(0);
    // add() gives a position in the actor list and get() turns it into the actor; either a missing
    // model or a missing actor ends the preview without food or plate.
    Actor* food = def ? actors[DISH_PREVIEW]->get(actors[DISH_PREVIEW]->add(def)) : nullptr;
    if (!food) return;
    food->set_color_override(0, ColorBGRA{255, 255, 255, 255});
    scenes[DISH_PREVIEW].add_actor(food);
    food->visible = 1;
    first_actor[DISH_PREVIEW] = food;
    // The plate under the food, as the recipe panel shows it.
    ActorDef* plate = info->on_plate ? item_res.food_plate_model() : nullptr;
    Actor* under = plate ? actors[DISH_PREVIEW]->get(actors[DISH_PREVIEW]->add(plate)) : nullptr;
    if (!under) return;
    scenes[DISH_PREVIEW].add_actor(under);
    under->visible = 1;
    // Kept as the second actor so that clear_models() removes the plate together with the food.
    second_actor[DISH_PREVIEW] = under;
}

void OfferFavorFoodPanel::render_previews() {
    if (!visible || blocked()) return;
    for (View* v : views)
        if (v && v->is_valid()) v->render(1);
}

// ---- price and offer ------------------------------------------------------------------------------------------

bool OfferFavorFoodPanel::step_price(float delta) {
    // Whole tenths: the steps never drift off the recipe's own grid.
    const float next = std::round((price + delta) * 100.0f) / 100.0f;
    // The value tested is already rounded to hundredths. A step below zero is refused, not cut off
    // at zero: from 0.30 a step of -0.50 leaves 0.30, while from 0.50 it gives exactly 0.
    if (next < 0.0f) return false;
    price = next;
    return true;
}

// disp() uses this to enable OK, and make_offer() asks again because the chef or customer may have
// gone since the last drawing.
bool OfferFavorFoodPanel::ok_enabled() const { return recipe_array.get(recipe) && chef_unit() && customer_unit(); }

const char* OfferFavorFoodPanel::make_offer() {
    UnitCustomer* c = customer_unit();
    if (!c) return nullptr;
    const i32 g = gender_arg(c);
    // Asked before the other checks, so the guest's refusal is answered even if the recipe, chef
    // or price would not allow an offer.
    if (!c->can_add_repeat_dish(false)) return t_custin_offerfd_9(g);
    if (!ok_enabled() || price <= 0.0f) return nullptr;
    const i32 result = c->try_add_repeat_dish(recipe, price, chef);
    // The menu changes only after the guest has accepted; a refusal leaves it untouched.
    if (result == REPEAT_ACCEPTED) {
        Firm* firm = city_view.current_firm();
        FoodMenu* menu = firm ? firm->get_food_menu() : nullptr;
        if (menu) {
            // A recipe not yet on the menu enters it at the recipe's own price, not the offered
            // one. With a recipe price of 8 and an offer of 6, the guest is asked for 6 while the
            // menu lists 8.
            if (!menu->find_dish(recipe))
                menu->set_dish(recipe, recipe_array.get(recipe)->price, FoodMenuDish::ORIGIN_PANEL, "", 0);
            // The dish is looked up again because set_dish() may just have added it. Its cook is
            // then replaced even if the dish was on the menu before.
            if (FoodMenuDish* dish = menu->get_dish(menu->find_dish(recipe))) {
                dish->cook = chef;
                // The list counts from 1 and is walked from its end, so three entries are added in
                // the order 3, 2, 1.
                for (i32 i = stock.count; i >= 1; --i) dish->add_stock_entry(*static_cast<const i16*>(stock.get(i)));
            }
        }
    }
    return answer_text(result, g);
}

// ---- drawing and input ----------------------------------------------------------------------------------------

i32 OfferFavorFoodPanel::price_width() const {
    // Must use the same font and money format as the price drawn in disp(), or the bar and the
    // raise button would no longer fit the number.
    return font_verdana10_bold_outline.text_width(misc.format_float(price, kMoneyStyle), -1, 0, 0, 1.0f);
}

void OfferFavorFoodPanel::place_price_buttons() {
    // The raise button moves with the price: at a width of 30 the lower button stands at left + 18
    // and the raise button at left + 73.
    const i32 p = price_width();
    lower_button.move(i16(left + 18), i16(top + 187), -1, -1, 0);
    raise_button.move(i16(left + p + 43), i16(top + 187), -1, -1, 0);
}

bool OfferFavorFoodPanel::disp(i32 pass) {
    if (!visible || blocked()) return false;
    // Loaded on the first drawing, and again after process() has released it.
    if (!panel_texture) panel_texture = texture_manager.load("OfferFd", kTextureKind, false, false);
    const i32 x = left, y = top;
    const i32 p = price_width();
    help_system.set_help(x, y, right, bottom, "");
    // Pass 1 draws the background pictures and pass 4 the texts above them, while the buttons are
    // given every pass.
    if (pass == 1) {
        put(x, y, "panel");
        put(x + 16, y + 185, "discBarL");
        // The middle piece is stretched to the width of the price, and the right end is placed
        // just after it.
        put(x + 38, y + 185, "price1px", {.right = i16(x + 38 + p)});
        put(x + p + 39, y + 185, "discBarR");
    }
    UnitCustomer* c = customer_unit();
    if (pass == 4) {
        const i32 g = gender_arg(c);
        font_verdana10_bold_outline.center_text(x + 10, y + 5, x + 175, y + 19, t_custin_offerfd_12(), kWhite, 0, {},
                                                {});
        const struct {
            const char* text;
            i32 dy;
        } kLabels[] = {{t_custin_offerfd_1(g), 38},
                       {t_custin_offerfd_2(g), 80},
                       {t_custin_offerfd_3(), 144},
                       {t_custin_offerfd_4(), 170}};
        for (const auto& l : kLabels) font_verdana_12_bold.put_text(x + 16, y + l.dy, l.text, kBlack, -1, 0, kTint, {});
        font_verdana_12.center_text(x + 16, y + 210, x + 321, y + 225, t_custin_offerfd_5(g), kWhite, 0, {}, {});
        if (c) {
            font_verdana_10.center_text(x + 16, y + 52, x + 221, y + 72, c->get_name(), kBlack, 0, kTint, {});
            if (const RecipeInfo* info = recipe_res.get_recipe(c->get_favourite_recipe()))
                font_verdana_10.center_text(x + 16, y + 93, x + 221, y + 137, info->name, kBlack, 0, kTint, {});
        }
        if (UnitChef* ch = chef_unit())
            font_verdana_10.center_text(x + 16, y + 157, x + 221, y + 171, ch->get_name(), kBlack, 0, kTint, {});
        font_verdana10_bold_outline.center_text(x + 38, y + 187, x + 38 + p, y + 198,
                                                misc.format_float(price, kMoneyStyle), kWhite, 0, {}, {});
    }
    // Set before the buttons are drawn, so OK follows the present recipe, chef and customer.
    ok_button.enabled = u8(ok_enabled());
    for (Button2D* b : {&ok_button, &cancel_button, &recipe_button, &chef_button}) b->disp(pass);
    place_price_buttons();
    lower_button.disp(pass);
    raise_button.disp(pass);
    if (pass == 4) drawn = 1;
    return true;
}

bool OfferFavorFoodPanel::handle_input(bool taken) {
    if (!visible || !drawn || blocked()) return false;
    // Any click, release or press inside the panel counts as a hit, even where there is no button.
    const bool hit = input_device.click_in_area(left, top, right, bottom, 0) ||
                     input_device.release_in_area(left, top, right, bottom, 0) ||
                     input_device.single_press_in_area(left, top, right, bottom, 0);
    // Input already used elsewhere must not press anything here; only whether it fell on the panel
    // is reported.
    if (taken) return hit;
    // The message takes all input while it is shown, also outside the panel. Confirming it closes
    // the whole panel, whether the guest accepted or refused.
    if (message.is_shown()) {
        const i32 r = message.detect();
        if (r == PopUpWin::OK || r == PopUpWin::ENTER_KEY) close();
        return true;
    }
    if (click(*this, OK) || click(*this, CANCEL)) return true;
    // Escape is the panel's: nothing beneath reacts to it.
    if (input_device.event_char == kEscape) return true;
    if (click(*this, RECIPE) || click(*this, CHEF)) return true;
    // The price may have changed since the last drawing, so the buttons are placed again before
    // their areas are tested.
    place_price_buttons();
    if (click(*this, RAISE, kPriceRead) || click(*this, LOWER, kPriceRead)) return true;
    return hit;
}
