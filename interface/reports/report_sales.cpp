// The reports page's sales tab: what the scope's restaurants sold in the
// period, dish by dish under their cuisine types, beverage by beverage under
// their kinds, and the two set menus, with quality stars, quantity, average
// price, unit and total profit, group totals and a page total of profit.
//
// The rows are built when the page opens, when an arrow changes the period
// and when the hub's scope changes, sorted by what they sold then; every
// frame only looks the rows' items up and reads their histories again. For
// the whole company or a franchise one row stands for an item of every
// restaurant of the scope that serves it, its quantity summed and its price
// and rating averaged over the restaurants that sold it.
#include <algorithm>

#include "engine/app/help_system.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/business/franchise.h"
#include "game/business/group.h"
#include "game/city/occupier_array.h"
#include "game/flow/game.h"
#include "game/res/beverage_res.h"
#include "game/res/recipe_res.h"
#include "generated/texts/t_basic.h"
#include "interface/panel_layout.h"
#include "interface/reports/report_panel.h"
#include "interface/reports/report_report.h"
#include "interface/menus/recipe_menu.h"

namespace {

constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr DrawModes kTint = {2, 0, 0};
// Twelve lines of 16 pixels starting at 136 end at 328, clear of the page total's box, which
// starts at 344. The column titles fill 112 to 136, so changing either value means checking both
// neighbours.
constexpr i32 kLineHeight = 16, kFirstLineY = 136;
// These kinds double as indexes into `sales_groups` and are compared directly with a beverage's
// `cuisine_type`, so the group numbers and the beverage data must agree.
constexpr i32 kSoftDrinks = FoodMenuSectionItem::kSoftDrinkKind, kAlcohol = FoodMenuSectionItem::kAlcoholKind;
constexpr i32 kMoneyStyle = 2, kCountStyle = 1;
constexpr const char* kDark = "srepoDa";
constexpr const char* kLight = "srepoLi";
// A sales line's button, in dark and light stripes; the list lays the lines
// out as it scrolls.
constexpr PanelButtonRow<ReportReport> kSalesRows[2] = {
    {nullptr, {kDark, kDark, kDark}, 80, 0, nullptr, nullptr, nullptr},
    {nullptr, {kLight, kLight, kLight}, 80, 0, nullptr, nullptr, nullptr},
};

// The table's columns, relative to the page's origin.
struct SalesColumn {
    // Each column's `x2` is the next one's `x1`. The pair bounds both the help area over the
    // titles and the span in which a figure is centred.
    i32 x1, x2;
    const char* help;
};
// The enumerators index `kColumns`, so both must keep the same order.
enum Column { NAME_COLUMN, QUALITY_COLUMN, QUANTITY_COLUMN, PRICE_COLUMN, UNIT_COLUMN, TOTAL_COLUMN, COLUMNS };
constexpr SalesColumn kColumns[COLUMNS] = {
    {80, 248, "RSRName"},   {248, 336, "RSRQual"}, {336, 383, "RSRQuan"},
    {383, 457, "RSRPrice"}, {457, 519, "RSRPro"},  {519, 592, "RSRTPro"},
};
constexpr i32 kNameX = 88, kNameRight = 238, kStarsX = 253;

i32 X() { return ReportPanel::origin_x(); }
i32 Y() { return ReportPanel::origin_y(); }

// `i` is the 1-based company index. A missing company or an index out of range gives null before
// any id is read, so callers can pass a stale index.
Firm* company_firm(const Group* company, i32 i) {
    return company && i >= 1 && i <= company->firm_count() ? occupier_array.get_firm(company->get_firm_id(i)) : nullptr;
}

bool is_beverage_group(i32 g) { return g == kSoftDrinks || g == kAlcohol; }
// The upper bound comes from the recipe table, not from a constant, so groups between the last
// cuisine type and the beverage kinds count as neither dish nor beverage.
bool is_dish_group(i32 g) { return g >= 1 && g <= RecipeRes::available_cuisine_types(); }

// The result is comparable only with `RecipeRes::cuisine_type_group(g)`. A restaurant's dishes are
// listed and summed just under the types for which the two are equal.
i32 firm_cuisine_group(const Firm& f) { return RecipeRes::cuisine_class_group(f.cuisine_class); }

// Tolerates a null dish and a recipe that no longer exists. Both give null, which callers take as
// "leave this dish out".
const RecipeInfo* dish_definition(const FoodMenuDish* d) {
    const Recipe* r = d ? recipe_array.get(d->recipe_id) : nullptr;
    return r ? r->get_definition() : nullptr;
}

// The stored bytes are reread as signed values because `period_rating` takes an `i8` history.
// Nothing is copied, so the pointer lives only as long as the menu entry.
const i8* ratings(const u8* history) { return reinterpret_cast<const i8*>(history); }

// The scope's restaurants for the scope-wide figures: the franchise's
// members or the company's restaurants; missing ones are skipped.
template <class Visit>
void for_scope_firms(const Group* company, Visit visit) {
    // With the scope on one restaurant neither branch runs and nothing is visited, so sums stay
    // zero. That scope reads the restaurant's own histories instead.
    const ReportPanel& hub = report_panel;
    if (hub.scope == ReportPanel::FRANCHISE) {
        if (const Franchise* fr = franchise_array.get(hub.franchise_index))
            for (i32 i = 1; i <= fr->member_count(); ++i)
                if (Firm* f = fr->get_firm(i)) visit(*f);
    } else if (hub.scope == ReportPanel::COMPANY) {
        for (i32 i = 1; company && i <= company->firm_count(); ++i)
            if (Firm* f = company_firm(company, i)) visit(*f);
    }
}

// The array holds pointers, so each argument is a pointer to a `SalesRow*`. Larger orders come
// first, and comparing instead of subtracting cannot overflow. Equal quantities return 0, which
// leaves their order to the sort.
int compare_sales_order(const void* a, const void* b) {
    const SalesRow* x = *static_cast<SalesRow* const*>(a);
    const SalesRow* y = *static_cast<SalesRow* const*>(b);
    return x->order < y->order ? 1 : x->order > y->order ? -1 : 0;
}

}  // namespace

