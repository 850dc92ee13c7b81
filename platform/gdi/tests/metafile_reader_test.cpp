// SPDX-License-Identifier: GPL-3.0-or-later
// Metafiles read back: handles from bytes and files, enumeration with its handle table, and
// playback onto a bitmap. Pictures are checked against the drawing itself and against an
// outside converter's rendering of the same file (emf2svg-conv with librsvg), for metafiles
// of this layer's recorders and of libEMF. Malformed metafiles and records are refused
// whole, never read beyond their data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/text.h"
#include "platform/gdi/tests/metafile_scene.h"
#include "platform/gdi/tests/shape_test_canvas.h"
#include "platform/win/errors.h"
#include "tests/support/test_support.h"

namespace {

using namespace kelvo::test;
using namespace metafile_scene;

constexpr RECT kPage{0, 0, kWidth, kHeight};
constexpr RECT kFrame{0, 0, 10583, 7938};  // the page at 96 dpi in hundredths of a millimetre
// The converter's picture and the played one differ along every edge, as the converter smooths
// them: about 0.08 for these scenes, against 0.17 for the same picture moved by 6 pixels and
// 0.49 for a white page.
constexpr double kConverterRmse = 0.11;

// The canvas as RGB bytes, the form Mismatched compares with.
std::vector<BYTE> RgbOf(const Canvas& canvas) {
  std::vector<BYTE> rgb;
  for (LONG y = 0; y < kHeight; ++y) {
    for (LONG x = 0; x < kWidth; ++x) {
      const COLORREF c = canvas.At(x, y);
      rgb.insert(rgb.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
    }
  }
  return rgb;
}

std::vector<BYTE> RecordedScene() {
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &kFrame, nullptr);
  DrawScene(ScaledPage(dc));
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  std::vector<BYTE> bytes = EnhancedBytes(metafile);
  DeleteEnhMetaFile(metafile);
  return bytes;
}

std::vector<BYTE> RecordedWindowsScene() {
  HDC dc = CreateMetaFileW(nullptr);
  DrawScene(ScaledPage(dc));
  HMETAFILE metafile = CloseMetaFile(dc);
  std::vector<BYTE> bytes = WindowsBytes(metafile);
  DeleteMetaFile(metafile);
  return bytes;
}

// The record types of a metafile in enumeration order, with what the callback saw.
struct Enumerated {
  std::vector<DWORD> types;
  int handles = 0;
  HGDIOBJ first_entry = nullptr;
  int stop_after = -1;
};

int Collect(HDC, HANDLETABLE* table, const ENHMETARECORD* record, int handles, LPARAM data) {
  auto* seen = reinterpret_cast<Enumerated*>(data);
  seen->types.push_back(record->iType);
  seen->handles = handles;
  seen->first_entry = table->objectHandle[0];
  return seen->stop_after < 0 || static_cast<int>(seen->types.size()) < seen->stop_after;
}

TEST(MetafileReader, ThePlayedSceneIsTheDrawnScene) {
  Canvas drawn(kWidth, kHeight);
  DrawScene(drawn.dc());
  const std::vector<BYTE> bytes = RecordedScene();
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  ASSERT_NE(metafile, nullptr);
  EXPECT_EQ(EnhancedBytes(metafile), bytes);
  Canvas played(kWidth, kHeight, RGB(0, 0, 0));
  EXPECT_TRUE(PlayEnhMetaFile(played.dc(), metafile, &kPage));
  EXPECT_LT(Mismatched(played, RgbOf(drawn)), kMismatchLimit);
  // Played at half the size, the picture fills the smaller rectangle.
  Canvas half(kWidth, kHeight);
  const RECT small{0, 0, kWidth / 2, kHeight / 2};
  EXPECT_TRUE(PlayEnhMetaFile(half.dc(), metafile, &small));
  EXPECT_EQ(half.At(50, 35), RGB(0, 0, 255));      // inside the rectangle at (20, 20, 180, 120)
  EXPECT_EQ(half.At(145, 40), RGB(255, 0, 0));     // inside the ellipse
  EXPECT_EQ(half.At(290, 90), RGB(255, 255, 255));  // outside the rectangle played into
  // The DC's own state comes back.
  EXPECT_EQ(GetMapMode(half.dc()), MM_TEXT);
  EXPECT_TRUE(DeleteEnhMetaFile(metafile));
}

// The same file from an outside converter's view: emf2svg-conv's picture of what libEMF wrote
// and of what this layer's recorder wrote, each played here onto a bitmap of the picture's size.
TEST(MetafileReader, PlayedFilesMatchAnOutsideConverter) {
  const fs::path dir = MakeTempDir("metafile-reader");
  const fs::path writer = fs::path(KELVO_TEST_DIR) / "libemf_scene";
  ASSERT_TRUE(fs::exists(writer)) << writer;
  ASSERT_EQ(RunProgram(writer, {(dir / "libemf.emf").string()}).exit_code, 0);
  WriteBytes(dir / "recorded.emf", RecordedScene());
  for (const char* name : {"libemf", "recorded"}) {
    const fs::path emf = dir / (std::string(name) + ".emf");
    const fs::path svg = dir / (std::string(name) + ".svg");
    const RunResult converted = RunProgram("/usr/bin/emf2svg-conv", {"-i", emf.string(), "-o", svg.string()});
    ASSERT_EQ(converted.exit_code, 0) << converted.err;
    HENHMETAFILE metafile = GetEnhMetaFileW(emf.wstring().c_str());
    ASSERT_NE(metafile, nullptr) << name;
    // The converter's picture is the frame's size; the page of both scenes fits in it.
    std::ifstream in(svg);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const LONG width = std::lround(std::stod(text.substr(text.find("width=\"") + 7)));
    const LONG height = std::lround(std::stod(text.substr(text.find("height=\"") + 8)));
    ASSERT_TRUE(width == kWidth && height <= kHeight) << name << " " << width << " x " << height;
    Canvas played(kWidth, kHeight);
    const RECT picture{0, 0, width, height};
    EXPECT_TRUE(PlayEnhMetaFile(played.dc(), metafile, &picture)) << name;
    DeleteEnhMetaFile(metafile);
    const std::vector<BYTE> converted_rgb = RasteriseSvg(svg, width, height);
    EXPECT_LT(Rmse(played, converted_rgb, width, height), kConverterRmse) << name;
  }
}

TEST(MetafileReader, AWindowsMetafilePlaysAsItsEnhancedConversion) {
  const std::vector<BYTE> bytes = RecordedWindowsScene();
  HMETAFILE windows = SetMetaFileBitsEx(static_cast<UINT>(bytes.size()), bytes.data());
  ASSERT_NE(windows, nullptr);
  Canvas direct(kWidth, kHeight);
  EXPECT_TRUE(PlayMetaFile(direct.dc(), windows));
  HENHMETAFILE enhanced = SetWinMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data(), nullptr, nullptr);
  ASSERT_NE(enhanced, nullptr);
  // The conversion holds the drawing's bounds in device units: the page drawn one to one.
  const std::vector<BYTE> converted = EnhancedBytes(enhanced);
  RECT bounds;
  std::memcpy(&bounds, converted.data() + 8, sizeof bounds);
  EXPECT_EQ(bounds.left, 0);
  EXPECT_EQ(bounds.top, 0);
  EXPECT_NEAR(bounds.right, kWidth, 2);
  EXPECT_NEAR(bounds.bottom, kHeight, 2);
  Canvas through(kWidth, kHeight);
  EXPECT_TRUE(PlayEnhMetaFile(through.dc(), enhanced, &bounds));
  int different = 0;
  for (LONG y = 0; y < kHeight; ++y) {
    for (LONG x = 0; x < kWidth; ++x) different += direct.At(x, y) != through.At(x, y);
  }
  EXPECT_LT(different, kMismatchLimit);
  EXPECT_EQ(direct.At(100, 70), RGB(0, 0, 255));
  DeleteEnhMetaFile(enhanced);
  DeleteMetaFile(windows);
}

