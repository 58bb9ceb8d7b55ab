// The editor's window program: what kavro-edit runs when it is not asked
// for --check, --help or --version.
#pragma once

// Takes Qt's own options and then: [DIR] [--round N] [--screenshot FILE].
// Returns the exit status.
int RunEditorWindow(int argc, char** argv);

// The usage lines of the window's options, for the program's --help.
extern const char* const EDITOR_WINDOW_USAGE;
