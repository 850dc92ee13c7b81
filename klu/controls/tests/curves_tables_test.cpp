// SPDX-License-Identifier: GPL-3.0-or-later
// Tone-curve tables against an independent evaluation of the curves (a small Python script),
// and the tables applied to an image against ImageMagick's colour lookup.
#include "klu/controls/curves_tables.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "kba/kim_tone_tools.h"
#include "kba/kim.h"
#include "tests/support/test_support.h"

namespace {

std::vector<int> ScriptTable(const CCurvePoints& curve, bool spline) {
  std::vector<std::string> args = {
      "python3", (kelvo::test::SourceDir() / "klu/controls/tests/catmull_rom_table.py").string(),
      spline ? "spline" : "linear"};
  for (const POINT& p : curve) args.push_back(std::to_string(p.x) + "," + std::to_string(p.y));
  const auto run = kelvo::test::RunProgram("/usr/bin/env", args);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::istringstream in(run.out);
  std::vector<int> table;
  for (int v = 0; in >> v;) table.push_back(v);
  return table;
}

std::vector<int> OurTable8(const CCurvePoints& curve, int mode) {
  uint8_t red[256]{};
  uint8_t* tables[4] = {nullptr, red, nullptr, nullptr};
  CurvesToTables8(IdentityCurve(), curve, IdentityCurve(), IdentityCurve(), tables, mode);
  EXPECT_EQ(tables[1], red);
  return std::vector<int>(red, red + 256);
}

const CCurvePoints kCurves[] = {
    {{0, 0}, {64, 40}, {192, 220}, {255, 255}},   // an S curve
    {{30, 50}, {128, 40}, {200, 180}},            // flat ends before 30 and from 200
    {{0, 255}, {90, 10}, {160, 250}, {255, 0}},   // overshoots that the table clamps
    {{0, 20}, {255, 235}},                        // two points: a straight line in both modes
};

TEST(CurvesTables, ByteTablesAgreeWithAnIndependentEvaluation) {
  for (const CCurvePoints& curve : kCurves) {
    const std::vector<int> straight = ScriptTable(curve, false), spline = ScriptTable(curve, true);
    ASSERT_EQ(straight.size(), 256u);
    ASSERT_EQ(spline.size(), 256u);
    const std::vector<int> ours_straight = OurTable8(curve, 1), ours_spline = OurTable8(curve, 0);
    for (int i = 0; i < 256; ++i) {
      // Falling segments round their offsets toward zero, one level off the nearest at most.
      EXPECT_NEAR(ours_straight[i], straight[i], 1) << "straight, input " << i << ", curve from " << curve[0].x;
      // The spline is flattened to 20 points a segment before the table is read off it.
      EXPECT_NEAR(ours_spline[i], spline[i], 2) << "spline, input " << i << ", curve from " << curve[0].x;
    }
  }
  // The flat ends hold exactly: y0 up to x0, the last output from the last point on.
  const std::vector<int> flat = OurTable8(kCurves[1], 0);
  for (int i = 0; i <= 30; ++i) EXPECT_EQ(flat[i], 50) << i;
  for (int i = 200; i < 256; ++i) EXPECT_EQ(flat[i], 180) << i;
}

TEST(CurvesTables, SixteenBitTablesFollowTheByteTablesAndIdentityGivesNone) {
  std::vector<uint16_t> master(65536), red(65536), green(65536), blue(65536);
  for (const int mode : {0, 1}) {
    uint16_t* tables[4] = {master.data(), red.data(), green.data(), blue.data()};
    CurvesToTables16(IdentityCurve(), kCurves[0], IdentityCurve(), kCurves[1], tables, mode);
    EXPECT_EQ(tables[0], nullptr);
    EXPECT_EQ(tables[2], nullptr);
    ASSERT_EQ(tables[1], red.data());
    const std::vector<int> eight = OurTable8(kCurves[0], mode);
    for (int i = 0; i < 256; ++i) EXPECT_NEAR(red[i * 257] / 257.0, eight[i], 1.5) << mode << " " << i;
    for (int i = 200 * 257; i < 65536; ++i) ASSERT_EQ(blue[i], 180 * 257) << i;
    uint8_t byte[256];
    uint8_t* none[4] = {byte, byte, byte, byte};
    CurvesToTables8(IdentityCurve(), IdentityCurve(), IdentityCurve(), IdentityCurve(), none, mode);
    for (uint8_t* t : none) EXPECT_EQ(t, nullptr);
  }
}

void WritePpm(HIMAGE image, const std::filesystem::path& path) {
  const int w = KIMWidth(image), h = KIMHeight(image);
  std::string bytes = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int y = 0; y < h; ++y) {
    const BYTE* row = KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image);
    for (int x = 0; x < w; ++x) bytes += {static_cast<char>(row[3 * x + 2]), static_cast<char>(row[3 * x + 1]),
                                          static_cast<char>(row[3 * x])};
  }
  kelvo::test::WriteFileBytes(path, bytes);
}

// The channel table and then the master table, as ImageMagick's lookup image of 256 × 1.
TEST(CurvesTables, TablesAppliedToAnImageAgreeWithImageMagickClut) {
  uint8_t tables_store[4][256];
  uint8_t* tables[4] = {tables_store[0], tables_store[1], tables_store[2], tables_store[3]};
  CurvesToTables8(kCurves[0], kCurves[1], kCurves[2], kCurves[3], tables, 0);
  const HIMAGE image = KIMCreateImage(64, 48, 24);
  BYTE* bits = KIMGetBits(image);
  for (int i = 0; i < KIMGetScanBytes(image) * 48; ++i) bits[i] = static_cast<BYTE>((i * 37 + i / 191) & 0xFF);
  const HIMAGE mapped = KIMCreateImage(64, 48, 24), lookup = KIMCreateImage(256, 1, 24);
  KIMModifyImageUsingTables(image, mapped, tables[0], tables[1], tables[2], tables[3], nullptr, nullptr);
  BYTE* entry = KIMGetBits(lookup);
  for (int v = 0; v < 256; ++v) {
    entry[3 * v + 2] = tables[0][tables[1][v]];
    entry[3 * v + 1] = tables[0][tables[2][v]];
    entry[3 * v] = tables[0][tables[3][v]];
  }
  const auto dir = kelvo::test::MakeTempDir("clut");
  WritePpm(image, dir / "in.ppm");
  WritePpm(mapped, dir / "ours.ppm");
  WritePpm(lookup, dir / "clut.ppm");
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/env", {"convert", (dir / "in.ppm").string(), (dir / "clut.ppm").string(), "-interpolate", "Integer",
                       "-clut", (dir / "magick.ppm").string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(kelvo::test::ReadFileBytes(dir / "magick.ppm"), kelvo::test::ReadFileBytes(dir / "ours.ppm"));
  for (const HIMAGE i : {image, mapped, lookup}) KIMDeleteImage(i);
}

}  // namespace
