// SPDX-License-Identifier: GPL-3.0-or-later
// A page's ready-made outputs: PDF through the export sink, checked by qpdf, pdfinfo, pdfimages
// and against pdftoppm's render of it; bitmaps through the document interface; the page boxes;
// and the refusals of the document's rendering entry points.
#include "kba/vector/render/page_outputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/page_bitmap.h"
#include "kba/vector/document/tests/page_fixture.h"
#include "kba/vector/objects/device_type.h"
#include "kba/vector/pdf/tests/pdf_test_support.h"
#include "platform/gdi/metafile.h"
#include "tests/support/pdf_pages.h"

namespace kelvo::test {
namespace {

// A4 at 72 dots per inch, as pdftoppm draws it at -r 72.
constexpr int kWidth = 595, kHeight = 842;
const tagDEVICETYPE kBitmapDevice{kOutputBitmap, 1, 5, 0};

struct Ppm {
  int width = 0, height = 0;
  std::string bytes;  // RGB
  uint32_t At(int x, int y) const {
    const size_t at = (static_cast<size_t>(y) * width + x) * 3;
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
           static_cast<uint8_t>(bytes[at + 2]) << 16;
  }
};

Ppm ReadPpm(const std::filesystem::path& path) {
  std::istringstream in(ReadFileBytes(path));
  Ppm ppm;
  std::string magic;
  int maxval = 0;
  in >> magic >> ppm.width >> ppm.height >> maxval;
  in.get();
  ppm.bytes.assign(std::istreambuf_iterator<char>(in), {});
  if (magic != "P6" || ppm.bytes.size() != static_cast<size_t>(ppm.width) * ppm.height * 3) return {};
  return ppm;
}

int Channel(uint32_t colour, int shift) { return static_cast<int>(colour >> shift & 0xFF); }
int Distance(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16}) most = std::max(most, std::abs(Channel(a, shift) - Channel(b, shift)));
  return most;
}

class PageOutputs : public PageDocumentTest {
 protected:
  // The page written into a PDF file through the export sink, as the document's PDF export
  // asks: output kind 4, quality class 4.
  std::filesystem::path Export(const std::string& name) {
    const auto pdf = MakeTempDir("page-outputs") / (name + ".pdf");
    const CompressionTypes plain = pdf_test::Plain();
    auto writer = pdf_test::MakeWriter(pdf, &plain);
    const int pages[] = {1};
    EXPECT_EQ(data_->ExportPages(writer.get(), pages, 1, {24, 0x4, 1, 4, 0, 0}, 0, 0, 0, nullptr, nullptr), S_OK);
    EXPECT_EQ(writer->Finish(), EXPORT_OK);
    return pdf;
  }
  // Our render of the page at 72 dots per inch into a white bitmap.
  void Render(PageBitmap& bitmap) {
    PageOutput output;
    output.bitmap = bitmap.bitmap();
    output.device = {24, kOutputBitmap, 1, 5, 0, 0};
    const RECT client{0, 0, kWidth - 1, kHeight - 1};
    bitmap.Deselect();
    EXPECT_EQ(data_->DrawPageToBitmap(output, &client, 1, &page_, nullptr), S_OK);
    bitmap.Reselect();
  }
  static int ImageCount(const std::filesystem::path& pdf) {
    const RunResult listed = RunProgram("/usr/bin/pdfimages", {"-list", pdf.string()});
    std::istringstream lines(listed.out);
    int count = -2;  // two header lines
    for (std::string line; std::getline(lines, line);) count += !line.empty();
    return count;
  }
};

