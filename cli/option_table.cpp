/*
 * Looks options up in a table of OptionRow and lays the same rows out as help and usage text.
 * Nothing here keeps state: each function walks the table in row order and returns a new result,
 * so the order of the rows is the order of the output. OptionHelp passes each row's help through
 * Filled before breaking it into lines, so a filled-in value may bring line breaks of its own.
 * UsageLines first gathers whole bracketed groups and only then wraps them, so that no option is
 * parted from its argument.
 */
#include "cli/option_table.h"

namespace corvane {

namespace {

// A usage line may fill all 80 columns and breaks only when a group would reach the 81st. Help
// text is not held to this: its lines end where the rows' own '\n' put them.
constexpr std::size_t kWidth = 80;

// Replaces each "{name}" in a copy of the text, one fill after another in the order given. A value
// that itself holds a later fill's mark therefore has that mark replaced as well. A mark that no
// fill names stays in the text, braces included.
std::string Filled(std::string_view text, const HelpFills& fills) {
  std::string out(text);
  for (const auto& [name, value] : fills) {
    const std::string mark = "{" + std::string(name) + "}";
    // The search goes on after the inserted value, not at its start; otherwise a value containing
    // its own mark would be replaced forever.
    for (auto at = out.find(mark); at != std::string::npos; at = out.find(mark, at + value.size())) {
      out.replace(at, mark.size(), value);
    }
  }
  return out;
}

}  // namespace

// The first row that matches exactly wins; there are no abbreviations, so "--repl" finds nothing.
// The name must come without its "=value", as ArgWalker::Name gives it. The pointer leads into the
// caller's table and is good only as long as that table is.
const OptionRow* FindOption(OptionTable table, std::string_view name) {
  for (const OptionRow& row : table) {
    // Without the test for an empty alias, an empty name would match the first row that has none.
    if (row.name == name || (!row.alias.empty() && row.alias == name)) return &row;
  }
  return nullptr;
}

// The forms are views into the argument's own characters, so they must not outlive it. An empty
// argument gives one empty form, not an empty list.
std::vector<std::string_view> ArgumentForms(std::string_view argument) {
  std::vector<std::string_view> forms;
  // For "N|auto" the bar is at 1, so "N" is taken and start becomes 2; no further bar is found and
  // the rest, "auto", ends the loop. The test is <= so that a bar at the very end still yields its
  // empty last form.
  for (std::size_t start = 0; start <= argument.size();) {
    const std::size_t bar = argument.find('|', start);
    // With no bar left, npos - start is still far larger than what remains, and substr cuts it to
    // the end.
    forms.push_back(argument.substr(start, bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return forms;
}

// The joiner stands only between a name and its argument, so a row without an argument never shows
// it. An alias comes first, as in "  -h, --help". The help has to be broken into lines here, as
// each of them needs its own padding up to the column.
std::string OptionHelp(OptionTable table, char joiner, std::size_t column, const HelpFills& fills) {
  std::string out;
  for (const OptionRow& row : table) {
    std::string head = "  ";
    if (!row.alias.empty()) head += std::string(row.alias) + ", ";
    head += row.name;
    if (!row.argument.empty()) head += joiner + std::string(row.argument);
    // The + 1 in the next test keeps at least one space between name and help: "  --dump-frame
    // FILE" is 19 characters, so it shares its line with the help from column 20 on, and at 19 it
    // gets a line to itself.
    std::string first = head;
    // A name too long for its column has its help start on the next line.
    if (head.size() + 1 > column) {
      out += head + '\n';
      first.clear();
    }
    const std::string help = Filled(row.help, fills);
    for (std::size_t start = 0;;) {
      const std::size_t end = help.find('\n', start);
      // Only the first pass has start at 0, since later ones begin after a '\n'; so the name
      // appears once and the lines under it are blank up to the column.
      std::string line = start == 0 ? first : std::string();
      // This only ever pads: a head that reaches the column was already written out and cleared
      // above.
      line.resize(column, ' ');
      out += line + help.substr(start, end - start) + '\n';
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  return out;
}

// Rows are sorted into bracketed groups for the first form and a bare list for the second, in one
// pass; the operands follow as a last group without brackets.
std::string UsageLines(std::string_view program, OptionTable table, std::string_view operands) {
  const std::string lead = "usage: " + std::string(program) + " ";
  std::vector<std::string> groups;
  std::string rest;
  for (const OptionRow& row : table) {
    std::string form(row.name);
    if (!row.argument.empty()) form += " " + std::string(row.argument);
    // This is tested before orPrevious, so a row kept out of the usage never joins a group. Its
    // alias and name go to the second form, and its argument, if it had one, would not be shown.
    if (!row.inUsage) {
      if (!row.alias.empty()) rest += (rest.empty() ? "" : " | ") + std::string(row.alias);
      rest += (rest.empty() ? "" : " | ") + std::string(row.name);
    } else if (row.orPrevious && !groups.empty()) {
      // Inserting one place before the end puts the alternative inside the closing bracket:
      // "[--record FILE]" becomes "[--record FILE | --replay FILE]". A row marked so with no group
      // before it opens its own.
      groups.back().insert(groups.back().size() - 1, " | " + form);
    } else {
      groups.push_back("[" + form + "]");
    }
  }
  // Added after the loop, so that no option can be inserted into the operands. They wrap as one
  // piece, however many words they hold.
  if (!operands.empty()) groups.emplace_back(operands);
  std::string out = lead;
  std::size_t lineLength = lead.size();
  // True while a line holds only the lead or its indent. It spares the first group an extra space,
  // and lets a group too wide for any line stand there anyway instead of breaking again.
  bool lineEmpty = true;
  for (const std::string& group : groups) {
    // For corvane-sim the lead is 19 columns; with "[--gaps LIST]", "[--seed N]", "[--trace]" and
    // "[--dump-frame FILE]" the line reaches 73. A further "[--summary]" would need 73 + 1 + 11 =
    // 85, so it moves to the next line.
    if (!lineEmpty && lineLength + 1 + group.size() > kWidth) {
      out += "\n" + std::string(lead.size(), ' ');
      lineLength = lead.size();
      lineEmpty = true;
    }
    if (!lineEmpty) {
      out += ' ';
      ++lineLength;
    }
    out += group;
    lineLength += group.size();
    lineEmpty = false;
  }
  out += '\n';
  // The indent is the lead without the program's name and the space after it, which leaves the 7
  // columns of "usage: " and puts the name under the one above. This line is not wrapped, whatever
  // its length.
  if (!rest.empty())
    out += std::string(lead.size() - program.size() - 1, ' ') + std::string(program) + " " + rest + '\n';
  return out;
}

}  // namespace corvane
