#!/usr/bin/env bash
# The include-layer check on a small tree: a clean tree passes, and each kind
# of violation, planted on its own, fails the check and is named by file.
# Usage: check_layers_test.sh <path of scripts/check_layers>
set -uo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0

put() {  # put <file> <line>
    mkdir -p "$tree/$(dirname "$1")"
    printf '%s\n' "$2" >"$tree/$1"
}

# A clean tree: each layer includes only what it may.
put platform/src/sdl/window.cpp '#include <SDL.h>'
put platform/src/gl/device.cpp '#include <GL/gl.h>'
put engine/base/mem.cpp '#include "engine/base/mem.h"'
put engine/device/sys3d.cpp '#include "engine/base/mem.h"'
put engine/scene/view.cpp '#include "engine/device/sys3d.h"'
put engine/math/vector.cpp '#include "engine/math/vector.h"'
put engine/math/vector.h '#include "platform/d3dx9math.h"'
put engine/physics/shapes.h '#include "engine/math/vector.h"'
put engine/nav/path_mesh.cpp '#include "engine/base/mem.h"'
put game/city/city.cpp '#include "engine/scene/view.h"'
put interface/frontend/menu.cpp '#include "game/city/city.h"'
put interface/hud/control_bar.cpp $'#include "interface/menus/recipe_menu.h"\n#include "interface/panel_layout.h"'
put interface/panel_set.cpp '#include "interface/tutorial/tutorial_panel.h"'
put game/flow/game_hooks.cpp '#include "game/state/panel_hooks.h"'
put game/res/firm_res.cpp '#include "game/res/table_hooks.h"'
put game/units/unit.cpp '#include "game/interior/item.h"'
put game/save/game_file.cpp '#include "game/cityview/city_view.h"'
put game/world/visitor_firms.cpp '#include "game/units/unit_array.h"'
put tests/engine/base/mem_test.cpp '#include <gtest/gtest.h>'

if ! out=$(bash "$check" "$tree" 2>&1); then
    echo "FAIL: the clean tree was refused:"
    echo "$out"
    failures=$((failures + 1))
fi

