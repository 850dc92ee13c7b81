// SPDX-License-Identifier: GPL-3.0-or-later
// The vector preview store on page packages: the engine, started with the vector pack beside
// the support library, saves a document as a ".kvp" package and exports its page as PDF; the
// store loads the package through the engine and draws its first page, which must look as
// pdftoppm renders the PDF.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kba/components.h"
#include "kba/kim_image_ref.h"
#include "kba/object_packers.h"
#include "kba/orv_document.h"
#include "kba/orv_global.h"
#include "kba/orv_transport.h"
#include "kba/runtime.h"
#include "kba/style_create.h"
#include "kba/styles.h"
#include "kba/vector_store.h"
#include "tests/support/page_bitmap.h"
#include "platform/com/com.h"
#include "tests/support/picture_files.h"
#include "tests/support/started_page_engine.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr COLORREF kRed = RGB(210, 40, 40), kBlue = RGB(30, 60, 200);
constexpr int kSide = 300;

template <typename Interface>
Interface* Query(IUnknown* object, REFIID iid) {
  void* found = nullptr;
  return SUCCEEDED(object->QueryInterface(iid, &found)) ? static_cast<Interface*>(found) : nullptr;
}

int Distance(COLORREF a, COLORREF b) {
  return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                   std::abs(GetBValue(a) - GetBValue(b))});
}

