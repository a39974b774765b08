#pragma once
// The tutorial's lesson runner: twelve scripted lessons that run over the
// normal game. It holds the running lesson, its steps as read from the
// lesson file TUTORIAL\tutNN.res, the current step and whether the lesson
// is finished; it starts a lesson (pausing the game, greying out Save,
// placing the tutorial window, preparing the world), advances from step to
// step and closes the lesson again. The window and the lesson handlers live
// in the interface and reach the runner through `tutorial`; the runner
// reaches the window through the panel hooks.
//
// Lesson file, one entry a line (CR LF), "[KEY]" tags compared without case:
//   [MESSAGE]text      opens a step; further untagged lines join its text
//   [POSITION]x,y      window position on an 800 x 600 reference screen
//   [DIMENSION]w,h     window size; the height is measured from the text
//   [HINT]a,b,c,d      four numbers kept with the step
#include "engine/base/types.h"

class FileTxt;

// One step of a lesson, 1532 bytes as the lesson block lays it out.
struct TutorialStep {
    static constexpr i32 kTextSize = 1500;
    char text[kTextSize];  // NUL-terminated; paragraphs apart by two newlines
    i32 x, y;              // on the 800 x 600 reference screen
    i32 width, height;     // the height is measured from the text
    i32 hint[4];
};
static_assert(sizeof(TutorialStep) == 1532, "a lesson step is 1532 bytes");

// What the lesson file reader keeps of the file it reads; exposed so that
// tests and the fuzz target read a file's text without a game around it.
struct TutorialSteps {
    TutorialStep* steps = nullptr;  // Mem block of `capacity` records
    i32 count = 0;
    i32 capacity = 0;
};

class Tutorial {
public:
    static constexpr i32 kLessons = 12;
    static constexpr i32 kMaxSteps = 127;
    static constexpr i32 kFirstBlock = 20, kGrowBy = 10;
    static constexpr i32 kReferenceWidth = 800, kReferenceHeight = 600;
    static constexpr i32 kLineRoom = 1000;
    // Lesson 6's chef, who is lent capers for the lesson: the codes of the
    // first and last name in the name table.
    static constexpr const char* kLesson6ChefFirst = "MARCO";
    static constexpr const char* kLesson6ChefLast = "BELLINI";
    static constexpr const char* kLesson6Ingredient = "CAPER";
    // The restaurants the lessons open on (0xE0 is the code page's a grave).
    static constexpr const char* kTutorialRestaurant = "Treize \xE0 table";
    static constexpr const char* kLesson6Restaurant = "La Cosa Nostra";
    static constexpr const char* kLesson8Restaurant = "La Cosa Nostra";

    Tutorial() { clear(); }
    ~Tutorial();
    Tutorial(const Tutorial&) = delete;
    Tutorial& operator=(const Tutorial&) = delete;

    // Every field to 0 without freeing (construction and a new game).
    void clear();
    // Starts lesson 1..12; false (nothing changes) for any other number.
    bool start(i32 lesson);
    void next_step();
    i8 current_step() const { return step_index; }
    // Null while no steps are loaded.
    TutorialStep* current_step_record() const;
    void mark_finished() { finished = 1; }
    // Undoes what the running lesson changed in the world.
    void clean_up_lesson();
    // Ends the lesson before or after its last step: the window is reset,
    // the lesson marked finished, cleaned up and closed.
    void quit_lesson();
    // Stops the voice, forgets the lesson and frees the steps.
    void close();
    // Frees the steps and gives Save back.
    void stop();
    // Shows the first restaurant of the city with that name.
    void go_to_restaurant(const char* name);
    bool running() const { return lesson != 0; }

    // Reads "TUTORIAL\tutNN.res" for the lesson into the steps.
    void load_steps();
    // The window rectangle of a step on a W x H screen.
    static void place_rect(const TutorialStep& step, i32 screen_w, i32 screen_h, i32 out[4]);
    // Reads a lesson file's text (ended by the end byte 26) into `out`,
    // whose old block is freed; `name` names the file in the errors. A
    // lesson of more than 127 steps is fatal.
    static void read_steps(const char* text, i32 length, const char* name, TutorialSteps& out);
    static void read_steps(FileTxt& file, const char* name, TutorialSteps& out);
    // The lesson file of lesson n: "TUTORIAL\tut01.res" ...
    static void lesson_file_name(i32 lesson, char out[32]);

    // State, in the order the system keeps it.
    TutorialStep* steps;
    i8 step_count;
    i8 step_index;
    i8 lesson;
    u8 finished;
    i32 capacity;  // records the step block has room for

private:
    void place_window();
    void set_up_lesson();
    // The chef of lesson 6 among the staff of the restaurant on show; 0 none.
    i16 lesson6_chef() const;
};

extern Tutorial tutorial;
