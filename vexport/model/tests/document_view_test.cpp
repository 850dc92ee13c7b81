// SPDX-License-Identifier: GPL-3.0-or-later
// The document object's faces with a view of its document on a window of the headless host: the
// hit test asks the view for its mapper and selection by point goes through the view's mapper;
// the selection is repainted in the document's views, and edits through the faces stop the
// views' painters, hide the selection frame and repaint where the selection was and went; the
// view server walks, makes and repaints the views and sets their draw state bits;
// with the page rendering handed over, the document face draws, renders and prints its page.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/com/storage.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "vexport/model/color.h"
#include "vexport/model/document.h"
#include "vexport/model/document_face.h"
#include "vexport/model/document_print.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/objects_face.h"
#include "vexport/model/styles.h"
#include "vexport/model/tests/memory_storage.h"
#include "vexport/model/units.h"
#include "vexport/model/view_server_face.h"
#include "vexport/objects/document_identity.h"
#include "vexport/objects/document_storage.h"
#include "vexport/objects/kw_object.h"
#include "vexport/objects/rect_shapes.h"
#include "vexport/view/output_device.h"
#include "vexport/view/page_drawing.h"
#include "vexport/view/paint.h"
#include "vexport/view/paint_server.h"
#include "vexport/view/tests/test_window.h"

