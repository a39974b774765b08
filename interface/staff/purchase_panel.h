#pragma once
// The ingredient purchase panel: a seller's ingredient records with their
// names, quality stars, unit prices and the amounts the player chooses,
// five rows at a time, with the total. Buy charges the player's company
// and puts the ingredients into the buying chef's inventory, merging each
// with a record of the same ingredient and quality. A place's event script
// opens it on the unit that sells; the buyer is the chef the city view,
// the adventure panel or a script names.
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/popup_window.h"
#include "engine/ui2d/slider.h"
#include "interface/model_preview.h"

class Actor;
class BmpRes;
class TextureBase;
struct InventoryEntry;

struct BuyIngredEntry {
    Button2D select_button;
    Button2D up_button;
    Button2D down_button;
    Button2D check_button;
    i16 record;  // the seller's inventory entry; 0 or a gone one: not listed
    i32 amount;  // in the ingredient's base unit, never below 0
};

class BuyIngredPanel : public Frame2D {
public:
    static constexpr i32 kWidth = 292, kHeight = 280;
    static constexpr i32 kVisibleRows = 5, kRowHeight = 36;
    static constexpr i32 kPopupChars = 200;
    static constexpr u32 kReleaseAfterMs = 10000;
    static constexpr i32 kMaxInventory = 100;
    static constexpr i32 kPreviewSize = 300;
    // The fitted model's height over the preview's 280 pixels.
    static constexpr float kPreviewBase = 280.0f, kPreviewRatio = 0.7f;
    static constexpr float kPreviewFarthest = 100.0f, kPreviewClosest = 24.0f, kPreviewTargetZ = 2.0f;
    static constexpr float kSpinPerTick = -0.01f;

    BuyIngredPanel() = default;
    ~BuyIngredPanel() override { free_entries(); }

    bool init() override;
    bool deinit() override;
    bool detect(u8 key) override;
    bool disp(i32 pass) override;

    void show(i16 seller);
    void set_buyer(i16 unit) { buyer_unit = unit; }
    void close();
    void process();

    void rebuild_list();
    // The amount rules of a row.
    void more(BuyIngredEntry& e) const;
    void less(BuyIngredEntry& e) const;
    void check(BuyIngredEntry& e, bool on) const;
    // The sum of the amounts at their unit prices rounded to cents.
    float compute_total() const;
    // Whether Buy is offered: something chosen and a chef to buy for.
    bool can_buy() const;
    // The purchase; false (with the error pop-up shown) when refused.
    bool buy();
    // "1 KG" for 1,500 of an ingredient counted in grams.
    static void amount_text(char* out, size_t size, i32 ingredient, i32 amount);
    static void price_text(char* out, size_t size, const InventoryEntry& record);
    InventoryEntry* record_of(const BuyIngredEntry& e) const;
    // The first visible entry (0-based).
    i32 first_visible() const;

    // The zoom: the selected ingredient's model alone in the preview's
    // scene, centred and fitted, in a pop-up over the panel.
    void open_preview();
    void build_preview();
    void clear_preview();
    // The zoom's pop-up over every panel, the model rendered over it after
    // the last pass.
    void disp_popup(i32 pass);
    // Renders the preview over the flushed panels while its pop-up is up
    // and no message covers it.
    void disp_preview();
    bool preview_shown() const;

    TextureBase* panel_texture = nullptr;
    BmpRes* pictures = nullptr;
    Button2D close_button, buy_button, cancel_button, more_button, less_button, zoom_button, recipe_button;
    VSlider2D scroll_bar;
    PopUpWin preview_popup, done_popup, error_popup;
    ModelPreview preview;
    Actor* ingredient_actor = nullptr;
    BuyIngredEntry* entries = nullptr;
    i16 selected_entry = 0;
    i16 entry_count = 0;
    i16 listed_records = -1;  // the seller's record count at the last rebuild
    i16 seller_unit = 0;
    float total_cost = 0.0f;
    u32 hide_time = 0;
    i16 buyer_unit = 0;

private:
    void free_entries();
    void create_fixed_buttons();
    void draw_row(BuyIngredEntry& e, i32 index, i32 r, i32 pass);
    static bool draw_scroll_bar(Slider2D* slider, i32 pass);
};

extern BuyIngredPanel buy_ingredients_panel;
extern BmpRes buy_ingredients_panel_res;
