// SPDX-License-Identifier: GPL-3.0-or-later
// The metafile object on a real bitmap: its picture played record by record on a screen and on
// a printer, each against libwmf's wmf2svg rasterised by librsvg; colour plates and silhouettes recolour
// the pens and brushes; a zero window or viewport extent draws nothing; without a metafile a
// crossed box; its stored form loads again, and a metafile whose bytes cannot be fetched fails
// the save. Converted, it becomes rectangles, poly-lines and a bitmap object that draw as it did.
#include "vexport/objects/wmf_object.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "tests/support/test_support.h"
#include "vexport/model/document.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/page.h"
#include "vexport/model/tests/bitmap_store_fixture.h"
#include "vexport/model/tests/mem_stream.h"
#include "vexport/objects/bmp_object.h"
#include "vexport/objects/pline.h"
#include "vexport/objects/rect_shapes.h"
#include "vexport/objects/tests/edited_object.h"
#include "vexport/objects/tests/export_core.h"
#include "vexport/view/mapper.h"
#include "vexport/view/shape_renderer.h"

namespace {

using namespace vexport;
using namespace vexport::test;
namespace fs = std::filesystem;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr int kWidth = 160, kHeight = 80;
const POINT kBox[4] = {{40000, 20000}, {120000, 20000}, {120000, 60000}, {40000, 60000}};
const int32_t kWindow[4] = {0, 0, 200, 200};

std::vector<BYTE> Bits(HMETAFILE metafile) {
  std::vector<BYTE> bits(GetMetaFileBitsEx(metafile, 0, nullptr));
  GetMetaFileBitsEx(metafile, static_cast<UINT>(bits.size()), bits.data());
  return bits;
}

// The metafile with the window extent's width in its records made `window_cx`.
HMETAFILE WithWindowWidth(HMETAFILE metafile, int window_cx) {
  std::vector<BYTE> bits = Bits(metafile);
  DeleteMetaFile(metafile);
  for (size_t at = 18; at + 10 <= bits.size();) {
    DWORD size = 0;
    WORD function = 0;
    std::memcpy(&size, &bits[at], 4);
    std::memcpy(&function, &bits[at + 4], 2);
    if (function == 0x020C) std::memcpy(&bits[at + 8], &window_cx, 2);
    if (size == 0) break;
    at += size * 2;
  }
  return SetMetaFileBitsEx(static_cast<UINT>(bits.size()), bits.data());
}

// A red square over the window (0, 0)-(200, 200) that the records set, a blue square in
// its middle; `window_cx` is the extent the records give the window across.
HMETAFILE Scene(int window_cx = 200) {
  HDC dc = CreateMetaFileW(nullptr);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, 200, 200, nullptr);
  HBRUSH red = CreateSolidBrush(kRed), blue = CreateSolidBrush(kBlue);
  HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_PEN));
  SelectObject(dc, red);
  Rectangle(dc, 0, 0, 200, 200);
  SelectObject(dc, blue);
  Rectangle(dc, 50, 50, 150, 150);
  SelectObject(dc, old);
  HMETAFILE metafile = CloseMetaFile(dc);
  DeleteObject(red);
  DeleteObject(blue);
  return window_cx == 200 ? metafile : WithWindowWidth(metafile, window_cx);
}

