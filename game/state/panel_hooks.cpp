// The panel hooks in use: the program's, or none. It needs nothing above
// the state floor, so every floor that asks the panels links against the
// answer beside the table's header.
#include "game/state/panel_hooks.h"

#include "game/state/no_panels.h"

namespace {

NoPanels no_panels;

}  // namespace

PanelHooks& panels() { return panel_hooks ? *panel_hooks : no_panels; }
