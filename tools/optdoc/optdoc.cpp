// optdoc: the manual pages' OPTIONS lists made from the option tables, and the
// options as README and the page name them, for the build and its tests.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "cli/options.h"

namespace {

using corvane::OptionRow;
using corvane::OptionTable;

// The manual's template holds this line where the options go.
constexpr std::string_view kMark = ".\\\" @OPTIONS@";

// "--runtime-dir" as mdoc's Fl writes it: one dash is Fl's, the rest escaped.
std::string Flag(std::string_view name) {
  std::string out = "Fl ";
  // Drops the first dash, since Fl prints it, so "--runtime-dir" gives "Fl \-runtime\-dir" and
  // "-h" gives "Fl h". The name must not be empty, or substr(1) throws.
  for (char c : name.substr(1)) out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

// Builds one mdoc tagged list: each row becomes an .It line with its flags and argument forms,
// then its manual text on the lines below.
std::string ManualList(OptionTable table) {
  std::string out = ".Bl -tag -width Ds\n";
  for (const OptionRow& row : table) {
    out += ".It ";
    // The alias is optional, and Flag cannot take an empty name.
    if (!row.alias.empty()) out += Flag(row.alias) + " , ";
    out += Flag(row.name);
    if (!row.argument.empty()) {
      // Metavariables (FILE) as arguments, words (auto) as they are typed.
      std::string_view bar;
      // The bar is empty for the first form and " |" after it, so the forms N and auto come out as
      // " Ar n | Cm auto".
      for (const std::string_view form : corvane::ArgumentForms(row.argument)) {
        std::string word(form);
        // A form without a single lowercase ASCII letter counts as a metavariable; one such letter
        // makes it a literal word.
        const bool meta = word.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
        if (meta) {
          for (char& c : word) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        out += std::string(bar) + (meta ? " Ar " : " Cm ") + word;
        bar = " |";
      }
    }
    out += '\n';
    std::string text(row.manual);
    if (!(row.platforms & corvane::kOnLinux)) text += "\n(On Windows only.)";
    const std::string mark = "{gap range}";
    // Only the first {gap range} in a row's text is replaced.
    if (const auto at = text.find(mark); at != std::string::npos)
      text.replace(at, mark.size(), corvane::GapRangeText());
    out += text + '\n';
  }
  return out + ".El\n";
}

// Each way README names an option: "--scale N" and "--scale auto", "-h".
void Names(OptionTable table, unsigned platform) {
  for (const OptionRow& row : table) {
    if (!(row.platforms & platform)) continue;
    if (!row.alias.empty()) std::cout << row.alias << '\n';
    if (row.argument.empty()) std::cout << row.name << '\n';
    for (const std::string_view form : corvane::ArgumentForms(row.argument)) {
      // A row without an argument was printed bare above; this test keeps it from appearing again
      // with a trailing space.
      if (!row.argument.empty()) std::cout << row.name << ' ' << form << '\n';
    }
  }
}

// Hands the status back so that main can print and return in one statement.
int Usage(std::ostream& out, int status) {
  out << "usage: optdoc manual PROGRAM TEMPLATE   the manual page, its options from the table\n"
         "       optdoc names PROGRAM [linux|windows|web]\n"
         "                                        each option as README names it, one a line\n"
         "PROGRAM is corvane or corvane-sim.\n";
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "--help") return Usage(std::cout, 0);
  if (argc < 3 || (mode != "manual" && mode != "names")) return Usage(std::cerr, 2);
  const std::string_view program = argv[2];
  if (program != "corvane" && program != "corvane-sim") return Usage(std::cerr, 2);
  const OptionTable table =
      program == "corvane" ? OptionTable(corvane::kGameOptions) : OptionTable(corvane::kSimOptions);
  if (mode == "names") {
    const std::string_view where = argc > 3 ? argv[3] : "linux";
    const unsigned platform = where == "linux"     ? corvane::kOnLinux
                              : where == "windows" ? corvane::kOnWindows
                              : where == "web"     ? corvane::kOnWeb
                                                   : 0u;
    // Zero means an unknown platform name; as a mask it would match no row and print nothing.
    if (platform == 0) return Usage(std::cerr, 2);
    Names(table, platform);
    // Flushing first brings out a failed write, which then exits with 1; bad usage or a bad
    // template exits with 2.
    return std::cout.flush() ? 0 : 1;
  }
  if (argc != 4) return Usage(std::cerr, 2);
  std::ifstream in(argv[3], std::ios::binary);
  if (!in) {
    std::cerr << "optdoc: cannot read " << argv[3] << '\n';
    return 2;
  }
  std::string line;
  bool placed = false;
  while (std::getline(in, line)) {
    // The whole line must match. The file is read in binary, so a carriage return before the
    // newline would prevent it.
    if (line == kMark) {
      std::cout << ManualList(table);
      placed = true;
    } else {
      std::cout << line << '\n';
    }
  }
  // By now the template has been copied to the output, so the exit status is what tells the caller
  // that the page lacks its options.
  if (!placed) {
    std::cerr << "optdoc: " << argv[3] << " has no line " << kMark << '\n';
    return 2;
  }
  return std::cout.flush() ? 0 : 1;
}