// A white 160 x 80 24-bit DIB section, 1000 document units a pixel from (0, 0).
struct Canvas {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  CSheetUnit sheet;
  tagUNIT unit{0, nullptr, nullptr, 1, 1, 0};
  view::CScrMapper* mapper = new view::CScrMapper;
  Canvas() {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::memset(bits, 0xFF, static_cast<size_t>(kWidth * 3) * kHeight);
    previous = SelectObject(dc, bitmap);
    sheet.page = {0, 0, 210000, 297000};
    const RECT client{0, 0, kWidth, kHeight};
    mapper->OInit(&sheet, &unit, &client);
    mapper->ZoomSet(254, 10, 0);
    RECT view{0, 0, kWidth * 1000, kHeight * 1000};
    mapper->SetView(&view);
  }
  ~Canvas() {
    mapper->Release();
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  void Draw(CKWObject* object, int32_t device_kind, int32_t colour_mode, int32_t mode = 0, int32_t quality = 5) {
    view::ShapeContext context;
    context.device_kind = device_kind;
    context.colour_mode = colour_mode;
    context.quality = quality;
    const RECT all{0, 0, kWidth * 1000, kHeight * 1000};
    EXPECT_EQ(object->DrawContent(dc, mapper, &all, &context, mode), 1);
  }
};

// The bytes with a placeable header over the window, one inch 200 units.
std::vector<BYTE> Placeable(const std::vector<BYTE>& bits) {
  std::vector<WORD> header = {0xCDD7, 0x9AC6, 0, 0, 0, 200, 200, 200, 0, 0};
  WORD sum = 0;
  for (WORD w : header) sum ^= w;
  header.push_back(sum);
  std::vector<BYTE> out(reinterpret_cast<BYTE*>(header.data()), reinterpret_cast<BYTE*>(header.data() + header.size()));
  out.insert(out.end(), bits.begin(), bits.end());
  return out;
}

// The metafile as wmf2svg converts it and librsvg rasterises it at w x h: RGB bytes.
std::vector<BYTE> Oracle(const std::vector<BYTE>& bits, int w, int h) {
  const fs::path dir = kelvo::test::MakeTempDir("wmf_oracle");
  std::ofstream(dir / "scene.wmf", std::ios::binary)
      .write(reinterpret_cast<const char*>(Placeable(bits).data()), static_cast<std::streamsize>(bits.size() + 22));
  const auto converted = kelvo::test::RunProgram("/usr/bin/wmf2svg", {"-o", "scene.svg", "scene.wmf"}, {}, dir);
  EXPECT_EQ(converted.exit_code, 0) << converted.err;
  const auto drawn = kelvo::test::RunProgram(
      "/usr/bin/rsvg-convert", {"-w", std::to_string(w), "-h", std::to_string(h), "-b", "white", "-o", "scene.png", "scene.svg"},
      {}, dir);
  EXPECT_EQ(drawn.exit_code, 0) << drawn.err;
  const auto raw = kelvo::test::RunProgram("/usr/bin/convert", {"scene.png", "-alpha", "off", "-depth", "8", "rgb:scene.rgb"}, {}, dir);
  EXPECT_EQ(raw.exit_code, 0) << raw.err;
  std::ifstream in(dir / "scene.rgb", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WmfObjectTest, PlayedRecordByRecordItDrawsWhatWmf2svgDraws) {
  for (const char* tool : {"/usr/bin/wmf2svg", "/usr/bin/rsvg-convert", "/usr/bin/convert"})
    ASSERT_TRUE(fs::exists(tool)) << tool << " is missing: run tools/install-deps";
  CWmfObj object;
  object.SetCorners(kBox, nullptr);
  object.SetMetafile(Scene(), kWindow);
  const std::vector<BYTE> theirs = Oracle(Bits(object.Metafile()), 80, 40);
  ASSERT_EQ(theirs.size(), 80u * 40u * 3u);
  for (const int32_t device_kind : {1, 3}) {
    SCOPED_TRACE(device_kind);
    Canvas canvas;
    canvas.Draw(&object, device_kind, 1);
    // Each pixel of ours matches one of theirs within a pixel around it: anti-aliased edges
    // match, a shape out of place does not.
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 80; ++x) {
        const COLORREF ours = canvas.At(40 + x, 20 + y);
        const BYTE* t = &theirs[static_cast<size_t>((y * 80 + x) * 3)];
        // Their anti-aliased edge pixels, mixed colours, take either side.
        bool mixed = true;
        for (const COLORREF pure : {kWhite, kRed, kBlue})
          mixed = mixed && std::abs(GetRValue(pure) - t[0]) + std::abs(GetGValue(pure) - t[1]) + std::abs(GetBValue(pure) - t[2]) > 24;
        if (mixed) continue;
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy)
          for (int dx = -1; dx <= 1 && !near; ++dx) {
            const int tx = x + dx, ty = y + dy;
            if (tx < 0 || ty < 0 || tx >= 80 || ty >= 40) continue;
            const BYTE* p = &theirs[static_cast<size_t>((ty * 80 + tx) * 3)];
            near = std::abs(GetRValue(ours) - p[0]) + std::abs(GetGValue(ours) - p[1]) + std::abs(GetBValue(ours) - p[2]) <= 48;
          }
        ASSERT_TRUE(near) << "at " << x << ", " << y << ": ours " << std::hex << ours << " theirs " << int(t[0]) << " "
                          << int(t[1]) << " " << int(t[2]);
      }
    EXPECT_EQ(canvas.At(39, 40), kWhite) << "nothing outside the corners";
    EXPECT_EQ(canvas.At(120, 40), kWhite);
  }
}

