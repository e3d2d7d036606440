// corvane-sim's options, once each. To add one: a row here (in the order --help
// lists it), its branch in sim/main.cpp's parse, and its words in README.
#pragma once

#include <string>

#include "cli/option_table.h"
#include "game/tuning.h"

namespace corvane {

// No row here sets platforms, so all keep the default, kOnDesktop. None sets orPrevious either, so
// each row shown in the usage gets brackets of its own, and that --seed does not go with --gaps is
// told by its help words alone. "{gap range}" stands in both the help and the manual of --gaps;
// OptionHelp fills in only the help, so whatever prints the manual text has to fill its own. The
// longest head is "  --dump-frame FILE", 19 characters, so a help column below 20 pushes that
// row's help onto the next line.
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
    {.name = "--summary",
     .help = "after the script, one JSON line: ticks, rounds, best, revealed",
     .manual = R"(After the script, print one JSON line:
.Dl {"ticks":T,"rounds":R,"best":B,"revealed":true}
the periods in which the tick ran, the rounds started, the best score shown and
whether the hidden message was revealed.)"},
    {.name = "--help",
     .help = "print this help and exit",
     .manual = "Print a summary of the options and the script commands and exit.",
     .alias = "-h",
     .inUsage = false},
    {.name = "--version",
     .help = "print the version and exit",
     .manual = "Print the version and exit.",
     .inUsage = false},
};

// The gap tops the rules draw, as --help and the manual give them.
inline std::string GapRangeText() {
  // Being constexpr, this compiles only while every default in Tuning is a constant expression.
  constexpr Tuning rules{};
  // GapMax is given the same object GapMin is read from, so both ends of the range belong to one
  // set of rules.
  return std::to_string(rules.GapMin) + ".." + std::to_string(GapMax(rules));
}

}  // namespace corvane
