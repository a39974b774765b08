// The handlers of tutorial lessons 7 to 12 (report lists and performers,
// building up a restaurant, research, suppliers, linked chefs, hiring).
#include "interface/tutorial/tutorial_panel.h"

// Lesson handlers built in the lessons' own change.

i32 TutorialPanel::lesson7_detect() { return 0; }
i32 TutorialPanel::lesson7_disp_before(i32) { return 0; }
i32 TutorialPanel::lesson7_disp_after(i32) { return 0; }
i32 TutorialPanel::lesson7_process() { return 0; }

i32 TutorialPanel::lesson8_detect() { return 0; }
i32 TutorialPanel::lesson8_disp_before(i32) { return 0; }
i32 TutorialPanel::lesson8_disp_after(i32) { return 0; }
i32 TutorialPanel::lesson8_process() { return 0; }

i32 TutorialPanel::lesson9_detect() { return 0; }
i32 TutorialPanel::lesson9_disp_before(i32) { return 0; }
i32 TutorialPanel::lesson9_disp_after(i32) { return 0; }
i32 TutorialPanel::lesson9_process() { return 0; }

i32 TutorialPanel::lesson10_detect() { return 0; }
i32 TutorialPanel::lesson10_disp_before(i32) { return 0; }
i32 TutorialPanel::lesson10_disp_after(i32) { return 0; }
i32 TutorialPanel::lesson10_process() { return 0; }

i32 TutorialPanel::lesson11_detect() { return 0; }
i32 TutorialPanel::lesson11_disp_before(i32) { return 0; }
i32 TutorialPanel::lesson11_disp_after(i32) { return 0; }
i32 TutorialPanel::lesson11_process() { return 0; }

i32 TutorialPanel::lesson12_detect() { return 0; }
i32 TutorialPanel::lesson12_disp_before(i32) { return 0; }
i32 TutorialPanel::lesson12_disp_after(i32) { return 0; }
i32 TutorialPanel::lesson12_process() { return 0; }
