// SPDX-License-Identifier: GPL-3.0-or-later
// A metafile picture replayed into a document over its own channel: the page the document
// draws looks like emf2svg-conv's picture of the same file (rasterised by librsvg), and the
// metafile's text stays text in the page exported to PDF (pdftotext).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_image_ref.h"
#include "kba/object_packers.h"
#include "kba/vector/tests/metafile_record.h"
#include "kba/vector/transport/tests/transfer_fixture.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/tests/metafile_scene.h"
#include "platform/gdi/text.h"
#include "tests/support/test_support.h"

namespace {

using namespace kelvo::test;
namespace scene = metafile_scene;

// The scene of the platform's metafile tests with a line of text, recorded at 96 dpi.
std::vector<BYTE> SceneWithText() {
  const RECT frame{0, 0, 10583, 7938};
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
  scene::DrawScene(scene::ScaledPage(dc));
  LOGFONTW font{};
  font.lfHeight = -24;
  std::wcscpy(font.lfFaceName, L"DejaVu Sans");
  HFONT face = CreateFontIndirectW(&font);
  HGDIOBJ old = SelectObject(dc, face);
  TextOutW(dc, 20, 250, L"Kelvo page", 10);
  SelectObject(dc, old);
  DeleteObject(face);
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  std::vector<BYTE> bytes = scene::EnhancedBytes(metafile);
  DeleteEnhMetaFile(metafile);
  return bytes;
}

// A Windows metafile holding one rectangle.
HMETAFILE RectangleMetafile() {
  HDC dc = CreateMetaFileW(nullptr);
  Rectangle(dc, 10, 10, 200, 100);
  return CloseMetaFile(dc);
}

class MetafilePageTest : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    core_ = CoreOf(document_);
    ASSERT_EQ(core_->OpenDocumentChannel(&channel_), S_OK);
    ASSERT_EQ(document_->GetPageRect(&page_), S_OK);
  }
  void TearDown() override {
    if (core_) {
      core_->CloseChannel(channel_, 0);
      core_->Release();
    }
    TransferTest::TearDown();
  }

  IOrvTransportCore* core_ = nullptr;
  void* channel_ = nullptr;
  RECT page_{};
};