TEST_F(PageOutputs, APdfPageOfTheDocumentPassesQpdfAndRendersAsOurRaster) {
  Box(1, 0, {20, 20, 120, 100}, RGB(200, 30, 30));
  Box(1, 0, {60, 60, 180, 160}, RGB(20, 40, 210), Fill(RGB(96, 96, 96), kRecordTransparency));
  Box(1, 0, {30, 200, 110, 270}, RGB(10, 150, 60));
  const auto pdf = Export("three");
  EXPECT_EQ(pdf_test::QpdfProblems(pdf), "");
  EXPECT_EQ(PdfInfoValue(pdf, "Pages"), "1");
  EXPECT_EQ(PdfInfoValue(pdf, "Page size").rfind("595 x 842 pts", 0), 0u) << PdfInfoValue(pdf, "Page size");
  EXPECT_EQ(ImageCount(pdf), 1) << "the see-through rectangle alone, as an image";
  const auto stem = pdf.parent_path() / "theirs";
  ASSERT_EQ(pdf_test::Tool("pdftoppm", {"-r", "72", "-singlefile", pdf.string(), stem.string()}).exit_code, 0);
  const Ppm theirs = ReadPpm(stem.string() + ".ppm");
  ASSERT_EQ(theirs.width, kWidth);
  ASSERT_EQ(theirs.height, kHeight);
  PageBitmap ours(kWidth, kHeight);
  Render(ours);
  // Away from the rectangles' edges (3 points on each side) the colours agree; the see-through
  // one was cut from a 96 dpi render and scaled, so a few levels may part.
  const std::vector<int> edges_x{57, 340, 170, 510, 85, 312}, edges_y{57, 283, 170, 454, 567, 765};
  const auto near_edge = [](int v, const std::vector<int>& edges) {
    for (int e : edges)
      if (std::abs(v - e) <= 3) return true;
    return false;
  };
  int compared = 0, apart = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (near_edge(x, edges_x) || near_edge(y, edges_y)) continue;
      ++compared;
      apart += Distance(ours.At(x, y), theirs.At(x, y)) > 6;
    }
  EXPECT_GT(compared, kWidth * kHeight / 2);
  EXPECT_EQ(apart, 0);
  // The blend itself: 159/255 of blue over red where they overlap.
  EXPECT_LE(Distance(theirs.At(250, 230), ours.At(250, 230)), 6);
  EXPECT_NEAR(Channel(ours.At(250, 230), 0), 200 * 96 / 255 + 20 * 159 / 255, 4);
}

TEST_F(PageOutputs, APageWithoutSeeThroughObjectsPlacesNoImage) {
  Box(1, 0, {20, 20, 120, 100}, RGB(200, 30, 30));
  const auto pdf = Export("plain");
  EXPECT_EQ(pdf_test::QpdfProblems(pdf), "");
  EXPECT_EQ(ImageCount(pdf), 0);
}

TEST_F(PageOutputs, PageBoxesArePointsAndTenthsOfPointsReducedByTensForHugePages) {
  struct Case {
    RECT area;
    RECT media, drawing;
  };
  const std::vector<Case> cases{
      {{0, 0, 210000, 297000}, {0, 0, 595, 842}, {0, 0, 5953, 8419}},
      {{-5000, 1000, 205000, 298000}, {0, 0, 595, 842}, {0, 0, 5953, 8419}},
      // 300 inches by 10: 21600 points, then 2160 by 72.
      {{0, 0, 7620000, 254000}, {0, 0, 2160, 72}, {0, 0, 216000, 7200}},
  };
  for (const Case& c : cases) {
    const ExportPageBoxes boxes = ExportBoxesOf(c.area);
    const auto sides = [](const RECT& r) { return std::vector<LONG>{r.left, r.top, r.right, r.bottom}; };
    EXPECT_EQ(sides(boxes.media), sides(c.media));
    EXPECT_EQ(sides(boxes.drawing), sides(c.drawing));
  }
}

