#pragma once
// A firm's food menu: the dishes it sells (each a company recipe at a price,
// with the chef assigned to cook it and the stock reserved for it), the
// beverages it sells and two set menus that group some of both. Menus live
// in `food_menu_array` under their 1-based id, which the firm keeps; the
// menu names its firm by occupier id. Every dish, beverage and set keeps
// 120 months of statistics (the last the running month), rolled once a
// month. Changes to a franchise member's menu reach the other members.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

class Firm;
class FoodMenu;
class Recipe;
struct BeverageInfo;

constexpr i32 FOOD_MENU_MONTHS = 120;
constexpr i32 FOOD_MENU_CURRENT = FOOD_MENU_MONTHS - 1;

class FoodMenuDish {
public:
    static constexpr i32 kStockGrow = 10;
    static constexpr i32 kMaxStock = 100;
    // A dish sells for at most this many times its recipe's standard price.
    static constexpr float kMaxPriceFactor = 5.0f;
    // Where the dish came from: a set-menu entry, or the panels.
    enum Origin : u8 { ORIGIN_PANEL = 1, ORIGIN_SET_MENU = 2 };

    FoodMenuDish() { stock.init(i32(sizeof(i16)), kStockGrow, 0); }
    ~FoodMenuDish() { stock.release(); }
    FoodMenuDish(const FoodMenuDish&) = delete;
    FoodMenuDish& operator=(const FoodMenuDish&) = delete;

    Recipe* get_recipe() const;
    FoodMenu* get_menu() const;
    // The price after the menu's discount, cut down to cents.
    float discounted_price() const;
    // Clamped to 0 .. five times the recipe's standard price.
    void set_price(float value);
    // Nothing once 100 entries are held.
    void add_stock_entry(i16 inventory_id);
    void remove_stock_entry(i32 i);
    // 0 outside 1..count.
    i16 get_stock_entry(i32 i) const;
    // A chef's stock going back: that unit's entries, or with the cook (or
    // no unit) every entry and the cook.
    void release_stock(i16 unit_id);

    u8 origin = 0;
    i16 recipe_id = 0;
    i16 menu_id = 0;
    float price = 0;
    char text[1] = {};
    i16 cook = 0;
    i16 rank = 0;
    i32 total_served = 0;
    i16 served[FOOD_MENU_MONTHS] = {};
    u8 food_rating[FOOD_MENU_MONTHS] = {};
    float mean_price[FOOD_MENU_MONTHS] = {};
    DynArray stock;  // i16 inventory entry ids
};

class FoodMenuBeverage {
public:
    // A beverage sells for between these multiples of its standard price.
    static constexpr float kMinPriceFactor = 0.2f, kMaxPriceFactor = 3.0f;

    const BeverageInfo* get_info() const;
    float discounted_price() const;
    void set_price(float value);

    i16 beverage_id = 0;
    i16 menu_id = 0;
    float price = 0;
    i16 served[FOOD_MENU_MONTHS] = {};
    float mean_price[FOOD_MENU_MONTHS] = {};
};

// An entry of a set menu: a dish (by company recipe) or a beverage.
struct FoodMenuSectionItem {
    // Kinds that make an entry a beverage: the beverages' cuisine types.
    static constexpr i16 kSoftDrinkKind = 16, kAlcoholKind = 17;

    i16 id;
    i16 kind;
    FoodMenuBeverage* beverage;
    FoodMenuDish* dish;

    bool is_dish() const { return kind != kSoftDrinkKind && kind != kAlcoholKind; }
};

class FoodMenuSection {
public:
    static constexpr i32 kItemGrow = 10;

    FoodMenuSection() { items.init(i32(sizeof(FoodMenuSectionItem*)), kItemGrow, 0); }
    ~FoodMenuSection() { clear(); }
    FoodMenuSection(const FoodMenuSection&) = delete;
    FoodMenuSection& operator=(const FoodMenuSection&) = delete;