namespace {

using namespace vexport;
using test::MemoryStorage;

// These serve both as pixels of the canvas and as millimetres of the page, so one pixel shows one
// millimetre and a document coordinate is the pixel times 1000.
constexpr int kWidth = 100, kHeight = 80;

// A 32-bit bitmap in a memory device context.
struct Canvas {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  // The canvas starts white, so a white pixel in a test means that nothing was painted over it.
  // The bitmap selected before is remembered, because the destructor must put it back: GDI does
  // not delete a bitmap while it is selected into a device context.
  Canvas() {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    previous = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
  }
  ~Canvas() {
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // Selected out while a drawing selects the bitmap itself.
  void Release() { SelectObject(dc, previous); }
  void Take() { SelectObject(dc, bitmap); }
};

// Tells when a view's painter stopped and resumed; the painter's worker calls it.
struct StopListener final : view::IDrawListener {
  // The counter is atomic because the worker raises it while the test thread reads and resets it.
  std::atomic<int> stops{0};
  // An auto-reset event: a wait that succeeds clears it, but a signal nobody waited for stays set.
  // The tests therefore reset it just before the edit they watch.
  HANDLE resumed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ~StopListener() { CloseHandle(resumed); }
  HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
  // The counts are constants, since the listener is a member of the fixture and no release may
  // delete it.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  void OnInvalidated(HRGN) override {}
  void OnInvalidatedWhileDrawing(HRGN) override {}
  void OnStopped() override { ++stops; }
  void OnResumed() override { SetEvent(resumed); }
  void OnBeforeUpdate(HRGN) override {}
  void OnAfterUpdate(HRGN) override {}
  void OnBeforeFlush(HRGN) override {}
  void OnAfterFlush(HRGN) override {}
  void OnWorkerStopped() override {}
  void OnWorkerResumed() override {}
  void OnPassComplete(HRGN) override {}
};

// A document of one page (100 x 80 mm) with a red rectangle from (10, 10) to (50, 50) mm, its
// faces, and a view of the page on a window, one of the document's views.
class DocumentViewTest : public ::testing::Test {
 protected:
  // InitNew makes the document, so it has to run before GetDocument. The sheet and page sizes are
  // then set at 1000 units a millimetre, and the rectangle is added before the view exists. Tests
  // that look at repainting thus start from a finished page.
  void SetUp() override {
    owner_->AddRef();
    ASSERT_EQ(owner_->QueryInterface(IID_IOrvaneDocument2, reinterpret_cast<void**>(&doc_)), S_OK);
    ASSERT_EQ(owner_->QueryInterface(IID_IOrvaneObjects2, reinterpret_cast<void**>(&objects_)), S_OK);
    storage_ = MemoryStorage();
    ASSERT_EQ(owner_->Storage()->InitNew(storage_), S_OK);
    document_ = owner_->Storage()->GetDocument();
    document_->GetAttachedData()->width = kWidth * 1000;
    document_->GetAttachedData()->height = kHeight * 1000;
    document_->GetAttachedData()->page = {0, 0, kWidth * 1000, kHeight * 1000};
    // The first page added gets index 0 and is the master page; the second gets index 1 and holds
    // the rectangle.
    document_->AddPage(nullptr, 0);
    document_->AddLayer("A", 1, 0, 1, 0, 1);
    document_->AddPage(nullptr, 0);
    ASSERT_EQ(doc_->CreateMapper(&mm_, kUnitMillimetre), S_OK);
    AddRectangle();
    window_ = vexport::test::MakeTestWindow(400, 320);
    ASSERT_NE(window_, nullptr);
    server_ = document_->GetPaintServer();
    ASSERT_NE(server_, nullptr);
    const RECT client{0, 0, 400, 320};
    view_ = server_->AddPaintOnHWND(window_, 0, &client);
    ASSERT_NE(view_, nullptr);
    // The view is set to page 1. A view of another page would not show the rectangle, and hit
    // tests and repaints would miss it.
    view_->SetPage(document_->GetPage(1));
  }
  // GoogleTest runs this even when an assertion ended SetUp early, so the view, the server and the
  // mapper are checked for null. The view goes before its server and its window, as its worker
  // still draws to that window.
  void TearDown() override {
    SetPageDrawing(nullptr);
    if (view_ != nullptr) {
      // Two steps are needed: the server drops the view from its list, then the fixture gives up
      // the reference it got when the view was made.
      server_->DeletePaint(view_);
      view_->Release();
    }
    if (server_ != nullptr) server_->Release();
    DestroyWindow(window_);
    if (mm_ != nullptr) doc_->FreeMapper(mm_);
    objects_->Release();
    doc_->Release();
    storage_->Release();
    owner_->Release();
  }
  void AddRectangle() {
    auto* shape = new CRectangle;
    // From 10 to 50 millimetres both ways, so pixel (30, 30) lies inside at one pixel a millimetre
    // and (70, 60) lies outside.
    const POINT corners[4] = {{10000, 10000}, {50000, 10000}, {50000, 50000}, {10000, 50000}};
    shape->SetCorners(corners, nullptr);
    CFillStyle fill;
    fill.SetType(CFillStyle::kSolid);
    const CColor red(RGB(255, 0, 0));
    fill.SetColor(&red);
    shape->SetFillStyle(&fill, nullptr);
    tagORVPOSITION layer{};
    ASSERT_EQ(doc_->GetLayerPosition(&layer, 1, "A"), S_OK);
    // Just the object is given; the insertion fills in the node, which the hit test and the
    // selection checks compare with later.
    rectangle_ = {nullptr, nullptr, nullptr, shape};
    ASSERT_EQ(objects_->InsertObject(&rectangle_, &layer, nullptr), S_OK);
  }
  tagORVRENDERINFO* Info() { return reinterpret_cast<tagORVRENDERINFO*>(&type_); }

