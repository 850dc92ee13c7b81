// SPDX-License-Identifier: GPL-3.0-or-later
// The marks of a view on a device whose window and buffer are two 200 x 150 bitmaps, over a
// document whose master page has a guide, whose page has a guide and a selected rectangle, at
// 1000 document units a pixel: each XOR mark drawn once by the hide of a shown mark and by the
// show of a hidden one, so that a mark shown and hidden twice leaves the window as it was; a
// printer device never drawn on; grid lines in the buffer only, and no grid finer than 4 pixels.
// And a view of such a document on a window of the headless host, whose selection frame shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "vexport/model/color.h"
#include "vexport/model/document.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/page.h"
#include "vexport/model/styles.h"
#include "vexport/objects/draw_marks.h"
#include "vexport/objects/rect_shapes.h"
#include "vexport/view/mapper.h"
#include "vexport/view/output_device.h"
#include "vexport/view/paint.h"
#include "vexport/view/paint_server.h"
#include "vexport/view/tests/test_window.h"

namespace {

using namespace vexport;

constexpr int kWidth = 200, kHeight = 150;

// A white 32-bit bitmap in a memory device context.
struct Canvas {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  uint32_t* bits = nullptr;
  HGDIOBJ previous = nullptr;
  Canvas() {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* pixels = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    bits = static_cast<uint32_t*>(pixels);
    std::fill_n(bits, kWidth * kHeight, 0xFFFFFFu);
    previous = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  std::vector<uint32_t> Pixels() const { return {bits, bits + kWidth * kHeight}; }
  bool White() const { return std::all_of(bits, bits + kWidth * kHeight, [](uint32_t p) { return (p & 0xFFFFFF) == 0xFFFFFF; }); }
};

// A device whose window is one canvas and whose buffer another.
class DeviceDouble final : public view::CDestDevice {
 public:
  explicit DeviceDouble(view::CScrMapper* mapper) { mapper_ = mapper; }
  Canvas window, buffer;
  HDC GetBufferDC() override { return buffer.dc; }
  HDC GetDeviceDC() override { return window.dc; }
  void ReleaseDeviceDC(HDC) override {}
  int32_t ClearDevice(COLORREF, HRGN) override { return 0; }
  int32_t ClearBuffer(COLORREF, HRGN) override { return 0; }
  int32_t FlushBufferWith(const RECT*, HRGN, int32_t, int32_t) override { return 0; }
  void FlushBuffer(int32_t) override {}
  int32_t ScrollDevice(int32_t, int32_t, HRGN) override { return 0; }
  int32_t ScrollBuffer(int32_t, int32_t) override { return 0; }
  view::DeviceBuffer* GetBuffer() override { return nullptr; }
};

struct MarksTest : ::testing::Test {
  CKWDoc* document = new CKWDoc;
  CSheetUnit sheet;
  tagUNIT unit{0, nullptr, nullptr, 1, 1, 0};
  view::CScrMapper* mapper = new view::CScrMapper;
  DeviceDouble* device = nullptr;
  CDrawMarks* marks = new CDrawMarks;
  CNode* master = nullptr;
  CNode* page = nullptr;
  void SetUp() override {
    master = document->AddPage(nullptr, 0);
    document->AddLayer("A", 1, 0, 1, 0, 1);
    page = document->AddPage(nullptr, 0);
    PageOf(master)->AddHorizontalGuide(40000, 0, 200000, 0, 0);
    PageOf(page)->AddVerticalGuide(120000, 0, 150000, 0, 0);
    auto* shape = new CRectangle;
    const POINT corners[4] = {{20000, 60000}, {80000, 60000}, {80000, 120000}, {20000, 120000}};
    shape->SetCorners(corners, nullptr);
    CNode* layer = nullptr;
    document->FindLayer(page, "A", &layer);
    CNode* node = document->AddObject(page, layer, shape, nullptr, 0);
    document->SelectObject(page, node, layer, 0, 1);
    const RECT client{0, 0, kWidth, kHeight};
    mapper->OInit(&sheet, &unit, &client);
    mapper->ZoomSet(254, 10, 0);
    RECT view{0, 0, kWidth * 1000, kHeight * 1000};
    mapper->SetView(&view);
    device = new DeviceDouble(mapper);
    marks->Bind(device, document);
    device->Release();
    marks->SetPages(page, master);
  }
  void TearDown() override {
    marks->Release();
    mapper->Release();
    document->Release();
  }
};

TEST_F(MarksTest, EachMarkShownAndHiddenTwiceLeavesTheWindowAsItWas) {
  const struct {
    const char* name;
    void (*show)(CDrawMarks* marks, int32_t show);
    view::MarkKind mark;
    bool xor_drawn;  // the guides' dotted lines are set pixel by pixel
  } cases[] = {
      {"grid points", [](CDrawMarks* m, int32_t on) { m->ShowGrid(on); }, view::kMarkGrid, true},
      {"selection", [](CDrawMarks* m, int32_t on) { m->ShowSelectionFrame(on); }, view::kMarkSelectionFrame, true},
      {"page guides", [](CDrawMarks* m, int32_t on) { m->ShowFirstGuides(on); }, view::kMarkFirstGuides, false},
      {"master guides", [](CDrawMarks* m, int32_t on) { m->ShowSecondGuides(on); }, view::kMarkSecondGuides, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill_n(device->window.bits, kWidth * kHeight, 0xFFFFFFu);
    const int32_t start = marks->HideCount(c.mark);
    // From shown: hide (drawn), hide, show, show (drawn), an extra show, the hide it absorbs.
    // From hidden: show (drawn), hide (drawn).
    const std::vector<int32_t> steps = start == 0 ? std::vector<int32_t>{0, 0, 1, 1, 1, 0} : std::vector<int32_t>{1, 0};
    std::vector<bool> changed;
    std::vector<uint32_t> before = device->window.Pixels();
    for (int32_t show : steps) {
      c.show(marks, show);
      const std::vector<uint32_t> after = device->window.Pixels();
      changed.push_back(after != before);
      before = after;
    }
    EXPECT_TRUE(changed[0]) << "the first switch draws";
    if (c.xor_drawn) {
      EXPECT_EQ(changed, start == 0 ? (std::vector<bool>{true, false, false, true, false, false}) : (std::vector<bool>{true, true}));
      EXPECT_TRUE(device->window.White()) << "drawn twice, taken away";
    }
    EXPECT_EQ(marks->HideCount(c.mark), start);
  }
  EXPECT_TRUE(device->buffer.White()) << "XOR marks stay off the buffer";
}

TEST_F(MarksTest, RedrawDrawsTheShownMarksOnly) {
  marks->DrawMarks(nullptr, 1);
  EXPECT_NE(GetPixel(device->window.dc, 10, 40), RGB(255, 255, 255)) << "the master guide, shown";
  EXPECT_NE(GetPixel(device->window.dc, 20, 60), RGB(255, 255, 255)) << "a handle of the selection, shown";
  EXPECT_EQ(GetPixel(device->window.dc, 120, 11), RGB(255, 255, 255)) << "the page guide, hidden";
  EXPECT_EQ(GetPixel(device->window.dc, 10, 10), RGB(255, 255, 255)) << "the grid points, hidden";
}

TEST_F(MarksTest, APrinterIsNeverDrawnOnAndItsMarksNeverCount) {
  device->GetDeviceType()->kind = 3;
  marks->ShowGrid(1);
  marks->ShowSecondGuides(0);
  marks->DrawMarks(nullptr, 1);
  marks->ShowPaperGrid(1);
  marks->DrawGrid(nullptr);
  EXPECT_TRUE(device->window.White());
  EXPECT_TRUE(device->buffer.White());
  EXPECT_EQ(marks->HideCount(view::kMarkGrid), 1);
  EXPECT_EQ(marks->HideCount(view::kMarkSecondGuides), 0);
}

TEST_F(MarksTest, GridLinesLandInTheBufferAndNoGridFinerThanFourPixelsIsDrawn) {
  marks->DrawGrid(nullptr);
  EXPECT_TRUE(device->buffer.White()) << "hidden at first";
  marks->ShowPaperGrid(1);
  EXPECT_EQ(marks->HideCount(view::kMarkPaperGrid), 0);
  marks->DrawGrid(nullptr);
  EXPECT_EQ(GetPixel(device->buffer.dc, 30, 77), RGB(0xE0, 0xE0, 0xE0)) << "a vertical line every 10 pixels";
  EXPECT_EQ(GetPixel(device->buffer.dc, 77, 50), RGB(0xE0, 0xE0, 0xE0)) << "a horizontal one";
  EXPECT_EQ(GetPixel(device->buffer.dc, 35, 77), RGB(255, 255, 255));
  EXPECT_TRUE(device->window.White()) << "not on the window";

  document->Settings().grid_step_x = 3000;
  std::fill_n(device->buffer.bits, kWidth * kHeight, 0xFFFFFFu);
  marks->DrawGrid(nullptr);
  marks->ShowGrid(1);
  EXPECT_TRUE(device->buffer.White()) << "3 pixels apart: no lines";
  EXPECT_TRUE(device->window.White()) << "and no points";
}

// Tells when the painter's pass is complete.
struct PassListener final : view::IDrawListener {
  HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ~PassListener() { CloseHandle(done); }
  HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  void OnInvalidated(HRGN) override {}
  void OnInvalidatedWhileDrawing(HRGN) override {}
  void OnStopped() override {}
  void OnResumed() override {}
  void OnBeforeUpdate(HRGN) override {}
  void OnAfterUpdate(HRGN) override {}
  void OnBeforeFlush(HRGN) override {}
  void OnAfterFlush(HRGN) override {}
  void OnWorkerStopped() override {}
  void OnWorkerResumed() override {}
  void OnPassComplete(HRGN) override { SetEvent(done); }
};

// The window's pixels, rows from the top.
std::vector<COLORREF> WindowPixels(HWND window) {
  std::vector<COLORREF> pixels;
  const HDC dc = GetDC(window);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) pixels.push_back(GetPixel(dc, x, y));
  ReleaseDC(window, dc);
  return pixels;
}

// The view is made by the document's list of views, so its marks are the document's: the
// selected rectangle's frame is on the window once the pass is done, only around the rectangle,
// and taking it away and showing it again, twice, leaves the window as it was.
TEST_F(MarksTest, AViewOfADocumentWithASelectionShowsItsFrame) {
  kp::ui::null_host::Scope host;
  document->GetAttachedData()->width = 200000;
  document->GetAttachedData()->height = 150000;
  document->GetAttachedData()->page = {0, 0, 200000, 150000};
  const HWND window = vexport::test::MakeTestWindow(kWidth, kHeight);
  ASSERT_NE(window, nullptr);
  {
    view::CPaintServer server;
    ASSERT_EQ(server.OInit(document), 1);
    const RECT client{0, 0, kWidth, kHeight};
    view::CPaint* paint = server.AddPaintOnHWND(window, 0, &client);
    ASSERT_NE(paint, nullptr);
    ASSERT_NE(dynamic_cast<CDrawMarks*>(paint->Marks()), nullptr) << "the document's marks";
    paint->SetPage(page);
    PassListener listener;
    paint->Face()->SetDrawListener(&listener, nullptr);
    paint->Face()->DrawDocument(nullptr, nullptr);
    ASSERT_EQ(WaitForSingleObject(listener.done, 30000), WAIT_OBJECT_0);
    const std::vector<COLORREF> shown = WindowPixels(window);

    uint32_t state = 0;
    paint->Face()->GetDrawState(&state);
    ASSERT_NE(state & view::kStateSelectionFrame, 0u);
    paint->Face()->SetDrawState(state & ~view::kStateSelectionFrame);
    const std::vector<COLORREF> hidden = WindowPixels(window);
    view::CScrMapper* view_mapper = nullptr;
    paint->GetMapper(&view_mapper);
    const RECT selected{20000, 60000, 80000, 120000};
    const RECT frame = view_mapper->DocToScreenRect(&selected);
    bool framed = false;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        if (shown[y * kWidth + x] == hidden[y * kWidth + x]) continue;
        framed = true;
        EXPECT_TRUE(x >= frame.left - 8 && x <= frame.right + 8 && y >= frame.top - 8 && y <= frame.bottom + 8)
            << "frame pixel at " << x << "," << y << " far from the selection";
      }
    EXPECT_TRUE(framed) << "the frame was on the window";
    for (int round = 0; round < 2; ++round) {
      paint->Face()->SetDrawState(state);
      paint->Face()->SetDrawState(state & ~view::kStateSelectionFrame);
    }
    EXPECT_EQ(WindowPixels(window), hidden) << "shown and taken away twice";
    paint->Face()->SetDrawState(state);
    EXPECT_EQ(WindowPixels(window), shown);
    paint->Face()->SetDrawListener(nullptr, nullptr);
    server.DeletePaint(paint);
    paint->Release();
  }
  DestroyWindow(window);
}

}  // namespace
