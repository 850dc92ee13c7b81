// SPDX-License-Identifier: GPL-3.0-or-later
// GDI's own pens for page-engine pens: style, width and dash runs as a table, a real pen's
// description and the line it paints, and PostScript text handed to a printer's pass-through
// escape, read back through a recording device context.
#include "kba/vector/pen/gdi_pen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/dib_canvas.h"
#include "kba/vector/tests/scaled_mapper.h"
#include "platform/gdi/escape.h"

namespace {

using Mapper = ScaledMapper;

TEST(GdiPen, StyleWidthAndRunsFollowThePen) {
  struct Case {
    const char* name;
    int32_t width, cap, join;
    uint32_t dash0, dash1;
    double scale;
    DWORD style;
    DWORD device_width;
    std::vector<DWORD> runs;
  };
  constexpr DWORD kGeometric = PS_GEOMETRIC;
  const Case cases[] = {
      {"solid, 12 pixels", 1200, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0.01, kGeometric | PS_ENDCAP_FLAT | PS_JOIN_MITER, 12, {}},
      {"square cap, bevel join", 300, 1, 2, 0xFFFFFFFF, 0xFFFFFFFF, 0.01, kGeometric | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL,
       3, {}},
      {"round cap, round join", 300, 2, 1, 0xFFFFFFFF, 0xFFFFFFFF, 0.01, kGeometric | PS_ENDCAP_ROUND | PS_JOIN_ROUND,
       3, {}},
      {"the pointed cap is round", 300, 3, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0.01,
       kGeometric | PS_ENDCAP_ROUND | PS_JOIN_MITER, 3, {}},
      {"14 runs are cut to 11", 200, 0, 0, 0b01010101010101, 14u << 26, 0.01,
       kGeometric | PS_ENDCAP_FLAT | PS_JOIN_MITER | PS_USERSTYLE, 2, std::vector<DWORD>(11, 2)},
      {"a hairline's runs count in 254 units", 0, 0, 0, 0b011, 3u << 26, 3.0 / 254,
       kGeometric | PS_ENDCAP_FLAT | PS_JOIN_MITER | PS_USERSTYLE, 0, {6, 3}},
      {"a hairline whose unit maps to nothing is solid", 0, 0, 0, 0b011, 3u << 26, 0.001,
       kGeometric | PS_ENDCAP_FLAT | PS_JOIN_MITER, 0, {}},
  };
  for (const Case& c : cases) {
    tagORVPENSTYLEDATA data;
    data.nWidth = c.width, data.nCap = c.cap, data.nJoin = c.join;
    data.dwDash0 = c.dash0, data.dwDash1 = c.dash1;
    data.color.value = 0x00A0B0C0;
    const Mapper mapper(c.scale);
    const GdiPenDescription pen = DescribeGdiPen(data, nullptr, mapper.get());
    EXPECT_EQ(pen.style, c.style) << c.name;
    EXPECT_EQ(pen.width, c.device_width) << c.name;
    EXPECT_EQ(pen.runs, c.runs) << c.name;
    EXPECT_EQ(pen.brush.lbStyle, BS_SOLID) << c.name;
    EXPECT_EQ(pen.brush.lbColor, 0x00A0B0C0u) << c.name;
  }
}

// A solid pen made through GDI describes itself as the geometric pen asked for and paints a line
// as wide as the mapper makes it.
TEST(GdiPen, ASolidPenIsAGeometricPenOfTheMappedWidth) {
  tagORVPENSTYLEDATA data;
  data.nWidth = 1200, data.nCap = 1, data.nJoin = 2;
  data.color.value = 0x0000FF00;
  const tagPenStylePack pack{&data};
  const Mapper mapper(0.01);
  const HPEN pen = pack.CreateGdiPen(nullptr, mapper.get());
  ASSERT_NE(pen, nullptr);
  EXTLOGPEN described{};
  ASSERT_GT(GetObjectW(pen, sizeof described, &described), 0);
  EXPECT_EQ(described.elpPenStyle, PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL);
  EXPECT_EQ(described.elpWidth, 12u);
  EXPECT_EQ(described.elpColor, 0x0000FF00u);
  DibCanvas canvas(80, 60);
  const HGDIOBJ previous = SelectObject(canvas.dc(), pen);
  MoveToEx(canvas.dc(), 20, 30, nullptr);
  LineTo(canvas.dc(), 60, 30);
  SelectObject(canvas.dc(), previous);
  DeleteObject(pen);
  int rows = 0;
  for (int y = 0; y < 60; ++y) rows += canvas.At(40, y) == 0x0000FF00;
  EXPECT_EQ(rows, 12);
  EXPECT_EQ(canvas.At(15, 30), 0x0000FF00u) << "the square cap reaches half the width beyond the end";
}

TEST(GdiPen, PostScriptGoesThroughThePrintersEscape) {
  DibCanvas canvas(4, 4);
  PostScriptPassThrough(canvas.dc(), "gsave newpath\n");  // no printer: nothing taken, nothing broken
  kp::gdi::PassThroughRecorder recorder(canvas.dc());
  PostScriptPassThrough(canvas.dc(), "eoclip\n");
  EXPECT_EQ(recorder.Text(), "eoclip\n");
  // Longer than one count can say: in pieces, every byte kept in order.
  std::string long_text;
  for (int i = 0; long_text.size() < 70000; ++i) long_text += " " + std::to_string(i) + " lineto";
  PostScriptPassThrough(canvas.dc(), long_text.c_str());
  EXPECT_EQ(recorder.Text(), "eoclip\n" + long_text);
}

}  // namespace