  // This is the first member, so the headless host is in place before any other member is made and
  // goes away after all of them.
  kp::ui::null_host::Scope host_;
  CDoc_IUnknown* owner_ = new CDoc_IUnknown(nullptr);
  IOrvaneDocument2* doc_ = nullptr;
  IOrvaneObjects2* objects_ = nullptr;
  IStorage* storage_ = nullptr;
  CKWDoc* document_ = nullptr;
  view::CScrMapper* mm_ = nullptr;
  tagORVPOSITION rectangle_{};
  HWND window_ = nullptr;
  view::CPaintServer* server_ = nullptr;
  view::CPaint* view_ = nullptr;
  view::DeviceType type_{};
  // Outlives the view, whose worker tells it.
  StopListener listener_;
  const RECT device_{0, 0, kWidth, kHeight};
  // The pairs are left and right, then top and bottom, unlike the order of a RECT. The values are
  // millimetres, as they are read through the millimetre mapper.
  const tagORVRECTD source_{0, kWidth, 0, kHeight};
};

TEST_F(DocumentViewTest, TheHitTestAndSelectionByPointGoThroughTheView) {
  tagORVPOSITION hit{};
  int32_t code = 0;
  // The point is given in millimetres, since the millimetre mapper goes with it. (30, 30) is
  // inside the rectangle and (80, 70) is on the page but beside it, which gives S_FALSE and not an
  // error.
  EXPECT_EQ(objects_->HitTestObject(view_, 30, 30, mm_, 1, 0, &hit, &code), S_OK);
  EXPECT_EQ(hit.node, rectangle_.node);
  EXPECT_EQ(objects_->HitTestObject(view_, 80, 70, mm_, 1, 0, &hit, &code), S_FALSE);

  view::CScrMapper* mapper = nullptr;
  ASSERT_EQ(view_->GetMapper(&mapper), 0);
  objects_->DeselectAll();
  // The flag has to be clear first, or the check at the end would pass without the selection by
  // point doing anything.
  ASSERT_EQ(nodeGetUserFlags(rectangle_.node) & kNodeSelected, 0u);
  // Here the point is in the view's pixels: 30000 document units, 30 millimetres, are turned into
  // pixels by the mapper that is also passed in.
  EXPECT_EQ(objects_->SelectAtPoint(mapper, 1, mapper->DBtoUSx(30000), mapper->DBtoUSy(30000), 0), S_OK);
  EXPECT_NE(nodeGetUserFlags(rectangle_.node) & kNodeSelected, 0u) << "selected where the view shows it";
}

TEST_F(DocumentViewTest, WithThePageRenderingTheDocumentFaceDrawsRendersAndPrints) {
  SetPageDrawing(nullptr);
  // The handle names no device context, which does not matter because the call ends with E_NOTIMPL
  // before any drawing.
  EXPECT_EQ(doc_->DrawPageEx(reinterpret_cast<HDC>(1), nullptr, &device_, 1, mm_, &source_, nullptr, nullptr, Info(),
                             0, 0, nullptr, 0, nullptr),
            E_NOTIMPL)
      << "nothing handed over yet";
  // From here on the same call succeeds. The registration is global, and TearDown removes it so
  // that the next test starts without it.
  view::InstallPageDrawing();

  Canvas on_dc;
  EXPECT_EQ(doc_->DrawPageEx(on_dc.dc, nullptr, &device_, 1, mm_, &source_, nullptr, nullptr, Info(), 0, 0, nullptr,
                             0, nullptr),
            S_OK);
  EXPECT_EQ(GetPixel(on_dc.dc, 30, 30), RGB(255, 0, 0)) << "the rectangle, one pixel a millimetre";
  EXPECT_EQ(GetPixel(on_dc.dc, 70, 60), RGB(255, 255, 255)) << "beside it";

  Canvas bitmap;
  // GDI allows a bitmap in one device context at a time, and the rendering selects this one into
  // its own. It is taken back afterwards, because GetPixel needs it selected here.
  bitmap.Release();
  EXPECT_EQ(doc_->RenderPageToBitmap(bitmap.bitmap, nullptr, &device_, 1, mm_, &source_, nullptr, nullptr, Info(), 0,
                                     0, nullptr, nullptr),
            S_OK);
  bitmap.Take();
  EXPECT_EQ(GetPixel(bitmap.dc, 30, 30), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(bitmap.dc, 70, 60), RGB(255, 255, 255));

  // For both kinds of metafile the caller owns the handle that comes back and deletes it. The
  // content is not examined, just that the call succeeds and a handle was made.
  HENHMETAFILE enhanced = nullptr;
  EXPECT_EQ(doc_->RenderPageToEnhMetafile(&enhanced, nullptr, 1, mm_, &source_, nullptr, nullptr, Info(), 0, 0,
                                          nullptr, 1, nullptr),
            S_OK);
  EXPECT_NE(enhanced, nullptr);
  if (enhanced != nullptr) DeleteEnhMetaFile(enhanced);

  HMETAFILE metafile = nullptr;
  EXPECT_EQ(doc_->RenderPageToMetafile(&metafile, nullptr, 1, mm_, &source_, nullptr, nullptr, Info(), 0, 0, nullptr,
                                       0, nullptr),
            S_OK);
  EXPECT_NE(metafile, nullptr);
  if (metafile != nullptr) DeleteMetaFile(metafile);

  // Two copies of page 1 are asked for, and the count is still 1, as copies do not multiply it.
  tagORVPRINTRECORD record{kPrintCounting | kPrintCountSheets, 100.0f, 2, 1, 1, 0, 0, 0};
  EXPECT_EQ(doc_->PrintPagesEx(on_dc.dc, Info(), &record, "doc", nullptr), S_OK);
  EXPECT_EQ(record.sheet_count, 1) << "an opaque page at normal quality prints directly";
}

TEST_F(DocumentViewTest, RedrawingTheSelectionRepaintsItsAreaInTheDocumentsViews) {
  view::CScrMapper* mapper = nullptr;
  view_->GetMapper(&mapper);
  const RECT selected{10000, 10000, 50000, 50000};
  // The rectangle's bounds in the window's pixels, as the view's own mapper places them; this is
  // the area that must at least be repainted.
  const RECT pixels = mapper->DocToScreenRect(&selected);
  const struct {
    const char* name;
    bool select;
  } cases[] = {{"the rectangle selected", true}, {"nothing selected", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    objects_->DeselectAll();
    if (c.select) {
      ASSERT_EQ(objects_->SelectAll(1), S_OK);
    }
    // The window's update region is emptied, so whatever it holds afterwards comes from the
    // redraw. It is cleared after the selection is made, since selecting may repaint as well.
    ValidateRect(window_, nullptr);
    EXPECT_EQ(objects_->RedrawSelection(), S_OK);
    RECT update{};
    // With nothing selected the call still returns S_OK but must leave the window valid.
    EXPECT_EQ(GetUpdateRect(window_, &update, FALSE) != FALSE, c.select);
    if (!c.select) continue;
    // The update area may be larger than the rectangle but not smaller, and the last check keeps
    // it narrower than the 400 pixel wide window.
    EXPECT_LE(update.left, pixels.left);
    EXPECT_LE(update.top, pixels.top);
    EXPECT_GE(update.right, pixels.right);
    EXPECT_GE(update.bottom, pixels.bottom);
    EXPECT_LT(update.right - update.left, 400) << "the selection's area, not the window";
  }
}

TEST_F(DocumentViewTest, EditsThroughTheFacesStopTheViewsAndRepaintWhereTheSelectionWasAndWent) {
  view::CScrMapper* mapper = nullptr;
  view_->GetMapper(&mapper);
  // The painter runs on a thread of its own, so stopping and resuming are observed through the
  // listener and not by looking at the view.
  view_->Face()->SetDrawListener(&listener_, nullptr);
  // The lambdas capture nothing, so they convert to plain function pointers. The order matters:
  // the delete works on the rectangle where the move has left it.
  const struct {
    const char* name;
    HRESULT (*edit)(IOrvaneObjects2* objects, view::CScrMapper* mm);
  } cases[] = {
      {"move", [](IOrvaneObjects2* o, view::CScrMapper* mm) { return o->MoveSelection(mm, 30, 20); }},
      {"delete", [](IOrvaneObjects2* o, view::CScrMapper*) { return o->DeleteSelection(1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(objects_->SelectAll(1), S_OK);
    tagBOUNDRECT was{}, went{};
    rectangle_.object->GetBoundingRect(&was);
    // Both are reset right before the edit, as the previous case or the selection may have stopped
    // the painter already.
    listener_.stops = 0;
    ResetEvent(listener_.resumed);
    ValidateRect(window_, nullptr);
    EXPECT_EQ(c.edit(objects_, mm_), S_OK);
    // The shape is read even after the delete, so it has to survive its removal from the page. In
    // that case both rectangles are the same and the old place is checked twice.
    rectangle_.object->GetBoundingRect(&went);
    // The signal comes from another thread, so the test waits for it, with 30 seconds as the limit
    // before it fails.
    EXPECT_EQ(WaitForSingleObject(listener_.resumed, 30000), WAIT_OBJECT_0) << "the painter went on";
    EXPECT_GT(listener_.stops, 0) << "after it stood still";
    uint32_t state = 0;
    view_->Face()->GetDrawState(&state);
    EXPECT_NE(state & view::kStateSelectionFrame, 0u) << "the frame shows again";
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(window_, update, FALSE);
    // The move by (30, 20) millimetres takes the rectangle from 10..50 both ways to 40..80 across
    // and 30..70 down, and both places must be repainted: the old one to clear it and the new one
    // to show it.
    for (const tagBOUNDRECT& area : {was, went}) {
      const RECT doc{area.left, area.top, area.right, area.bottom};
      const RECT pixels = mapper->DocToScreenRect(&doc);
      const POINT middle{(pixels.left + pixels.right) / 2, (pixels.top + pixels.bottom) / 2};
      // The corners and the middle stand for the whole area. One is taken off the right and bottom
      // because those edges lie just outside the rectangle.
      EXPECT_TRUE(PtInRegion(update, pixels.left, pixels.top) && PtInRegion(update, middle.x, middle.y) &&
                  PtInRegion(update, pixels.right - 1, pixels.bottom - 1))
          << "repainted over " << pixels.left << "," << pixels.top << " to " << pixels.right << "," << pixels.bottom;
    }
    DeleteObject(update);
    objects_->DeselectAll();
  }
}

TEST_F(DocumentViewTest, TheViewServerWalksMakesAndRepaintsTheDocumentsViews) {
  IOrvaneViewServer* server = nullptr;
  ASSERT_EQ(owner_->QueryInterface(IID_IOrvaneViewServer, reinterpret_cast<void**>(&server)), S_OK);
  view::IOrvaneView2* out = nullptr;
  // Without a window the call is refused and the result is set to null.
  EXPECT_EQ(server->CreateView(&out, nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(out, nullptr);
  const HWND other_window = vexport::test::MakeTestWindow(200, 160);
  view::IOrvaneView2* second = nullptr;
  ASSERT_EQ(server->CreateView(&second, other_window, 0), S_OK);
  ASSERT_NE(second, nullptr);

  // The walk starts after the view passed in, and null means from the start; the last argument is
  // 1 for forward and 0 for backward. Each view handed out carries a reference, which is released
  // after every step.
  EXPECT_EQ(server->EnumViews(nullptr, &out, 1), S_OK);
  EXPECT_EQ(out, view_->Face()) << "the first view";
  if (out != nullptr) out->Release();
  EXPECT_EQ(server->EnumViews(view_->Face(), &out, 1), S_OK);
  EXPECT_EQ(out, second);
  if (out != nullptr) out->Release();
  EXPECT_EQ(server->EnumViews(second, &out, 1), S_FALSE) << "after the last";
  EXPECT_EQ(server->EnumViews(nullptr, &out, 0), S_OK);
  EXPECT_EQ(out, second) << "backward from the last";
  if (out != nullptr) out->Release();
  // The address is no view of this document and may not be used as one, so the server can only
  // compare it with its own views before refusing it.
  EXPECT_EQ(server->EnumViews(reinterpret_cast<view::IOrvaneView2*>(&out), &out, 1), E_INVALIDARG);

  // The flags are changed on all the document's views at once, so both are checked.
  EXPECT_EQ(server->ClearViewFlags(view::kStateSelectionFrame), S_OK);
  for (view::IOrvaneView2* face : {view_->Face(), second}) {
    uint32_t state = 0;
    face->GetDrawState(&state);
    EXPECT_EQ(state & view::kStateSelectionFrame, 0u);
  }
  EXPECT_EQ(server->SetViewFlags(view::kStateSelectionFrame), S_OK);
  uint32_t state = 0;
  second->GetDrawState(&state);
  EXPECT_NE(state & view::kStateSelectionFrame, 0u);

  // The two views now show different pages, which lets the following calls prove that they repaint
  // one and leave the other alone.
  second->SetCurrentPage(0);
  objects_->DeselectAll();
  // S_FALSE tells the caller that there was nothing to do; it is not a failure.
  EXPECT_EQ(server->RedrawViews(1, 0, 0, 0), S_FALSE) << "nothing selected";
  ASSERT_EQ(objects_->SelectAll(1), S_OK);
  for (HWND w : {window_, other_window}) ValidateRect(w, nullptr);
  EXPECT_EQ(server->RedrawViews(1, 0, 0, 0), S_OK);
  EXPECT_TRUE(GetUpdateRect(window_, nullptr, FALSE)) << "the view showing the selection's page";
  EXPECT_FALSE(GetUpdateRect(other_window, nullptr, FALSE)) << "not the view of the master page";
  for (HWND w : {window_, other_window}) ValidateRect(w, nullptr);
  // The area is in millimetres, left and right before top and bottom: the first 10 by 10
  // millimetres of the page.
  const tagORVRECTD area{0, 10, 0, 10};
  EXPECT_EQ(server->RedrawPageViews(mm_, &area, 0, 0, 0, 0), S_OK);
  EXPECT_FALSE(GetUpdateRect(window_, nullptr, FALSE));
  EXPECT_TRUE(GetUpdateRect(other_window, nullptr, FALSE)) << "the view of page 0";

  // The view is looked up while its face is still held. It is then removed as in TearDown, from
  // the server first and by releasing the reference after, before its window is destroyed.
  view::CPaint* made = server_->FindPaint(second);
  second->Release();
  ASSERT_NE(made, nullptr);
  server_->DeletePaint(made);
  made->Release();
  DestroyWindow(other_window);
  server->Release();
}

TEST_F(DocumentViewTest, ADocumentMergedIntoThePageIsRepaintedWhereItLands) {
  IStorage* saved = MemoryStorage();
  // The document is saved as a whole and merged into itself, so the imported object is a copy of
  // the red rectangle, 40 millimetres wide and high.
  ASSERT_EQ(owner_->Storage()->Save(saved, FALSE), S_OK);
  objects_->DeselectAll();
  view_->Face()->SetDrawListener(&listener_, nullptr);
  ResetEvent(listener_.resumed);
  ValidateRect(window_, nullptr);
  tagORVPOSITION layer{};
  ASSERT_EQ(doc_->GetLayerPosition(&layer, 1, "A"), S_OK);
  // The copy then covers 55 to 95 millimetres across and 25 to 65 down, which still lies on the
  // page of 100 by 80.
  const POINT at{55000, 25000};
  ASSERT_EQ(owner_->ImportDocumentFromStorage(saved, &layer, 1, &at, nullptr), 1);
  saved->Release();
  EXPECT_EQ(WaitForSingleObject(listener_.resumed, 30000), WAIT_OBJECT_0) << "the painter stood still and went on";
  view::CScrMapper* mapper = nullptr;
  view_->GetMapper(&mapper);
  // The import leaves the merged objects selected, so the bounds of the selection tell where the
  // copy landed. Everything was deselected before, or the original could be part of them.
  const tagBOUNDRECT& landed = document_->Selection().bounds;
  const RECT doc{landed.left, landed.top, landed.right, landed.bottom};
  const RECT pixels = mapper->DocToScreenRect(&doc);
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(window_, update, FALSE);
  // One millimetre of tolerance is allowed. The original starts at 10 millimetres, so it cannot
  // pass for the copy.
  EXPECT_GE(landed.left, at.x - 1000) << "the copy sits at the point";
  // The middle and the last pixel inside the far corner have to be in the update region.
  EXPECT_TRUE(PtInRegion(update, (pixels.left + pixels.right) / 2, (pixels.top + pixels.bottom) / 2) &&
              PtInRegion(update, pixels.right - 1, pixels.bottom - 1))
      << "repainted where it landed";
  DeleteObject(update);
}

}  // namespace