// An item's figures summed over the scope: quantity, the sum of the
// restaurants' average prices and ratings, and how many restaurants sold it.
struct ReportReport::ScopeSales {
    // `price` and `rating` are sums over restaurants, not averages. They mean something only once
    // divided by `sellers`, which may be 0.
    i32 quantity = 0;
    float price = 0, rating = 0;
    i32 sellers = 0;
};

// Sweeps the whole scope for one item. It serves the sort order while the list is built and the
// single-figure queries; drawing uses `sum_scope_sales`, which handles all rows in one sweep. The
// two must keep the same rules for what counts.
ReportReport::ScopeSales ReportReport::scope_sales(i16 item, i32 g, const PeriodWindow& w) const {
    ScopeSales s;
    if (report_panel.scope == ReportPanel::RESTAURANT) return s;
    if (g == kSetMenuGroup && item != 1 && item != 2) return s;
    const bool dish = is_dish_group(g), beverage = is_beverage_group(g);
    if (!dish && !beverage && g != kSetMenuGroup) return s;
    // The type is turned into its group once, ahead of the sweep, so each restaurant needs just
    // one comparison.
    const i32 group = dish ? RecipeRes::cuisine_type_group(g) : 0;
    for_scope_firms(company, [&](Firm& f) {
        FoodMenu* menu = f.get_food_menu();
        // A restaurant whose cuisine group differs from the type's is passed over even if its menu
        // has the recipe, which matches how `add_sales_rows` assigns dishes to groups.
        if (!menu || (dish && firm_cuisine_group(f) != group)) return;
        i32 q = 0;
        if (dish) {
            const FoodMenuDish* d = menu->get_dish(menu->find_dish(item));
            if (!d) return;
            q = period_quantity(d->served, w);
            s.price += period_value(d->mean_price, true, true, w);
            s.rating += period_rating(ratings(d->food_rating), true, false, w);
        } else if (beverage) {
            const FoodMenuBeverage* b = menu->get_beverage(menu->find_beverage(item));
            if (!b) return;
            q = period_quantity(b->served, w);
            // Beverages have no rating history here, so their rating sum stays 0 and the table
            // shows N/A in place of stars.
            s.price += period_value(b->mean_price, true, true, w);
        } else {
            const FoodMenuSection* m = menu->get_section(item);
            if (!m) return;
            q = period_quantity(m->customers, w);
            s.price += period_value(m->mean_bill, true, true, w);
            s.rating += period_rating(ratings(m->food_rating), true, false, w);
        }
        s.quantity += q;
        // Adds 1 only when something was sold. Three restaurants selling 10, 0 and 30 give a
        // quantity of 40 and 2 sellers, so the averages are divided by 2.
        s.sellers += q != 0;
    });
    return s;
}