    // The entry's kind when the set may take it, 0 when refused.
    i16 can_add(i16 id, bool is_dish, const Firm* firm) const;
    // The new entry, sorted in by kind; null when refused.
    FoodMenuSectionItem* add_entry(i16 id, bool is_dish, const Firm* firm);
    void remove_entry(i32 i);
    // Position of the entry of that id and kind; 0 when absent.
    i32 find_item(i16 id, i16 kind) const;
    FoodMenuSectionItem* get_item(i32 i) const;
    i32 item_count() const { return items.count; }
    float items_price() const;
    float items_cost() const;
    i32 mean_dish_rating() const;
    void next_month();
    // Every entry freed, without touching the set price.
    void clear();

    float price = 0;
    i16 customers[FOOD_MENU_MONTHS] = {};
    u8 food_rating[FOOD_MENU_MONTHS] = {};
    float mean_bill[FOOD_MENU_MONTHS] = {};
    DynArray items;  // FoodMenuSectionItem*, by kind

private:
    i32 count_kind(i16 kind) const;
};

class FoodMenu {
public:
    static constexpr i32 kListGrow = 10;
    static constexpr i16 kMaxDiscount = 80;
    static constexpr i32 kStyleAChoices = 4, kStyleBChoices = 3;

    FoodMenu() {
        dishes.init(i32(sizeof(FoodMenuDish*)), kListGrow, 0);
        beverages.init(i32(sizeof(FoodMenuBeverage*)), kListGrow, 0);
    }
    ~FoodMenu() { deinit(); }
    FoodMenu(const FoodMenu&) = delete;
    FoodMenu& operator=(const FoodMenu&) = delete;

    void init(i16 firm_id, i32 firm_type);
    void deinit();
    Firm* get_firm() const;
    // Set type 1 or 2; null for any other.
    FoodMenuSection* get_section(i32 set_type);

    // 1-based; null outside the lists. Finders answer positions, 0 absent.
    FoodMenuDish* get_dish(i32 i) const;
    i32 dish_count() const { return dishes.count; }
    i32 find_dish(i16 recipe_id) const;
    i32 find_dish_by_recipe(i16 definition_id) const;
    FoodMenuBeverage* get_beverage(i32 i) const;
    i32 beverage_count() const { return beverages.count; }
    i32 find_beverage(i16 beverage_id) const;

    void set_dish(i16 recipe_id, float price, u8 origin, const char* text, i16 cook);
    // `local` keeps the change to this menu; otherwise the franchise's
    // other members lose the dish too.
    void remove_dish(i32 i, bool local);
    void set_beverage(i16 beverage_id, float price);
    void remove_beverage(i32 i, bool local);
    // 1 when added, 0 when refused.
    i32 add_item(i32 set_type, i16 id, bool is_dish);
    i32 remove_item(i32 set_type, i16 id, i16 kind, bool local);

    i32 count_dishes_exclusive(i32 level) const;
    i32 count_dishes_of_type(i16 cuisine_type) const;
    bool is_empty() const;
    float discounted(float value) const;
    void copy_to_franchise();
    void copy_from(i32 menu_id);
    void rank_dishes();
    void next_month();

    i16 id = 0;
    i16 firm_id = 0;
    i16 discount = 0;
    i16 background = 0;
    i16 style_a = 1, style_b = 1;
    FoodMenuSection set2;
    FoodMenuSection set1;
    DynArray dishes;     // FoodMenuDish*
    DynArray beverages;  // FoodMenuBeverage*

private:
    // The firm's ratings that follow the menu's prices and dishes.
    void update_firm_ratings(bool prices, bool exclusivity);
    // Every other member firm's menu of the firm's franchise.
    template <class F>
    void for_franchise_members(F&& visit);
};

class FoodMenuArray {
public:
    static constexpr i32 kGrowStep = 13;

    FoodMenuArray() { array.init(i32(sizeof(FoodMenu*)), kGrowStep, 0, 0); }
    ~FoodMenuArray() { deinit(); }
    FoodMenuArray(const FoodMenuArray&) = delete;
    FoodMenuArray& operator=(const FoodMenuArray&) = delete;

    void init() {}
    i32 add(i16 firm_id, i32 firm_type);
    void del(i32 id);
    // Null outside 1..size() and for deleted ids.
    FoodMenu* get(i32 id) const;
    i32 size() const { return array.count; }
    void next_month();
    void deinit();

    // The slots themselves, for saved games.
    DynArrayB& slots() { return array; }

private:
    DynArrayB array;
};

extern FoodMenuArray food_menu_array;
