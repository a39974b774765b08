// The panel hooks in use: the program's, or none.
#include "game/state/panel_hooks.h"

#include "game/flow/no_panels.h"

namespace {

NoPanels no_panels;

}  // namespace

PanelHooks& panels() { return panel_hooks ? *panel_hooks : no_panels; }
