#pragma once
// The offer-a-dish panel: the player offers the customer chosen on the
// customer panel its favourite dish, cooked by a chef of the restaurant,
// at a price of the player's choosing. The customer, the dish and the chef
// show as three small live 3D previews. OK makes the offer; the customer
// accepts or refuses with a reason shown in a message, and an accepted
// dish goes on the restaurant's menu with that chef and the stock chosen
// through the chef assignment panel.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/scene/scene.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/popup_window.h"
#include "interface/staff/chef_assignment_panel.h"

class Actor;
class ActorList;
class BmpRes;
class TextureBase;
class UnitChef;
class UnitCustomer;
class View;

class OfferFavorFoodPanel : public Frame2D {
public:
    static constexpr i32 kWidth = 344, kHeight = 272;
    static constexpr u32 kReleaseAfterMs = 10000;
    static constexpr float kPriceStep = 0.2f, kPriceBigStep = 1.0f;
    static constexpr i32 kMessageRoom = 200;
    enum Preview : i32 { CUSTOMER_PREVIEW = 0, DISH_PREVIEW = 1, CHEF_PREVIEW = 2, kPreviews = 3 };

    OfferFavorFoodPanel() { stock.init(i32(sizeof(i16)), 10, 0); }
    ~OfferFavorFoodPanel() override { stock.release(); }

    bool init() override;
    bool deinit() override;
    // The panel's input comes through handle_input.
    bool detect(u8) override { return false; }
    bool disp(i32 pass) override;

    // Opens on the customer panel's selected customer.
    void open();
    void close();
    bool handle_input(bool taken);
    void process();
    void render_previews();
    // The chef preview again, for the chef now held.
    void load_chef_preview();
    // Blocked while the chef assignment panel (or a tutorial's option menu) covers it.
    bool blocked() const;

    // ---- steps the buttons take ------------------------------------------------------------------------------
    // One step of the price; false when it would go below 0.
    bool step_price(float delta);
    // OK: the offer and its answer in the message; the answer's text.
    const char* make_offer();
    bool ok_enabled() const;
    UnitCustomer* customer_unit() const;
    UnitChef* chef_unit() const;

    TextureBase* panel_texture = nullptr;
    BmpRes* pictures = nullptr;
    Button2D ok_button, cancel_button, recipe_button, chef_button, raise_button, lower_button;
    PopUpWin message;
    u32 close_time = 0;
    float price = 0;
    i16 recipe = 0;    // company recipe
    i16 chef = 0;      // unit id
    i16 customer = 0;  // unit id
    Scene scenes[kPreviews]{};
    View* views[kPreviews] = {};
    ActorList* actors[kPreviews] = {};
    // Body and head, or food and plate.
    Actor* first_actor[kPreviews] = {};
    Actor* second_actor[kPreviews] = {};
    DynArray stock;  // i16 inventory entry ids reserved for the dish
    FavourFoodChoice choice;

private:
    void reset_lights();
    void clear_models();
    void load_customer_preview();
    void load_dish_preview();
    i32 price_width() const;
    void place_price_buttons();
};

extern OfferFavorFoodPanel offer_favor_food_panel;
extern BmpRes offer_favor_food_panel_res;