TEST_F(PageOutputs, TheDocumentRendersIntoACallersBitmapAsIntoItsOwn) {
  Box(1, 0, {20, 20, 120, 100}, RGB(200, 30, 30));
  Box(1, 0, {60, 60, 180, 160}, RGB(20, 40, 210), Fill(RGB(96, 96, 96), kRecordTransparency));
  PageBitmap ours(kWidth, kHeight);
  Render(ours);
  const int stride = ours.Stride();
  std::vector<uint8_t> packed(sizeof(BITMAPINFOHEADER) + static_cast<size_t>(stride) * kHeight, 255);
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(packed.data());
  *header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  const RECT client{0, 0, kWidth - 1, kHeight - 1};
  EXPECT_EQ(document_->RenderPageToBitmap(packed.data(), nullptr, &client, 1, &page_, nullptr, nullptr, &kBitmapDevice,
                                          0, 0, nullptr, 0, nullptr),
            S_OK);
  const uint8_t* rows = packed.data() + sizeof(BITMAPINFOHEADER);
  int differing = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* p = rows + static_cast<size_t>(kHeight - 1 - y) * stride + x * 3;
      differing += (p[2] | p[1] << 8 | p[0] << 16) != static_cast<int>(ours.At(x, y));
    }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(ours.At(100, 80), RGB(200, 30, 30));
}

TEST_F(PageOutputs, TheRenderingEntryPointsRefuseWhatTheyCannotDo) {
  PageBitmap bitmap(20, 20);
  const RECT client{0, 0, 19, 19};
  int second = 0;
  BITMAPINFOHEADER indexed{sizeof(BITMAPINFOHEADER), 20, 20, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<uint8_t> pixels(20 * 20);
  struct Case {
    const char* name;
    HRESULT result;
  };
  void* metafile = nullptr;
  const std::vector<Case> cases{
      {"no device context", document_->DrawPage(nullptr, nullptr, &client, 1, &page_, nullptr, nullptr, &kBitmapDevice, 0, 0, nullptr, 0, nullptr)},
      {"no area", document_->DrawPage(bitmap.dc(), nullptr, &client, 1, nullptr, nullptr, nullptr, &kBitmapDevice, 0, 0, nullptr, 0, nullptr)},
      {"a second target", document_->DrawPage(bitmap.dc(), &second, &client, 1, &page_, nullptr, nullptr, &kBitmapDevice, 0, 0, nullptr, 0, nullptr)},
      {"an option", document_->DrawPage(bitmap.dc(), nullptr, &client, 1, &page_, nullptr, nullptr, &kBitmapDevice, 0, 0, nullptr, 1, nullptr)},
      {"a missing page", document_->DrawPage(bitmap.dc(), nullptr, &client, 5, &page_, nullptr, nullptr, &kBitmapDevice, 0, 0, nullptr, 0, nullptr)},
      {"no bits nor header", document_->RenderPageToBitmap(nullptr, nullptr, &client, 1, &page_, nullptr, nullptr, &kBitmapDevice, 0, 0, nullptr, 0, nullptr)},
      {"an indexed bitmap", document_->RenderPageToBitmap(pixels.data(), &indexed, &client, 1, &page_, nullptr, nullptr, &kBitmapDevice, 0, 0, nullptr, 0, nullptr)},
      {"a metafile option", document_->CreateMetafile(&second, 1, &page_, nullptr, nullptr, &kBitmapDevice, 0, 0, 1, nullptr)},
      {"an enhanced metafile option", document_->CreateEnhMetafile(&metafile, 1, &page_, nullptr, nullptr, &kBitmapDevice, 0, 0, 1, nullptr)},
      {"a metafile of no page", document_->CreateMetafile(&second, 5, &page_, nullptr, nullptr, &kBitmapDevice, 0, 0, 0, nullptr)},
  };
  const std::vector<HRESULT> expected{E_INVALIDARG, E_INVALIDARG, E_NOTIMPL,   E_NOTIMPL, E_INVALIDARG,
                                      E_INVALIDARG, E_NOTIMPL,    E_NOTIMPL,   E_NOTIMPL, E_INVALIDARG};
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].result, expected[i]) << cases[i].name;
  EXPECT_EQ(metafile, nullptr);
  EXPECT_EQ(document_->DrawPage(bitmap.dc(), nullptr, &client, 1, &page_, nullptr, nullptr, &kBitmapDevice, 0, 0,
                                nullptr, 0, nullptr),
            S_OK);
}

