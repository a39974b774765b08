// The tutorial's lesson file reader: the input is a whole TUTORIAL\tut01.res,
// read as a lesson starts; every step's text is then walked to its end and
// each step's window placed on an 800 x 600 screen. A lesson of more than
// 127 steps is refused with a fatal naming the file.
#include <cstring>
#include <string>

#include "engine/base/mem.h"
#include "fuzz/fuzz_support.h"
#include "game/tutorial/tutorial.h"
#include "tools/datagen/tutorial_writer.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    datagen::TutorialStepContent step;
    step.message = {"Welcome!", "Press Next."};
    step.x = 600;
    step.y = 20;
    step.width = 200;
    step.height = 100;
    step.hint = {1, 2, 3, 4};
    fuzz::setup(argc, argv,
                {datagen::tutorial_lesson_text({step, step}), "[message]a\r\n\r\nb\r\n[position]1, 2\r\n[HINT]-1,x",
                 "[POSITION]5,5\r\n[MESSAGE]" + std::string(1200, 'y') + "\r\n" + std::string(900, 'z') + "\r\n"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Outside the attempt: a refused lesson leaves its block to be freed here.
    TutorialSteps steps;
    fuzz::attempt([&] {
        Tutorial::read_steps(reinterpret_cast<const char*>(data), i32(size), "TUTORIAL\\tut01.res", steps);
        size_t total = 0;
        for (i32 i = 0; i < steps.count; ++i) {
            total += std::strlen(steps.steps[i].text);
            i32 rect[4];
            Tutorial::place_rect(steps.steps[i], 800, 600, rect);
        }
        (void)total;
    });
    if (steps.steps) MEM_DEL(steps.steps);
    return 0;
}
