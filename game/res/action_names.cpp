// The fixed action-name tables: which animation an action code plays, by the
// kind of object the actor shows. The story characters' rows name the
// story's own animations.
#include "game/res/animation_res.h"

#include "engine/app/world_object.h"
#include "engine/model/actor.h"
#include "game/res/item_res.h"
#include "game/res/table_hooks.h"

namespace {

// The shared fallback name. It is returned for a code outside a table, for an unknown kind, and
// for an item code that asks for the item's own animation when no item or no hook is there to
// supply the name.
constexpr const char* kIdle = "idle";
// The item-table row a restroom door plays for action 0.
constexpr i32 kRestroomDoorIdle = 5;

// The position in this list is the action code, so the order is fixed: a row put in before "Push"
// would move "Push" from code 6 to 7 and "Pull" from 7 to 8. The repeated "idle" and "electric"
// rows each hold the place of a separate code and can't be merged. The array takes its size from
// ITEM_ACTION_COUNT, not from the names listed, so a count raised without a new name leaves a null
// pointer in the last row.
const char* const item_action_names[ITEM_ACTION_COUNT] = {
    "idle",
    "idle",
    "dopening",
    "dopened",
    "dclosing",
    "idle",
    "Push",
    "Pull",
    "idle",
    "ToiletSeatEnter",
    "ToiletSeatExit",
    "ToiletStandEnter",
    "ToiletStandExit",
    "DW_DF_Out",
    "DW_DF_In",
    "DW_UF_Out",
    "DW_UF_In",
    "StoveBakeIn",
    "StoveBakeOut",
    "Vibrate",
    "microIn",
    "microOut",
    "electric",
    "electric",
    "freezerIn",
    "freezerOut",
    "Dishwasher_M",
    "Notebook_Open",
    "Notebook_Opened",
    "Notebook_Close",
    "makeice_a",
    "makeice_b",
    "makeice_c",
    "blending_a",
    "blending_b",
    "blending_c",
    "pull_bean",
    "grind_bean",
    "pour_tealeaves",
    "put_in",
    "put_out",
    "idle",
};

// Code 0 gives "idle" and code 1 "Menu_M". Both menu kinds read this table through row(), which
// turns a negative code, or one at or past MENU_ACTION_COUNT, into the default name.
const char* const menu_action_names[MENU_ACTION_COUNT] = {"idle", "Menu_M"};

// Serves ACTION_KIND_NONE as well as ACTION_KIND_LOOSE. "BigHeadIdle" stands at codes 3 and 5,
// with "Story01_BigIdle" at 4 between them, so a name alone doesn't tell which code was asked for.
const char* const loose_action_names[LOOSE_ACTION_COUNT] = {
    "idle", "pturnRL", "pturnLR", "BigHeadIdle", "Story01_BigIdle", "BigHeadIdle", "Server_IdleE",
};

// Codes beyond a table's rows play the default animation.
const char* row(const char* const* table, i32 rows, i32 code) { return code >= 0 && code < rows ? table[code] : kIdle; }

// Pedestrians have no table: the code is tested directly, and the count marks only where the
// default takes over again.
const char* pedestrian_name(i32 code) {
    if (code == 0) return "idle";
    if (code == 1) return "walk1";
    // Codes 0 and 1 have been answered by now. A negative code fails the first test and gets the
    // default name, as does a code equal to PEDESTRIAN_ACTION_COUNT or above it.
    return code >= 2 && code < PEDESTRIAN_ACTION_COUNT ? "" : kIdle;
}

}  // namespace

