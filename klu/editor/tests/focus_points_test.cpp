// SPDX-License-Identifier: GPL-3.0-or-later
// The camera's focus points as rectangles: the three record layouts with their size tests on
// made records, and the Canon photos of the corpus drawn by the view against the values
// exiftool reads from their maker notes.
#include "klu/editor/focus_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "klu/editor/drawing_backends.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "tests/support/test_support.h"

namespace {

void Put16(std::vector<BYTE>& bytes, size_t at, int value) {
  if (bytes.size() < at + 2) bytes.resize(at + 2);
  bytes[at] = static_cast<BYTE>(value & 0xFF);
  bytes[at + 1] = static_cast<BYTE>((value >> 8) & 0xFF);
}

// The newer record with one point of the width and height, at the centre, in focus.
std::vector<BYTE> NewerRecord(int width, int height, size_t size) {
  std::vector<BYTE> bytes;
  Put16(bytes, 6, 1);
  for (const size_t at : {8u, 12u}) Put16(bytes, at, 1000);
  for (const size_t at : {10u, 14u}) Put16(bytes, at, 800);
  Put16(bytes, 16, width);
  Put16(bytes, 18, height);
  Put16(bytes, 20, 0);
  Put16(bytes, 22, 0);
  bytes.resize(size, 0x01);
  return bytes;
}

// The older record of n points (16 by 16 units) in a 1000 x 800 image, each at the centre.
std::vector<BYTE> OlderRecord(int n) {
  std::vector<BYTE> bytes;
  Put16(bytes, 0, n);
  for (const size_t at : {4u, 8u}) Put16(bytes, at, 1000);
  for (const size_t at : {6u, 10u}) Put16(bytes, at, 800);
  Put16(bytes, 12, 16);
  Put16(bytes, 14, 16);
  bytes.resize(2 * (2 * n + 10), 0);
  return bytes;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

TEST(FocusPoints, TheFixedLayoutDrawsItsPointsAndTheirBits) {
  SFocusPointRecords records;
  records.width = 3504;
  records.height = 2336;
  records.fixed45.assign(8, 0);
  records.fixed45[1] = 1 << 2;      // entry 2: the top row's leftmost point
  records.fixed45[1 + 3] = 1 << 2;  // entry 26: the centre
  std::vector<SFocusPointRect> rects = LayoutFocusPoints(records, RECT{0, 0, 3503, 2335});
  ASSERT_EQ(rects.size(), 45u);
  std::vector<RECT> inFocus;
  for (const SFocusPointRect& point : rects) {
    if (point.inFocus) inFocus.push_back(point.rect);
  }
  ASSERT_EQ(inFocus.size(), 2u);
  // Centres 494 above and 584 left of the image's centre, and at it; 118 x 164 units.
  EXPECT_EQ(inFocus[0].left, 1752 - 584 - 59);
  EXPECT_EQ(inFocus[0].top, 2335 - (1168 + 494 - 82) - 164);
  EXPECT_EQ(inFocus[1].left, 1752 - 59);
  EXPECT_EQ(inFocus[1].top, 2335 - (1168 - 82) - 164);
  EXPECT_EQ(Width(inFocus[1]), 118);
  EXPECT_EQ(Height(inFocus[1]), 164);

  // Standing upright without orientation values: turned as orientation 8, points lying.
  records.width = 2336;
  records.height = 3504;
  rects = LayoutFocusPoints(records, RECT{0, 0, 2335, 3503});
  ASSERT_EQ(rects.size(), 45u);
  EXPECT_EQ(Width(rects[0].rect), 164);
  EXPECT_EQ(Height(rects[0].rect), 118);
  EXPECT_EQ(rects[0].rect.left, 2335 - (1168 + 494 - 82) - 164);
  EXPECT_EQ(rects[0].rect.top, 3503 - (1752 - 584 - 59) - 118);
  records.exifOrientation = 6;
  rects = LayoutFocusPoints(records, RECT{0, 0, 2335, 3503});
  EXPECT_EQ(rects[0].rect.left, 1168 + 494 - 82);
  EXPECT_EQ(rects[0].rect.top, 1752 - 584 - 59);
}

TEST(FocusPoints, RecordsThatFailTheirSizeTestGiveWayToTheNext) {
  SFocusPointRecords records;
  records.width = 1000;
  records.height = 800;
  const RECT image{0, 0, 999, 799};
  // One point: 16 header bytes, four numbers and one byte of bits.
  records.newer = NewerRecord(0, 40, 16 + 8 + 1);
  std::vector<SFocusPointRect> rects = LayoutFocusPoints(records, image);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(Width(rects[0].rect), 40) << "no width: as high as wide";
  EXPECT_EQ(Height(rects[0].rect), 40);
  EXPECT_TRUE(rects[0].inFocus);
  EXPECT_EQ(rects[0].rect.left, 500 - 20);

  records.older = OlderRecord(1);
  records.newer = NewerRecord(0, 40, 16 + 8);
  rects = LayoutFocusPoints(records, image);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(Width(rects[0].rect), 16) << "the older record's point";
  EXPECT_FALSE(rects[0].inFocus);

  records.older = OlderRecord(17);
  EXPECT_TRUE(LayoutFocusPoints(records, image).empty()) << "more than 16 points";
  records.older = OlderRecord(2);
  records.older.pop_back();
  EXPECT_TRUE(LayoutFocusPoints(records, image).empty()) << "one word short";
  records.older = OlderRecord(2);
  Put16(records.older, 16, -1);
  Put16(records.older, 20, -1);
  EXPECT_EQ(LayoutFocusPoints(records, image).size(), 1u) << "a point at -1, -1 is not drawn";
}

// A context that keeps the rectangles and the style each was drawn in.
class RectRecorder final : public IrDrawContextBase {
 public:
  HRESULT SetStyle(int value) override {
    style = value;
    return S_OK;
  }
  HRESULT DrawLine(int, int, int, int) override { return S_OK; }
  HRESULT DrawPolyline(const POINT*, int) override { return S_OK; }
  HRESULT DrawRectangle(int l, int t, int r, int b) override {
    rects.push_back({RECT{l, t, r, b}, style == 6});
    return S_OK;
  }
  HRESULT DrawEllipse(int, int, int, int) override { return S_OK; }
  HRESULT DrawHandle(int, int) override { return S_OK; }
  HRESULT DrawMaskHatch(int, int, int, int, HDC, const void*, const void*, int, int, int, int, int, int, int,
                        int) override {
    return S_OK;
  }
  HRESULT FillRectAlpha(int, int, int, int, COLORREF, float) override { return S_OK; }
  HRESULT DrawImageFrame(HIMAGE, int, int, int, int, int) override { return S_OK; }

  int style = 0;
  std::vector<SFocusPointRect> rects;
};

// exiftool's numbers of the Canon maker note, by tag name.
std::map<std::string, std::vector<double>> CanonValues(const std::string& file) {
  const auto run = kelvo::test::RunProgram("/usr/bin/exiftool", {"-s", "-n", "-Canon:all", file});
  std::map<std::string, std::vector<double>> values;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t colon = line.find(" : ");
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, line.find(' '));
    std::istringstream numbers(line.substr(colon + 3));
    double number = 0;
    while (numbers >> number) values[name].push_back(number);
  }
  return values;
}

