// The process's entry: everything happens in the program entry of the
// application shell.
#include "engine/app/entry.h"

int main(int argc, char** argv) { return win_main(nullptr, argc, argv); }