// The index is the action code, and the number after every tenth row is there to check it:
// "LeaveBooth_Left" is 40, so "StairUp" three rows on is 43. Many codes share one animation,
// "walk1" above all, but each keeps its own row because removing one would shift every later code.
// Add a row at the end or replace one in place, and keep PERSON_ACTION_COUNT in step. Persons,
// units and the higher item codes all read this table, so a changed row can show on more than one
// kind of object. Unlike the other tables it stands outside the unnamed namespace.
const char* const person_action_names[PERSON_ACTION_COUNT] = {
    "idle",  // 0
    "Server_IdleA",
    "Server_IdleB",
    "Server_IdleC",
    "Server_IdleD",
    "Server_IdleE",
    "SetupIdleA",
    "SetupIdleB",
    "SetupIdleFat",
    "idle_Fat",
    "StandWFood",  // 10
    "walk1",
    "Walk_female",
    "walk01",
    "walk02",
    "walk03",
    "walk05",
    "WalkWFood",
    "stop",
    "StandWFood",
    "walk1",  // 20
    "WalkWFood",
    "sit1",
    "sit1",
    "sit2",
    "sit3",
    "sit4",
    "sit5",
    "SitBooth_Left",
    "SitBooth_Right",
    "SitIdle",  // 30
    "SitIdle_Fat",
    "SitIdle",
    "sit1",
    "SitIdle",
    "leave1",
    "leave2",
    "leave3",
    "leave4",
    "leave5",
    "LeaveBooth_Left",  // 40
    "LeaveBooth_Right",
    "walk1",
    "StairUp",
    "walk1",
    "walk1",
    "walk1",
    "StairUp",
    "walk1",
    "walk1",
    "StairDown",  // 50
    "walk1",
    "walk1",
    "walk1",
    "StairDown",
    "walk1",
    "walk1",
    "StairUp",
    "walk1",
    "walk1",
    "walk1",  // 60
    "StairUp",
    "walk1",
    "walk1",
    "StairDown",
    "walk1",
    "walk1",
    "walk1",
    "StairDown",
    "walk1",
    "StairUpWFood",  // 70
    "WalkWFood",
    "Eat1",
    "Eat2",
    "Eat3",
    "EatFork1",
    "EatFork2",
    "EatFork3",
    "EatFork4",
    "DrinkSoup1",
    "DrinkSoup2",  // 80
    "DrinkSoup3",
    "DrinkSoup4",
    "DrinkSoup5",
    "CSDrinking011",
    "CSDrinking012",
    "CSDrinking013",
    "CSDrinking02",
    "CSDrinking014",
    "CSDrinking015",
    "CSDrinkingTea1",  // 90
    "CSDrinkingTea2",
    "CSDrinkingTea3",
    "CSDrinkingTea4",
    "CSDrinkingTea5",
    "SitLisTalk1",
    "SitTalkLis2",
    "SitLisTalk3",
    "SitLisTalk1",
    "SitLisTalk2",
    "SitLisTalk3",  // 100
    "SitLisTalkL1",
    "SitTalkLisL2",
    "SitLisTalkL3",
    "SitLisTalkL1",
    "SitLisTalkL2",
    "SitLisTalkL3",
    "SitLisTalkR1",
    "SitTalkLisR2",
    "SitLisTalkR3",
    "SitLisTalkR1",  // 110
    "SitLisTalkR2",
    "SitLisTalkR3",
    "CP_USENOB_OPEN",
    "CP_USENOB_01",
    "CP_USENOB_CLOSE",
    "CP_USEPDA_01",
    "OrderFood3",
    "OrderFood5",
    "CP_USEMPH_01",
    "OrderFood3",  // 120
    "OrderFood5",
    "UseSink1",
    "UseSink3",
    "CSCheckingBill1",
    "CSCheckingBill2",
    "CSCheckingBill3",
    "ChopFood1",
    "ChopFood2",
    "ChopFood3",
    "CookPan1",  // 130
    "CookPan2",
    "CookPan3",
    "CookPan4",
    "CookSoup1",
    "CookSoup2",
    "CookSoup3",
    "CookSoup4",
    "CookSoup1",
    "CookSoup3",
    "CookSoup4",  // 140
    "PourContainer1",
    "PourContainer2",
    "PourContainer3",
    "Sprinkle1",
    "Sprinkle2",
    "Sprinkle3",
    "GrillFood1",
    "GrillFood2",
    "GrillFood3",
    "FreezeIn1",  // 150
    "FreezeIn2",
    "FreezeIn3",
    "FreezeOut1",
    "FreezeOut2",
    "FreezeOut3",
    "MicrowaveIn1",
    "MicrowaveIn2",
    "MicrowaveIn3",
    "MicrowaveOut1",
    "MicrowaveOut2",  // 160
    "MicrowaveOut3",
    "MixingStart1",
    "MixingStart2",
    "MixingStop1",
    "MixingStop2",
    "BakeIn1",
    "BakeIn2",
    "BakeIn3",
    "BakeIn4",
    "BakeIn5",  // 170
    "BakeIn6",
    "BakeOut1",
    "BakeOut2",
    "BakeOut3",
    "BakeOut4",
    "BakeOut5",
    "SuperHeat",
    "SuperHeat",
    "SuperHeat",
    "TakeFood1",  // 180
    "TakeFood2",
    "ServeFood1",
    "ServeFood2",
    "CollectDish1",
    "CollectDish2",
    "PourWater",
    "EnterOpenDoor",
    "ExitOpenDoor",
    "SeatUseToilet1",
    "SeatUseToilet2",  // 190
    "SeatUseToilet3",
    "SeatUseToilet4",
    "StandUseToilet1",
    "StandUseToilet2",
    "StandUseToilet3",
    "StandUseToilet4",
    "UseSink1",
    "UseSink2",
    "UseSink3",
    "WashUp1",  // 200
    "WashUp2",
    "WashUp3",
    "WashUp4",
    "WashUp5",
    "WashUp6",
    "DishWasher1",
    "DishWasher2",
    "DishWasher3",
    "OrderFood1",
    "OrderFood2",  // 210
    "OrderFood3",
    "OrderFood4",
    "OrderFood5",
    "TakeOrderV2",
    "TakeOrderV2",
    "CSCheckingBill1",
    "CSCheckingBill2",
    "CSCheckingBill3",
    "CheckingBill1",
    "CheckingBill2",  // 220
    "CheckingBill3",
    "CheckingBill4",
    "GreetingGuest",
    "idle",
    "DumbwaiterOut1",
    "DumbwaiterOut2",
    "DumbwaiterOut3",
    "DumbwaiterIn1",
    "DumbwaiterIn2",
    "DumbwaiterIn3",  // 230
    "WaveHand_A",
    "WaveHand_B",
    "WaveHand_C",
    "Win_A1",
    "Win_A2",
    "Win_B1",
    "Win_B2",
    "Lose_A1",
    "Lose_A2",
    "Lose_B1",  // 240
    "Lose_B2",
    "FacialTalk1",
    "FacialTalk2",
    "FacialTalk3",
    "FacialTalk_11",
    "FacialTalk_12",
    "FacialTalk_13",
    "FacialTalk_2",
    "Story01_Talk",
    "Story01_Talk_N",  // 250
    "Story01_TalkB",
    "Story01_Gesture1",
    "Story01_Gesture2",
    "Story02_Idle",
    "Story02_Talk",
    "Story02_Talk_N",
    "Story02_TalkB",
    "Story02_Gesture1",
    "Story02_Gesture2",
    "Story03_Idle",  // 260
    "Story03_Talk",
    "Story03_Talk_N",
    "Story03_TalkB",
    "Story04_Idle",
    "Story04_Talk",
    "Story04_Talk_N",
    "Story04_TalkB",
    "Story04_Gesture1",
    "Story04_Gesture2",
    "Story04_Gesture3",  // 270
    "Story05_Idle",
    "Story05_Talk",
    "Story05_Talk_N",
    "Story05_TalkB",
    "Story06_Idle",
    "Story06_Talk",
    "Story06_Talk_N",
    "Story06_TalkB",
    "Story07_Idle",
    "Story07_Talk",  // 280
    "Story07_Talk_N",
    "Story07_TalkB",
    "Story08_Idle",
    "Story08_Talk",
    "Story08_Talk_N",
    "Story08_TalkB",
    "Story08_Gesture1",
    "Story09_Idle",
    "Story09_Talk",
    "Story09_Talk_N",  // 290
    "Story09_TalkB",
    "Story09_Gesture1",
    "Story09_Gesture2",
    "Story09_Gesture3",
    "Story09_Gesture4",
    "Story09_Gesture5",
    "Story10_Idle",
    "Story10_Talk",
    "Story10_Talk_N",
    "Story10_TalkB",  // 300
    "Story10_Gesture1",
    "Story11_Idle",
    "Story11_Talk",
    "Story11_Talk_N",
    "Story11_TalkB",
    "Story12_Idle",
    "Story12_Talk",
    "Story12_Talk_N",
    "Story12_TalkB",
    "Story12_Gesture1",  // 310
    "Story13_Idle",
    "Story13_Talk",
    "Story13_Talk_N",
    "Story13_TalkB",
    "chef_003_Idle",
    "chef_004_Idle",
    "chef_029_Idle",
    "chef_007_Idle",
    "chef_013_Idle",
    "chef_043_Idle",  // 320
    "chef_023_Idle",
    "chef_015_Idle",
    "chef_006_Idle",
    "Chef_Idle_N_A",
    "Chef_Idle_N_B",
    "Chef_Idle_N_C",
    "Chef_Walk2",
    "Chef_Walk3",
    "Chef_Walk4",
    "ChefTalk_N",  // 330
    "talk_Fat",
    "SitLisTalk1",
    "SitTalkLis2",
    "SitLisTalk3",
    "Intro_Flip1",
    "Intro_Flip2",
    "Intro_scene21",
    "Intro_scene22",
    "Intro_Cook1",
    "Intro_Cook2",  // 340
    "Intro_CloseUp1",
    "Intro_CloseUp2",
    "Intro_Chop1",
    "Intro_Chop2",
    "Intro_Turn1",
    "Intro_Turn2",
    "walk1",
    "walk2",
    "Intro_Sit1",
    "Intro_Sit2",  // 350
    "EatTooMuch",
    "AttractWait1",
    "AttractWait2",
    "AttractWait3",
    "WaitLongTime",
    "LikeFood",
    "Satisfy_Pre",
    "Satisfy_Middle",
    "Satisfy_End",
    "DontLikeFood",  // 360
    "ToastGlasses",
    "SceneA_RunAway1",
    "SceneA_RunAway2",
    "SceneB_RunAway1",
    "SceneB_RunAway2",
    "SceneA_Discover1",
    "SceneA_Discover2",
    "SceneB_Discover1",
    "SceneB_Discover2",
    "SceneA_Rest1",  // 370
    "SceneA_Rest2",
    "SceneB_Rest1",
    "SceneB_Rest2",
    "SceneA_Kiss1",
    "SceneA_Kiss2",
    "SceneB_Kiss1",
    "SceneB_Kiss2",
    "SceneA_Hug1",
    "SceneA_Hug2",
    "SceneB_Hug1",  // 380
    "SceneB_Hug2",
    "End01ATalk1",
    "End01ATalk2",
    "End02ATalk1",
    "End02ATalk2",
    "End03MTalk1",
    "End03MTalk2",
    "End04ATalk1",
    "End04ATalk2",
    "End05OvenOut1",  // 390
    "End05OvenOut2",
    "End05OvenOut3",
    "End06SmellTalk1",
    "End06SmellTalk2",
    "End07ZurTalk1",
    "End07ZurTalk2",
    "End08ATalk1",
    "End08ATalk2",
    "End09ZurTalk1",
    "End09ZurTalk2",  // 400
    "End10Ready1",
    "End10Ready2",
    "walk1",
    "Story03_End1",
    "Story03_Walk",
    "Story07_End1",
    "Story07_Walk",
    "EndZurTalkL",
    "Story02_EndTalk",
    "Story03_EndTalk",  // 410
    "Story04_EndTalk",
    "Story05_EndTalk",
    "Story06_EndTalk",
    "Story07_EndTalk",
    "icecream_1",
    "icecream_2",
    "icecream_3",
    "blending_1",
    "blending_2",
    "blending_3",  // 420
    "brew_i_1",
    "brew_i_2a",
    "brew_i_2b",
    "brew_t_1",
    "brew_t_3",
    "brew_t_4",
    "brew_t_5",
    "brew_t_6",
    "brew_c_1",
    "brew_c_2a",  // 430
    "brew_c_2b",
    "brew_c_2c",
    "brew_c_2d",
    "pour_cb_1",
    "pour_cb_2",
    "pour_cb_3",
    "sandwich_1",
    "sandwich_2",
    "sandwich_3",
    "deco_cf_1",  // 440
    "deco_cf_2",
    "deco_cf_3",
    "dip_coat_1",
    "dip_coat_2",
    "dip_coat_3",
    "knead_1",
    "knead_2",
    "knead_3",
    "knead_4",
    "knead_5",  // 450
    "zur_c_1",
    "zur_c_2",
    "zur_c_3",
    "zur_c_4",
    "zur_c_5",
    "zur_c_6",
    "zur_c_7",
    "zur_c_8",
    "zur_d_1",
    "zur_d_2",  // 460
    "zur_d_2",
    "zur_d_3",
    "freeze_in",
    "freeze_out",
    "idle",
    "Drink_hot01",
    "Drink_hot02",
    "Drink_hot03",
    "Drink_hot04",
    "Drink_hot05",  // 470
    "SitIdle",
    "Drink_ice01",
    "Drink_ice02",
    "Drink_ice03",
    "Drink_ice04",
    "Drink_ice05",
    "SitIdle",
    "Drink_lat01",
    "Drink_lat02",
    "Drink_lat03",  // 480
    "Drink_lat04",
    "Drink_lat05",
    "SitIdle",
    "Drink_mug01",
    "Drink_mug02",
    "Drink_mug03",
    "Drink_mug04",
    "Drink_mug05",
    "SitIdle",
    "Drink_spz01",  // 490
    "Drink_spz02",
    "Drink_spz03",
    "Drink_spz04",
    "Drink_spz05",
    "SitIdle",
    "Drink_str01",
    "Drink_str02",
    "Drink_str03",
    "Drink_str04",
    "Drink_str05",  // 500
    "SitIdle",
    "idle",
    "idle",
    "Win_F1",
    "Win_F2",
    "walk1",
    "idle",
    "idle",
};

