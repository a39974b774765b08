// The handlers of tutorial lessons 1 to 3: the city and the interior
// panel, the food menu and recipes, staff, opening and the reports.
#include "interface/tutorial/tutorial_panel.h"

i32 TutorialPanel::lesson1_detect() { return 0; }
i32 TutorialPanel::lesson1_disp_before(i32) { return 0; }
i32 TutorialPanel::lesson1_disp_after(i32) { return 0; }
i32 TutorialPanel::lesson1_process() { return 0; }

i32 TutorialPanel::lesson2_detect() { return 0; }
i32 TutorialPanel::lesson2_disp_before(i32) { return 0; }
i32 TutorialPanel::lesson2_disp_after(i32) { return 0; }
i32 TutorialPanel::lesson2_process() { return 0; }

i32 TutorialPanel::lesson3_detect() { return 0; }
i32 TutorialPanel::lesson3_disp_before(i32) { return 0; }
i32 TutorialPanel::lesson3_disp_after(i32) { return 0; }
i32 TutorialPanel::lesson3_process() { return 0; }