// A rectangle as the enhanced metafile's converter writes it: its corners and fill.
struct SvgBox {
  double left = 0, top = 0, right = 0, bottom = 0;
  std::string fill;
};

std::vector<SvgBox> SvgBoxes(const std::string& svg) {
  std::vector<SvgBox> boxes;
  for (size_t at = svg.find("<path d=\"M "); at != std::string::npos; at = svg.find("<path d=\"M ", at + 1)) {
    SvgBox box;
    double x2 = 0, y2 = 0;
    if (std::sscanf(svg.c_str() + at, "<path d=\"M %lf,%lf L %lf,%*f L %lf,%lf", &box.left, &box.top, &box.right, &x2, &y2) != 5) continue;
    box.bottom = y2;
    const size_t fill = svg.find("fill=\"#", at);
    if (fill != std::string::npos) box.fill = svg.substr(fill + 7, 6);
    boxes.push_back(box);
  }
  return boxes;
}

// The page in an enhanced metafile, read back by a converter this project did not write: the
// rectangles in their colours, at the page's scale on the screen (its logical page of 32000
// units down the 297 mm, a margin of a hundredth, mapped onto the frame's pixels), one as far
// from the other as on the page. The Windows metafile's picture has the extents of that
// logical page.
TEST_F(PageOutputs, TheMetafilesHoldThePageAtItsScale) {
  Box(1, 0, {20, 20, 120, 100}, RGB(255, 0, 0));
  Box(1, 0, {60, 150, 180, 260}, RGB(0, 0, 255));
  const auto dir = MakeTempDir("page-metafiles");
  HENHMETAFILE enhanced = nullptr;
  ASSERT_EQ(document_->CreateEnhMetafile(&enhanced, 1, &page_, nullptr, nullptr, &kBitmapDevice, 0, 0, 0, nullptr), S_OK);
  std::vector<BYTE> bytes(GetEnhMetaFileBits(enhanced, 0, nullptr));
  GetEnhMetaFileBits(enhanced, static_cast<UINT>(bytes.size()), bytes.data());
  DeleteEnhMetaFile(enhanced);
  WriteFileBytes(dir / "page.emf", std::string(bytes.begin(), bytes.end()));
  const RunResult converted = RunProgram("/usr/bin/emf2svg-conv", {"-i", "page.emf", "-o", "page.svg"}, {}, dir);
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  const std::vector<SvgBox> boxes = SvgBoxes(ReadFileBytes(dir / "page.svg"));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].fill, "FF0000");
  EXPECT_EQ(boxes[1].fill, "0000FF");
  HDC screen = CreateCompatibleDC(nullptr);
  const double pixel = GetDeviceCaps(screen, HORZSIZE) * 100.0 / GetDeviceCaps(screen, HORZRES);  // 1/100 mm
  DeleteDC(screen);
  const double per_mm = (static_cast<int>(21000 / pixel + 0.5) - 1) / 22626.0 * 22173 / 210;
  EXPECT_NEAR((boxes[0].right - boxes[0].left) / 100, per_mm, per_mm / 100);
  EXPECT_NEAR((boxes[0].bottom - boxes[0].top) / 80, per_mm, per_mm / 100);
  EXPECT_NEAR((boxes[1].left - boxes[0].left) / 40, per_mm, per_mm / 100);
  EXPECT_NEAR((boxes[1].bottom - boxes[0].top) / 240, per_mm, per_mm / 100);

  METAFILEPICT picture{};
  ASSERT_EQ(document_->CreateMetafile(&picture, 1, &page_, nullptr, nullptr, &kBitmapDevice, 0, 0, 0, nullptr), S_OK);
  EXPECT_EQ(picture.mm, MM_ANISOTROPIC);
  // In hundredths of a millimetre: A4's 210 mm drawn over 22173 of the page's 22626 units,
  // 214.28 mm in all.
  EXPECT_EQ(picture.xExt, 21428);
  bytes.assign(GetMetaFileBitsEx(picture.hMF, 0, nullptr), 0);
  GetMetaFileBitsEx(picture.hMF, static_cast<UINT>(bytes.size()), bytes.data());
  DeleteMetaFile(picture.hMF);
  // Its window extent record (0x020C: height, then width) after the 18-byte header.
  const BYTE window_extent[] = {5, 0, 0, 0, 0x0C, 0x02, 0x00, 0x7D, 0x62, 0x58};
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(window_extent), std::end(window_extent)), bytes.end());
}

