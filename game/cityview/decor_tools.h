#pragma once
// What the decor editing modes of the city view (11 to 13) and of the place
// view (21 to 23) share: the decor type a mode places, held by one use
// while chosen and forgotten when the type array is released under it; the
// decor under the mouse, the grid a preview snaps to, and the deleting
// mode's tint and double click.
#include "engine/base/types.h"
#include "platform/d3d9types.h"

class Actor;
class BaseView;
class Decor;
class DecorInfo;
class Object;

// The decor whose model is the nearest under the screen point, or null.
Decor* decor_under(BaseView& view, i32 sx, i32 sy);
// Deletes the decor's actor (the scene refresh makes it again); null is nothing.
void delete_decor_actor(Decor* decor);
// x and y cut down to multiples of the grid step; a step of 0 leaves them.
void snap_to_decor_grid(D3DVECTOR* at, float grid);
// One tick of a deleting mode: the decor under the mouse is tinted (the one
// tinted before is rebuilt untinted), and a double press deletes it.
// Answers the id of the tinted decor, 0 none.
i32 delete_decor_step(BaseView& view, i32 tinted, bool double_press);

// Makes `info` the held type: it takes a use, the type held before gives
// one back. A type the array released since it was taken is forgotten
// first, not given back.
void hold_decor_type(DecorInfo** held, u32* generation, DecorInfo* info);
// Forgets a held type that the type array has released since it was taken
// (the pointer would dangle); true when it did.
bool forget_released_decor_type(DecorInfo** held, u32 generation);
// Leaving a placing mode: its preview goes and the held type's use is given
// back (a type the array released since is only forgotten).
void release_decor_preview(Actor** preview, DecorInfo** held, u32* generation);
// One tick of a placing mode's preview: a preview of a type the array
// released since it was held goes with the type; a missing one is made of
// the held type's model at the kept yaw and height. The preview, or null.
Actor* decor_preview_step(BaseView& view, DecorInfo** held, u32 generation, Actor** preview, Object* owner, float yaw,
                          float height);