TEST(WmfObjectTest, PlatesSilhouettesQualitiesAndZeroExtents) {
  struct Case {
    const char* what;
    int window_cx;        // the extent the records set
    int32_t window_right;  // the object's window
    int32_t colour_mode, mode, quality;
    COLORREF square, middle;
  } cases[] = {
      {"the cyan plate: red has no cyan, blue is all cyan", 200, 200, 2, 0, 5, kWhite, RGB(0, 0, 0)},
      {"the yellow plate", 200, 200, 4, 0, 5, RGB(0, 0, 0), kWhite},
      {"a silhouette", 200, 200, 1, 1, 5, RGB(0, 0, 0), RGB(0, 0, 0)},
      {"a zero window extent in the records", 0, 200, 1, 0, 5, kWhite, kWhite},
      {"a zero window extent of the object", 200, 0, 1, 0, 5, kRed, kBlue},
      {"a wire frame draws nothing", 200, 200, 1, 0, 1, kWhite, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CWmfObj object;
    object.SetCorners(kBox, nullptr);
    const int32_t window[4] = {0, 0, c.window_right, 200};
    object.SetMetafile(Scene(c.window_cx), window);
    Canvas canvas;
    canvas.Draw(&object, 1, c.colour_mode, c.mode, c.quality);
    EXPECT_EQ(canvas.At(45, 25), c.square);
    EXPECT_EQ(canvas.At(80, 40), c.middle);
    EXPECT_EQ(canvas.At(20, 40), kWhite) << "nothing outside the corners";
  }
}

// Each export hands the receiver a metafile of its own with the window; the object keeps its
// picture, so exporting twice gives two pictures and the object still draws.
TEST(WmfObjectTest, EachExportHandsOverACopyAndTheObjectKeepsItsPicture) {
  CWmfObj object;
  object.SetCorners(kBox, nullptr);
  object.SetMetafile(Scene(), kWindow);
  ExportCore core;
  const POINT origin{40000, 20000};
  for (int i = 0; i < 2; ++i) ASSERT_EQ(object.Export(&core, nullptr, &origin), 0);
  ASSERT_EQ(core.Types(), (std::vector<uint32_t>{57, 57}));
  std::vector<HMETAFILE> handed;
  for (const auto& r : core.records) {
    ASSERT_EQ(r.size(), 136u);
    EXPECT_EQ(ExportCore::Word(r, 36), 80000u);
    EXPECT_EQ(ExportCore::Word(r, 52), 80000u) << "the second corner less the origin";
    EXPECT_EQ((std::vector<uint32_t>{ExportCore::Word(r, 88), ExportCore::Word(r, 92), ExportCore::Word(r, 96),
                                     ExportCore::Word(r, 100)}),
              (std::vector<uint32_t>{0, 0, 200, 200}));
    EXPECT_EQ(ExportCore::Word(r, 104), 0xFFFFFFFFu) << "a silhouette's fill";
    uint64_t handle = 0;
    std::memcpy(&handle, r.data() + 80, sizeof handle);
    handed.push_back(reinterpret_cast<HMETAFILE>(static_cast<uintptr_t>(handle)));
    EXPECT_EQ(Bits(handed.back()), Bits(object.Metafile()));
  }
  EXPECT_NE(handed[0], handed[1]);
  EXPECT_NE(handed[0], object.Metafile());
  Canvas canvas;
  canvas.Draw(&object, 1, 1);
  EXPECT_EQ(canvas.At(45, 25), kRed) << "the object still has its picture";
  for (HMETAFILE m : handed) DeleteMetaFile(m);
}

TEST(WmfObjectTest, WithoutAMetafileItIsACrossedBox) {
  CWmfObj object;
  object.SetCorners(kBox, nullptr);
  Canvas canvas;
  canvas.Draw(&object, 1, 1);
  EXPECT_EQ(canvas.At(60, 30), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(100, 30), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(60, 25), kWhite);
}

TEST(WmfObjectTest, TheStoredFormLoadsAgainAndUnfetchableBitsFailTheSave) {
  CWmfObj object;
  object.SetCorners(kBox, nullptr);
  object.SetMetafile(Scene(), kWindow);
  const std::vector<uint8_t> bytes = SavedBytes(&object);
  const std::vector<BYTE> bits = Bits(object.Metafile());
  ASSERT_GE(bytes.size(), bits.size() + 20);
  EXPECT_EQ(std::vector<BYTE>(bytes.end() - static_cast<std::ptrdiff_t>(bits.size()), bytes.end()), bits);

  MemStream s;
  s.stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  s.stream->Rewind();
  LoadContext context{3};
  auto* loaded = static_cast<CWmfObj*>(CreateObjectByType(nullptr, kTypeMetafileObject));
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->Load(s.stream, &context), 0);
  EXPECT_EQ(SavedBytes(loaded), bytes);
  Canvas canvas;
  canvas.Draw(loaded, 1, 1);
  EXPECT_EQ(canvas.At(45, 25), kRed);
  EXPECT_EQ(canvas.At(80, 40), kBlue);
  loaded->Release();

  MemStream cut;
  cut.stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size() - 6));
  cut.stream->Rewind();
  CWmfObj short_one;
  EXPECT_EQ(short_one.Load(cut.stream, &context), kErrLoadFailed);

  // A handle whose bytes cannot be fetched as a Windows metafile.
  RECT frame{0, 0, 1000, 1000};
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
  Rectangle(dc, 0, 0, 10, 10);
  HENHMETAFILE enhanced = CloseEnhMetaFile(dc);
  CWmfObj broken;
  broken.SetMetafile(reinterpret_cast<HMETAFILE>(enhanced), kWindow);
  MemStream target;
  SaveContext save{0};
  EXPECT_EQ(broken.Save(target.stream, &save), E_FAIL);
  EXPECT_EQ(target.stream->GetPos(), 0) << "nothing written, no empty picture";
  broken.SetMetafile(nullptr, kWindow);
  DeleteEnhMetaFile(enhanced);
}