TEST(MetafileReader, EnumerationHandsOutTheRecordsAndTheirTable) {
  const std::vector<BYTE> bytes = RecordedScene();
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  Enumerated seen;
  EXPECT_TRUE(EnumEnhMetaFile(nullptr, metafile, Collect, &seen, nullptr));
  ASSERT_GT(seen.types.size(), 2u);
  EXPECT_EQ(seen.types.front(), 1u);   // the header first
  EXPECT_EQ(seen.types.back(), 14u);   // the end record last
  EXPECT_EQ(seen.first_entry, HGDIOBJ(metafile));
  uint16_t handles = 0;
  std::memcpy(&handles, bytes.data() + 56, sizeof handles);
  EXPECT_EQ(seen.handles, handles);
  // A callback answering 0 ends the enumeration, which fails.
  Enumerated stopped;
  stopped.stop_after = 3;
  EXPECT_FALSE(EnumEnhMetaFile(nullptr, metafile, Collect, &stopped, nullptr));
  EXPECT_EQ(stopped.types.size(), 3u);
  // A DC without a rectangle is refused.
  Canvas canvas(10, 10);
  EXPECT_FALSE(EnumEnhMetaFile(canvas.dc(), metafile, Collect, &seen, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  DeleteEnhMetaFile(metafile);
}

// Objects the records create live in the table at the index they name; those left at the end
// are deleted.
int KeepFirstObject(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles, LPARAM data) {
  EXPECT_TRUE(PlayEnhMetaFileRecord(dc, table, record, static_cast<UINT>(handles)));
  auto* kept = reinterpret_cast<HGDIOBJ*>(data);
  if (!*kept && handles > 1 && table->objectHandle[1]) *kept = table->objectHandle[1];
  return 1;
}

TEST(MetafileReader, ObjectsLeftInTheTableAreDeletedAtTheEnd) {
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  SelectObject(dc, brush);
  Rectangle(dc, 0, 0, 10, 10);  // the brush stays selected: the metafile never deletes it
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  DeleteObject(brush);
  HGDIOBJ kept = nullptr;
  Canvas canvas(10, 10);
  const RECT rect{0, 0, 10, 10};
  ASSERT_TRUE(EnumEnhMetaFile(canvas.dc(), metafile, KeepFirstObject, &kept, &rect));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(GetObjectType(kept), 0u);
  DeleteEnhMetaFile(metafile);
}

// A Windows metafile's first object slot is entry 0 of its table, deleted at the end as well.
int KeepWindowsObject(HDC dc, HANDLETABLE* table, METARECORD* record, int handles, LPARAM data) {
  EXPECT_TRUE(PlayMetaFileRecord(dc, table, record, static_cast<UINT>(handles)));
  auto* kept = reinterpret_cast<HGDIOBJ*>(data);
  if (!*kept && handles > 0 && table->objectHandle[0]) *kept = table->objectHandle[0];
  return 1;
}

TEST(MetafileReader, AWindowsMetafilesObjectsAreDeletedAtTheEnd) {
  HDC dc = CreateMetaFileW(nullptr);
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  SelectObject(dc, brush);
  Rectangle(dc, 0, 0, 10, 10);
  HMETAFILE metafile = CloseMetaFile(dc);
  DeleteObject(brush);
  HGDIOBJ kept = nullptr;
  Canvas canvas(10, 10);
  ASSERT_TRUE(EnumMetaFile(canvas.dc(), metafile, KeepWindowsObject, reinterpret_cast<LPARAM>(&kept)));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(GetObjectType(kept), 0u);
  DeleteMetaFile(metafile);
}

// --- Malformed input ---

// A small sound metafile: header, one polyline of two points, end record.
struct EmfBuilder {
  std::vector<BYTE> bytes;
  void U32(uint32_t v) { bytes.insert(bytes.end(), {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}); }
  void Put(size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
  static EmfBuilder Sound() {
    EmfBuilder b;
    b.U32(1);
    b.U32(88);
    for (uint32_t v : {0u, 0u, 10u, 10u, 0u, 0u, 264u, 264u}) b.U32(v);
    b.U32(0x464D4520);
    b.U32(0x10000);
    b.U32(0);  // total, below
    b.U32(3);
    b.U32(2);  // two handles, no reserved word
    for (int i = 0; i < 3; ++i) b.U32(0);
    for (uint32_t v : {1920u, 1080u, 508u, 286u}) b.U32(v);
    // EMR_POLYLINE with two points.
    for (uint32_t v : {4u, 44u, 0u, 0u, 10u, 10u, 2u, 0u, 0u, 10u, 10u}) b.U32(v);
    for (uint32_t v : {14u, 20u, 0u, 16u, 20u}) b.U32(v);
    b.Put(48, static_cast<uint32_t>(b.bytes.size()));
    return b;
  }
};

TEST(MetafileReader, UnsoundMetafilesGetNoHandle) {
  ASSERT_NE(SetEnhMetaFileBits(static_cast<UINT>(EmfBuilder::Sound().bytes.size()), EmfBuilder::Sound().bytes.data()), nullptr);
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  };
  const Case cases[] = {
      {"no signature", 40, 0},
      {"a total beyond the bytes", 48, 1000},
      {"a record size beyond the total", 92, 4000},
      {"a record size of zero", 92, 0},
      {"a record size not a multiple of four", 92, 42},
      {"no end record", 136, 4},
      {"a header shorter than a header", 4, 40},
  };
  for (const Case& c : cases) {
    EmfBuilder b = EmfBuilder::Sound();
    b.Put(c.at, c.value);
    SetLastError(0);
    EXPECT_EQ(SetEnhMetaFileBits(static_cast<UINT>(b.bytes.size()), b.bytes.data()), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA) << c.what;
  }
  const BYTE windows_header[] = {1, 0, 9, 0, 0, 3, 9, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0};
  EXPECT_EQ(SetMetaFileBitsEx(sizeof windows_header, windows_header), nullptr) << "no end record";
  EXPECT_EQ(GetEnhMetaFileW(L"/nonexistent/picture.emf"), nullptr);
}

// Records whose counts, offsets or handle indexes exceed their data fail alone, reading nothing
// beyond them (nor anything a word of theirs would point at); the table is never indexed out of
// range.
TEST(MetafileReader, RecordsBeyondTheirDataAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint32_t> record;  // the size word is filled in
  };
  const Case cases[] = {
      {"a polyline counting more points than it holds", {4, 0, 0, 0, 10, 10, 1000, 0, 0}},
      {"a poly-polygon whose counts exceed its points", {8, 0, 0, 0, 10, 10, 1, 2, 50, 0, 0, 5, 5}},
      {"a poly-polygon counting more polygons than it holds", {8, 0, 0, 0, 10, 10, 900, 0}},
      {"a text of more characters than it holds", {84, 0, 0, 0, 0, 0, 1, 0, 0, 0, 500, 76, 0, 0, 0, 0, 0, 0, 0x00410041}},
      {"a text whose string lies outside", {84, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 4000, 0, 0, 0, 0, 0, 0, 0}},
      {"a text with vertical advances beyond its data",
       {84, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 76, ETO_PDY, 0, 0, 0, 0, 80, 0x00410041, 5, 5}},
      {"a pen creation at an index beyond the table", {38, 7, 0, 1, 0, 0}},
      {"a selection of an index beyond the table", {37, 99}},
      {"a deletion of an index beyond the table", {40, 5}},
      {"an extended pen counting more style entries than it holds",
       {95, 1, 0, 0, 0, 0, 7, 1, 0, 0, 0, 300}},
      {"a stretched DIB with fewer rows than its header names",
       {81, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 80, 40, 120, 4, 0, 0xCC0020, 4, 4,
        40, 4, 4, 0x00180001, 0, 0, 0, 0, 0, 0, 0xFFFFFFFF}},
      {"a short header", {42, 0}},
      {"a brush of a style whose third word would be an address", {39, 1, 6 /* BS_DIBPATTERNPT */, 0, 0x37000000}},
  };
  Canvas canvas(16, 16);
  HGDIOBJ entries[2] = {nullptr, nullptr};
  auto* table = reinterpret_cast<HANDLETABLE*>(entries);
  for (const Case& c : cases) {
    std::vector<uint32_t> words = c.record;
    words.insert(words.begin() + 1, static_cast<uint32_t>((c.record.size() + 1) * 4));
    SetLastError(0);
    EXPECT_FALSE(PlayEnhMetaFileRecord(canvas.dc(), table, reinterpret_cast<const ENHMETARECORD*>(words.data()), 2)) << c.what;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA) << c.what;
  }
  EXPECT_EQ(entries[1], nullptr);
  // A sound creation at a sound index fills its entry.
  const uint32_t pen[] = {38, 28, 1, 0, 3, 0, 0x0000FF};
  EXPECT_TRUE(PlayEnhMetaFileRecord(canvas.dc(), table, reinterpret_cast<const ENHMETARECORD*>(pen), 2));
  EXPECT_EQ(GetObjectType(entries[1]), OBJ_PEN);
  DeleteObject(entries[1]);
}