// Picks a table by kind and a row by code. Persons, menus and loose actors need only those two
// values; items and units also look at the actor's owner and ask table_hooks about it. The actor,
// its owner and the hooks used here are tested before use, so a null actor is allowed and simply
// loses the answers that depend on its owner. The caller must not free or change the result: it is
// either a string constant from this code or a pointer handed on from a hook, which then lasts
// only as long as the hook's side keeps it.
const char* get_action_anim_name(i32 code, i32 kind, Actor* actor, AnimDef*) {
    switch (kind) {
    // An actor without a kind shares the loose table, so its code 1 plays "pturnRL" and not the
    // default.
    case ACTION_KIND_NONE:
    case ACTION_KIND_LOOSE: return row(loose_action_names, LOOSE_ACTION_COUNT, code);
    case ACTION_KIND_ITEM:
    case ACTION_KIND_ITEM_PREVIEW: {
        // A placed item names its definition by number; a preview of one
        // holds the definition it shows.
        Object* item = kind == ACTION_KIND_ITEM && actor && actor->owner && actor->owner->kind == OWNER_ITEM
                           ? actor->owner
                           : nullptr;
        // The hook gives the item's number and item_res turns that into the definition. The
        // definition serves only the door test below, so without it the code is used as it came.
        const ItemInfo* def = item && table_hooks.item_info ? item_res.get_info(table_hooks.item_info(item)) : nullptr;
        // For a preview, item stays null and only def is filled in. A previewed restroom door is
        // therefore still recognised, while a request for the item's own animation ends at the
        // default name.
        if (kind == ACTION_KIND_ITEM_PREVIEW && actor && actor->owner && actor->owner->kind == OWNER_ITEM_PREVIEW)
            def = table_hooks.preview_info ? table_hooks.preview_info(actor->owner) : nullptr;
        // The restroom doors stand closed with their own first animation.
        if (def && code == 0 && def->item_class == ITEM_CLASS_DOOR &&
            (def->type == ITEM_TYPE_RESTROOM_DOOR_1 || def->type == ITEM_TYPE_RESTROOM_DOOR_2))
            code = kRestroomDoorIdle;
        // An item sequence may have set the item's own animation name.
        if (code == ITEM_OWN_ANIMATION_ACTION)
            return item && table_hooks.item_anim_name ? table_hooks.item_anim_name(item) : kIdle;
        // This index has no check against ITEM_ACTION_COUNT, so the item table must have a row for
        // each code below ITEM_OWN_ANIMATION_ACTION. The test comes after the door's change of
        // code, so a restroom door asked for action 0 reads row 5 here.
        if (code >= 0 && code < ITEM_OWN_ANIMATION_ACTION) return item_action_names[code];
        // What is left is a code above ITEM_OWN_ANIMATION_ACTION or a negative one. The higher
        // codes index the person table with their full value, with no offset taken off; row()
        // gives the default for the negative ones and for those past the table's end.
        return row(person_action_names, PERSON_ACTION_COUNT, code);
    }
    // A unit acts like a person except for the two clip codes, whose animation depends on where
    // the unit is and so can't stand in a fixed table.
    case ACTION_KIND_UNIT:
        // Codes 502 and 503 play the clip element the unit stands at.
        if ((code == ACTION_CLIP || code == ACTION_CLIP_STOP) && actor && actor->owner &&
            actor->owner->kind == OWNER_UNIT)
            if (const char* pose = table_hooks.unit_clip_pose ? table_hooks.unit_clip_pose(actor->owner) : nullptr)
                return pose;
        // Also reached by the clip codes when the owner is not a unit, the hook is not set or it
        // returns null. Rows 502 and 503 are both "idle", so such a unit stands idle.
        return row(person_action_names, PERSON_ACTION_COUNT, code);
    case ACTION_KIND_MENU_A:
    // Both menu kinds give the same name for the same code; the kind makes no difference past this
    // point.
    case ACTION_KIND_MENU_B: return row(menu_action_names, MENU_ACTION_COUNT, code);
    case ACTION_KIND_PERSON_A:
    // Unlike the unit case, this one never looks at the owner, so the clip codes always play their
    // table rows here.
    case ACTION_KIND_PERSON_B: return row(person_action_names, PERSON_ACTION_COUNT, code);
    case ACTION_KIND_PEDESTRIAN: return pedestrian_name(code);
    // A kind added elsewhere without a case here plays "idle" for every code, with no error to
    // point at the gap.
    default: return kIdle;
    }
}