class PackagePreviews : public ::testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    ASSERT_EQ(engine_.Start(kelvo::test::StartedPageEngine::Global::kMade), S_OK);
    global_ = engine_.global();
  }
  void TearDown() override {
    engine_.Stop();
    KbaDone();
  }

  // A one-page document with a red and a blue rectangle, given in millimetres from the page's
  // top left corner, saved as `name`.kvp with its page exported as `name`.pdf.
  void SavePackage(const std::string& name) {
    IUnknown* made = nullptr;
    ASSERT_EQ(global_->CreateDocument(&made, 0, 0), S_OK);
    auto* document = Query<IOrvDocument>(made, IID_IOrvDocument);
    auto* core = Query<IOrvTransportCore>(made, IID_IOrvTransportCore);
    RECT page{};
    ASSERT_EQ(document->GetPageRect(&page), S_OK);
    uint32_t red = 0, blue = 0;
    ASSERT_EQ(styleCreateSolidFill(&red, document, kRed, kRecordFill, 0), S_OK);
    ASSERT_EQ(styleCreateSolidFill(&blue, document, kBlue, kRecordFill, 0), S_OK);
    void* channel = nullptr;
    ASSERT_EQ(core->OpenMappedDocumentChannel(&channel), S_OK);
    const struct {
      RECT mm;
      uint32_t fill;
    } boxes[] = {{{20, 20, 100, 80}, red}, {{120, 150, 190, 280}, blue}};
    for (const auto& box : boxes) {
      EXPECT_EQ(objTransportRectangleSimple(core, channel, 0, kNoStyle, box.fill, kNoStyle, kNoStyle,
                                            page.left + box.mm.left * 1000, page.top + box.mm.top * 1000,
                                            page.left + box.mm.right * 1000, page.top + box.mm.bottom * 1000, 0, 0.0f),
                S_OK);
    }
    core->CloseChannel(channel, 0);
    EXPECT_EQ(core->SaveDocument(Path(name + ".kvp").wstring().c_str(), 0, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(core->ExportFile(Path(name + ".pdf").wstring().c_str(), 1, 0, 0, nullptr, nullptr, 0), S_OK);
    core->Release();
    document->Release();
    made->Release();
  }
  fs::path Path(const std::string& name) const { return folder_ / name; }
  // pdftoppm's render of the PDF's page kSide pixels high.
  HIMAGE Theirs(const std::string& name) const {
    const fs::path stem = Path(name + "-theirs");
    const auto run = kelvo::test::RunProgram("/usr/bin/pdftoppm", {"-scale-to", std::to_string(kSide), "-singlefile",
                                                                   Path(name + ".pdf").string(), stem.string()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return imageops_test::ReadPicture(stem.string() + ".ppm");
  }

  kelvo::test::StartedPageEngine engine_;
  IOrvGlobal* global_ = nullptr;
  const fs::path folder_ = kelvo::test::MakeTempDir("package-previews");
};

// Away from the rectangles' edges (2 pixels on each side) every pixel of the page agrees with
// pdftoppm's.
TEST_F(PackagePreviews, AStoredPackageDrawsItsFirstPageAsPdftoppmRendersIt) {
  SavePackage("plan");
  const int handle = KVLLoadImageOffset(Path("plan.kvp").c_str(), 0, 0);
  ASSERT_NE(handle, 0);
  EXPECT_EQ(KVLWidth(handle), 299);
  EXPECT_EQ(KVLHeight(handle), 299);
  kelvo::test::PageBitmap ours(kSide, kSide);
  const RECT target{0, 0, kSide - 1, kSide - 1};
  EXPECT_EQ(KVLStretchDraw(ours.dc(), &target, handle), 1);
  EXPECT_TRUE(KVLDeleteImage(handle));
  EXPECT_EQ(KVLStretchDraw(ours.dc(), &target, handle), 0) << "the deleted handle draws nothing";

  // The page keeps its shape, centred across the target.
  const KimImageRef render(Theirs("plan"));
  ASSERT_TRUE(render);
  const HIMAGE theirs = render.Get();
  const int width = KIMWidth(theirs), left = (kSide - width) / 2;
  ASSERT_EQ(KIMHeight(theirs), kSide);
  ASSERT_EQ(width, kSide * 210 / 297);
  // The rectangles' edges in pixels of the page.
  const auto near_edge = [](int v, std::initializer_list<int> edges_mm) {
    return std::any_of(edges_mm.begin(), edges_mm.end(), [&](int e) { return std::abs(v - e * kSide / 297) <= 2; });
  };
  int red = 0, blue = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < width; ++x) {
      if (near_edge(x, {20, 100, 120, 190}) || near_edge(y, {20, 80, 150, 280})) continue;
      const COLORREF theirs_at =
          RGB(imageops_test::Sample(theirs, x, y, 0), imageops_test::Sample(theirs, x, y, 1), imageops_test::Sample(theirs, x, y, 2));
      ASSERT_LE(Distance(ours.At(left + x, y), theirs_at), 8) << "at " << x << ", " << y;
      red += Distance(theirs_at, kRed) <= 8;
      blue += Distance(theirs_at, kBlue) <= 8;
    }
  }
  EXPECT_GT(red, 0) << "pdftoppm drew the red rectangle";
  EXPECT_GT(blue, 0) << "pdftoppm drew the blue rectangle";
}

// A target narrower and lower than 150 pixels is drawn supersampled: the red rectangle's edges
// take colours between red and white; from 150 pixels wide they do not.
TEST_F(PackagePreviews, SmallTargetsAreDrawnSupersampled) {
  SavePackage("small");
  const int handle = KVLLoadImageOffset(Path("small.kvp").c_str(), 0, 0);
  ASSERT_NE(handle, 0);
  const struct {
    int width, height;
    bool blended;
  } cases[] = {{149, 149, true}, {150, 149, false}, {149, 150, false}};
  for (const auto& c : cases) {
    kelvo::test::PageBitmap bitmap(c.width, c.height);
    const RECT target{0, 0, c.width, c.height};
    ASSERT_EQ(KVLStretchDraw(bitmap.dc(), &target, handle), 1);
    int between = 0, pure = 0;
    for (int y = 0; y < c.height / 2; ++y) {
      for (int x = 0; x < c.width / 2; ++x) {
        const COLORREF at = bitmap.At(x, y);
        if (Distance(at, kRed) <= 2 || Distance(at, RGB(255, 255, 255)) <= 2) {
          ++pure;
        } else if (GetRValue(at) > 200 && GetGValue(at) == GetBValue(at)) {
          ++between;
        }
      }
    }
    EXPECT_GT(pure, 0) << c.width << " x " << c.height;
    EXPECT_EQ(between > 0, c.blended) << c.width << " x " << c.height;
  }
  EXPECT_TRUE(KVLDeleteImage(handle));
}

// A package the engine cannot read loads nothing; nor does a file of a format it has no filter
// for.
TEST_F(PackagePreviews, AFileTheEngineRefusesLoadsNothing) {
  kelvo::test::WriteFileBytes(Path("broken.kvp"), "PK\x03\x04 not a package");
  EXPECT_EQ(KVLLoadImageOffset(Path("broken.kvp").c_str(), 0, 0), 0);
  kelvo::test::WriteFileBytes(Path("drawing.dxf"), "0\nSECTION\n");
  EXPECT_EQ(KVLLoadImageOffset(Path("drawing.dxf").c_str(), 0, 0), 0);
}

}  // namespace