TEST_F(MetafilePageTest, TheReplayedPictureIsTheConvertersAndItsTextStaysText) {
  const std::vector<BYTE> bytes = SceneWithText();
  const std::filesystem::path folder = MakeTempDir("metafile-page");
  scene::WriteBytes(folder / "scene.emf", bytes);
  // The picture in a box of its proportions at the page's top left.
  const RECT box{page_.left, page_.top, page_.left + 40000, page_.top + 30000};
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  tagORVMETAFILE_RT record{};
  record.header = {sizeof record, kRecordMetafile, 0, 0, 0, 0, kNoRecordId};
  record.frame[0] = {box.left, box.top};
  record.frame[1] = {box.right, box.top};
  record.frame[2] = {box.right, box.bottom};
  record.frame[3] = {box.left, box.bottom};
  record.enhanced = 1;
  record.metafile = reinterpret_cast<uintptr_t>(metafile);
  ASSERT_EQ(objTransportMetafile(core_, channel_, 0, &record.header), S_OK);
  ASSERT_FALSE(Objects(document_).empty());

  // The document's drawing of the box against the converter's picture.
  const KimImageRef drawn(DrawnArea(scene::kWidth, scene::kHeight, box));
  const RunResult converted = RunProgram("/usr/bin/emf2svg-conv", {"-i", (folder / "scene.emf").string(), "-o",
                                                                   (folder / "scene.svg").string()});
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  const std::vector<BYTE> expected = scene::RasteriseSvg(folder / "scene.svg");
  ASSERT_EQ(expected.size(), size_t{scene::kWidth * scene::kHeight * 3});
  const BITMAPINFOHEADER* header = KIMGetBitmapInfoHeader(drawn.Get());
  const BYTE* bits = KIMGetBits(drawn.Get());
  const LONG stride = KIMGetScanBytes(drawn.Get());
  // Two places where the replay's rules differ from the converter's are left out: curves carry
  // no fill rule (the star drawn by the winding rule keeps its centre open), and bitmaps are
  // never clipped (the clip that cuts the DIB's right half is not applied to it).
  const RECT left_out[] = {{45, 135, 155, 235}, {328, 108, 362, 172}};
  const auto counted = [&](LONG x, LONG y) {
    for (const RECT& r : left_out) {
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return false;
    }
    return true;
  };
  double sum = 0;
  size_t pixels = 0;
  for (LONG y = 0; y < scene::kHeight; ++y) {
    // Bottom-up rows of blue, green, red.
    const BYTE* row = bits + (header->biHeight > 0 ? scene::kHeight - 1 - y : y) * stride;
    for (LONG x = 0; x < scene::kWidth; ++x) {
      if (!counted(x, y)) continue;
      ++pixels;
      const BYTE* want = &expected[static_cast<size_t>((y * scene::kWidth + x) * 3)];
      for (int c = 0; c < 3; ++c) {
        const double d = double(row[3 * x + 2 - c]) - want[c];
        sum += d * d;
      }
    }
  }
  const double rmse = std::sqrt(sum / (3.0 * double(pixels))) / 255;
  // Edges smoothed in two ways keep it above 0 (about 0.06); a shape missing or moved by a few
  // pixels brings it well above the limit.
  EXPECT_LT(rmse, 0.09);

  const std::filesystem::path pdf = folder / "scene.pdf";
  const uint32_t ids[] = {304};
  const intptr_t values[] = {1};
  ASSERT_EQ(core_->ExportFile(pdf.wstring().c_str(), 1, 0, 0, ids, values, 1), S_OK);
  const RunResult text = RunProgram("/usr/bin/pdftotext", {pdf.string(), "-"});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_NE(text.out.find("Kelvo page"), std::string::npos) << text.out;
}

// A metafile handle is taken only through the in-process call, and only while this process's
// handle table names a live metafile of the record's kind: the same record sent over a channel
// is refused, and a stale, a forged or another kind of handle is refused with the object it
// names (if any) left alive and nothing placed. A live one becomes shapes and is deleted.
TEST_F(MetafilePageTest, AMetafileHandleIsTakenOnlyWhenItNamesALiveMetafileOfThisProcess) {
  HMETAFILE windows = RectangleMetafile();
  tagORVMETAFILE_RT sent = MetafileRecord(windows, 0);
  EXPECT_EQ(core_->SendRecord(&sent.header, 0, channel_), E_ACCESSDENIED);
  EXPECT_EQ(GetObjectType(windows), OBJ_METAFILE);

  HMETAFILE stale = RectangleMetafile();
  DeleteMetaFile(stale);
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  struct Case {
    const char* what;
    HGDIOBJ handle;
    uint32_t enhanced;
  };
  const Case refused[] = {
      {"a deleted metafile", stale, 0},
      {"a number no handle has", reinterpret_cast<HGDIOBJ>(uintptr_t{0x7FFF1234}), 1},
      {"a pen", pen, 1},
      {"a Windows metafile named as an enhanced one", windows, 1},
  };
  for (const Case& c : refused) {
    tagORVMETAFILE_RT record = MetafileRecord(c.handle, c.enhanced);
    EXPECT_EQ(objTransportMetafile(core_, channel_, 0, &record.header), E_HANDLE) << c.what;
  }
  EXPECT_TRUE(Objects(document_).empty());
  EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
  EXPECT_EQ(GetObjectType(windows), OBJ_METAFILE);
  DeleteObject(pen);

  tagORVMETAFILE_RT record = MetafileRecord(windows, 0);
  EXPECT_EQ(objTransportMetafile(core_, channel_, 0, &record.header), S_OK);
  EXPECT_FALSE(Objects(document_).empty());
  EXPECT_EQ(GetObjectType(windows), 0u);
}

}  // namespace
