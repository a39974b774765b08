#pragma once
// The build wizard's second step: cuisine class, restaurant type, floors and
// building size, with the price and the monthly maintenance. The price it
// computes is the amount the naming step checks against the player's cash
// and the commit charges. The wizard builds independent restaurants only.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/popup_window.h"

class BmpRes;
class Building;
class TextureBase;

class BuildRtIpPanel : public Frame2D {
public:
    static constexpr i32 kCuisineClasses = 6;
    static constexpr i32 kSizes = 3;
    static constexpr i32 kShownTypes = 3;
    static constexpr i32 kTypeGrow = 30;
    static constexpr float kNoSitePrice = 1000000.0f;
    enum SizeIndex : u8 { SIZE_3X3 = 0, SIZE_3X2 = 1, SIZE_4X3 = 2 };

    BuildRtIpPanel() = default;
    ~BuildRtIpPanel() override;

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;

    void show();
    void hide();
    void process();
    void size_from_building();
    void size_from_plot();
    void size_from_founding_site();
    // Fits the size buttons to the width and depth just taken from the site.
    void apply_site_size();
    // Land price and construction cost of the chosen site, stored as the
    // price; 1,000,000 without a site.
    float price(i32 floors, i32 w, i32 d, i32 firm_type);
    float maintenance(i32 floors, i32 w, i32 d, i32 firm_type) const;
    void confirm();
    // Whether the player's company can pay `cost`; the confirm button of
    // this step refuses a price above the cash with a message, where the
    // price shows, rather than after the name has been chosen.
    static bool can_pay(float cost);
    void build_type_list();
    void update_type_buttons();
    // The site the costs are taken from when it is a building: the
    // restaurant being rebuilt, else the plot step's selected building.
    Building* site_building() const;
    i32 type_of_button(i32 n) const;

    TextureBase* texture = nullptr;
    BmpRes* pictures = nullptr;
    u8 rebuild = 0;
    i16 rebuild_firm_id = 0;
    Button2D close_button, confirm_button, cancel_button, back_button, next_button;
    Button2D cuisine_buttons[kCuisineClasses];
    Button2D floor_buttons[2];
    Button2D size_buttons[kSizes];  // in SizeIndex order
    DynArray type_buttons;          // Button2D pointers, owned
    i16 first_type = 1;
    u8 size_index = SIZE_3X3;
    u8 cuisine_class = 2;
    u8 floor_index = 1;
    u8 firm_type = 0;
    float stored_price = 0;
    u8 width = 3;
    u8 depth = 3;
    u32 close_time = 0;
    PopUpWin message_box;  // the refusal of a price above the cash
};

extern BuildRtIpPanel building_resturant_independent_panel;
extern BmpRes building_resturant_independent_res;
