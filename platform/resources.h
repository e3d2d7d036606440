// The data resources carried inside the executable: the pictures by their
// names ("backdrop", "glide", ... "icon") and the music track "Intro".
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace corvane {

// The named resource's bytes; throws std::runtime_error if there is none.
std::span<const std::uint8_t> Resource(std::string_view name);

}  // namespace corvane
