// The --scale 2 widening: the vector loop against the plain one, over widths
// around the vector's four pixels and rows that start on and off a 16-byte line.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/window/widen.h"

namespace corvane {
namespace {

TEST(WidenRowTwice, AgreesWithThePlainLoop) {
  for (int w : {0, 1, 3, 4, 5, 7, 8, 13, 600}) {
    for (int offset : {0, 1, 2, 3}) {  // in pixels from a 16-byte boundary
      SCOPED_TRACE(testing::Message() << "width " << w << ", offset " << offset);
      std::vector<std::uint32_t> src(static_cast<std::size_t>(w));
      for (std::size_t i = 0; i < src.size(); ++i) src[i] = 0x9e3779b9u * static_cast<std::uint32_t>(i + 1);
      // Guard pixels either side of both rows catch a store past a row's end.
      const std::size_t row = static_cast<std::size_t>(2 * w);
      std::vector<std::uint32_t> fast(2 * row + 16, 0xdeadbeef), plain(2 * row + 16, 0xdeadbeef);
      // The allocation is 16-byte aligned; the offset moves the rows off it.
      auto* fastTop = fast.data() + 4 + offset;
      auto* plainTop = plain.data() + 4 + offset;
      WidenRowTwice(src.data(), fastTop, fastTop + row + 4, w);
      WidenRowTwicePlain(src.data(), plainTop, plainTop + row + 4, w);
      EXPECT_EQ(fast, plain);
      for (int x = 0; x < w; ++x) {
        ASSERT_EQ(fastTop[2 * x], src[static_cast<std::size_t>(x)]);
        ASSERT_EQ(fastTop[2 * x + 1], src[static_cast<std::size_t>(x)]);
      }
    }
  }
}

}  // namespace
}  // namespace corvane