// Over the window (0, 0)-(200, 200): a red band without a line, a blue poly-line, a green
// triangle with a black line, a line drawn from the current position and a 2 x 2 picture
// stretched into the lower right quarter.
HMETAFILE ShapesScene() {
  HDC dc = CreateMetaFileW(nullptr);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, 200, 200, nullptr);
  HBRUSH red = CreateSolidBrush(kRed), green = CreateSolidBrush(RGB(0, 160, 0));
  HPEN blue = CreatePen(PS_SOLID, 1, kBlue);
  SelectObject(dc, GetStockObject(NULL_PEN));
  SelectObject(dc, red);
  Rectangle(dc, 0, 0, 200, 60);
  SelectObject(dc, blue);
  const POINT zigzag[3] = {{10, 90}, {60, 130}, {110, 90}};
  Polyline(dc, zigzag, 3);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, green);
  const POINT triangle[3] = {{20, 190}, {80, 140}, {90, 190}};
  Polygon(dc, triangle, 3);
  MoveToEx(dc, 0, 199, nullptr);
  LineTo(dc, 90, 199);
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  const BYTE pixels[16] = {0, 0, 255, 255, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0, 0};  // rows of 8 bytes
  StretchDIBits(dc, 100, 100, 100, 100, 0, 0, 2, 2, pixels, &info, DIB_RGB_COLORS, SRCCOPY);
  HMETAFILE metafile = CloseMetaFile(dc);
  DeleteObject(red);
  DeleteObject(green);
  DeleteObject(blue);
  return metafile;
}

