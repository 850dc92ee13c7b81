// SPDX-License-Identifier: GPL-3.0-or-later
// Printer escapes: no device context supports the PostScript pass-through until a recorder
// watches it; a watched one takes the counted bytes, refuses a count beyond its data, and stops
// taking them when the recorder ends.
#include "platform/gdi/escape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Supports(HDC dc, int escape) { return Escape(dc, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<const char*>(&escape), nullptr); }

// The escape's data: a 16-bit count, then the bytes.
std::vector<char> Counted(const std::string& text, uint16_t count) {
  std::vector<char> data(2 + text.size());
  std::memcpy(data.data(), &count, 2);
  std::memcpy(data.data() + 2, text.data(), text.size());
  return data;
}

TEST(Escape, PassThroughIsTakenOnlyWhereARecorderWatches) {
  const HDC dc = CreateCompatibleDC(nullptr);
  const std::vector<char> data = Counted("eoclip\n", 7);
  EXPECT_EQ(Supports(dc, PASSTHROUGH), 0);
  EXPECT_EQ(Supports(dc, QUERYESCSUPPORT), 1);
  EXPECT_EQ(Escape(dc, PASSTHROUGH, static_cast<int>(data.size()), data.data(), nullptr), 0);
  {
    kp::gdi::PassThroughRecorder recorder(dc);
    EXPECT_EQ(Supports(dc, PASSTHROUGH), 1);
    EXPECT_EQ(Escape(dc, PASSTHROUGH, static_cast<int>(data.size()), data.data(), nullptr), 7);
    const std::vector<char> short_data = Counted("gsave", 9);
    EXPECT_EQ(Escape(dc, PASSTHROUGH, static_cast<int>(short_data.size()), short_data.data(), nullptr), SP_ERROR);
    EXPECT_EQ(Escape(dc, PASSTHROUGH, 1, data.data(), nullptr), SP_ERROR);
    EXPECT_EQ(recorder.Text(), "eoclip\n");
  }
  EXPECT_EQ(Supports(dc, PASSTHROUGH), 0);
  DeleteDC(dc);
  EXPECT_EQ(Supports(dc, QUERYESCSUPPORT), 0) << "no device context";
}

}  // namespace
