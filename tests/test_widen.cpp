// The --scale 2 widening and where a row changed: the vector loops against the
// plain ones, over widths around the vector's four pixels and a block's sixteen
// (and, for the widening, rows that start on and off a 16-byte line).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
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
      const auto row = 2 * static_cast<std::size_t>(w);
      std::vector<std::uint32_t> fast(2 * row + 16, 0xdeadbeef), plain(2 * row + 16, 0xdeadbeef);
      // The allocation is 16-byte aligned; the offset moves the rows off it.
      auto* fastTop = fast.data() + 4 + offset;
      auto* plainTop = plain.data() + 4 + offset;
      WidenRowTwicePlain(src.data(), plainTop, plainTop + row + 4, w);
      for (Stores stores : {Stores::Cached, Stores::Streamed}) {
        std::fill(fast.begin(), fast.end(), 0xdeadbeef);
        WidenRowTwice(src.data(), fastTop, fastTop + row + 4, w, stores);
        FenceStreamedStores();
        EXPECT_EQ(fast, plain) << (stores == Stores::Cached ? "cached" : "streamed");
      }
      for (int x = 0; x < w; ++x) {
        ASSERT_EQ(fastTop[2 * x], src[static_cast<std::size_t>(x)]);
        ASSERT_EQ(fastTop[2 * x + 1], src[static_cast<std::size_t>(x)]);
      }
    }
  }
}

// Every stretch holds only blocks with a change, and together they hold every
// change: over single changes, pairs, and a block's worth of neighbours.
TEST(NextChange, FindsEveryChangedBlockAndNoOther) {
  for (int w : {0, 1, 5, 15, 16, 17, 33, 600}) {
    std::vector<std::uint32_t> before(static_cast<std::size_t>(w));
    for (std::size_t i = 0; i < before.size(); ++i) before[i] = 0x9e3779b9u * static_cast<std::uint32_t>(i + 1);
    std::vector<std::vector<int>> cases{{}};
    for (int a = 0; a < w; ++a) {
      cases.push_back({a});
      for (int b : {a + 1, a + 15, a + 16, a + 17, a + 40}) {
        if (b < w) cases.push_back({a, b});
      }
    }
    for (const std::vector<int>& changed : cases) {
      std::vector<std::uint32_t> now = before;
      for (int x : changed) now[static_cast<std::size_t>(x)] ^= 0x01000080;
      const auto what = [&] {
        std::string s = "width " + std::to_string(w) + ", changed";
        for (int x : changed) s += " " + std::to_string(x);
        return s;
      };
      std::vector<bool> covered(static_cast<std::size_t>(w), false);
      for (int from = 0;;) {
        const Span fast = NextChange(now.data(), before.data(), from, w);
        ASSERT_EQ(fast, NextChangePlain(now.data(), before.data(), from, w)) << what();
        if (fast.first == w) {
          ASSERT_EQ(fast.last, w) << what();
          break;
        }
        ASSERT_TRUE(fast.first >= from && fast.first < fast.last && fast.last <= w) << what();
        ASSERT_EQ(fast.first % kChangeBlock, 0) << what();
        for (int block = fast.first; block < fast.last; block += kChangeBlock) {
          const int end = std::min(block + kChangeBlock, w);
          ASSERT_FALSE(std::equal(now.begin() + block, now.begin() + end, before.begin() + block))
              << what() << ": block at " << block << " has none";
        }
        for (int x = fast.first; x < fast.last; ++x) covered[static_cast<std::size_t>(x)] = true;
        from = fast.last;
      }
      for (int x : changed) ASSERT_TRUE(covered[static_cast<std::size_t>(x)]) << what() << ": " << x << " not found";
    }
  }
}

}  // namespace
}  // namespace corvane
