#pragma once
// Item tables built in memory for the item and floor-content tests, over
// the interior tests' floors: a few classes and types with the flags and
// placement codes the rules read, and definitions without layout files
// (every cell of such an item is solid and a surface). Each test ends with
// empty item, set, room and floor arrays and no tables.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/cityview/city_view.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_set.h"
#include "game/interior/room.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "tests/game/interior/interior_fixture.h"

struct ItemRow {
    i16 item_class;
    i16 type;
    char placement = 'G';
    u8 flags = 0;
    i16 width = 1, depth = 1;
    float price = 0;
    i16 users = 0;
};

class ItemTablesTest : public InteriorTest {
protected:
    // Every type number the tests name fits.
    static constexpr i32 kTypes = 140;
    static constexpr i32 kSets = 4;

    void SetUp() override {
        item_res.types = static_cast<ItemType*>(MEM_ALLOC_ZERO(i32(sizeof(ItemType)) * kTypes));
        item_res.type_count = kTypes;
        for (i32 i = 0; i < kTypes; ++i) {
            item_res.types[i].index = i16(i + 1);
            for (i16& room : item_res.types[i].rooms) room = ITEM_ROOM_ANY;
        }
        item_set_res.sets = static_cast<SetInfo*>(MEM_ALLOC_ZERO(i32(sizeof(SetInfo)) * kSets));
        item_set_res.set_count = kSets;
        item_set_res.loaded = 1;
        item_array.init();
        misc.set_random_seed(7);
    }

    void TearDown() override {
        InteriorTest::TearDown();
        item_set_array.clear();
        item_array.clear();
        item_set_res.deinit();
        item_res.deinit();
        city_view.floor_id = 0;
    }

    // A definition of a new type; its 1-based info index.
    static i16 define(const ItemRow& row) {
        ItemType& t = item_res.types[row.type - 1];
        t.item_class = row.item_class;
        t.placement = u8(row.placement);
        t.flags = row.flags;
        const i16 info = item_res.add_info(row.item_class, row.type, "ITEM", row.width, row.depth, nullptr);
        ItemInfo* def = item_res.get_info(info);
        def->layout_tried = 1;
        def->price = row.price;
        def->user_capacity = row.users;
        return info;
    }

    // A set definition of members {info, dx, dy, direction}.
    struct Member {
        i16 info;
        i16 dx, dy;
        u8 direction;
    };
    static i32 define_set(i32 n, i16 width, i16 depth, std::initializer_list<Member> members) {
        SetInfo& set = item_set_res.sets[n - 1];
        set.number = i16(n);
        set.width = width;
        set.depth = depth;
        for (const Member& m : members) {
            SetItem& item = set.items[set.item_count++];
            item.item = m.info;
            item.x = m.dx;
            item.y = m.dy;
            item.direction = m.direction;
        }
        return n;
    }

    // The grid as text, one character per cell: '.' open, '#' shared wall,
    // 'X' under an item, 'F' door frame, 'D' restroom door, ' ' air, '?'
    // anything else.
    static std::string picture(const Floor* floor) {
        std::string out;
        for (i32 y = 0; y < floor->height; ++y) {
            for (i32 x = 0; x < floor->width; ++x) {
                switch (floor->cell(x, y)->type) {
                case Floor::OPEN: out += '.'; break;
                case Floor::WALL_CAN_SHARE: out += '#'; break;
                case Floor::BLOCKED_ITEM: out += 'X'; break;
                case Floor::DOOR_FRAME: out += 'F'; break;
                case Floor::DOOR: out += 'D'; break;
                case Floor::AIR: out += ' '; break;
                default: out += '?'; break;
                }
            }
            out += '\n';
        }
        return out;
    }

    static std::string rows(std::initializer_list<const char*> lines) {
        std::string out;
        for (const char* line : lines) out += std::string(line) + '\n';
        return out;
    }
};
