// The city view and the restaurants: showing a firm's storey (and a storey
// it does not have), the lobby doors of the player's restaurants, and the
// actors of the shown floor's furniture, on restaurants of the firm tests
// with item tables built in memory and a one-triangle model for every item.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/mem.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/anim_def.h"
#include "engine/model/bone_tree.h"
#include "engine/scene/plane.h"
#include "engine/scene/transform_node.h"
#include "engine/ui2d/actor_list.h"
#include "game/cityview/city_view.h"
#include "game/interior/item.h"
#include "game/interior/item_doors.h"
#include "game/interior/item_lights.h"
#include "game/interior/room.h"
#include "game/interior/seating.h"
#include "game/res/item_res.h"
#include "engine/app/sys.h"
#include "engine/scene/view.h"
#include "game/state/event_registry.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "platform/d3dx9math.h"
#include "interface/hud/control_bar.h"
#include "tests/game/business/firm_fixture.h"
#include "tests/support/top_down_view.h"
#include "tools/datagen/model_writer.h"

namespace {

class FirmViewTest : public FirmFixture {
protected:
    static constexpr i32 kTypes = 150;

    void SetUp() override {
        FirmFixture::SetUp();
        item_res.types = static_cast<ItemType*>(MEM_ALLOC_ZERO(i32(sizeof(ItemType)) * kTypes));
        item_res.type_count = kTypes;
        for (i32 i = 0; i < kTypes; ++i) {
            item_res.types[i].index = i16(i + 1);
            for (i16& room : item_res.types[i].rooms) room = ITEM_ROOM_ANY;
        }
        item_array.init();
        BaseView::create_actor_list();
        model = new ActorDef;
        model->reset();
        Plane* mesh = mem_new<Plane>(1, 0);
        mesh->alloc(3, 1, 1, 1);
        mesh->set_triangle(0, 0, 0, 1, 2);
        const float sphere[4] = {0, 0, 0, 10};
        model->attach_model(mesh, sphere);
        door = define(ITEM_CLASS_LOBBY_DOOR, 72, 'W', 2, 1);
        define(ITEM_CLASS_STAIR, 121, 'G', 2, 4);
        define(ITEM_CLASS_STAIR, 122, 'G', 2, 4);
        define(30, 141, 'W', 2, 1);
        chair = define(ITEM_CLASS_CHAIR, ITEM_TYPE_PLAIN_CHAIR, 'G', 1, 1);
        picture = define(40, 90, 'W', 1, 1);
        city_view.city_index = city_id;
    }
    void TearDown() override {
        city_view.refresh_city(CityView::kRefreshAll);
        city_view.floor_id = 0;
        city_view.room_id = 0;
        city_view.mode = 0;
        city_view.city_index = 0;
        occupier_array.deinit();
        floor_array.deinit();
        item_array.clear();
        BaseView::destroy_actor_list();
        for (i32 i = 1; i <= item_res.info_count; ++i) item_res.get_info(i)->model = nullptr;
        item_res.deinit();
        model->destroy();
        delete model;
        FirmFixture::TearDown();
    }
    i16 define(i16 item_class, i16 type, char placement, i16 width, i16 depth) {
        ItemType& t = item_res.types[type - 1];
        t.item_class = item_class;
        t.placement = u8(placement);
        const i16 info = item_res.add_info(item_class, type, "FIXED", width, depth, nullptr);
        item_res.get_info(info)->layout_tried = 1;
        item_res.get_info(info)->model = model;
        return info;
    }
    Firm* restaurant(i16 group, float x) {
        write_flr("", {marked_storey(1, true), marked_storey(1, false)});
        return add_firm(group, 2, 2, x, 1024);
    }

    ActorDef* model = nullptr;
    i16 door = 0, chair = 0, picture = 0;
};

TEST_F(FirmViewTest, AStoreyIsShownInInspectionAndAStoreyTheFirmLacksOnlySelectsIt) {
    Firm* f = restaurant(kPlayer, 1024);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->floor_count(), 2);
    // A storey the firm does not have: the firm is selected, no floor is
    // shown and the view stays in the selection mode.
    city_view.show_firm_floor(f->id, 3);
    EXPECT_EQ(city_view.selected_occupier, f->id);
    EXPECT_EQ(city_view.floor_id, 0);
    EXPECT_EQ(city_view.mode, CITY_MODE_SELECT);
    EXPECT_EQ(city_view.current_firm(), f);
    struct Case {
        i32 storey;
        const char* what;
    };
    for (const Case& c : {Case{1, "the street storey"}, Case{2, "the storey above"}}) {
        city_view.show_firm_floor(f->id, c.storey);
        EXPECT_EQ(city_view.floor_id, f->get_floor_id(c.storey)) << c.what;
        EXPECT_EQ(city_view.mode, CITY_MODE_INSPECT) << c.what;
    }
    // A room id that names no room selects none.
    city_view.select_room(99);
    EXPECT_EQ(city_view.room_id, 0);
    // An occupier that is not a firm changes nothing.
    city_view.show_firm_floor(0, 1);
    EXPECT_EQ(city_view.floor_id, f->get_floor_id(2));
}

