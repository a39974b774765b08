#pragma once
// The exterior upgrade panel: the upgrades (awnings, storeys, roofs) that
// fit one of the player's restaurant buildings, which of them it carries,
// which the player chooses, their total price and the view rating the
// building would reach; it buys them for the restaurant or for its whole
// franchise. A second page lists the player's restaurants to choose
// another. Two small turning 3D views belong to it: the building with its
// upgrades (the chosen ones pulsing in the company colour) and the last
// clicked item alone. The control bar opens it; it lies on the virtual
// 640 x 480 screen.
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/popup_window.h"
#include "engine/ui2d/slider.h"
#include "interface/model_preview.h"

class Actor;
class BmpRes;
class Firm;
class GroupBase;
class TextureBase;
struct FirmUpgradeItemInfo;

struct UpgradeRow {
    Button2D button;
    u8 state;  // UpgradeExteriorPanel::RowState
    i16 item;  // in the upgrade item table
};

struct UpgradeRestaurantRow {
    Button2D button;
    i16 firm_id;  // occupier id
};

class UpgradeExteriorPanel : public Frame2D {
public:
    enum Page : u8 { UPGRADE_PAGE = 0, RESTAURANT_PAGE = 1 };
    enum RowState : u8 { OFFERED = 0, CHOSEN = 1, INSTALLED = 2 };
    // What buy() answers besides the count of items bought.
    enum BuyRefusal : i32 { RESTAURANT_GONE = -1, NOT_ENOUGH_CASH = -2 };

    static constexpr i32 kLeft = 8, kTop = 32, kRight = 638, kBottom = 438;
    static constexpr i32 kUpgradeRows = 5, kRestaurantRows = 11, kRowHeight = 20;
    static constexpr i32 kUpgradeRowsY = 280, kRestaurantRowsY = 116, kRowX = 24, kRowWidth = 580;
    static constexpr u32 kReleaseAfterMs = 10000;
    static constexpr i32 kPopupWidth = 351, kPopupHeight = 100, kPopupChars = 200;
    // The building's view and the item's, on the virtual screen.
    static constexpr i32 kBuildingView[4] = {263, 82, 432, 251};
    static constexpr i32 kItemView[4] = {450, 85, 613, 248};
    // World units from one storey's upgrades to the next's.
    static constexpr float kStoreyHeight = 160.0f;

    UpgradeExteriorPanel() = default;
    ~UpgradeExteriorPanel() override;

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;

    // Shows the panel on the chosen restaurant (page 0) or the list (page 1).
    void open();
    void close();
    void process();

    void build_upgrade_list();
    void build_restaurant_list();
    void update_total_price();
    // The count of items bought, or a BuyRefusal.
    i32 buy();
    // The franchise-wide order: the count of items and, in franchise_cost,
    // their price; bought only with `buy_it`.
    i32 franchise_order(bool buy_it);
    // The restaurant the panel is for; null when the id names none.
    Firm* chosen_firm() const;
    UpgradeRow* row(i32 n) const { return n >= 1 && n <= row_count ? &rows[n - 1] : nullptr; }
    // Whether a chosen row holds an item that supersedes this row's item.
    bool superseded_by_choice(i32 n) const;
    // The first row shown of the page's list.
    i32 first_visible(const VSlider2D& bar) const;

    // ---- the previews
    void reset_building_scene();
    void reset_item_scene();
    void clear_building_preview();
    void clear_item_preview();
    void build_building_preview();
    void build_item_preview();
    void render_previews();
    void disp_overlay(i32 pass);
    // The building's upgrade actors' colour: the chosen ones pulse between
    // the company's colour and white; recoloured only when the pulse moves.
    void pulse(u32 now);
    // The height a shown item of this level stands at.
    static float level_height(i32 level, bool one_storey, i32* g);

    u8 page = UPGRADE_PAGE;
    TextureBase* panel_texture = nullptr;
    BmpRes* pictures = nullptr;
    Button2D close_button, confirm_button, cancel_button, list_button, franchise_button;
    VSlider2D upgrade_bar, restaurant_bar;
    PopUpWin no_money_popup;
    UpgradeRow* rows = nullptr;
    i16 row_count = 0;
    UpgradeRestaurantRow* restaurant_rows = nullptr;
    i16 restaurant_row_count = 0;
    i16 chosen_id = 0;
    i16 list_id = 0;
    float stored_stars = 0.0f;
    i16 selected = 0;
    u8 current_view_rating = 0;
    u8 predicted_view_rating = 0;
    i32 total_price = 0;
    float franchise_cost = 0.0f;
    u8 star_waiver = 0;
    u32 hide_time = 0;

    ModelPreview building_preview, item_preview;
    // The building's upgrade actors first, in the table's order, with the
    // item each shows; the lobby door after them.
    i32 upgrade_actor_count = 0;
    i16 actor_items[ModelPreview::kMaxActors] = {};
    Actor* door_actor = nullptr;
    Actor* item_actor = nullptr;
    u32 last_pulse = 0;

private:
    void free_rows();
    void free_restaurant_rows();
    void create_buttons();
    void show_no_money();
    void place_views();
    bool click_upgrade_row(i32 n);
    bool choose_restaurant(i16 firm_id);
    void disp_upgrade_page(const Firm& firm, i32 pass);
    void disp_item_panel(i32 pass);
    void disp_restaurant_page(i32 pass);
    void recolour(Actor* actor, u32 colour) const;
    static bool draw_bar(Slider2D* bar, i32 pass);
};

extern UpgradeExteriorPanel upgrade_exterior_panel;
extern BmpRes upgrade_exterior_panel_res;