// Must run before `sales_figures` in each frame of a company or franchise scope, because that
// method reads `row.scope` without checking that it is current.
void ReportReport::sum_scope_sales(const PeriodWindow& w) {
    // Clearing also sets each row's `scope.firm` to 0. Restaurants are numbered from 1, so 0 means
    // that none has added to the row yet.
    for (i32 g = 1; g <= kSalesGroups; ++g)
        for (i32 k = 1; k <= sales_groups[g].rows.count; ++k) sales_row(g, k)->scope = {};
    const i32 types = RecipeRes::available_cuisine_types();
    i32 firm_number = 0;
    // The same sums as scope_sales, in the same order of restaurants, but
    // each menu is read once for all rows; a restaurant adds its first
    // entry of an item, the one a lookup by item finds.
    for_scope_firms(company, [&](Firm& f) {
        // Counted before the menu check, so the number is unique to each visited restaurant. It is
        // a position in this sweep, not a company index.
        ++firm_number;
        FoodMenu* menu = f.get_food_menu();
        if (!menu) return;
        // Stamping the row with the restaurant's number is what stops a second menu entry of the
        // same item from adding again.
        auto add = [firm_number](SalesRow& r, i32 q, float price, float rating) {
            r.scope.firm = firm_number;
            r.scope.quantity += q;
            r.scope.price += price;
            r.scope.rating += rating;
            r.scope.sellers += q != 0;
        };
        // A group's rows as one array: the inner loops run for every item
        // of every restaurant.
        auto rows_of = [this](i32 g, i32* n) {
            // `DynArray` counts from 1, so the address of element 1 is the start of the pointer
            // array, which the loops then index from 0. An empty group gives null with a count of
            // 0, and the loops never touch it.
            const DynArray& rows = sales_groups[g].rows;
            *n = rows.count;
            return rows.count ? static_cast<SalesRow* const*>(rows.get(1)) : nullptr;
        };
        const i32 group = firm_cuisine_group(f);
        // The cuisine types of the restaurant's group, found once for all its dishes.
        i32 first_type = types + 1, last_type = 0;
        // Narrows the search to the span between the first and last type that belong to the
        // restaurant's group and have rows. If there are none, the starting values `types + 1` and
        // 0 make the span empty and the dish loop does no row work.
        for (i32 g = 1; g <= types; ++g)
            if (RecipeRes::cuisine_type_group(g) == group && sales_groups[g].rows.count > 0) {
                first_type = std::min(first_type, g);
                last_type = g;
            }
        const i32 dish_count = menu->dish_count(), beverage_count = menu->beverage_count();
        auto* const* dishes = dish_count ? static_cast<FoodMenuDish* const*>(menu->dishes.get(1)) : nullptr;
        auto* const* beverages =
            beverage_count ? static_cast<FoodMenuBeverage* const*>(menu->beverages.get(1)) : nullptr;
        for (i32 j = 0; j < dish_count; ++j) {
            const FoodMenuDish* d = dishes[j];
            // A dish can have rows under several cuisine types. Its histories are read at the
            // first match and reused for the others, and a dish without a row costs no history
            // read.
            bool read = false;
            i32 q = 0;
            float price = 0, rating = 0;
            for (i32 g = first_type; g <= last_type; ++g) {
                // The span may contain types of other groups. If the group owns types 1 and 4,
                // types 2 and 3 lie between them and have to be skipped here.
                if (RecipeRes::cuisine_type_group(g) != group) continue;
                i32 n = 0;
                SalesRow* const* rows = rows_of(g, &n);
                for (i32 k = 0; k < n; ++k) {
                    SalesRow& r = *rows[k];
                    if (r.item != d->recipe_id || r.scope.firm == firm_number) continue;
                    if (!read) {
                        q = period_quantity(d->served, w);
                        price = period_value(d->mean_price, true, true, w);
                        rating = period_rating(ratings(d->food_rating), true, false, w);
                        read = true;
                    }
                    add(r, q, price, rating);
                }
            }
        }
        for (i32 j = 0; j < beverage_count; ++j) {
            const FoodMenuBeverage* b = beverages[j];
            for (i32 g : {kSoftDrinks, kAlcohol}) {
                i32 n = 0;
                SalesRow* const* rows = rows_of(g, &n);
                for (i32 k = 0; k < n; ++k) {
                    SalesRow& r = *rows[k];
                    // The same one-entry-per-restaurant rule as for dishes, applied by beverage
                    // id.
                    if (r.item != b->beverage_id || r.scope.firm == firm_number) continue;
                    add(r, period_quantity(b->served, w), period_value(b->mean_price, true, true, w), 0.0f);
                }
            }
        }
        i32 n = 0;
        SalesRow* const* sets = rows_of(kSetMenuGroup, &n);
        for (i32 k = 0; k < n; ++k) {
            SalesRow& r = *sets[k];
            // For set menus `item` is the section number, 1 or 2. Any other value yields no
            // section and adds nothing.
            const FoodMenuSection* m = r.item == 1 || r.item == 2 ? menu->get_section(r.item) : nullptr;
            if (m)
                add(r, period_quantity(m->customers, w), period_value(m->mean_bill, true, true, w),
                    period_rating(ratings(m->food_rating), true, false, w));
        }
    });
}

