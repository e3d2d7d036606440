// SDL failures as exceptions carrying SDL's reason.
#pragma once

#include <stdexcept>
#include <string>

namespace corvane {

[[noreturn]] void ThrowSdlError(const std::string& what);

}  // namespace corvane