// A Windows metafile's bytes behind a placeable header whose box is the picture's window, at
// `per_inch` logical units per inch.
std::string Placeable(const std::vector<BYTE>& metafile, uint16_t width, uint16_t height, uint16_t per_inch) {
  const uint16_t words[10] = {0xCDD7, 0x9AC6, 0, 0, 0, width, height, per_inch, 0, 0};
  uint16_t checksum = 0;
  for (const uint16_t w : words) checksum ^= w;
  std::string bytes(reinterpret_cast<const char*>(words), sizeof words);
  bytes.push_back(static_cast<char>(checksum & 0xFF));
  bytes.push_back(static_cast<char>(checksum >> 8));
  bytes.append(metafile.begin(), metafile.end());
  return bytes;
}

// A Windows metafile has no paths, so a gradient in a shape that is no rectangle is cut to the
// shape band by band. The page's diamond with a linear gradient, written as a Windows metafile
// and drawn by wmf2svg and librsvg, shows what our own rendering of the page shows: the
// gradient inside, white in the corners of the diamond's box.
TEST_F(PageOutputs, AGradientInAShapeOfAWindowsMetafileIsCutToTheShape) {
  for (const char* tool : {"/usr/bin/wmf2svg", "/usr/bin/rsvg-convert", "/usr/bin/convert"}) {
    ASSERT_TRUE(std::filesystem::exists(tool)) << tool << " is missing: run tools/install-deps";
  }
  const tagORVGRADIENTSTOP stops[] = {{0, RGB(255, 0, 0), 0, 0.0f}, {0, RGB(0, 0, 255), 0, 1.0f}};
  uint32_t gradient = 0;
  ASSERT_EQ(styleCreateGradientFill(&gradient, document_, 2, 0.5f, 0.5f, 0.0f, 64, 2, stops, kRecordFill, 0), S_OK);
  // A square of 100 mm turned by 45 degrees about (105, 148) mm.
  const LONG cx = page_.left + 105000, cy = page_.top + 148000, r = 70710;
  const POINT frame[4] = {{cx, cy - r}, {cx + r, cy}, {cx, cy + r}, {cx - r, cy}};
  void* made = nullptr;
  ASSERT_EQ(KgiCreateInstance(CLSID_RectObj, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject, &made), S_OK);
  auto* diamond = static_cast<IOrvObject*>(made);
  diamond->SetDocument(document_);
  const std::vector<uint8_t> record =
      ObjectRecordBytes(50, 100000, 100000, frame).Put<uint32_t>(1).Put(0.0f).Finish({{gradient, kStyleKindFill}});
  ASSERT_EQ(diamond->ApplyRecord(AsRecord(record)), S_OK);
  tagOBJECTDATA placed{};
  ASSERT_EQ(document_->InsertObject(diamond, 1, 0, &placed), S_OK);
  diamond->Release();

  METAFILEPICT picture{};
  ASSERT_EQ(document_->CreateMetafile(&picture, 1, &page_, nullptr, nullptr, &kBitmapDevice, 0, 0, 0, nullptr), S_OK);
  std::vector<BYTE> bytes(GetMetaFileBitsEx(picture.hMF, 0, nullptr));
  GetMetaFileBitsEx(picture.hMF, static_cast<UINT>(bytes.size()), bytes.data());
  DeleteMetaFile(picture.hMF);
  const auto dir = MakeTempDir("page-wmf-gradient");
  // The page's window: 22626 x 32000 logical units (see above) over 214.28 mm.
  WriteFileBytes(dir / "page.wmf", Placeable(bytes, 22626, 32000, 2682));
  const RunResult converted = RunProgram("/usr/bin/wmf2svg", {"-o", "page.svg", "page.wmf"}, {}, dir);
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  const RunResult drawn = RunProgram("/usr/bin/rsvg-convert", {"-w", std::to_string(kWidth), "-h", std::to_string(kHeight),
                                                                "-b", "white", "-o", "page.png", "page.svg"}, {}, dir);
  ASSERT_EQ(drawn.exit_code, 0) << drawn.err;
  const RunResult raw = RunProgram("/usr/bin/convert", {"page.png", "-alpha", "off", "-depth", "8", "ppm:page.ppm"}, {}, dir);
  ASSERT_EQ(raw.exit_code, 0) << raw.err;
  const Ppm theirs = ReadPpm(dir / "page.ppm");
  ASSERT_EQ(theirs.width, kWidth);
  ASSERT_EQ(theirs.height, kHeight);
  PageBitmap ours(kWidth, kHeight);
  Render(ours);
  // The converter fits the drawing to its picture and writes named colours: both pictures are
  // read within the box of what they paint. The corners of the diamond's box stay white (only an
  // uncut gradient would paint them); across its middle red gives way to blue.
  struct Picture {
    std::function<uint32_t(int, int)> at;
    RECT box{kWidth, kHeight, -1, -1};
  };
  Picture pictures[] = {{[&](int x, int y) { return theirs.At(x, y); }}, {[&](int x, int y) { return ours.At(x, y); }}};
  for (Picture& p : pictures) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (Distance(p.at(x, y), kWhite) < 8) continue;
        p.box = RECT{std::min(p.box.left, LONG{x}), std::min(p.box.top, LONG{y}), std::max(p.box.right, LONG{x}),
                     std::max(p.box.bottom, LONG{y})};
      }
    }
  }
  for (const char* name : {"wmf2svg's", "ours"}) {
    const Picture& p = pictures[name[0] == 'o'];
    SCOPED_TRACE(name);
    ASSERT_LT(p.box.left, p.box.right);
    const auto sample = [&](double fx, double fy) {
      return p.at(static_cast<int>(p.box.left + fx * (p.box.right - p.box.left)),
                  static_cast<int>(p.box.top + fy * (p.box.bottom - p.box.top)));
    };
    for (const auto& [fx, fy] : {std::pair{0.15, 0.15}, {0.85, 0.15}, {0.15, 0.85}, {0.85, 0.85}}) {
      EXPECT_LT(Distance(sample(fx, fy), kWhite), 8) << "corner " << fx << ", " << fy;
    }
    int previous_red = 256, previous_blue = -1;
    for (const double fx : {0.05, 0.3, 0.5, 0.7, 0.95}) {
      const uint32_t c = sample(fx, 0.5);
      EXPECT_GE(Distance(c, kWhite), 64) << "painted at " << fx;
      EXPECT_LE(Channel(c, 0), previous_red) << fx;
      EXPECT_GE(Channel(c, 16), previous_blue) << fx;
      previous_red = Channel(c, 0);
      previous_blue = Channel(c, 16);
    }
    EXPECT_GT(Channel(sample(0.05, 0.5), 0), 200) << "red at the left";
    EXPECT_GT(Channel(sample(0.95, 0.5), 16), 200) << "blue at the right";
  }
}

}  // namespace
}  // namespace kelvo::test