// Finds the period window and sweeps the scope again on every call, as do the price and rating
// queries below, so none of them suits a per-row loop.
i32 ReportReport::scope_quantity(i16 item, i32 g) const { return scope_sales(item, g, period_window()).quantity; }

float ReportReport::scope_price(i16 item, i32 g) const {
    const ScopeSales s = scope_sales(item, g, period_window());
    // With no sellers the result is 0 rather than a division by zero.
    return s.sellers > 0 ? s.price / float(s.sellers) : 0.0f;
}

float ReportReport::scope_rating(i16 item, i32 g) const {
    const ScopeSales s = scope_sales(item, g, period_window());
    return s.sellers > 0 ? s.rating / float(s.sellers) : 0.0f;
}

// ---- the list ---------------------------------------------------------------------------------------------

SalesRow* ReportReport::sales_row(i32 g, i32 k) const {
    // Both indexes count from 1. Group 0 exists in the array but is unused, so it is refused along
    // with anything past the last group.
    if (g < 1 || g > kSalesGroups) return nullptr;
    void* slot = sales_groups[g].rows.get(k);
    return slot ? *static_cast<SalesRow**>(slot) : nullptr;
}

// The rows are owned through the pointers in each group. The button is shut down before its row is
// deleted, and any `SalesRow*` held from before this call is dangling afterwards.
void ReportReport::free_sales_rows() {
    for (SalesGroup& group : sales_groups) {
        for (i32 k = 1; k <= group.rows.count; ++k) {
            SalesRow* r = *static_cast<SalesRow**>(group.rows.get(k));
            r->button.deinit();
            mem_delete(r);
        }
        group.rows.clear(true);
        group.header_line = group.total_line = -1;
    }
}