// Zero denominators and extents keep the mapping defined: the extent stays as it was.
TEST(MetafileReader, ZeroScalesLeaveTheMappingAsItWas) {
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &kFrame, nullptr);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, kWidth, kHeight, nullptr);
  SetViewportExtEx(dc, kWidth, kHeight, nullptr);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  SelectObject(dc, blue);
  SelectObject(dc, GetStockObject(NULL_PEN));
  Rectangle(dc, 100, 100, 200, 200);
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  DeleteObject(blue);
  std::vector<BYTE> bytes = EnhancedBytes(metafile);
  DeleteEnhMetaFile(metafile);
  // Scale records with zero denominators and a zero window extent before the rectangle.
  const uint32_t inserts[][6] = {{32, 24, 2, 0, 2, 0}, {31, 24, 1, 0, 1, 0}, {9, 16, 0, 0, 0, 0}};
  size_t at = 0;
  for (size_t offset = 0;; offset += *reinterpret_cast<uint32_t*>(bytes.data() + offset + 4)) {
    if (*reinterpret_cast<uint32_t*>(bytes.data() + offset) == 43) {
      at = offset;
      break;
    }
  }
  for (const auto& insert : inserts) {
    const BYTE* b = reinterpret_cast<const BYTE*>(insert);
    bytes.insert(bytes.begin() + static_cast<long>(at), b, b + insert[1]);
  }
  const uint32_t total = static_cast<uint32_t>(bytes.size());
  std::memcpy(bytes.data() + 48, &total, 4);
  metafile = SetEnhMetaFileBits(total, bytes.data());
  ASSERT_NE(metafile, nullptr);
  Canvas canvas(kWidth, kHeight);
  EXPECT_TRUE(PlayEnhMetaFile(canvas.dc(), metafile, &kPage) || GetLastError() != ERROR_INVALID_DATA);
  EXPECT_EQ(canvas.At(150, 150), RGB(0, 0, 255));
  EXPECT_EQ(canvas.At(250, 150), RGB(255, 255, 255));
  DeleteEnhMetaFile(metafile);
}

