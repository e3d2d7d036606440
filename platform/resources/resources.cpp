#include "platform/resources/resources.h"

#if defined(__unix__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <array>
#include <stdexcept>
#include <string>

// C linkage keeps these names unmangled; a symbol the linked data lacks fails at link time.
#define CORVANE_DECLARE(sym) extern "C" const std::uint8_t sym##_begin[], sym##_end[];
#define CORVANE_PICTURE(enumerator, name, file) CORVANE_DECLARE(corvane_res_##name)
#include "assets/pictures.def"
#undef CORVANE_PICTURE
CORVANE_DECLARE(corvane_res_icon)
#ifdef CORVANE_WITH_TRACK
CORVANE_DECLARE(corvane_res_Intro)
#endif
#ifdef CORVANE_EMBEDDED_FONTS
CORVANE_DECLARE(corvane_res_DejaVuSans)
CORVANE_DECLARE(corvane_res_DejaVuSans_Bold)
CORVANE_DECLARE(corvane_res_DejaVuSansMono)
CORVANE_DECLARE(corvane_res_DejaVuSansMono_Bold)
#endif

namespace corvane {

namespace {
struct Entry {
  std::string_view name;
  const std::uint8_t* begin;
  const std::uint8_t* end;
};
#define CORVANE_ENTRY(name) \
  Entry { #name, corvane_res_##name##_begin, corvane_res_##name##_end }
const std::array kResources{
#define CORVANE_PICTURE(enumerator, name, file) CORVANE_ENTRY(name),
#include "assets/pictures.def"
#undef CORVANE_PICTURE
    CORVANE_ENTRY(icon),
#ifdef CORVANE_WITH_TRACK
    CORVANE_ENTRY(Intro),
#endif
#ifdef CORVANE_EMBEDDED_FONTS
    CORVANE_ENTRY(DejaVuSans),     CORVANE_ENTRY(DejaVuSans_Bold),
    CORVANE_ENTRY(DejaVuSansMono), CORVANE_ENTRY(DejaVuSansMono_Bold),
#endif
};
}  // namespace

// Names match exactly, case included; an entry compiled out throws just as a misspelt one does.
std::span<const std::uint8_t> Resource(std::string_view name) {
  for (const Entry& e : kResources) {
    if (e.name == name) return {e.begin, e.end};
  }
  throw std::runtime_error("resource \"" + std::string(name) + "\" not found");
}

void ReleaseResource(std::span<const std::uint8_t> bytes) {
#if defined(__unix__)
  // The resources lie in the executable's read-only data, a mapping of the file
  // with nothing written to it, so dropping the pages loses nothing. Only the
  // whole pages inside the resource go; its neighbours' stay.
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // Start rounds up, end down: with 4096-byte pages, 5000 to 13000 becomes 8192 to 12288, one
  // page.
  const auto begin = (reinterpret_cast<std::uintptr_t>(bytes.data()) + page - 1) / page * page;
  const auto end = reinterpret_cast<std::uintptr_t>(bytes.data() + bytes.size()) / page * page;
  // NOLINTNEXTLINE(performance-no-int-to-ptr): a page-aligned address is arithmetic on the pointer.
  if (begin < end) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
#else
  (void)bytes;
#endif
}

void ReleaseResources() {
  // Releasing entry by entry leaves pages that straddle two resources resident.
  for (const Entry& e : kResources) ReleaseResource({e.begin, e.end});
}

}  // namespace corvane