// With `merge` an item gets one row per group for the whole scope, and the first restaurant found
// serving it supplies `entry` and `restaurant`. Later lookups of name and unit cost go through
// that restaurant. Without `merge` every menu entry gets its own row.
void ReportReport::add_sales_rows(Firm& f, i16 franchise, i16 index, bool merge) {
    FoodMenu* menu = f.get_food_menu();
    if (!menu) return;
    auto listed = [this](i32 g, i16 item) {
        for (i32 k = 1; k <= sales_groups[g].rows.count; ++k)
            if (sales_row(g, k)->item == item) return true;
        return false;
    };
    auto add = [&](i32 g, i16 entry, i16 item, i32 order) {
        SalesRow* r = mem_new<SalesRow>();
        r->entry = entry;
        r->franchise = franchise;
        r->restaurant = index;
        r->item = item;
        r->order = order;
        // `append` is given the address of the pointer, since the array's elements are
        // `SalesRow*`, not rows.
        sales_groups[g].rows.append(&r);
    };
    const i32 types = RecipeRes::available_cuisine_types(), group = firm_cuisine_group(f);
    const PeriodWindow w = period_window();
    // `j` is stored as the row's `entry`, a position in the menu, so it holds only while the menu
    // keeps its order. A dish without a recipe definition gets no row.
    for (i32 j = 1; j <= menu->dish_count(); ++j) {
        const FoodMenuDish* d = menu->get_dish(j);
        const RecipeInfo* info = dish_definition(d);
        if (!info) continue;
        // A dish belonging to several cuisine types gets a row under each. When merging, the
        // duplicate check is made per group, so a listing under one type does not block another.
        for (i32 g = 1; g <= types; ++g)
            if (RecipeRes::cuisine_type_group(g) == group && info->find_cuisine_type(i16(g)) != 0 &&
                !(merge && listed(g, d->recipe_id)))
                add(g, i16(j), d->recipe_id,
                    merge ? scope_sales(d->recipe_id, g, w).quantity : period_quantity(d->served, w));
    }
    for (i32 g : {kSoftDrinks, kAlcohol}) {
        for (i32 j = 1; j <= menu->beverage_count(); ++j) {
            const FoodMenuBeverage* b = menu->get_beverage(j);
            const BeverageInfo* info = beverage_res.get(b->beverage_id);
            // The beverage's kind picks the group, so each beverage ends up under at most one of
            // the two.
            if (!info || info->cuisine_type != g || (merge && listed(g, b->beverage_id))) continue;
            add(g, i16(j), b->beverage_id,
                merge ? scope_sales(b->beverage_id, g, w).quantity : period_quantity(b->served, w));
        }
    }
    // Beyond the first restaurant the set-menu rows would add nothing: the
    // scope's two rows already stand for every restaurant's sets.
    if (!merge || sales_groups[kSetMenuGroup].rows.count == 0) {
        // Set-menu rows have entry 0 and order 0: they are found by their number, and their group
        // is never sorted.
        add(kSetMenuGroup, 0, 1, 0);
        add(kSetMenuGroup, 0, 2, 0);
    }
}

// Sorting comes before the buttons are made because the stripe follows the row's position. Set
// menus stay unsorted since `sales_figures` uses the row position as the section number, so row 1
// must remain set menu 1.
void ReportReport::finish_sales_groups() {
    const i32 ox = X();
    for (i32 g = 1; g <= kSalesGroups; ++g) {
        SalesGroup& group = sales_groups[g];
        if (g != kSetMenuGroup) group.rows.sort(compare_sales_order);
        for (i32 k = 1; k <= group.rows.count; ++k) {
            SalesRow& r = *sales_row(g, k);
            create_button_from_row(r.button, kSalesRows[k % 2 ? 0 : 1], pictures, {ox, 0});
            r.light = u8(k % 2 == 0);
        }
    }
    // No real line count equals -1, so the next text pass is sure to set the slider's range again.
    sales_slider_lines = -1;
}

// Rows remember positions that depend on the scope, so this has to run again whenever the scope
// changes. An empty scope still goes through `finish_sales_groups`, leaving empty groups.
void ReportReport::build_sales_list() {
    free_sales_rows();
    ReportPanel& hub = report_panel;
    if (hub.scope == ReportPanel::RESTAURANT) {
        const i32 n = company ? company->firm_count() : 0;
        // The hub's own index is corrected, not a copy. With 5 restaurants left and an index of 7,
        // the hub moves to restaurant 5.
        if (n > 0 && hub.firm_index > n) hub.firm_index = i16(n);
        if (Firm* f = n > 0 ? company_firm(company, hub.firm_index) : nullptr)
            add_sales_rows(*f, 0, hub.firm_index, false);
    } else if (hub.scope == ReportPanel::FRANCHISE) {
        const Franchise* fr = franchise_array.get(hub.franchise_index);
        // `l` is the member's index within the franchise, whereas the company branch stores the
        // company index. `sales_row_firm` makes the same distinction when it resolves a row.
        for (i32 l = 1; fr && l <= fr->member_count(); ++l)
            if (Firm* f = fr->get_firm(l)) add_sales_rows(*f, hub.franchise_index, i16(l), true);
    } else {
        for (i32 l = 1; company && l <= company->firm_count(); ++l)
            if (Firm* f = company_firm(company, l)) add_sales_rows(*f, 0, i16(l), true);
    }
    finish_sales_groups();
}

// Resolves the restaurant afresh each time instead of keeping a pointer, so one that has gone
// gives null. For a single restaurant the hub's current index is used and the row's is ignored.
Firm* ReportReport::sales_row_firm(const SalesRow& row) const {
    switch (report_panel.scope) {
    case ReportPanel::COMPANY: return company_firm(company, row.restaurant);
    case ReportPanel::FRANCHISE: {
        const Franchise* fr = franchise_array.get(row.franchise);
        return fr ? fr->get_firm(row.restaurant) : nullptr;
    }
    default: return company_firm(company, report_panel.firm_index);
    }
}

