// An option table read as the programs read it: a name or alias found, the
// usage lines wrapped within 80 columns with alternatives joined, and the help
// list's columns, continuation lines, long names and filled-in words.
#include <gtest/gtest.h>

#include "cli/option_table.h"

namespace corvane {
namespace {

// The tests depend on the row order: pointers are checked by index, with the help row at 6, and
// orPrevious ties --out to the --in row just above it.
constexpr OptionRow kTable[] = {
    {.name = "--alpha", .help = "first"},
    {.name = "--in", .argument = "FILE", .help = "read FILE"},
    {.name = "--out", .argument = "FILE", .help = "write FILE", .orPrevious = true},
    {.name = "--size", .argument = "N|auto", .help = "N times as large\nor as large as fits"},
    {.name = "--a-name-longer-than-its-column", .help = "kept in {where}"},
    {.name = "--padding-to-pass-eighty-columns", .help = "x"},
    kHelpOption,
    kVersionOption,
};

TEST(OptionTable, FindsNamesAndAliasesOnly) {
  // Compares addresses, so the lookup must return the table's own row, not a copy.
  EXPECT_EQ(FindOption(kTable, "--in"), &kTable[1]);
  EXPECT_EQ(FindOption(kTable, "-h"), &kTable[6]);
  EXPECT_EQ(FindOption(kTable, "--help"), &kTable[6]);
  // Matching is exact: a prefix, an attached value, missing dashes or another case finds nothing.
  for (const char* unknown : {"--i", "--in=x", "-", "", "in", "-H"})
    EXPECT_EQ(FindOption(kTable, unknown), nullptr) << unknown;
  EXPECT_EQ(ArgumentForms("N|auto"), (std::vector<std::string_view>{"N", "auto"}));
  EXPECT_EQ(ArgumentForms("FILE"), (std::vector<std::string_view>{"FILE"}));
}

TEST(OptionTable, UsageWrapsWithinEightyColumnsAndJoinsAlternatives) {
  // Continuation lines indent 12, the width of "usage: prog ". The second line is 12 + 33 + 1 + 34
  // = 80, so exactly 80 still fits and [SCRIPT] wraps.
  EXPECT_EQ(UsageLines("prog", kTable, "[SCRIPT]"),
            "usage: prog [--alpha] [--in FILE | --out FILE] [--size N|auto]\n"
            "            [--a-name-longer-than-its-column] [--padding-to-pass-eighty-columns]\n"  // 80 wide
            "            [SCRIPT]\n"
            "       prog -h | --help | --version\n");
}

TEST(OptionTable, HelpListsEachRowInItsColumns) {
  // Help text starts at column 16. "  --size=N|auto" takes 15, leaving the one space needed; the
  // 33-wide name pushes its help to the next line.
  EXPECT_EQ(OptionHelp(kTable, '=', 16, {{"where", "$HOME/x"}}),
            "  --alpha       first\n"
            "  --in=FILE     read FILE\n"
            "  --out=FILE    write FILE\n"
            "  --size=N|auto N times as large\n"
            "                or as large as fits\n"
            "  --a-name-longer-than-its-column\n"
            "                kept in $HOME/x\n"
            "  --padding-to-pass-eighty-columns\n"
            "                x\n"
            "  -h, --help    print this help and exit\n"
            "  --version     print the version and exit\n");
}

}  // namespace
}  // namespace corvane
