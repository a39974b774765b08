#pragma once
// The beverage panel: every beverage of the game in two ticked lists (soft
// drinks and alcoholic drinks, by name), with its cost and selling price.
// It edits the menu the food-menu book has open: its beverage list (any
// number up to each kind's limit per menu, alcohol only with the
// restaurant's licence, which the panel offers for sale), or the one
// beverage of a set menu. On OK it commits and the book lays out anew.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/popup_window.h"
#include "interface/panel_layout.h"

class BmpRes;
class Firm;
class FoodMenu;
class TextureBase;

class BeveragePanel : public CentredPanel<263, 260> {
public:
    static constexpr i32 kRowStep = 14, kFirstRow = 54;
    static constexpr i32 kPopupW = 300, kPopupH = 150, kPopupChars = 200;
    static constexpr i16 kSoftType = 16, kAlcoholType = 17;
    enum Target : u8 { BEVERAGE_LIST = 0, SET1 = 1, SET2 = 2 };

    BeveragePanel() = default;
    ~BeveragePanel() override { free_rows(); }

    bool init() override;
    bool deinit() override;
    bool detect(u8 taken) override;
    bool disp(i32 pass) override;

    void open();
    void close();
    void process();
    // Commits the ticks to the menu, closes and has the book laid out anew.
    void apply();
    void update_help();
    // The licence and limit pop-ups, over the other panels.
    void disp_popups(i32 pass);
    static int compare_names(const void* a, const void* b);
    static bool draw_row(Button2D* row, i32 pass);

    // The rows of a beverage type (16 or 17).
    DynArray& rows(i16 type) { return type == kAlcoholType ? rows_17 : rows_16; }
    Button2D* row(const DynArray& list, i32 i) const {
        return i >= 1 && i <= list.count ? *static_cast<Button2D* const*>(list.get(i)) : nullptr;
    }
    static i16 beverage_of(const Button2D& b) { return b.id; }
    FoodMenu* edited_menu() const;
    static float licence_price();

    Button2D ok_button, cancel_button, close_button;
    DynArray rows_16, rows_17;  // Button2D*, the row's beverage id in its widget id
    PopUpWin licence_popup, limit_popup;
    u8 target = BEVERAGE_LIST;
    // OK: the ticks checked against the limits and the licence, then committed.
    void ok_pressed();

private:
    void free_rows();
    void apply_list(Firm& firm, FoodMenu& menu);
    void apply_set(FoodMenu& menu);
    void show_popup(PopUpWin& popup, const char* text);
    bool detect_rows();
};

extern BeveragePanel beverage_panel;
extern BmpRes beverage_panel_res;