// Name and unit cost come from the row's own restaurant in every scope, while quantity, price and
// rating come from the scope sums when the scope is wide. `found` stays false if the menu or item
// cannot be reached, and the caller then drops the row.
SalesFigures ReportReport::sales_figures(i32 g, i32 k, const SalesRow& row) const {
    SalesFigures out;
    const Firm* f = sales_row_firm(row);
    FoodMenu* menu = f ? f->get_food_menu() : nullptr;
    if (!menu) return out;
    const bool wide = report_panel.scope != ReportPanel::RESTAURANT;
    const PeriodWindow w = period_window();
    // Over a scope the figures are this frame's sums (sum_scope_sales).
    const SalesRow::ScopeSum& s = row.scope;
    if (g == kSetMenuGroup) {
        const FoodMenuSection* m = menu->get_section(k);
        // Set before the section is checked, so a missing section reports a found row with
        // quantity 0, which the picture pass leaves out like any unsold item.
        out.found = true;
        if (!m) return out;  // scope-wide rows beyond the two sets sell nothing
        out.name = k == 1 ? t_basic_report_178() : t_basic_report_179();
        out.quantity = wide ? s.quantity : period_quantity(m->customers, w);
        out.price = wide ? s.price : period_value(m->mean_bill, true, true, w);
        out.rating = wide ? s.rating : period_rating(ratings(m->food_rating), true, false, w);
        out.cost = m->items_cost();
    } else if (is_dish_group(g)) {
        const FoodMenuDish* d = menu->get_dish(row.entry);
        const Recipe* recipe = d ? recipe_array.get(d->recipe_id) : nullptr;
        const RecipeInfo* info = recipe ? recipe->get_definition() : nullptr;
        if (!info) return out;
        out.found = true;
        out.name = info->name;
        out.quantity = wide ? s.quantity : period_quantity(d->served, w);
        out.price = wide ? s.price : period_value(d->mean_price, true, true, w);
        out.rating = wide ? s.rating : period_rating(ratings(d->food_rating), true, true, w);
        out.cost = recipe->ingredient_cost();
    } else {
        const FoodMenuBeverage* b = menu->get_beverage(row.entry);
        const BeverageInfo* info = b ? beverage_res.get(b->beverage_id) : nullptr;
        if (!info) return out;
        out.found = true;
        out.beverage = true;
        out.name = info->name;
        out.quantity = wide ? s.quantity : period_quantity(b->served, w);
        out.price = wide ? s.price : period_value(b->mean_price, true, true, w);
        out.cost = info->cost;
    }
    if (wide) {
        // Until here a wide scope's price and rating are sums. Average prices of 8 and 12 from two
        // sellers add up to 20 and become 10.
        out.price = s.sellers > 0 ? out.price / float(s.sellers) : 0.0f;
        out.rating = s.sellers > 0 ? out.rating / float(s.sellers) : 0.0f;
    }
    return out;
}

// ---- input ------------------------------------------------------------------------------------------------

bool ReportReport::detect_sales() {
    // The slider gets the input before the rows do. Only dish rows react to a click; beverages and
    // set menus have no recipe to open.
    if (tab != SALES) return false;
    if (sales_slider.detect()) return true;
    for (i32 g = 1; g <= RecipeRes::available_cuisine_types(); ++g) {
        for (i32 k = 1; k <= sales_groups[g].rows.count; ++k) {
            SalesRow& r = *sales_row(g, k);
            // `line` and `visible` come from the last picture pass, so unsold rows and rows
            // scrolled out of view cannot be clicked.
            if (r.line < 0 || !r.button.visible || !panel_clicked(r.button)) continue;
            // The hub closes and the recipe panel opens on the row's dish.
            const Firm* f = sales_row_firm(r);
            const FoodMenu* menu = f ? f->get_food_menu() : nullptr;
            // The dish is looked up before the hub closes, because finding the row's restaurant
            // depends on the hub's scope. If it cannot be found, the recipe panel still opens but
            // nothing is selected.
            const FoodMenuDish* dish = menu ? menu->get_dish(r.entry) : nullptr;
            report_panel.close();
            recipe_menu_interface.show();
            if (dish) recipe_menu_interface.select_recipe(dish->recipe_id);
            return true;
        }
    }
    return false;
}

