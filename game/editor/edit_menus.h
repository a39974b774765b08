#pragma once
// The two editor menus' trees: the city editor's over the city view and the
// place editor's over the place view. They are built the first time the
// developer switch comes on.
void build_edit_menus();
