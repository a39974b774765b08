#pragma once
// Writer of a tutorial lesson file (TUTORIAL\tutNN.res): per step a line
// "[MESSAGE]" with the message's first line, one line for each further
// paragraph, then "[POSITION]x,y", "[DIMENSION]w,h" and "[HINT]a,b,c,d".
// Lines end in CR LF. It mirrors the game's reader without sharing code.
#include <string>
#include <vector>

namespace datagen {

struct TutorialStepContent {
    std::vector<std::string> message;  // the first line, then one line per paragraph
    int x = 0, y = 0;
    int width = 0, height = 0;
    std::vector<int> hint;  // four numbers, or none for no HINT line
};

std::string tutorial_lesson_text(const std::vector<TutorialStepContent>& steps);

// The lesson sources of `src`/tutorial (tut01.txt .. tut12.txt, the lesson
// format with any line ends; "#" lines are comments) as TUTORIAL/tutNN.res
// with CR LF line ends.
void sample_tutorials(const std::string& src, const std::string& out);

}  // namespace datagen
