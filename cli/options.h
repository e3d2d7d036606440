// The options of both programs, once each. To add one: a row in its program's
// table (in the order --help lists it), its branch in the program's parse
// (app/main.cpp, sim/main.cpp), and its words in README.
#pragma once

#include <string>

#include "cli/option_table.h"
#include "game/tuning.h"

namespace corvane {

// corvane, the game.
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
             "Esc still work), then carry on live; not with --autopilot;\n"
             "with --record, the file gets the replay and the play after it",
     .manual = R"(Play the session of
.Ar file
back in the window, then carry on live from where it ends.
With
.Fl \-record ,
the new file gets the replayed session and the live play after it, so that
play can be replayed and shared in its turn.
The game's keys come from the file while it plays; the window's own keys
(P or Pause, Space to resume, M, F11, Alt+Enter, Esc) still work, and closing
works as always.
Not with
.Fl \-autopilot .)",
     .platforms = kEverywhere},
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
    {.name = "--no-smooth",
     .help = "one frame a tick, not frames at the display's rate with\n"
             "the motion between the ticks",
     .manual = R"(Show one frame a tick, not frames at the display's rate with the motion
between the ticks.
The rules, recordings and replays are the same either way.)",
     .platforms = kEverywhere},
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
    kHelpOption,
    kVersionOption,
};

// corvane-sim.
inline constexpr OptionRow kSimOptions[] = {
    {.name = "--gaps",
     .argument = "LIST",
     .help = "comma-separated gap tops {gap range}, used in turn",
     .manual = R"(Comma-separated gap tops, each {gap range}, used in turn: every gap draw takes
the next one, starting again from the first when the list is used up.
Without it gaps are drawn at random.)"},
    {.name = "--seed",
     .argument = "N",
     .help = "seed of the random gaps (same seed, same run; not with --gaps)",
     .manual = R"(Seed of the random gaps when
.Fl \-gaps
is not given (same seed, same run), a whole number 0 to 18446744073709551615.)"},
    {.name = "--trace",
     .help = "one JSON line per event on standard output",
     .manual = R"(Print one JSON line per event on standard output; see
.Sx Trace .)"},
    {.name = "--dump-frame",
     .argument = "FILE",
     .help = "after the script, write the frame as a 24-bit BMP ('-':\n"
             "standard output)",
     .manual = R"(After the script, draw the frame exactly as the window would and write it to
.Ar file
as an uncompressed 24-bit BMP of 600 by 600 pixels;
.Sq \-
is standard output.
A regular file or a new name is written whole or not at all (under a short
temporary name in the same folder, removed again if a close signal comes);
a symbolic link writes to what it points to; a file with several names is
rewritten in place; a FIFO or character device is written directly and stays
what it is.
A folder, block device or socket is refused.)"},
    {.name = "--fraction",
     .argument = "F",
     .help = "with --dump-frame: the frame a display shows F (0..1, a\n"
             "decimal) of the way from the second-to-last tick to the\n"
             "last (default 1: the frame after the last tick)",
     .manual = R"(With
.Fl \-dump\-frame :
draw the frame a display shows
.Ar f
(0 to 1, a decimal) of the way from the script's second-to-last tick to its
last: every object that moved between the two ticks at its position
interpolated between them, rounded to whole pixels as the game rounds;
whatever did not move but changed (shown, hidden, a new picture or caption)
and whatever jumped (a recycled pair, a wrapped star tile, a round's new
layout) as it stands after the last tick.
1, the default, is the frame after the last tick; with fewer than two ticks
every
.Ar f
gives that frame.)"},
    {.name = "--summary",
     .help = "after the script, one JSON line: ticks, rounds, best, revealed",
     .manual = R"(After the script, print one JSON line:
.Dl {"ticks":T,"rounds":R,"best":B,"revealed":true}
the periods in which the tick ran, the rounds started, the best score shown and
whether the hidden message was revealed.)"},
    kHelpOption,
    kVersionOption,
};

// The gap tops the rules draw, as --help and the manual give them.
inline std::string GapRangeText() {
  // A fresh Tuning holds the default numbers of the rules, fixed at compile time. It is not the
  // shared `tuning` that the autopilot reads, so the text is the same whatever that object holds
  // when help is asked for.
  constexpr Tuning rules{};
  // The result has the form "lowest..highest" and suits the "{gap range}" mark, which stands in
  // both the help and the manual words of --gaps. Taking both ends from the rules means a change
  // to them reaches the text without an edit to the row.
  return std::to_string(rules.GapMin) + ".." + std::to_string(GapMax(rules));
}

}  // namespace corvane