// Whether every pixel of `a` has a pixel of `b` of a near colour at most one pixel away, and
// the other way round: edges may move by a pixel, nothing else may differ.
bool DrawsAlike(const Canvas& a, const Canvas& b) {
  const auto near = [](COLORREF p, COLORREF q) {
    return std::abs(GetRValue(p) - GetRValue(q)) <= 48 && std::abs(GetGValue(p) - GetGValue(q)) <= 48 &&
           std::abs(GetBValue(p) - GetBValue(q)) <= 48;
  };
  for (const auto& [from, to] : {std::pair{&a, &b}, std::pair{&b, &a}})
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy)
          for (int dx = -1; dx <= 1 && !found; ++dx) found = near(from->At(x, y), to->At(x + dx, y + dy));
        if (!found) {
          ADD_FAILURE() << "pixel " << x << "," << y;
          return false;
        }
      }
  return true;
}

TEST(WmfObjectTest, ConvertedItBecomesShapesThatDrawLikeTheMetafile) {
  StoredDocument stored{(kelvo::test::MakeTempDir("wmf_convert") / "doc.kvd").string()};
  CKWDoc& document = stored.doc;
  document.AddPage(nullptr, 0);
  document.AddLayer("Front", 1, 0, 1, 0, 1);
  document.AddPage(nullptr, 0);
  CNode* layer = nullptr;
  ASSERT_EQ(document.FindLayer(document.GetPage(1), "Front", &layer), 0);
  CStdServer* objects = LayerOf(layer)->GetObjectList();
  auto* object = new CWmfObj;
  object->SetParent(&document);
  object->SetCorners(kBox, nullptr);
  object->SetMetafile(ShapesScene(), kWindow);
  CNode* node = srvAddToEnd(objects, nodeCreate(object, 0));
  Canvas played;
  played.Draw(object, 1, 1);
  EXPECT_EQ(played.At(80, 22), kRed);

  const UndoLocation where{document.GetPage(1), layer, node};
  CKWObject* first = object->ConvertToCurve(&where);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(nodeGetObject(node), first);
  std::vector<uint32_t> kinds;
  Canvas converted;
  for (uint32_t i = 0; i < srvGetCount(objects); ++i) {
    auto* shape = static_cast<CKWObject*>(nodeGetObject(srvGetNode(objects, i)));
    kinds.push_back(shape->GetType());
    converted.Draw(shape, 1, 1);
  }
  EXPECT_EQ(kinds, (std::vector<uint32_t>{kTypeRectangle, kTypePLine, kTypePLine, kTypePLine, kTypeBitmapObject}));
  EXPECT_TRUE(DrawsAlike(played, converted));

  // A metafile that draws nothing of those stays as it is.
  auto* empty = new CWmfObj;
  empty->SetParent(&document);
  empty->SetCorners(kBox, nullptr);
  HDC dc = CreateMetaFileW(nullptr);
  SetWindowExtEx(dc, 200, 200, nullptr);
  empty->SetMetafile(CloseMetaFile(dc), kWindow);
  CNode* empty_node = srvAddToEnd(objects, nodeCreate(empty, 0));
  const UndoLocation empty_where{document.GetPage(1), layer, empty_node};
  EXPECT_EQ(empty->ConvertToCurve(&empty_where), nullptr);
  EXPECT_EQ(nodeGetObject(empty_node), empty);
}

}  // namespace
