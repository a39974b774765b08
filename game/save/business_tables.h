/*
 * Maps the business records of a saved game, byte by byte, to their fields in memory, so that one
 * description drives both writing and reading. Tables with hand-written offsets fix the saved
 * layout apart from the struct, while packed records take their offsets from the struct itself. A
 * table holds just the fixed part of a record: lists, texts and flag bytes that belong to it
 * follow its block, in an order the section code keeps alike for save and load. The tables for
 * monthly history and uniform slots stand before the larger records that nest them. Moving an
 * offset changes both directions at once, so saves written before the change no longer match.
 */
#pragma once
// The field tables of the business records a saved game keeps: company
// recipes, menus with their dishes, beverages and sets, orders, food lifts,
// companies, franchises, ingredient and inventory entries, research entries,
// building upgrades, performance groups and the firm's flat record. Each table is checked at compile
// time to cover its record's saved size exactly; the sections in
// business_sections.cpp save and load through them and nothing else.
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/business/food_order.h"
#include "game/business/franchise.h"
#include "game/business/group.h"
#include "game/business/recipe_research.h"
#include "game/city/firm_upgrade_array.h"
#include "game/interior/item_stage.h"
#include "game/res/ingredient_array.h"
#include "game/save/save_fields.h"

namespace business_tables {

// In the file this block is followed by the ingredient array and then by note_count texts. On
// loading, the count is taken from the block, set back to 0 and raised by one after each text read
// in full, so a recipe whose load fails halfway counts only the texts it owns. A count below 0 or
// above Recipe::kMaxNotes fails the load.
constexpr i32 kRecipeBytes = 128;
// Bytes 80-119 are the ten note texts' slots; the texts follow the record.
inline constexpr SaveField kRecipe[] = {
    SAVE_FIELD(0, Recipe, name),
    SAVE_FIELD(61, Recipe, id),
    SAVE_FIELD(63, Recipe, price),
    SAVE_FIELD(67, Recipe, text),
    SAVE_FIELD(68, Recipe, definition),
    SAVE_FIELD(70, Recipe, version),
    SAVE_FIELD(72, Recipe, exclusivity_level),
    SAVE_FIELD(76, Recipe, note_count),
    SAVE_FIELD(78, Recipe, seen),
    SAVE_ZERO(79, 1),
    SAVE_POINTER(80, Recipe, notes),
    SAVE_FIELD(120, Recipe, popularity),
    SAVE_SLOT(124),
};
// The tail adds up as 80 + 10 slots of 4 bytes = 120 for popularity, 124 for the last slot, 128 in
// all. Byte 79 and the slot at 124 belong to no field, yet need entries of their own, because a
// gap would fail this check.
static_assert(fields_fit(kRecipe, kRecipeBytes));

// The head carries no counts. save_menu writes the number of dishes and of beverages right after
// it as two 16-bit blocks, then the dishes, the beverages, set2 and set1. The sets must come last,
// since their entries are looked up by id among the dishes and beverages already loaded.
constexpr i32 kMenuHeadBytes = 12;
// Six fields of two bytes each, at offsets 0 to 10, fill the 12 bytes. The save helpers take a
// table by reference to an array and deduce its length, so it must stay a true array and not
// become a pointer.
inline constexpr SaveField kMenuHead[] = {
    SAVE_FIELD(0, FoodMenu, id),         SAVE_FIELD(2, FoodMenu, firm_id), SAVE_FIELD(4, FoodMenu, discount),
    SAVE_FIELD(6, FoodMenu, background), SAVE_FIELD(8, FoodMenu, style_a), SAVE_FIELD(10, FoodMenu, style_b),
};
static_assert(fields_fit(kMenuHead, kMenuHeadBytes));

// One block per dish, each followed at once by that dish's stock array, so dishes and stocks
// alternate in the file. Reading all the blocks first and the stocks afterwards would lose the
// place.
constexpr i32 kDishBytes = 858;
inline constexpr SaveField kDish[] = {
    SAVE_FIELD(0, FoodMenuDish, origin),       SAVE_FIELD(1, FoodMenuDish, recipe_id),
    SAVE_FIELD(3, FoodMenuDish, menu_id),      SAVE_FIELD(5, FoodMenuDish, price),
    SAVE_FIELD(9, FoodMenuDish, text),         SAVE_FIELD(10, FoodMenuDish, cook),
    SAVE_FIELD(12, FoodMenuDish, rank),        SAVE_FIELD(14, FoodMenuDish, total_served),
    SAVE_FIELD(18, FoodMenuDish, served),      SAVE_FIELD(258, FoodMenuDish, food_rating),
    SAVE_FIELD(378, FoodMenuDish, mean_price),
};
// The three long fields make up most of the record: served spans bytes 18 to 257, food_rating 258
// to 377 and mean_price 378 to 857. Changing the length of one moves those after it, and their
// offsets must be changed by hand.
static_assert(fields_fit(kDish, kDishBytes));

// Unlike a dish, a beverage has nothing after its block, so the blocks lie back to back. The last
// field starts at 248 and fills 480 bytes, which gives 728.
constexpr i32 kBeverageBytes = 728;
inline constexpr SaveField kBeverage[] = {
    SAVE_FIELD(0, FoodMenuBeverage, beverage_id),  SAVE_FIELD(2, FoodMenuBeverage, menu_id),
    SAVE_FIELD(4, FoodMenuBeverage, price),        SAVE_FIELD(8, FoodMenuBeverage, served),
    SAVE_FIELD(248, FoodMenuBeverage, mean_price),
};
static_assert(fields_fit(kBeverage, kBeverageBytes));

// A menu holds two of these, set2 saved before set1. Each block is followed by a 16-bit entry
// count and that many section item blocks; a negative count fails the load.
constexpr i32 kMenuSectionBytes = 844;
inline constexpr SaveField kMenuSection[] = {
    SAVE_FIELD(0, FoodMenuSection, price),
    SAVE_FIELD(4, FoodMenuSection, customers),
    SAVE_FIELD(244, FoodMenuSection, food_rating),
    SAVE_FIELD(364, FoodMenuSection, mean_bill),
};
static_assert(fields_fit(kMenuSection, kMenuSectionBytes));

// The two pointers take up room but are not restored from the file. After reading,
// load_menu_section sets both to null, then uses is_dish() to choose which list of the menu to
// search for the id, and so fills at most one of them.
constexpr i32 kSectionItemBytes = 12;
inline constexpr SaveField kSectionItem[] = {
    SAVE_FIELD(0, FoodMenuSectionItem, id),
    SAVE_FIELD(2, FoodMenuSectionItem, kind),
    SAVE_POINTER(4, FoodMenuSectionItem, beverage),
    SAVE_POINTER(8, FoodMenuSectionItem, dish),
};
static_assert(fields_fit(kSectionItem, kSectionItemBytes));

// One byte follows the block, 1 when the order was valid at saving. Then come up to two menu
// entries, the dish's before the beverage's, each a menu id and a place in that menu's list. The
// dish third in the list of menu 5 is thus written as 5 and 3. Loading looks these up in
// food_menu_array, so the menus must be loaded before the orders.
constexpr i32 kOrderBytes = 66;
// Pointer bits of an order's image: its dish, then its beverage.
constexpr u32 kOrderHasDish = 1, kOrderHasBeverage = 2;
// The dish pointer stands before the beverage pointer, matching bits 1 and 2 above; swapping the
// entries or adding a pointer before them would call for new bit values. Both conditions must hold
// before a menu entry is read: its pointer bit is set and the valid byte is 1. save_order clears
// both pointers in the copy it writes for an order that is not valid, which keeps bits and
// following data in step.
inline constexpr SaveField kOrder[] = {
    SAVE_FIELD(0, FoodOrder, in_use),        SAVE_FIELD(1, FoodOrder, id),
    SAVE_FIELD(3, FoodOrder, state),         SAVE_POINTER(7, FoodOrder, dish),
    SAVE_POINTER(11, FoodOrder, beverage),   SAVE_FIELD(15, FoodOrder, customer),
    SAVE_FIELD(17, FoodOrder, time_ordered), SAVE_FIELD(21, FoodOrder, time_cooked),
    SAVE_FIELD(25, FoodOrder, table),        SAVE_FIELD(29, FoodOrder, firm),
    SAVE_FIELD(31, FoodOrder, course),       SAVE_FIELD(32, FoodOrder, recipe_id),
    SAVE_FIELD(34, FoodOrder, beverage_id),  SAVE_FIELD(36, FoodOrder, chef),
    SAVE_FIELD(38, FoodOrder, pick_up_room), SAVE_FIELD(40, FoodOrder, server),
    SAVE_FIELD(42, FoodOrder, porter),       SAVE_FIELD(44, FoodOrder, lift),
    SAVE_FIELD(48, FoodOrder, food_rating),  SAVE_FIELD(50, FoodOrder, price),
    SAVE_FIELD(54, FoodOrder, served_along), SAVE_FIELD(55, FoodOrder, set_menu),
    SAVE_FIELD(56, FoodOrder, steps),
};
// The fields are packed without alignment, as the state at offset 3 and the dish at 7 show, so the
// image cannot be laid over an ordinary struct. The steps take the last 10 bytes, 56 to 65.
static_assert(fields_fit(kOrder, kOrderBytes));

// Only the lift's identity is in the block; its items array is written straight after. A lift
// whose loaded id differs from its slot fails the load.
constexpr i32 kFoodLiftHeadBytes = 4;
inline constexpr SaveField kFoodLiftHead[] = {
    SAVE_FIELD(0, FoodLift, id),
    SAVE_FIELD(2, FoodLift, firm_id),
};
static_assert(fields_fit(kFoodLiftHead, kFoodLiftHeadBytes));

// The id takes four bytes here, 2 to 5, and the section is saved with a count width of 4 as well,
// where inventory and upgrades use 2. Each loaded id must equal the slot it was read for, or the
// load stops with failure.
constexpr i32 kIngredientBytes = 17;
inline constexpr SaveField kIngredient[] = {
    SAVE_FIELD(0, IngredientEntry, ingredient), SAVE_FIELD(2, IngredientEntry, id),
    SAVE_FIELD(6, IngredientEntry, quality),    SAVE_FIELD(10, IngredientEntry, amount),
    SAVE_FIELD(14, IngredientEntry, supplier),  SAVE_FIELD(16, IngredientEntry, in_use),
};
static_assert(fields_fit(kIngredient, kIngredientBytes));

// The id lies near the end, at offset 16, but is checked against the slot just as in the other
// slot arrays. Nothing follows the block, so an entry is complete once its 20 bytes are read.
constexpr i32 kInventoryBytes = 20;
inline constexpr SaveField kInventory[] = {
    SAVE_FIELD(0, InventoryEntry, first_id), SAVE_FIELD(2, InventoryEntry, second_id),
    SAVE_FIELD(4, InventoryEntry, kind),     SAVE_FIELD(6, InventoryEntry, quantity),
    SAVE_FIELD(10, InventoryEntry, quality), SAVE_FIELD(12, InventoryEntry, mean_value),
    SAVE_FIELD(16, InventoryEntry, id),      SAVE_FIELD(18, InventoryEntry, owner),
};
static_assert(fields_fit(kInventory, kInventoryBytes));

// Research entries are saved as a whole array: its array record, all the images in one block, then
// the free list. Three entries give 3 * 14 = 42 bytes of images. This size is also stored in the
// array record, and a load refuses a file that names another, so changing it shuts out earlier
// saves.
constexpr i32 kResearchEntryBytes = 14;
inline constexpr SaveField kResearchEntry[] = {
    SAVE_FIELD(0, ResearchEntry, id),
    SAVE_FIELD(2, ResearchEntry, target),
    SAVE_FIELD(4, ResearchEntry, cuisine_class),
    SAVE_FIELD(6, ResearchEntry, cuisine_type),
    SAVE_FIELD(8, ResearchEntry, grade),
    SAVE_FIELD(10, ResearchEntry, budget),
};
static_assert(fields_fit(kResearchEntry, kResearchEntryBytes));

// Targets follow the entries and their free list in the same form. The array cursor is kept when
// it lies within 0 to the count, otherwise it goes to the first element: with 3 targets, a saved
// cursor of 9 becomes 1.
constexpr i32 kResearchTargetBytes = 8;
inline constexpr SaveField kResearchTarget[] = {
    SAVE_FIELD(0, ResearchTarget, id),
    SAVE_FIELD(2, ResearchTarget, recipe),
    SAVE_FIELD(4, ResearchTarget, progress),
};
static_assert(fields_fit(kResearchTarget, kResearchTargetBytes));

// Three 16-bit fields and no pointers, so a loaded upgrade needs no fixing up beyond the check
// that its id equals its slot.
constexpr i32 kUpgradeBytes = 6;
inline constexpr SaveField kUpgrade[] = {
    SAVE_FIELD(0, FirmUpgradeEntry, id),
    SAVE_FIELD(2, FirmUpgradeEntry, upgrade),
    SAVE_FIELD(4, FirmUpgradeEntry, building),
};
static_assert(fields_fit(kUpgrade, kUpgradeBytes));

// The performers array follows this block. The single flags byte at 16 puts every later field on
// an odd offset, from show_start at 17 to sound_voice at 37, which ends the record at 41.
constexpr i32 kPerformGroupBytes = 41;
inline constexpr SaveField kPerformGroup[] = {
    SAVE_FIELD(0, PerformGroup, id),
    SAVE_FIELD(2, PerformGroup, group_type),
    SAVE_FIELD(4, PerformGroup, firm),
    SAVE_FIELD(6, PerformGroup, stage),
    SAVE_FIELD(8, PerformGroup, fee),
    SAVE_FIELD(12, PerformGroup, rating),
    SAVE_FIELD(16, PerformGroup, flags),
    SAVE_FIELD(17, PerformGroup, show_start),
    SAVE_FIELD(21, PerformGroup, show_end),
    SAVE_FIELD(25, PerformGroup, last_charge_day),
    SAVE_FIELD(29, PerformGroup, last_charge_minute),
    SAVE_FIELD(33, PerformGroup, accrued_fee),
    SAVE_FIELD(37, PerformGroup, sound_voice),
};
static_assert(fields_fit(kPerformGroup, kPerformGroupBytes));

// These belong to a company and follow its four id arrays, after a 16-bit count. On loading, each
// entry is appended to the company before its bytes are read, so a failed read still leaves it
// with an owner.
constexpr i32 kSupplyEntryBytes = 6;
inline constexpr SaveField kSupplyEntry[] = {
    SAVE_FIELD(0, GroupSupplyEntry, supplier_position),
    SAVE_FIELD(2, GroupSupplyEntry, ingredient_id),
    SAVE_FIELD(4, GroupSupplyEntry, value),
};
static_assert(fields_fit(kSupplyEntry, kSupplyEntryBytes));

// The monthly statistics a company and a franchise save (the firm's travel
// inside its whole record): the packed record is laid out as its image.
constexpr i32 kMonthlyHistoryBytes = i32(sizeof(MonthlyHistory));
// One month record as nested in companies, franchises and firms. A field added to the struct needs
// an entry here, and it also changes the size of every record that holds a history.
inline constexpr SaveField kMonthlyHistory[] = {
    SAVE_PACKED(MonthlyHistory, overall_rating),
    SAVE_PACKED(MonthlyHistory, food_rating),
    SAVE_PACKED(MonthlyHistory, service_rating),
    SAVE_PACKED(MonthlyHistory, environment_rating),
    SAVE_PACKED(MonthlyHistory, price_rating),
    SAVE_PACKED(MonthlyHistory, complaint_level),
    SAVE_PACKED(MonthlyHistory, satisfaction),
    SAVE_PACKED(MonthlyHistory, attraction),
    SAVE_PACKED(MonthlyHistory, customers_served),
    SAVE_PACKED(MonthlyHistory, dining_seats),
    SAVE_PACKED(MonthlyHistory, dishes_ordered),
    SAVE_PACKED(MonthlyHistory, beverages_ordered),
    SAVE_PACKED(MonthlyHistory, average_bill),
    SAVE_PACKED(MonthlyHistory, seat_occupancy),
    SAVE_PACKED(MonthlyHistory, customers_per_seat),
    SAVE_PACKED(MonthlyHistory, fulfilment),
    SAVE_PACKED(MonthlyHistory, staff_count),
    SAVE_PACKED(MonthlyHistory, asset),
    SAVE_PACKED(MonthlyHistory, margin),
    SAVE_PACKED(MonthlyHistory, hourly_profit),
};
// Both sides of this check follow the struct, so it proves full coverage but not an unchanged
// size. A grown month record shows up in the company and franchise checks, whose byte totals are
// fixed numbers.
static_assert(fields_fit(kMonthlyHistory, kMonthlyHistoryBytes));

// The company's persistent fields: the packed record is laid out as its image.
constexpr i32 kCompanyBytes = 17612;
// Saved through a cast to GroupBaseRecord, so the offsets are those of the packed part and not of
// the whole company object. A class byte goes before the block, because loading must know which
// kind of company to create before it has anything to read into. The four id arrays and the supply
// entries come after.
inline constexpr SaveField kCompany[] = {
    SAVE_PACKED(GroupBaseRecord, id),
    SAVE_PACKED(GroupBaseRecord, class_code),
    SAVE_PACKED(GroupBaseRecord, name),
    SAVE_PACKED(GroupBaseRecord, short_text),
    SAVE_PACKED(GroupBaseRecord, display_name),
    SAVE_PACKED(GroupBaseRecord, founding_day),
    SAVE_PACKED(GroupBaseRecord, colour),
    SAVE_RECORDS(i32(offsetof(GroupBaseRecord, history)), GroupBaseRecord, history, kMonthlyHistory,
                 kMonthlyHistoryBytes),
    SAVE_PACKED(GroupBaseRecord, franchise_count_history),
    SAVE_PACKED(GroupBaseRecord, firm_count_history),
    SAVE_PACKED(GroupBaseRecord, market_share_history),
    SAVE_PACKED(GroupBaseRecord, loan_history),
    SAVE_PACKED(GroupBaseRecord, category_history),
    SAVE_PACKED(GroupBaseRecord, credit_allowance),
    SAVE_PACKED(GroupBaseRecord, campaign_interest_rate),
    SAVE_PACKED(GroupBaseRecord, cash),
    SAVE_PACKED(GroupBaseRecord, cash_flow_total),
    SAVE_PACKED(GroupBaseRecord, net_flow_history),
    SAVE_PACKED(GroupBaseRecord, net_flow_history_2),
    SAVE_PACKED(GroupBaseRecord, income_history),
    SAVE_PACKED(GroupBaseRecord, expense_history),
    SAVE_PACKED(GroupBaseRecord, further_history),
    SAVE_PACKED(GroupBaseRecord, month_totals),
    SAVE_PACKED(GroupBaseRecord, year_totals),
    SAVE_PACKED(GroupBaseRecord, last_month_totals),
    SAVE_PACKED(GroupBaseRecord, last_year_totals),
    SAVE_PACKED(GroupBaseRecord, balance),
    SAVE_PACKED(GroupBaseRecord, deftc_figure),
    SAVE_PACKED(GroupBaseRecord, repeat_table),
    SAVE_PACKED(GroupBaseRecord, balance_repeat_table),
};
static_assert(fields_fit(kCompany, kCompanyBytes));

// The player company's own 13 bytes: two pointer slots (the ingredient
// availability and the staff flags, whose bytes follow the block), the
// training factor and the all-upgrade-items flag. A company carries virtual operations;
// single, non-virtual inheritance still gives `offsetof` the plain offsets.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr i32 kPlayerCompanyBytes = 13;
// These follow the order of the two pointers in the table below. A set bit means that a 16-bit
// length and that many bytes come after the block, the ingredient flags first; a length of 0 is
// refused.
constexpr u32 kIngredientFlagsBit = 1u << 0, kStaffFlagsBit = 1u << 1;
// Read only for the player's company; a computer company has an empty block in this place. The
// ingredient flags must number ingred_res.count + 1, so 200 ingredients need a length of 201, and
// the ingredient table must be in place before companies load. A training factor below 1 is raised
// to 1, and the negated comparison catches a NaN too.
inline constexpr SaveField kPlayerCompany[] = {
    SAVE_POINTER(0, Group, ingredient_flags),
    SAVE_POINTER(4, Group, staff_flags),
    SAVE_FIELD(8, Group, training_factor),
    SAVE_FIELD(12, Group, all_upgrade_items_enabled),
};
// Two 4-byte pointer slots, a 4-byte factor and a 1-byte flag give 13. The slots keep that width
// in the file whatever the size of a pointer in the running program.
static_assert(fields_fit(kPlayerCompany, kPlayerCompanyBytes));
#pragma GCC diagnostic pop

// The member list is not part of this total; it is written as an array right after the block. The
// fixed number guards the saved layout: a field of FranchiseRecord that grows or shrinks stops the
// build here.
constexpr i32 kFranchiseBytes = 14660;
inline constexpr SaveField kFranchise[] = {
    SAVE_PACKED(FranchiseRecord, id),
    SAVE_PACKED(FranchiseRecord, owner_group_id),
    SAVE_PACKED(FranchiseRecord, income_history),
    SAVE_PACKED(FranchiseRecord, expense_history),
    SAVE_PACKED(FranchiseRecord, month_totals),
    SAVE_PACKED(FranchiseRecord, year_totals),
    SAVE_PACKED(FranchiseRecord, last_month_totals),
    SAVE_PACKED(FranchiseRecord, last_year_totals),
    SAVE_PACKED(FranchiseRecord, balance),
    SAVE_PACKED(FranchiseRecord, today_bookings),
    SAVE_PACKED(FranchiseRecord, today_balance),
    SAVE_RECORDS(i32(offsetof(FranchiseRecord, history)), FranchiseRecord, history, kMonthlyHistory,
                 kMonthlyHistoryBytes),
    SAVE_PACKED(FranchiseRecord, member_count_history),
    SAVE_PACKED(FranchiseRecord, market_share_history),
    SAVE_PACKED(FranchiseRecord, category_history),
    SAVE_PACKED(FranchiseRecord, training_budget),
    SAVE_PACKED(FranchiseRecord, advert_budget),
    SAVE_PACKED(FranchiseRecord, setting_flags),
    SAVE_PACKED(FranchiseRecord, attraction),
    SAVE_PACKED(FranchiseRecord, name),
};
static_assert(fields_fit(kFranchise, kFranchiseBytes));

// The firm's flat record, its own image (a packed record of the saved
// layout). The script slot is only a presence flag (the handle is 1 while a
// script is attached) and the playing group a run-time value, which a load
// clears; the visit counts ride in the `saved_*` fields.
constexpr i32 kUniformSlotBytes = 4;
// Each uniform slot is an image of its own inside the firm's uniforms array, so a new field in
// FirmUniformSlot must be listed here and lengthens the firm by its size times the number of
// slots.
inline constexpr SaveField kUniformSlot[] = {
    SAVE_PACKED(FirmUniformSlot, unit_type),
    SAVE_PACKED(FirmUniformSlot, uniform_id),
};
static_assert(fields_fit(kUniformSlot, kUniformSlotBytes));

constexpr i32 kFirmBytes = i32(sizeof(FirmRecord));
// The sections in business_sections.cpp do not use this table; they cover the business outside the
// firm records. The menu is kept as food_menu_id and not as a pointer, so it needs no presence
// bit.
inline constexpr SaveField kFirm[] = {
    SAVE_PACKED(FirmRecord, new_message),
    SAVE_PACKED(FirmRecord, group_id),
    SAVE_PACKED(FirmRecord, franchise_id),
    SAVE_PACKED(FirmRecord, storeys_above),
    SAVE_PACKED(FirmRecord, lobby_door_id),
    SAVE_PACKED(FirmRecord, saved_customers),
    SAVE_PACKED(FirmRecord, saved_takings),
    SAVE_PACKED(FirmRecord, door_path_node),
    SAVE_PACKED(FirmRecord, door_path_node_2),
    SAVE_PACKED(FirmRecord, name),
    SAVE_PACKED(FirmRecord, rest_name_id),
    SAVE_PACKED(FirmRecord, cuisine_class),
    SAVE_PACKED(FirmRecord, second_class),
    SAVE_PACKED(FirmRecord, alcohol_licence),
    SAVE_PACKED(FirmRecord, firm_type),
    SAVE_PACKED(FirmRecord, open_time),
    SAVE_PACKED(FirmRecord, close_time),
    SAVE_PACKED(FirmRecord, state_change_time),
    SAVE_PACKED(FirmRecord, last_admission_time),
    SAVE_PACKED(FirmRecord, next_open_time),
    SAVE_PACKED(FirmRecord, next_close_time),
    SAVE_PACKED(FirmRecord, next_last_admission_time),
    SAVE_PACKED(FirmRecord, founding_day),
    SAVE_PACKED(FirmRecord, unused_130),
    SAVE_PACKED(FirmRecord, stage_perfect_visits),
    SAVE_PACKED(FirmRecord, overall_rating),
    SAVE_PACKED(FirmRecord, groups_today),
    SAVE_PACKED(FirmRecord, general_pool_customers),
    SAVE_PACKED(FirmRecord, type_pool_customers),
    SAVE_PACKED(FirmRecord, saved_visitor_accumulator),
    SAVE_PACKED(FirmRecord, food_samples),
    SAVE_PACKED(FirmRecord, food_rating),
    SAVE_PACKED(FirmRecord, unused_155),
    SAVE_PACKED(FirmRecord, service_rating),
    SAVE_PACKED(FirmRecord, comfort_rating),
    SAVE_PACKED(FirmRecord, decoration_rating),
    SAVE_PACKED(FirmRecord, music_rating),
    SAVE_PACKED(FirmRecord, view_rating_score),
    SAVE_PACKED(FirmRecord, performance_rating),
    SAVE_PACKED(FirmRecord, environment_rating),
    SAVE_PACKED(FirmRecord, price_rating),
    SAVE_PACKED(FirmRecord, complaint_level),
    SAVE_PACKED(FirmRecord, satisfaction_samples),
    SAVE_PACKED(FirmRecord, satisfaction),
    SAVE_PACKED(FirmRecord, perfect_visits),
    SAVE_PACKED(FirmRecord, satisfaction_level),
    SAVE_PACKED(FirmRecord, level_attraction_bonus),
    SAVE_PACKED(FirmRecord, level_customer_bonus),
    SAVE_PACKED(FirmRecord, exclusivity_rating),
    SAVE_PACKED(FirmRecord, dirty_items),
    SAVE_PACKED(FirmRecord, table_sharing),
    SAVE_PACKED(FirmRecord, interior_shown),
    SAVE_PACKED(FirmRecord, interior_hidden_time),
    SAVE_PACKED(FirmRecord, process_mode),
    SAVE_PACKED(FirmRecord, unit_cursor),
    SAVE_PACKED(FirmRecord, saved_dishes_asked),
    SAVE_PACKED(FirmRecord, saved_beverages_asked),
    SAVE_PACKED(FirmRecord, saved_served),
    SAVE_PACKED(FirmRecord, unit_quota),
    SAVE_PACKED(FirmRecord, saved_repeat_orders),
    SAVE_PACKED(FirmRecord, month_bill_total),
    SAVE_PACKED(FirmRecord, month_open_minutes),
    SAVE_PACKED(FirmRecord, last_occupancy_time),
    SAVE_PACKED(FirmRecord, month_courses),
    SAVE_RECORDS(i32(offsetof(FirmRecord, history)), FirmRecord, history, kMonthlyHistory, kMonthlyHistoryBytes),
    SAVE_PACKED(FirmRecord, market_share_history),
    SAVE_PACKED(FirmRecord, category_history),
    SAVE_PACKED(FirmRecord, open_switch),
    SAVE_PACKED(FirmRecord, light_refresh),
    SAVE_PACKED(FirmRecord, light_level),
    SAVE_PACKED(FirmRecord, light_open),
    SAVE_PACKED(FirmRecord, light_closed),
    SAVE_PACKED(FirmRecord, income_history),
    SAVE_PACKED(FirmRecord, expense_history),
    SAVE_PACKED(FirmRecord, month_totals),
    SAVE_PACKED(FirmRecord, year_totals),
    SAVE_PACKED(FirmRecord, last_month_totals),
    SAVE_PACKED(FirmRecord, last_year_totals),
    SAVE_PACKED(FirmRecord, balance),
    SAVE_PACKED(FirmRecord, today_bookings),
    SAVE_PACKED(FirmRecord, today_balance),
    SAVE_PACKED(FirmRecord, food_menu_id),
    SAVE_PACKED(FirmRecord, last_drift_time),
    SAVE_PACKED(FirmRecord, last_intake_time),
    SAVE_PACKED(FirmRecord, attraction),
    SAVE_PACKED(FirmRecord, awareness),
    SAVE_PACKED(FirmRecord, chef_reputation),
    SAVE_PACKED(FirmRecord, chef_reputation_target),
    SAVE_PACKED(FirmRecord, satisfaction_part),
    SAVE_PACKED(FirmRecord, satisfaction_part_target),
    SAVE_PACKED(FirmRecord, advert_budget),
    SAVE_PACKED(FirmRecord, unused_setting_a),
    SAVE_PACKED(FirmRecord, attraction_drift_rate),
    SAVE_PACKED(FirmRecord, training_budget),
    SAVE_PACKED(FirmRecord, unused_setting_b),
    SAVE_RECORDS(i32(offsetof(FirmRecord, uniforms)), FirmRecord, uniforms, kUniformSlot, kUniformSlotBytes),
    SAVE_PACKED(FirmRecord, created_position),
    SAVE_PACKED(FirmRecord, footprint_w),
    SAVE_PACKED(FirmRecord, footprint_h),
    SAVE_PACKED(FirmRecord, open_state),
    SAVE_PACKED(FirmRecord, layout_floor_id),
    SAVE_PACKED(FirmRecord, script_handle),
    SAVE_PACKED(FirmRecord, script_flag),
    SAVE_PACKED(FirmRecord, playing_group),
};
// The expected size is sizeof(FirmRecord), so a field missing from the table is caught, but a
// change made to both struct and table passes and silently gives the saved firm a new layout.
static_assert(fields_fit(kFirm, kFirmBytes));

}  // namespace business_tables
