// An option table: each option of a program written once, with its argument,
// its help and where it works. The parser, --help, the manual pages (made by
// tools/optdoc at build time) and the README's check all read the tables in
// cli/options.h. Plain C++.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

// Where an option works.
enum OptionPlatforms : unsigned {
  kOnLinux = 1,
  kOnWindows = 2,
  kOnWeb = 4,  // the page passes it from its address
  kOnDesktop = kOnLinux | kOnWindows,
  kEverywhere = kOnDesktop | kOnWeb,
};

struct OptionRow {
  std::string_view name = {};      // "--record"
  std::string_view argument = {};  // "FILE", alternatives as "N|auto"; empty: the option takes no value
  // --help's words; '\n' starts a line under the first. "{name}" is filled in
  // by the program (a folder, a range that lives in the rules).
  std::string_view help = {};
  std::string_view manual = {};  // the manual page's paragraph, in mdoc, after the option's own line
  unsigned platforms = kOnDesktop;
  std::string_view alias = {};  // "-h"
  bool orPrevious = false;      // the usage line offers it instead of the row above
  bool inUsage = true;          // false: named in the usage line's last form only (--help)
};

// The two rows every program has.
inline constexpr OptionRow kHelpOption{.name = "--help",
                                       .help = "print this help and exit",
                                       .manual = "Print the usage and the options, and exit.",
                                       .alias = "-h",
                                       .inUsage = false};
inline constexpr OptionRow kVersionOption{.name = "--version",
                                          .help = "print the version and exit",
                                          .manual = "Print the version and exit.",
                                          .inUsage = false};

using OptionTable = std::span<const OptionRow>;
using HelpFills = std::vector<std::pair<std::string_view, std::string>>;

// The row that `name` (an option's name or alias) names; none for an unknown one.
const OptionRow* FindOption(OptionTable table, std::string_view name);

// --help's list of options, one row a line (more where its help has them),
// each as "  --name" + joiner + "ARG" with its help from `column` on.
std::string OptionHelp(OptionTable table, char joiner, std::size_t column, const HelpFills& fills = {});

// "usage: PROGRAM [--a] [--b FILE | --c FILE] ...", wrapped under the first
// option within 80 columns, then `operands` ("[--] [SCRIPT]"), and a second
// form for the rows not in usage ("PROGRAM -h | --help | --version").
std::string UsageLines(std::string_view program, OptionTable table, std::string_view operands = {});

// An argument's alternatives: "N|auto" gives "N" and "auto".
std::vector<std::string_view> ArgumentForms(std::string_view argument);

}  // namespace corvane