TEST_F(FirmViewTest, FollowingAUnitOnAnotherStoreyShowsThatStoreyFirst) {
    Firm* f = restaurant(kPlayer, 1024);
    ASSERT_NE(f, nullptr);
    city_view.show_firm_floor(f->id, 1);
    const i16 id = unit_array.add_unit(UNIT_CUSTOMER);
    Unit* unit = unit_array.get(id);
    ASSERT_NE(unit, nullptr);
    unit->floor_id = f->get_floor_id(2);
    EXPECT_EQ(city_view.camera_follow_unit(id, 200.0f, 0.4f), 1);
    EXPECT_EQ(city_view.floor_id, f->get_floor_id(2));
    EXPECT_EQ(city_view.followed_unit, id);
    // On its storey now, but with no body to aim at yet.
    EXPECT_EQ(city_view.camera_follow_unit(id, 200.0f, 0.4f), 1);
    EXPECT_EQ(city_view.floor_id, f->get_floor_id(2));
    unit_array.clear();
    city_view.followed_unit = 0;
}

TEST_F(FirmViewTest, TheNewEventButtonFindsTheCustomerAndTheCameraGoesToIt) {
    Firm* f = restaurant(kPlayer, 1024);
    ASSERT_NE(f, nullptr);
    city_view.show_firm_floor(f->id, 1);
    // Two customers with events: the first upstairs, the second on the
    // storey shown.
    i16 ids[2];
    for (i32 storey = 2, n = 0; storey >= 1; --storey, ++n) {
        ids[n] = unit_array.add_unit(UNIT_CUSTOMER);
        Unit* unit = unit_array.get(ids[n]);
        ASSERT_NE(unit, nullptr);
        unit->floor_id = f->get_floor_id(storey);
        unit->pos_x = 64.0f * float(storey);
        unit->pos_y = 48.0f;
        event_registry.add(ids[n], EVENT_TYPE_UNIT);
    }
    ASSERT_EQ(event_registry.get(1)->unit_id, ids[0]);
    EXPECT_EQ(bot_menu_bar.pick_event()->unit_id, ids[1]) << "the customer on the storey shown first";

    View v;
    set_up_top_down_view(&v, 200, 100);
    city_view.view = &v;
    bot_menu_bar.jump_to_event(event_registry.get(1));
    EXPECT_EQ(city_view.floor_id, f->get_floor_id(2)) << "the customer's storey is shown";
    EXPECT_EQ(bot_menu_bar.event_jump_pending, 1);
    // Once the view has settled the camera is put on the customer, and the
    // bar waits for the customer's actor.
    bot_menu_bar.process();
    EXPECT_EQ(bot_menu_bar.event_jump_pending, 0);
    EXPECT_EQ(bot_menu_bar.event_watch_pending, 1);
    const Floor* upstairs = f->get_floor(2);
    const D3DVECTOR local{128.0f, 48.0f, 0.0f};
    D3DVECTOR expected;
    D3DXVec3TransformCoord(&expected, &local, &upstairs->transform);
    EXPECT_FLOAT_EQ(v.camera.target.x, expected.x);
    EXPECT_FLOAT_EQ(v.camera.target.y, expected.y);
    EXPECT_FLOAT_EQ(v.camera.target.z, expected.z);
    bot_menu_bar.process();
    EXPECT_EQ(bot_menu_bar.event_watch_pending, 1) << "no actor yet";
    Actor* body = city_view.add_actor(model, 0, nullptr);
    unit_array.get(ids[0])->actor_id = body->list_index;
    sys.running = 1;
    sys.speed = 1;
    bot_menu_bar.process();
    EXPECT_EQ(bot_menu_bar.event_watch_pending, 0);
    EXPECT_EQ(bot_menu_bar.event_arrived, 1);

    unit_array.get(ids[0])->actor_id = 0;
    city_view.delete_actor(body);
    sys.running = 0;
    sys.speed = 0;
    bot_menu_bar.event_arrived = 0;
    city_view.view = nullptr;
    v.free();
    event_registry.deinit();
    unit_array.clear();
}