// An enhanced metafile turned into a Windows metafile draws the same picture at its frame's
// pixels; the bytes come only into room for all of them.
TEST(MetafileReader, AnEnhancedMetafileBecomesAWindowsMetafileOfTheSamePicture) {
  const std::vector<BYTE> enhanced_bytes = RecordedScene();
  HENHMETAFILE enhanced = SetEnhMetaFileBits(static_cast<UINT>(enhanced_bytes.size()), enhanced_bytes.data());
  ASSERT_NE(enhanced, nullptr);
  const UINT size = GetWinMetaFileBits(enhanced, 0, nullptr, MM_ANISOTROPIC, nullptr);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> bytes(size);
  EXPECT_EQ(GetWinMetaFileBits(enhanced, size - 1, bytes.data(), MM_ANISOTROPIC, nullptr), 0u);
  ASSERT_EQ(GetWinMetaFileBits(enhanced, size, bytes.data(), MM_ANISOTROPIC, nullptr), size);
  HMETAFILE windows = SetMetaFileBitsEx(size, bytes.data());
  ASSERT_NE(windows, nullptr);
  Canvas from_enhanced(kWidth, kHeight), from_windows(kWidth, kHeight);
  EXPECT_TRUE(PlayEnhMetaFile(from_enhanced.dc(), enhanced, &kPage));
  EXPECT_TRUE(PlayMetaFile(from_windows.dc(), windows));
  EXPECT_LT(Mismatched(from_enhanced, RgbOf(from_windows)), kMismatchLimit);
  EXPECT_EQ(from_windows.At(100, 70), from_enhanced.At(100, 70));
  EXPECT_NE(from_windows.At(100, 70), RGB(255, 255, 255));
  EXPECT_TRUE(DeleteMetaFile(windows));
  EXPECT_TRUE(DeleteEnhMetaFile(enhanced));
}

}  // namespace
