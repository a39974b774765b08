// The handlers of tutorial lessons 4 to 6 (table sets and recipes, the cooking
// contest, rooms and the chef's inventory) and the services only they use.
#include "interface/tutorial/tutorial_panel.h"

// Lesson handlers built in the lessons' own change.

i32 TutorialPanel::lesson4_detect() { return 0; }
i32 TutorialPanel::lesson4_disp_before(i32) { return 0; }
i32 TutorialPanel::lesson4_disp_after(i32) { return 0; }
i32 TutorialPanel::lesson4_process() { return 0; }

i32 TutorialPanel::lesson5_detect() { return 0; }
i32 TutorialPanel::lesson5_disp_before(i32) { return 0; }
i32 TutorialPanel::lesson5_disp_after(i32) { return 0; }
i32 TutorialPanel::lesson5_process() { return 0; }

i32 TutorialPanel::lesson6_detect() { return 0; }
i32 TutorialPanel::lesson6_disp_before(i32) { return 0; }
i32 TutorialPanel::lesson6_disp_after(i32) { return 0; }
i32 TutorialPanel::lesson6_process() { return 0; }

i32 TutorialPanel::count_table_sets() { return 0; }

i32 TutorialPanel::press_on_room_of_type(i32) { return 0; }

CookContest* TutorialPanel::current_contest() { return nullptr; }