TEST_F(FirmViewTest, OnlyTheShownRestaurantRunsAsShownAndLeavingItNotesTheMinute) {
    Firm* first = restaurant(kPlayer, 1024);
    Firm* second = restaurant(kPlayer, 3072);
    ASSERT_TRUE(first && second);
    first->set_process_mode(FIRM_PROCESS_QUOTA);
    city_view.show_firm_floor(first->id, 1);
    EXPECT_EQ(first->interior_shown, 1);
    EXPECT_EQ(first->process_mode, FIRM_PROCESS_ALL) << "a shown restaurant runs in full";
    // Another storey of the same restaurant keeps it shown.
    game_clock.minute = 700;
    city_view.show_firm_floor(first->id, 2);
    EXPECT_EQ(first->interior_shown, 1);
    // Showing another restaurant hides the first at this minute.
    game_clock.minute = 720;
    city_view.show_firm_floor(second->id, 1);
    EXPECT_EQ(first->interior_shown, 0);
    EXPECT_EQ(float(first->interior_hidden_time), 720.0f);  // a packed field, read by value
    EXPECT_EQ(second->interior_shown, 1);
    // Selecting a building and leaving the city hide the shown one too.
    game_clock.minute = 730;
    city_view.select_occupier(first->id);
    EXPECT_EQ(second->interior_shown, 0);
    EXPECT_EQ(float(second->interior_hidden_time), 730.0f);
    city_view.show_firm_floor(second->id, 1);
    ASSERT_EQ(second->interior_shown, 1);
    city_view.change_city(0);
    EXPECT_EQ(second->interior_shown, 0);
}

TEST_F(FirmViewTest, OnlyThePlayersRestaurantsGetTheirLobbyDoorOnTheStreetStorey) {
    Firm* mine = restaurant(kPlayer, 1024);
    Firm* rival = restaurant(kComputer, 3072);
    ASSERT_TRUE(mine && rival);
    city_view.update_lobby_doors(city(city_id));
    Item* my_door = item_array.get(mine->lobby_door_id);
    Item* rival_door = item_array.get(rival->lobby_door_id);
    ASSERT_TRUE(my_door && rival_door);
    Actor* actor = my_door->get_actor();
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(rival_door->get_actor(), nullptr) << "a computer's restaurant has no door actor";
    // The door's footprint centre, 2 x 1 cells from its cell, through the
    // building's matrix.
    const D3DVECTOR local{16.0f * float(my_door->x1) + 16.0f, 16.0f * float(my_door->y1) + 8.0f, 0};
    D3DVECTOR want;
    D3DXVec3TransformCoord(&want, &local, &mine->matrix);
    const D3DVECTOR at = actor->get_position();
    EXPECT_NEAR(at.x, want.x, 0.01f);
    EXPECT_NEAR(at.y, want.y, 0.01f);
    // A second pass makes nothing new.
    const i32 id = my_door->actor;
    city_view.update_lobby_doors(city(city_id));
    EXPECT_EQ(my_door->actor, id);
}

// The door's step stamps its state with the tick's time, but its actor
// plays on the game-time clock: the clip of a state it enters starts at
// that clock's now, whether the game runs ahead of the tick stamp (above
// speed 1) or behind it (after a pause), so that it plays from its first
// frame.
TEST_F(FirmViewTest, ALobbyDoorsClipStartsOnTheClockItsActorPlaysOn) {
    Firm* f = restaurant(kPlayer, 1024);
    ASSERT_NE(f, nullptr);
    city_view.update_lobby_doors(city(city_id));
    ItemLobbyDoor* door = item_array.get(f->lobby_door_id)->as_lobby_door();
    ASSERT_NE(door, nullptr);
    Actor* actor = door->get_actor();
    ASSERT_NE(actor, nullptr);
    const u32 tick = sys.last_tick_time, game_time = sys.game_time_ms;
    struct Case {
        const char* what;
        u32 tick, game_time;
    };
    const Case cases[] = {{"the game ahead at speed 4", 50000, 200000},
                          {"the game behind after a pause", 300000, 200000}};
    const i32 walker = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        door->state = ItemLobbyDoor::CLOSED;
        door->walkers.clear(false);
        door->walkers.append(&walker);
        sys.last_tick_time = c.tick;
        sys.game_time_ms = c.game_time;
        door->process();
        ASSERT_EQ(door->state, ItemLobbyDoor::OPENING);
        EXPECT_EQ(door->state_time, c.tick) << "the state keeps the tick's stamp";
        EXPECT_EQ(actor->anim_start, i32(c.game_time)) << "the clip starts on the actor's clock";
        EXPECT_EQ(actor->anim_time, 0u) << "at its first frame";
    }
    door->walkers.clear(false);
    sys.last_tick_time = tick;
    sys.game_time_ms = game_time;
}