// ---- drawing ----------------------------------------------------------------------------------------------

namespace {

// Whether list line `line` shows with the slider at `first`, and its y.
bool line_shown(i32 line, i32 first) { return line >= first && line - first < ReportReport::kSalesLines; }
i32 line_y(i32 line, i32 first) { return Y() + kFirstLineY + kLineHeight * (line - first); }

}  // namespace

// Lays out the list for the frame: it reads each row's figures, numbers the lines of those that
// sold something and stores both in the rows. The text pass and the click test rely on this state.
void ReportReport::draw_sales_pictures() {
    const i32 ox = X(), oy = Y();
    canvas.put_bitmap(i16(ox + 80), i16(oy + 112), "srepoTi", pictures, {});
    canvas.put_box(i16(ox + 80), i16(oy + 344), i16(ox + 600), i16(oy + 368), "srepoTo", pictures, kWhite, {}, 0.0f);
    sales_slider.visible = 1;
    sales_slider.disp(1);
    // Everything is marked as not shown first, so an early return below leaves later groups hidden
    // instead of keeping the last frame's lines.
    for (SalesGroup& group : sales_groups) {
        group.header_line = group.total_line = -1;
        for (i32 k = 1; k <= group.rows.count; ++k) {
            SalesRow& r = **static_cast<SalesRow**>(group.rows.get(k));
            r.line = -1;
            r.button.visible = 0;
        }
    }
    if (report_panel.scope != ReportPanel::RESTAURANT) sum_scope_sales(period_window());
    const i32 first = sales_slider.value;
    i32 shown_groups = 0, lines = 0;
    for (i32 g = 1; g <= kSalesGroups; ++g) {
        SalesGroup& group = sales_groups[g];
        const i32 header = shown_groups + lines;
        i32 k = 1;
        for (i32 i = 1; i <= group.rows.count; ++i) {
            SalesRow& r = *sales_row(g, i);
            const SalesFigures f = sales_figures(g, i, r);
            // A restaurant gone since the list was built: the list waits for
            // its rebuild.
            if (!f.found && !sales_row_firm(r)) return;
            // Unsold rows take no line and `k` does not advance, so the list has no gaps.
            if (!f.found || f.quantity == 0) continue;
            r.line = i16(header + k);
            r.figures = f;
            const i32 y = line_y(r.line, first);
            r.button.move(i16(ox + 80), i16(y), -1, i16(y + kLineHeight - 1), 0);
            // Stripes were assigned by position among all rows, but unsold ones drop out, so they
            // are recomputed from the shown position. The faces are replaced only when the stripe
            // really changes.
            if (r.light != u8(k % 2 == 0)) {
                r.light = u8(k % 2 == 0);
                for (i32 face : {Button2D::NORMAL, Button2D::PRESSED, Button2D::OVER})
                    r.button.set_face(face, r.light ? kLight : kDark, kWhite);
            }
            if (line_shown(r.line, first)) {
                r.button.visible = 1;
                r.button.disp(1);
                if (!f.beverage) {
                    u8 half = 0;
                    const float stars = Game::rating_to_stars(f.rating, &half);
                    draw_icon_row(y, STARS, stars, half, ox + kStarsX);
                }
            }
            ++k;
            ++lines;
        }
        // `k` is still 1 when nothing in the group sold. Its header and total then stay at -1 and
        // the group takes up no lines.
        if (k == 1) continue;
        group.header_line = i16(header);
        group.total_line = i16(header + k);
        // `k` is now one past the last sold row, so the total continues the alternation: after 3
        // rows `k` is 4 and the total is light, following a dark third row.
        if (line_shown(group.total_line, first))
            canvas.put_bitmap(i16(ox + 80), i16(line_y(group.total_line, first)), k % 2 ? kDark : kLight, pictures, {});
        ++lines;
        if (line_shown(header, first)) {
            const i32 y = line_y(header, first);
            canvas.put_box(i16(ox + 80), i16(y), i16(ox + 592), i16(y + 15), "srepoHe", pictures, kWhite, {}, 0.0f);
        }
        ++shown_groups;
    }
}

