#pragma once
// The tips panel: a small window centred on the screen in which the player
// pages through the tips that have come up in this game, sorted into nine
// categories. It opens on the newest unread tip, shows a lit bulb while the
// shown tip is unread and marks it read after a second on screen. A list of
// the other categories that hold tips drops down from the category bar.
//
// The tips themselves come from the game's tips list through `tips_query`,
// which the panel only reads (and whose read flags it sets).
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "game/tutorial/tips.h"
#include "interface/panel_layout.h"

class BmpRes;

// A tip that has come up: its instance id, its tip number in the TIPS
// table, its read flag and the time it came up.
using TipInstance = TipRecord;

// What the panel asks of the game's tips.
class TipsQuery {
public:
    virtual ~TipsQuery() = default;
    // Instances are addressed 1..count; a removed one answers null.
    virtual i32 count() const = 0;
    virtual TipInstance* get(i32 id) = 0;
    // The unread instance that came up last; 0 when none.
    virtual i32 latest_unread() const = 0;
    // A tip's category 1..9 (0 when the tip is unknown), its text and a
    // category's name.
    virtual i32 category_of(i16 tip) const = 0;
    virtual const char* text_of(i16 tip) const = 0;
    virtual const char* category_name(i32 category) const = 0;
};

// Null while no tips list is installed: no tip has come up.
extern TipsQuery* tips_query;

struct TipCategorySlot {
    i16 position = 0;  // 1-based in `tips`, 0 none
    Button2D bar_button;
    DynArray tips;  // i16 instance ids, in the tips list's order
};

class TipsPanel : public CentredPanel<312, 200> {
public:
    static constexpr i32 kCategories = 9;
    static constexpr i32 kRowHeight = 16;
    static constexpr u32 kReadAfterMs = 1000;

    TipsPanel() = default;
    ~TipsPanel() override { clear_categories(); }

    bool init() override;
    bool deinit() override;
    bool detect(u8 key) override;
    bool disp(i32 pass) override;

    void show();
    void hide();
    void process();
    // The open category list, over the other panels.
    void disp_overlay(i32 pass);

    void build_categories();
    void clear_categories();
    // The next (step 1) or previous (-1) category that holds tips, wrapping;
    // -1 when none does.
    i16 step_category(i32 step) const;
    // The next or previous existing tip of the current category, wrapping; 0 when none.
    i16 step_tip(i32 step) const;
    bool holds_tips(i32 category) const;
    // The instance at the current category's position; null when none.
    TipInstance* shown_tip() const;
    TipCategorySlot* current_slot() {
        return category >= 1 && category <= kCategories ? &slots[category - 1] : nullptr;
    }
    const TipCategorySlot* current_slot() const {
        return category >= 1 && category <= kCategories ? &slots[category - 1] : nullptr;
    }

    Button2D ok_button, next_tip_button, prev_tip_button, next_category_button, prev_category_button;
    i16 category = -1;
    u8 category_list_open = 0;
    u8 categories_built = 0;
    i16 other_categories = 0;
    u32 shown_at = 0;
    TipCategorySlot slots[kCategories];

private:
    i16 entry(const TipCategorySlot& slot, i32 position) const;
    bool select_category();
    void disp_category_list(i32 pass);
};

extern TipsPanel tips_panel;
extern BmpRes tips_panel_res;