TEST_F(FirmViewTest, ShownItemsStandOnTheirFootprintAndAFadedItemLeavesItsFloor) {
    Firm* f = restaurant(kPlayer, 1024);
    ASSERT_NE(f, nullptr);
    city_view.show_firm_floor(f->id, 2);
    Floor* floor = f->get_floor(2);
    struct Case {
        i16 info;
        i32 direction, x, y;
        float want_x, want_y;
        i8 shadow;
        // Furniture stays put: its room may draw it from a merged copy.
        u8 stays_put;
        const char* what;
    };
    const Case cases[] = {
        {chair, 2, 4, 5, 16 * 4 + 8 + 8, 16 * 5 + 8, 10, 1, "a chair facing +x stands 8 units that way"},
        {chair, 0, 4, 7, 16 * 4 + 8, 16 * 7 + 8 - 8, 10, 1, "a chair facing -y"},
        {picture, 0, 3, 2, 16 * 3 + 8, 16 * 2 + 8, 0, 1, "a wall item casts no shadow"},
    };
    for (const Case& c : cases) {
        const i32 id = floor->add_item(c.info, c.direction, c.x, c.y, false, true);
        Item* item = item_array.get(id);
        ASSERT_NE(item, nullptr) << c.what;
        city_view.update_item_actor(item);
        Actor* actor = item->get_actor();
        ASSERT_NE(actor, nullptr) << c.what;
        D3DVECTOR want;
        const D3DVECTOR local{c.want_x, c.want_y, 0};
        D3DXVec3TransformCoord(&want, &local, &floor->transform);
        const D3DVECTOR at = actor->get_position();
        EXPECT_NEAR(at.x, want.x, 0.01f) << c.what;
        EXPECT_NEAR(at.y, want.y, 0.01f) << c.what;
        EXPECT_EQ(actor->shadow_level, c.shadow) << c.what;
        EXPECT_EQ(actor->stays_put, c.stays_put) << c.what;
    }
    // Asked again, the item keeps its actor.
    Item* first = floor->get_item(floor->all_items.count);
    const i32 actor_id = first->actor;
    EXPECT_EQ(city_view.add_item_actor(model, first), first->get_actor());
    EXPECT_EQ(first->actor, actor_id);

    // Faded out, the item leaves its floor on the next refresh.
    const i32 items = floor->all_items.count;
    const i32 gone = first->id;
    floor->mark_item_removal(first);
    first->alpha = 0;
    city_view.update_item_actor(first);
    EXPECT_EQ(floor->all_items.count, items - 1);
    EXPECT_EQ(item_array.get(gone), nullptr);
    EXPECT_EQ(BaseView::actors->get(actor_id), nullptr);
}

// The tableware laid at a place stays put (its room may draw it from a
// merged copy); the dishes and drinks served come and go with each course.
TEST_F(FirmViewTest, TablewareStaysPutAndTheDishesAndDrinksServedDoNot) {
    Firm* f = restaurant(kPlayer, 1024);
    ASSERT_NE(f, nullptr);
    city_view.show_firm_floor(f->id, 2);
    Floor* floor = f->get_floor(2);
    constexpr i16 kDishType = 142, kDrinkType = 143;
    struct Case {
        i16 item_class, type;
        u8 stays_put;
        const char* what;
    };
    const Case cases[] = {
        {ITEM_CLASS_SEAT_ITEM, SEAT_TYPE_PLATE, 1, "a plate laid at a place"},
        {ITEM_CLASS_SEAT_ITEM, SEAT_TYPE_FORK, 1, "a fork laid at a place"},
        {ITEM_CLASS_FOOD, kDishType, 0, "a dish served"},
        {ITEM_CLASS_BEVERAGE, kDrinkType, 0, "a drink served"},
    };
    i32 x = 2;
    for (const Case& c : cases) {
        const i32 id = floor->add_item(define(c.item_class, c.type, 'G', 1, 1), 0, x++, 5, false, true);
        Item* item = item_array.get(id);
        ASSERT_NE(item, nullptr) << c.what;
        city_view.update_item_actor(item);
        const Actor* actor = item->get_actor();
        ASSERT_NE(actor, nullptr) << c.what;
        EXPECT_EQ(actor->stays_put, c.stays_put) << c.what;
    }
}

