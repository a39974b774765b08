// The tutorial window's lesson dispatch: which four handlers run for the
// running lesson.
#include "interface/tutorial/tutorial_panel.h"

namespace {

using P = TutorialPanel;

#define VANTRELLO_LESSON(n) \
    { &P::lesson##n##_detect, &P::lesson##n##_disp_before, &P::lesson##n##_disp_after, &P::lesson##n##_process }

const P::LessonHandlers kLessonHandlers[] = {
    VANTRELLO_LESSON(1), VANTRELLO_LESSON(2),  VANTRELLO_LESSON(3),  VANTRELLO_LESSON(4),
    VANTRELLO_LESSON(5), VANTRELLO_LESSON(6),  VANTRELLO_LESSON(7),  VANTRELLO_LESSON(8),
    VANTRELLO_LESSON(9), VANTRELLO_LESSON(10), VANTRELLO_LESSON(11), VANTRELLO_LESSON(12),
};

#undef VANTRELLO_LESSON

}  // namespace

const TutorialPanel::LessonHandlers* TutorialPanel::handlers_of(i32 lesson) {
    constexpr i32 count = i32(sizeof(kLessonHandlers) / sizeof(kLessonHandlers[0]));
    return lesson >= 1 && lesson <= count ? &kLessonHandlers[lesson - 1] : nullptr;
}
