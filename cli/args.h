// The command line read after GNU conventions, for both programs: "--name=value"
// and "--name value" alike, and "--" ends the options, so that a script named
// "-x" can still be given. Plain C++; each program words its own errors.
#pragma once

#include <optional>
#include <string_view>

namespace corvane {

class ArgWalker {
 public:
  ArgWalker(int argc, char** argv) : argc_(argc), argv_(argv) {}

  // Moves to the next argument, passing over the "--" that ends the options;
  // false after the last.
  bool Next() {
    if (++i_ >= argc_) return false;
    const std::string_view a = argv_[i_];
    if (!ended_ && a == "--") {
      ended_ = true;
      return Next();
    }
    option_ = !ended_ && a.size() > 1 && a[0] == '-';
    const auto eq = a.find('=');
    inline_ = option_ && a.starts_with("--") && eq != std::string_view::npos;
    name_ = inline_ ? a.substr(0, eq) : a;
    value_ = inline_ ? a.substr(eq + 1) : std::string_view{};
    return true;
  }

  // An option ("--name", "--name=value", "-x") rather than an operand.
  bool IsOption() const { return option_; }
  // The option's name without its "=value" ("--gaps"), or the whole operand.
  std::string_view Name() const { return name_; }
  // Whether the option came as "--name=value".
  bool HasInlineValue() const { return inline_; }
  // The option's value: after its '=', or else the next argument, taken even
  // when it starts with '-' (a negative number, a file named so). None when
  // the option is the last argument.
  std::optional<std::string_view> TakeValue() {
    if (inline_) return value_;
    if (i_ + 1 >= argc_) return std::nullopt;
    return std::string_view(argv_[++i_]);
  }

 private:
  int argc_;
  char** argv_;
  int i_ = 0;
  bool ended_ = false;
  bool option_ = false;
  bool inline_ = false;
  std::string_view name_, value_;
};

}  // namespace corvane