// The view skips an item's fade and scene effect when the item says they
// would change nothing. A settled state is left as it was by the two steps;
// each state they do change (`changes`) is not settled. Some states are
// refused though the steps would leave them this frame (an item marked for
// removal, an actor faded by another factor).
TEST_F(FirmViewTest, AnItemIsSettledOnlyWhenItsFadeAndSceneEffectWouldChangeNothing) {
    Firm* f = restaurant(kPlayer, 1024);
    ASSERT_NE(f, nullptr);
    city_view.show_firm_floor(f->id, 2);
    Floor* floor = f->get_floor(2);
    const i16 arrow = define(ITEM_CLASS_ICON_ARROW, ITEM_TYPE_ICON_ARROW, 'G', 1, 1);
    const i16 hidden = define(ITEM_CLASS_CHAIR, ITEM_TYPE_HIDDEN_1, 'G', 1, 1);
    struct Case {
        i16 info;
        u8 alpha;
        bool removing;
        bool clock_running;
        u8 other_factor;  // the actor's opacity factor 1
        u8 fade_mode;
        bool arrow_tinted;
        bool settled;
        bool changes;
        const char* what;
    };
    const Case cases[] = {
        {chair, Item::kAlphaShown, false, false, 255, 0, false, true, false, "shown whole"},
        {chair, Item::kAlphaShown, false, true, 255, 0, false, true, false, "shown whole, the clock running"},
        {chair, 120, false, false, 255, 0, false, false, true, "fading in"},
        {chair, Item::kAlphaFadeEnd, false, false, 255, 0, false, false, true, "at the fade's end"},
        {chair, Item::kAlphaRemoving, true, false, 255, 0, false, false, true, "fading out to be removed"},
        {chair, Item::kAlphaRemoving, true, true, 255, 0, false, false, true, "removed at once, the clock running"},
        {chair, Item::kAlphaShown, true, false, 255, 0, false, false, false, "marked for removal, still whole"},
        {chair, Item::kAlphaShown, false, false, 128, 0, false, false, false, "faded by another factor"},
        {chair, Item::kAlphaShown, false, false, 255, 1, false, false, true, "a fade still running on the actor"},
        {hidden, Item::kAlphaShown, false, false, 255, 0, false, false, true, "a hidden type"},
        {arrow, Item::kAlphaShown, false, false, 255, 0, false, false, true, "an arrow not yet tinted"},
        {arrow, Item::kAlphaShown, false, false, 255, 0, true, true, false, "an arrow tinted"},
    };
    const i16 speed = sys.speed;
    const u32 draw_base = sys.draw_base;
    i32 n = 0;
    for (const Case& c : cases) {
        Item* item = item_array.get(floor->add_item(c.info, 0, 1 + 2 * (n % 4), 2 + 2 * (n / 4), false, true));
        ++n;
        ASSERT_NE(item, nullptr) << c.what;
        city_view.update_item_actor(item);
        Actor* actor = item->get_actor();
        ASSERT_NE(actor, nullptr) << c.what;
        // Set up as the case says, from a whole, unfaded actor.
        actor->set_alpha_factor(255, 0);
        actor->set_alpha_factor(c.other_factor, 1);
        if (c.fade_mode) actor->fade_mode = c.fade_mode;
        actor->tint_mark = c.arrow_tinted ? 1 : 0;
        item->alpha = c.alpha;
        if (c.removing) item->flags |= Item::FLAG_REMOVING;
        sys.speed = c.clock_running ? 1 : 0;
        sys.draw_base = c.clock_running ? 1 : 0;
        const bool settled = item->effect_settled(*actor);
        EXPECT_EQ(settled, c.settled) << c.what;

        const u8 alpha = item->alpha, tint = actor->tint_mark, mode = actor->fade_mode;
        u8 factors[3];
        std::memcpy(factors, actor->alpha_factor, sizeof factors);
        const ColorBGRA colour = actor->mesh->color;
        item->update_fade();
        item->update_scene_effect();
        const bool unchanged = item->alpha == alpha && actor->tint_mark == tint && actor->fade_mode == mode &&
                               std::memcmp(factors, actor->alpha_factor, sizeof factors) == 0 &&
                               std::memcmp(&colour, &actor->mesh->color, sizeof colour) == 0;
        EXPECT_EQ(!unchanged, c.changes) << c.what;
        if (settled) {
            EXPECT_TRUE(unchanged) << c.what << ": a settled state is left as it was";
        }
        item->flags &= u8(~Item::FLAG_REMOVING);
    }
    sys.speed = speed;
    sys.draw_base = draw_base;

    // Through the view: a fading item is faded, and its actor follows.
    Item* fading = item_array.get(floor->add_item(chair, 0, 9, 2, false, true));
    ASSERT_NE(fading, nullptr);
    city_view.update_item_actor(fading);
    fading->alpha = 120;
    city_view.update_item_actor(fading);
    EXPECT_GT(fading->alpha, 120);
    EXPECT_EQ(fading->get_actor()->get_alpha_factor(0), fading->alpha) << "the actor takes the item's new opacity";
}

