#pragma once
// The supplier panel: which of the player's company's suppliers delivers
// one ingredient of a recipe. The recipe panel opens it on an ingredient
// entry, passes it input first and draws it while it shows. It lists the
// suppliers that sell the ingredient with the product, its quality in stars,
// its price and the share of the company's purchases from that supplier the
// ingredient takes. OK moves the ingredient to the chosen supplier, Reset
// drops the choice at once, Cancel and Close leave things as they were. The
// panel lies in display pixels, centred.
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/slider.h"
#include "interface/panel_layout.h"

class BmpRes;
class GroupBase;
class TextureBase;
struct IngredientEntry;
struct SupplyEntry;

// One listed supplier: its row button and its place in the company's
// supplier list (1-based).
struct SupplierRow {
    Button2D button;
    i16 position;
};

class SupplierPanel : public CentredPanel<599, 335> {
public:
    static constexpr i32 kVisibleRows = 15, kRowHeight = 16;
    static constexpr i32 kRowLeft = 16, kRowRight = 568, kFirstRowY = 67;
    static constexpr i32 kGaugeWidth = 79;

    SupplierPanel() = default;
    ~SupplierPanel() override { clear_rows(); }

    bool init() override;
    bool deinit() override;
    bool detect(u8 key) override;
    bool disp(i32 pass) override;

    // Opens on an ingredient entry (1-based in the ingredient array) of the
    // recipe; the recipe panel passes mode 1.
    void show(i32 mode, i16 recipe, i16 entry);
    void hide();
    void process();

    // The player's company; null when company 1 is no player's.
    static GroupBase* company();
    IngredientEntry* ingredient_entry() const;
    // The supplier of a row and its offer of the entry's ingredient.
    const SupplyEntry* offer_of(const SupplierRow& row) const;
    // How many of the gauge's pixels the row's supplier's purchases of this
    // ingredient take; 0 without a supply record for it.
    i32 gauge_width(const SupplierRow& row) const;
    // The product name shown: the special supplier's for a quality-100 offer
    // when it has one, else the offer's own.
    static const char* product_name(const SupplyEntry& offer);
    // The first row shown (1-based).
    i32 first_row() const;
    // The selected row (1-based), 0 when none.
    i32 selected_row() const;
    SupplierRow* row(i32 n) const { return n >= 1 && n <= row_count ? &rows[n - 1] : nullptr; }

    Button2D reset_button, ok_button, cancel_button, close_button;
    VSlider2D scroll_bar;
    SupplierRow* rows = nullptr;
    i32 row_count = 0;
    i32 mode = 0;
    i16 recipe_id = 0;
    i16 entry_id = 0;
    i16 current_position = 0;
    // Reset: the ingredient's supplier dropped at once.
    void reset_choice();
    // OK: the ingredient moved to the chosen supplier.
    void confirm();

private:
    void build_rows();
    void clear_rows();
    void create_buttons();
    void select_only(i32 n);
    static bool draw_row(Button2D* button, i32 pass);
    static bool draw_scroll_bar(Slider2D* slider, i32 pass);
};

extern SupplierPanel supplier_panel;
extern BmpRes supplier_panel_res;