// The picture pass of the same frame has laid the lines out and read every
// sold row's figures; the texts and totals are written from them.
void ReportReport::draw_sales_texts() {
    const i32 ox = X(), oy = Y();
    font_verdana_12_bold.put_text(ox + 72, oy + 74, t_basic_report_76(), kBlack, -1, 0, kTint, {});
    font_verdana_12_bold.put_text(ox + 88, oy + 347, t_basic_report_84(), kBlack, -1, 0, kTint, {});
    for (const SalesColumn& c : kColumns) help_system.set_help(ox + c.x1, oy + 112, ox + c.x2, oy + 136, c.help);
    if (report_panel.scope == ReportPanel::RESTAURANT && !company_firm(company, report_panel.firm_index)) return;
    Font2D& font = font_verdana_10_bold;
    const i32 first = sales_slider.value;
    auto column = [&](Column c, i32 y, const char* text) {
        font.center_text(ox + kColumns[c].x1, y, ox + kColumns[c].x2, y + kLineHeight, text, kWhite, 0, {}, {});
    };
    double page_total = 0;
    i32 lines = 0;
    for (i32 g = 1; g <= kSalesGroups; ++g) {
        const SalesGroup& group = sales_groups[g];
        // Skips groups that sold nothing, as well as one whose layout was cut short in the picture
        // pass, since its header line is set only after all its rows.
        if (group.header_line < 0) continue;
        i32 quantity = 0;
        double profit = 0;
        for (i32 k = 1; k <= group.rows.count; ++k) {
            const SalesRow& r = *sales_row(g, k);
            if (r.line < 0) continue;
            const SalesFigures& f = r.figures;
            // Profit is worked out from the average price, not from recorded takings. 40 sold at
            // an average of 10 with a unit cost of 6.5 give 3.5 each and 140 in total; a cost
            // above the price gives a negative figure.
            const double unit = double(f.price) - double(f.cost), total = double(f.quantity) * unit;
            quantity += f.quantity;
            profit += total;
            page_total += total;
            ++lines;
            // The sums above come first, so rows scrolled out of view still count towards the
            // group and page totals.
            if (!line_shown(r.line, first)) continue;
            const i32 y = line_y(r.line, first);
            font.put_text(ox + kNameX, y + 2, f.name, kWhite, ox + kNameRight, 0, {}, {});
            if (f.beverage) column(QUALITY_COLUMN, y, "N/A");
            column(QUANTITY_COLUMN, y, misc.format_number(f.quantity, kCountStyle));
            column(PRICE_COLUMN, y, misc.format_float(f.price, kMoneyStyle));
            column(UNIT_COLUMN, y, misc.format_float(unit, kMoneyStyle));
            column(TOTAL_COLUMN, y, misc.format_float(total, kMoneyStyle));
        }
        // The group's header and total each take a line, which keeps this count equal to the one
        // the picture pass laid out.
        lines += 2;
        if (line_shown(group.total_line, first)) {
            const i32 y = line_y(group.total_line, first);
            font.put_text(ox + kNameX, y + 2, t_basic_report_140(), kWhite, -1, 0, {}, {});
            column(QUANTITY_COLUMN, y, misc.format_number(quantity, kCountStyle));
            column(TOTAL_COLUMN, y, misc.format_float(profit, kMoneyStyle));
        }
        if (line_shown(group.header_line, first)) {
            // Set menus have no cuisine type and take their heading from the text table. The
            // beverage kinds are looked up among the cuisine types like the dish groups, and an
            // unknown type gives an empty heading.
            const CuisineType* type = g < kSetMenuGroup ? recipe_res.get_cuisine_type(g) : nullptr;
            const char* name = g == kSetMenuGroup ? t_basic_report_177() : type ? type->name : "";
            font.put_text(ox + kNameX, line_y(group.header_line, first) + 2, name, kBlack, -1, 0, kTint, {});
        }
    }
    font_verdana_12_bold.put_text_right(ox + 590, oy + 347, misc.format_float(page_total, kMoneyStyle), kBlack, 0,
                                        kTint, {});
    // The range is set only when the line count changes, not on every frame. Twelve lines or fewer
    // fit the table and give a range of 0 to 0. The pictures are already drawn by now, so a new
    // range takes effect from the next frame.
    if (lines != sales_slider_lines) {
        sales_slider.set_range(0, lines > kSalesLines ? lines - (kSalesLines - 1) : 0, 0);
        sales_slider_lines = i16(lines);
    }
}