TEST_F(FirmViewTest, AWallItemCarriedByAGrowingRoomTakesItsActorAlong) {
    Firm* f = restaurant(kPlayer, 1024);
    ASSERT_NE(f, nullptr);
    city_view.show_firm_floor(f->id, 2);
    Floor* floor = f->get_floor(2);
    const i16 room = floor->add_room(2, 3, 2, 6, 7);
    ASSERT_NE(room, 0);
    // A picture on the room's left wall, facing left.
    Item* item = item_array.get(floor->add_item(picture, 6, 3, 4, false, true));
    ASSERT_NE(item, nullptr);
    city_view.update_item_actor(item);
    Actor* actor = item->get_actor();
    ASSERT_NE(actor, nullptr);
    floor->resize_room(room, 1, 2, 6, 7);
    ASSERT_EQ(item_array.get(item->id), item);
    ASSERT_EQ(item->x1, 1);
    EXPECT_EQ(item->get_actor(), actor) << "the same actor, moved";
    D3DVECTOR want;
    const D3DVECTOR local{16 * 1 + 8, 16 * 4 + 8, 0};
    D3DXVec3TransformCoord(&want, &local, &floor->transform);
    EXPECT_NEAR(actor->get_position().x, want.x, 0.01f);
    EXPECT_NEAR(actor->get_position().y, want.y, 0.01f);
}

// An item's animations: its own "idle" and the mixer's "Vibrate", which a
// cook's use plays (item animation 19).
constexpr i16 kVibrate = 19;

TEST_F(FirmViewTest, AnItemInUsePlaysTheUsesAnimationUntilTheUseEnds) {
    Firm* f = restaurant(kPlayer, 1024);
    ASSERT_NE(f, nullptr);
    city_view.show_firm_floor(f->id, 2);
    Floor* floor = f->get_floor(2);
    bone_name_res.init_fixed();
    datagen::AnimationSource source;
    source.animations = {{"idle", 0, 0, 10}, {"Vibrate", 0, 11, 20}};
    source.tracks = {{datagen::SourceKey{}, datagen::SourceKey{20.0f}}};
    dir.write("ANIM/MIXER.AM2", datagen::write_animation_source(source));
    dir.write("ANIM/MIXER.AM3", datagen::write_bone_data({{0, "bip01", {}}}));
    AnimDef set;
    set.reset();
    set.load("ANIM\\", "MIXER", false);
    const i32 idle = set.find_animation("idle", 0, nullptr).number;
    const i32 vibrate = set.find_animation("Vibrate", 0, nullptr).number;
    ASSERT_NE(idle, vibrate);

    const i16 mixer = define(50, 100, 'G', 1, 1);
    Item* item = item_array.get(floor->add_item(mixer, 0, 4, 4, false, true));
    Item* other = item_array.get(floor->add_item(mixer, 0, 8, 4, false, true));
    ASSERT_TRUE(item && other);
    city_view.update_item_actor(item);
    city_view.update_item_actor(other);
    Actor* actor = item->get_actor();
    Actor* other_actor = other->get_actor();
    ASSERT_TRUE(actor && other_actor);
    actor->play_animation(&set, "idle", 0, 1, 0, 0.0f);
    other_actor->play_animation(&set, "idle", 0, 1, 0, 0.0f);

    Unit* cook = unit_array.get(unit_array.add_unit(UNIT_CHEF));
    ASSERT_NE(cook, nullptr);
    cook->floor_id = floor->id;
    cook->add_used_item(item->id, kVibrate);
    // Every frame the view hands the unit its used items' actors, and others.
    const u64 made = mem.blocks_made();
    for (i32 frame = 0; frame < 3; ++frame) {
        sys.game_time_ms += 40;
        cook->update_used_item_actors(actor);
        cook->update_used_item_actors(other_actor);
        cook->end_shown_used_items();
    }
    EXPECT_EQ(mem.blocks_made(), made) << "a use shown frame after frame allocates nothing";
    EXPECT_EQ(actor->anim_index, vibrate) << "the used item plays the use";
    EXPECT_EQ(other_actor->anim_index, idle) << "an item nobody uses keeps its own animation";
    // Played once: the use's start stays where the first frame put it.
    const i32 started = actor->anim_start;
    cook->update_used_item_actors(actor);
    EXPECT_EQ(actor->anim_start, started);

    cook->clear_used_items();
    cook->update_used_item_actors(actor);
    cook->end_shown_used_items();
    EXPECT_EQ(actor->anim_index, idle) << "the use ended: the item is back to its own animation";

    unit_array.clear();
    set.release(false);
    bone_name_res.deinit();
}