LONG Round(double value) { return static_cast<LONG>(value > 0 ? value + 0.5 : value - 0.5); }

using FocusPointsOnPhotos = editor_view_test::EditorViewFixture;

TEST_F(FocusPointsOnPhotos, TheCorpusCanonPhotosAsExiftoolReadsThem) {
  KELVO_NEED_CORPORA();
  const std::filesystem::path corpora = kelvo::test::CorporaDir();
  for (const char* name : {"Canon.jpg", "Canon1DmkIII.jpg"}) {
    const std::string file = (corpora / "exiftool-images" / name).string();
    auto v = CanonValues(file);
    ASSERT_EQ(view_->OpenFile(kp::Utf8ToWide(file).c_str()), S_OK) << name;
    ASSERT_TRUE(view_->HasFocusPointData()) << name;
    const SIZE size = view_->DocumentSize();
    ASSERT_GE(size.cx, size.cy) << name;
    const RECT image{10, 20, 10 + 799, 20 + 599};
    RectRecorder recorder;
    view_->DrawFocusPoints(&recorder, image);
    const int n = static_cast<int>(v["NumAFPoints"].at(0));
    const double aw = v["CanonImageWidth"].at(0), ah = v["CanonImageHeight"].at(0);
    const double bw = v["AFImageWidth"].at(0), bh = v["AFImageHeight"].at(0);
    const bool newer = v.count("AFAreaWidths") != 0;
    ASSERT_EQ(recorder.rects.size(), static_cast<size_t>(newer ? v["ValidAFPoints"].at(0) : n)) << name;
    const double s = 800 / aw;
    for (size_t i = 0; i < recorder.rects.size(); ++i) {
      const double x = v["AFAreaXPositions"].at(i), y = v["AFAreaYPositions"].at(i);
      double pw, ph, d, e;
      if (newer) {
        pw = v["AFAreaWidths"].at(i) / (bw / aw);
        ph = v["AFAreaHeights"].at(i) / (bh / ah);
        d = std::floor(aw / 2) - pw / 2 + x / (bw / aw);
        e = std::floor(ah / 2) - ph / 2 + y / (bh / ah);
      } else {
        pw = v["AFAreaWidth"].at(0) / bw * aw;
        ph = v["AFAreaHeight"].at(0) / bh * ah;
        d = ((bw - v["AFAreaWidth"].at(0)) / 2 + x) * (aw / bw);
        e = ((bh - v["AFAreaHeight"].at(0)) / 2 + y) * (ah / bh);
      }
      const LONG left = Round(10 + s * d), top = Round(619 - s * e - s * ph);
      const RECT expected{left, top, Round(left + s * pw), Round(top + s * ph)};
      const RECT& got = recorder.rects[i].rect;
      EXPECT_EQ(got.left, expected.left) << name << " point " << i;
      EXPECT_EQ(got.top, expected.top) << name << " point " << i;
      EXPECT_EQ(got.right, expected.right) << name << " point " << i;
      EXPECT_EQ(got.bottom, expected.bottom) << name << " point " << i;
    }
    // exiftool gives the in-focus bits as 16-bit words, point i in bit i mod 16 of word i / 16.
    const std::vector<double>& words = v["AFPointsInFocus"];
    for (size_t i = 0; i < recorder.rects.size(); ++i) {
      const bool inFocus = (static_cast<int>(words.at(i / 16)) >> (i % 16) & 1) != 0;
      EXPECT_EQ(recorder.rects[i].inFocus, inFocus) << name << " point " << i;
    }
  }
  view_->CloseDocument();
  RectRecorder none;
  view_->DrawFocusPoints(&none, RECT{0, 0, 99, 99});
  EXPECT_TRUE(none.rects.empty()) << "without a document";
}

