// The game's options, once each. To add one: a row here (in the order --help
// lists it), its branch in app/main.cpp's parse, and its line in README's table.
#pragma once

#include "cli/option_table.h"

namespace corvane {

// Rows follow OptionRow's field order, as designated initializers must, and a field left out takes
// its default: --scale, --fullscreen and --runtime-dir name no platforms and so are desktop only.
// The order matters beyond --help: --replay has orPrevious set and joins the usage group before
// it, giving "[--record FILE | --replay FILE]", so a row put between the two would change that
// pairing. "{runtime folder}" needs a fill of exactly that name, or the braces are printed. The
// raw manual strings keep their lines unindented because mdoc knows a macro by the '.' that starts
// its line.
inline constexpr OptionRow kGameOptions[] = {
    {.name = "--autopilot",
     .help = "the game plays itself",
     .manual = "The game plays itself.",
     .platforms = kEverywhere},
    {.name = "--record",
     .argument = "FILE",
     .help = "write the session to FILE (a new file) as a corvane-sim script",
     .manual = R"(Write the session to
.Ar file ,
a new file, as a script of
.Xr corvane\-sim 6 ;
see
.Sx Recordings .
An existing
.Ar file
is never replaced: the game says so and exits with status 2.)",
     .platforms = kEverywhere},  // the page records every session, for its Save button
    {.name = "--replay",
     .argument = "FILE",
     .help = "play FILE's session back (P, Space to resume, M, F11 and\n"
             "Esc still work), then carry on live; not with --record\n"
             "or --autopilot",
     .manual = R"(Play the session of
.Ar file
back in the window, then carry on live from where it ends.
The game's keys come from the file while it plays; the window's own keys
(P or Pause, Space to resume, M, F11, Alt+Enter, Esc) still work, and closing
works as always.
Not with
.Fl \-record
or
.Fl \-autopilot .)",
     .platforms = kEverywhere,
     .orPrevious = true},
    {.name = "--mute",
     .help = "start with the music muted (M mutes and unmutes)",
     .manual = R"(Start with the music muted
.Pq M mutes and unmutes .)",
     .platforms = kEverywhere},
    {.name = "--scale",
     .argument = "N|auto",
     .help = "the window N times as large, 1 to 8; auto: the largest\n"
             "that fits the screen (as does an N too large for it)",
     .manual = R"(Open the window
.Ar n
times as large, 1 to 8, each pixel an exact
.Ar n
by
.Ar n
block;
.Cm auto :
the largest that fits the screen.
An
.Ar n
too large for the screen gives the largest that fits, and a line on
standard error says so.
The desktop menu starts the game with
.Cm auto .)"},
    {.name = "--fullscreen", .help = "start fullscreen (F11 or Alt+Enter switches)", .manual = R"(Start fullscreen
.Pq F11 or Alt+Enter switches .)"},
    {.name = "--runtime-dir",
     .help = "keep Intro.mp3 in {runtime folder} instead\n"
             "(the desktop menu starts the game so)",
     .manual = R"(Keep
.Pa Intro.mp3
in
.Pa $XDG_RUNTIME_DIR/corvane
instead of the working folder.
The desktop menu starts the game so.
On Windows the folder is
.Pa %LOCALAPPDATA%\eCorvane ,
and the Start-menu shortcut starts the game so.)"},
    {.name = "--help",
     .help = "print this help and exit",
     .manual = "Print a summary of the options and exit.",
     .alias = "-h",
     .inUsage = false},
    {.name = "--version",
     .help = "print the version and exit",
     .manual = "Print the version and exit.",
     .inUsage = false},
};

}  // namespace corvane
