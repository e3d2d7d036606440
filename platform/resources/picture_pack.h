// The page's pictures travel packed (tools/web/pack_picture.py): a plain BMP's
// header as it is, then its pixels as short codes. Unpacked here to the very
// bytes of the file, so the painter reads them as on the desktop.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace corvane {

// The BMP file the pack was made from. Throws std::runtime_error saying what
// is wrong with a pack that is not one of ours, is cut short, or codes more or
// fewer pixels than its header says.
std::vector<std::uint8_t> UnpackPicture(std::span<const std::uint8_t> pack);

}  // namespace corvane