// A standing photo whose record describes a lying picture is turned by the camera's own
// orientation (kept in its maker note) when EXIF says nothing: turned clockwise the points lie
// from the left edge and the top, turned anticlockwise mirrored from the right and the bottom;
// level, the record does not fit and nothing is drawn.
TEST_F(FocusPointsOnPhotos, AStandingPhotoIsTurnedByTheCamerasOrientation) {
  KELVO_NEED_CORPORA();
  const std::string source = (kelvo::test::CorporaDir() / "exiftool-images" / "Canon1DmkIII.jpg").string();
  const RECT image{10, 20, 10 + 399, 20 + 599};
  std::map<int, std::vector<SFocusPointRect>> drawn;
  for (const int sensor : {0, 1, 2}) {
    const std::string file = (folder_ / ("standing" + std::to_string(sensor) + ".jpg")).string();
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "60x90", "xc:gray", file}).exit_code, 0);
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/exiftool",
                                      {"-q", "-overwrite_original", "-TagsFromFile", source, "-Make", "-Model", "-MakerNotes",
                                       file})
                  .exit_code,
              0);
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/exiftool", {"-q", "-q", "-overwrite_original", "-n",
                                                            "-Canon:CameraOrientation=" + std::to_string(sensor), file})
                  .exit_code,
              0);
    ASSERT_EQ(CanonValues(file)["CameraOrientation"], std::vector<double>{static_cast<double>(sensor)});
    ASSERT_EQ(view_->OpenFile(kp::Utf8ToWide(file).c_str()), S_OK) << sensor;
    RectRecorder recorder;
    view_->DrawFocusPoints(&recorder, image);
    drawn[sensor] = recorder.rects;
  }
  EXPECT_TRUE(drawn[0].empty()) << "level: the lying record does not fit the standing photo";
  const std::vector<SFocusPointRect>& six = drawn[1];
  const std::vector<SFocusPointRect>& eight = drawn[2];
  ASSERT_FALSE(six.empty());
  ASSERT_EQ(six.size(), eight.size());
  for (size_t i = 0; i < six.size(); ++i) {
    const RECT& a = six[i].rect;
    const RECT& b = eight[i].rect;
    EXPECT_EQ(Width(a), Width(b)) << "point " << i;
    EXPECT_GT(Width(a), Height(a)) << "point " << i << " lies";
    EXPECT_NEAR(a.left - image.left, image.right - b.right, 1) << "point " << i;
    EXPECT_NEAR(a.top - image.top, image.bottom - b.bottom, 1) << "point " << i;
  }
}

}  // namespace