// A window light's light-effect model is the item named after its own with
// "LE": hung on the light's actor when the light faces along x, none
// otherwise; asked again it keeps the one it has, and it goes on its own.
TEST_F(FirmViewTest, AWindowLightFacingAlongXHangsItsLightEffectModelOnItsActor) {
    Firm* f = restaurant(kPlayer, 1024);
    ASSERT_NE(f, nullptr);
    city_view.show_firm_floor(f->id, 2);
    Floor* floor = f->get_floor(2);
    ItemType& type = item_res.types[99];
    type.item_class = ITEM_CLASS_WINDOW_LIGHT;
    type.placement = u8('G');
    const i16 light_info = item_res.add_info(ITEM_CLASS_WINDOW_LIGHT, 100, "GLOW", 1, 1, nullptr);
    const i16 effect_info = item_res.add_info(ITEM_CLASS_WINDOW_LIGHT, 100, "GLOWLE", 1, 1, nullptr);
    for (i16 info : {light_info, effect_info}) {
        item_res.get_info(info)->layout_tried = 1;
        item_res.get_info(info)->model = model;
    }
    struct Case {
        i32 direction;
        bool effect;
    };
    const Case cases[] = {{2, true}, {6, true}, {0, false}, {4, false}};
    i32 x = 3;
    for (const Case& c : cases) {
        ItemWindowLight* light =
            item_array.get(floor->add_item(light_info, c.direction, x, 4, false, true))->as_window_light();
        x += 2;
        ASSERT_NE(light, nullptr);
        city_view.update_item_actor(light);
        Actor* body = light->get_actor();
        ASSERT_NE(body, nullptr);
        Actor* effect = city_view.add_item_light_model(light);
        EXPECT_EQ(light->light_model_direction, c.direction);
        if (!c.effect) {
            EXPECT_EQ(effect, nullptr) << c.direction;
            EXPECT_EQ(light->effect_actor, 0) << c.direction;
            continue;
        }
        ASSERT_NE(effect, nullptr) << c.direction;
        EXPECT_EQ(light->effect_actor, effect->list_index);
        EXPECT_EQ(effect->get_node()->parent, body->get_node()) << "it moves and turns with the light";
        EXPECT_EQ(city_view.add_item_light_model(light), effect) << "asked again";
        // Its owner is still the light's own actor's.
        EXPECT_EQ(light->kind, OWNER_ITEM);
        BaseView::delete_actor(effect);
        EXPECT_EQ(light->effect_actor, 0);
        EXPECT_EQ(light->get_actor(), body) << "the light keeps its own actor";
        // Made again, it goes with the light's own actor, which it hangs on.
        const i32 again = city_view.add_item_light_model(light)->list_index;
        BaseView::delete_actor(body);
        EXPECT_EQ(light->effect_actor, 0);
        EXPECT_EQ(BaseView::actors->get(again), nullptr);
    }
}

}  // namespace