# Each planted file and the include that breaks a layer.
cases=(
    "engine/ui2d/canvas.cpp|#include <SDL2/SDL.h>"
    "game/city/draw.cpp|#include <GL/glext.h>"
    "tests/engine/device/egl_test.cpp|#include <EGL/egl.h>"
    "engine/audio/sound.cpp|#include <AL/al.h>"
    "engine/fx/video.cpp|#include <libavcodec/avcodec.h>"
    "platform/src/posix/files.cpp|#include \"engine/base/file.h\""
    "engine/scene/scene.cpp|#include \"game/city/city.h\""
    "engine/app/sys.cpp|#  include \"interface/frontend/menu.h\""
    "engine/base/error.cpp|#include \"engine/app/msg_box_guard.h\""
    "engine/base/date_info.cpp|#include \"generated/texts/t_basic.h\""
    "engine/base/bitmap.h|#include \"engine/device/rle_sprite.h\""
    "engine/device/texture.h|#include \"engine/scene/device_listener.h\""
    "engine/math/vector.cpp|#include \"engine/scene/transform_node.h\""
    "engine/math/box.h|#include \"platform/d3d9.h\""
    "engine/physics/actor_shapes.cpp|#include \"engine/scene/transform_node.h\""
    "engine/physics/actor_body.cpp|#include \"engine/model/actor.h\""
    "engine/nav/path_mesh.cpp|#include \"engine/fx/light_sys.h\""
    "game/city/city.cpp|#include \"interface/hud/control_bar.h\""
    "game/flow/game_load.cpp|# include \"main/globals.h\""
    "interface/hud/top_menu_bar.cpp|#include \"main/globals.h\""
    "interface/menus/recipe_menu.cpp|#include \"interface/hud/control_bar.h\""
    "interface/panel_layout.h|#include \"interface/menus/recipe_menu.h\""
    "interface/hud/control_bar.cpp|#include \"interface/panel_set.h\""
    "game/res/firm_res.cpp|#include \"game/flow/game.h\""
    "game/city/city.cpp|#include \"game/cityview/city_view.h\""
    "game/units/unit.cpp|# include \"game/save/unit_tables.h\""
    "game/flow/game_hooks.cpp|#include \"game/tutorial/tutorial.h\""
    "game/city/walker.cpp|#include \"game/world/occupier_firms.h\""
    "game/units/unit.cpp|#include \"game/world/occupier_firms.h\""
    "engine/audio/music.cpp|#include \"engine/fx/water.h\""
    "engine/app/sys.cpp|#include \"engine/scene/view.h\""
)
for c in "${cases[@]}"; do
    file=${c%%|*}
    line=${c#*|}
    existed=0
    [[ -e $tree/$file ]] && existed=1 && cp "$tree/$file" "$tree/$file.keep"
    put "$file" "$line"
    if out=$(bash "$check" "$tree" 2>&1); then
        echo "FAIL: not caught: $file: $line"
        failures=$((failures + 1))
    elif [[ $out != *"$file:1:"* ]]; then
        echo "FAIL: caught, but the report does not name $file:"
        echo "$out"
        failures=$((failures + 1))
    fi
    if ((existed)); then mv "$tree/$file.keep" "$tree/$file"; else rm "$tree/$file"; fi
done

# A member of a firm defined with the people and called from the firms'
# own code is an upward call in disguise: refused by file and line, while
# the same call through a hook table, and the member's own definition,
# pass; a listed call passes.
put game/business/firm.h $'class Firm {\npublic:\n    void process_units();\n};'
put game/units/firm_units.cpp $'#include "game/business/firm.h"\nvoid Firm::process_units() {\n}'
put game/business/firm_process.cpp $'#include "game/business/firm.h"\nvoid tick(Firm& f) { people_hooks.process_units(f); }'
if ! out=$(bash "$check" "$tree" 2>&1); then
    echo "FAIL: a call up through a hook table was refused:"
    echo "$out"
    failures=$((failures + 1))
fi
put game/business/firm_process.cpp $'#include "game/business/firm.h"\nvoid tick(Firm& f) { f.process_units(); }'
if out=$(bash "$check" "$tree" 2>&1) || [[ $out != *"game/business/firm_process.cpp:2:"*"Firm::process_units"* ]]; then
    echo "FAIL: a call to a member defined on a floor above was not refused by file and line:"
    echo "$out"
    failures=$((failures + 1))
fi
put scripts/upward_calls 'game/business/firm_process.cpp Firm::process_units'
if ! out=$(bash "$check" "$tree" 2>&1); then
    echo "FAIL: a listed upward call was refused:"
    echo "$out"
    failures=$((failures + 1))
fi
rm -r "$tree/game/business" "$tree/game/units/firm_units.cpp" "$tree/scripts/upward_calls"

# A free function the firms' header declares and the people define is the
# same call up: refused by file and line from the firms' code, passed through
# a hook table; a helper of that name private to a higher file (an unnamed
# namespace) is no definition of it.
put game/business/food_order.h 'bool customer_awaits_food(i32 unit_id);'
put game/units/unit_customer.cpp $'#include "game/business/food_order.h"\nbool customer_awaits_food(i32 unit_id) {\n    return unit_id != 0;\n}'
put game/business/food_order.cpp $'#include "game/business/food_order.h"\nbool gone(i32 c) { return !people_hooks.customer_awaits_food(c); }'
if ! out=$(bash "$check" "$tree" 2>&1); then
    echo "FAIL: a free function called up through a hook table was refused:"
    echo "$out"
    failures=$((failures + 1))
fi
put game/business/food_order.cpp $'#include "game/business/food_order.h"\nbool gone(i32 c) { return !customer_awaits_food(c); }\nvoid ask(i32 c) {\n    customer_awaits_food(c);\n}'
if out=$(bash "$check" "$tree" 2>&1) || [[ $out != *"game/business/food_order.cpp:2:"*"customer_awaits_food"* ||
    $out != *"game/business/food_order.cpp:4:"*"customer_awaits_food"* ]]; then
    echo "FAIL: a call to a free function defined on a floor above was not refused by file and line:"
    echo "$out"
    failures=$((failures + 1))
fi
put game/units/unit_customer.cpp $'namespace {\n\nbool customer_awaits_food(i32 unit_id) {\n    return unit_id != 0;\n}\n\n}  // namespace'
if ! out=$(bash "$check" "$tree" 2>&1); then
    echo "FAIL: a helper private to a higher file was taken for the lower header's function:"
    echo "$out"
    failures=$((failures + 1))
fi
rm -r "$tree/game/business" "$tree/game/units/unit_customer.cpp"

# The floors of game/: a folder on no floor is refused by name, and an
# upward include passes only while its file and header are listed.
extra=9
put game/lobby/hall.cpp '#include "game/res/firm_res.h"'
if out=$(bash "$check" "$tree" 2>&1) || [[ $out != *"game/lobby/: on no floor"* ]]; then
    echo "FAIL: a folder of game/ on no floor was not refused by name:"
    echo "$out"
    failures=$((failures + 1))
fi
rm -r "$tree/game/lobby"
put scripts/upward_includes $'# still to cut\ngame/city/city.cpp game/flow/game.h'
put game/city/city.cpp '#include "game/flow/game.h"'
if ! out=$(bash "$check" "$tree" 2>&1); then
    echo "FAIL: a listed upward include was refused:"
    echo "$out"
    failures=$((failures + 1))
fi
put game/city/city_file.cpp '#include "game/flow/game.h"'
if out=$(bash "$check" "$tree" 2>&1) || [[ $out != *"game/city/city_file.cpp:1:"* || $out == *"game/city/city.cpp:"* ]]; then
    echo "FAIL: the list let an unlisted file include upward, or named the listed one:"
    echo "$out"
    failures=$((failures + 1))
fi

echo "$(( ${#cases[@]} + 1 + extra - failures )) passed, $failures failed"
((failures == 0))
