// SPDX-License-Identifier: GPL-3.0-or-later
// Views of a document on windows of the headless host, each with its painter's worker: the
// objects drawn for a 100-pixel scroll, repaints during a scroll gesture, scroll limits and
// ranges, scroll messages, client rectangles, zoom commands, draw states and listeners, and the
// document's list of views that stops the others around a new view, finds views by their faces,
// suspends the selection frame and moves a view off a deleted page; the worker's thread and its
// priority, the painter taking a page pair back after a change, and the kept zoom traded back;
// and a view that outlives its document.
#include "vexport/view/paint.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/scroll.h"
#include "platform/win/process.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/page.h"
#include "vexport/model/server.h"
#include "vexport/objects/document_identity.h"
#include "vexport/view/paint_server.h"
#include "vexport/view/tests/page_fixture.h"
#include "vexport/view/tests/test_window.h"
#include "vexport/view/view_marks.h"

namespace {

using namespace vexport;
using namespace vexport::view;
using namespace vexport::view::test;

constexpr DWORD kPatience = 30000;

// Counts the objects that drew (met the area asked for); a drawing made while the test edits
// the document is counted as a clash.
std::atomic<int> drawn{0};
std::atomic<bool> editing{false};
std::atomic<int> clashes{0};

// Once armed, the next square drawn holds the painter's worker inside its drawing until the
// window thread opens the gate (or the patience runs out).
struct Gate {
  std::atomic<bool> armed{false};
  HANDLE reached = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE open = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ~Gate() {
    CloseHandle(reached);
    CloseHandle(open);
  }
  void Pass() {
    if (!armed.exchange(false)) return;
    SetEvent(reached);
    WaitForSingleObject(open, kPatience);
  }
} gate;

struct Counted : CRectangle {
  int32_t Draw(HDC dc, const CMapper* mapper, const RECT* update, const ShapeContext* context) override {
    if (editing) ++clashes;
    gate.Pass();
    const int32_t did = CRectangle::Draw(dc, mapper, update, context);
    if (did) ++drawn;
    return did;
  }
};

struct Listener final : IDrawListener {
  std::atomic<int> stops{0}, resumes{0}, updates{0}, flushes{0};
  HANDLE pass_done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ~Listener() { CloseHandle(pass_done); }
  HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  void OnInvalidated(HRGN) override {}
  void OnInvalidatedWhileDrawing(HRGN) override {}
  void OnStopped() override { ++stops; }
  void OnResumed() override { ++resumes; }
  void OnBeforeUpdate(HRGN) override { ++updates; }
  void OnAfterUpdate(HRGN) override {}
  void OnBeforeFlush(HRGN) override { ++flushes; }
  void OnAfterFlush(HRGN) override {}
  void OnWorkerStopped() override {}
  void OnWorkerResumed() override {}
  void OnPassComplete(HRGN) override { SetEvent(pass_done); }
  bool PassDone() { return WaitForSingleObject(pass_done, kPatience) == WAIT_OBJECT_0; }
};

class ViewTest : public testing::Test {
 protected:
  void SetUp() override {
    owner_->AddRef();
    doc_.document->SetOwner(owner_);
    ASSERT_EQ(server_.OInit(doc_.document), 1);
    window_ = vexport::test::MakeTestWindow(400, 320);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    for (CPaint* view : std::vector<CPaint*>(server_.Views())) {
      server_.DeletePaint(view);
      view->Release();
    }
    DestroyWindow(window_);
    doc_.document->SetOwner(nullptr);
    owner_->Release();
  }
  CPaint* Open(HWND window, Listener* listener) {
    const RECT client{0, 0, 400, 320};
    CPaint* view = server_.AddPaintOnHWND(window, 0, &client);
    if (view == nullptr) return nullptr;
    view->SetPage(doc_.page);
    if (listener != nullptr) view->Face()->SetDrawListener(listener, nullptr);
    return view;
  }
  // Renders the whole client and waits for the pass.
  bool RenderAll(CPaint* view, Listener* listener) {
    view->Face()->DrawDocument(nullptr, nullptr);
    return listener->PassDone();
  }
  // A grid of 10 x 8 counted squares of 8 mm, 10 mm apart, over the page.
  void FillPage() {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 10; ++x) AddSquare(x, y);
  }
  CNode* AddSquare(int x, int y) {
        auto* square = new Counted;
        const POINT corners[4] = {{(x * 10 + 1) * kMm, (y * 10 + 1) * kMm},
                                  {(x * 10 + 9) * kMm, (y * 10 + 1) * kMm},
                                  {(x * 10 + 9) * kMm, (y * 10 + 9) * kMm},
                                  {(x * 10 + 1) * kMm, (y * 10 + 9) * kMm}};
        square->SetCorners(corners, nullptr);
        CFillStyle fill;
        fill.SetType(CFillStyle::kSolid);
        const CColor red(RGB(255, 0, 0));
        fill.SetColor(&red);
        square->SetFillStyle(&fill, nullptr);
        return doc_.document->AddObject(doc_.page, doc_.Layer(doc_.page, "A"), square, nullptr, 0);
  }
  COLORREF WindowPixel(int x, int y) {
    const HDC dc = GetDC(window_);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window_, dc);
    return colour;
  }

  kp::ui::null_host::Scope host_;
  Listener listener_;
  CDoc_IUnknown* owner_ = new CDoc_IUnknown(nullptr);
  PageDocument doc_{{"A"}};
  CPaintServer server_;
  HWND window_ = nullptr;
};

// Zoomed in, a 100-pixel scroll to the right uncovers a strip at the right edge: only the
// squares that meet it are drawn again, and the window shows what a full render shows.
TEST_F(ViewTest, AHundredPixelScrollDrawsOnlyTheObjectsOfTheUncoveredStrip) {
  FillPage();
  Listener& listener = listener_;
  CPaint* view = Open(window_, &listener);
  ASSERT_NE(view, nullptr);
  CScrMapper* mapper = nullptr;
  view->GetMapper(&mapper);
  tagORVZOOMDATA zoom{};
  zoom.pixels = {0, 0, 200, 160};
  ASSERT_EQ(view->Face()->ZoomCommand(9, &zoom), S_OK);
  ASSERT_TRUE(listener.PassDone());
  // Nothing else waits to be painted: the host has answered its paint messages.
  ValidateRect(window_, nullptr);
  std::vector<COLORREF> before;
  for (int x = 100; x < 400; x += 7) before.push_back(WindowPixel(x, 60));
  drawn = 0;
  SIZE step{100, 0};
  ASSERT_EQ(view->Face()->ScrollBy(&step, 0), S_OK);
  ASSERT_EQ(view->Face()->ScrollEnd(), S_OK);
  ASSERT_TRUE(listener.PassDone());
  RECT visible;
  mapper->GetView(&visible);
  const int32_t strip_left = mapper->VWtoDBx(300);
  int meeting = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x)
      if ((x * 10 + 9) * kMm >= strip_left && (x * 10 + 1) * kMm <= visible.right && (y * 10 + 1) * kMm <= visible.bottom)
        ++meeting;
  EXPECT_LT(meeting, 80);
  EXPECT_EQ(drawn, meeting) << "only the squares that meet the strip";
  std::vector<COLORREF> moved;
  for (int x = 0; x < 300; x += 7) moved.push_back(WindowPixel(x, 60));
  EXPECT_EQ(moved, before) << "the picture moved left by 100 pixels";

  std::vector<COLORREF> scrolled, fresh;
  for (int x = 0; x < 400; x += 7) scrolled.push_back(WindowPixel(x, 60));
  ASSERT_TRUE(RenderAll(view, &listener));
  for (int x = 0; x < 400; x += 7) fresh.push_back(WindowPixel(x, 60));
  EXPECT_EQ(scrolled, fresh) << "as a full render at the new position";
}

// The window thread edits the document while a pass runs: between the list of views' hands-off
// and restore no view draws, the objects taken out are never walked, and the pass goes on over
// what the page holds then.
TEST_F(ViewTest, EditsBetweenHandsOffAndRestoreMeetNoDrawing) {
  FillPage();
  Listener& listener = listener_;
  CPaint* view = Open(window_, &listener);
  ASSERT_NE(view, nullptr);
  CStdServer* objects = LayerOf(doc_.Layer(doc_.page, "A"))->GetObjectList();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    view->Face()->DrawDocument(nullptr, nullptr);
    server_.HandsOffDB(nullptr, 0);
    editing = true;
    // Out go the first ten squares (the pass may stand at any of them), in come ten new ones.
    for (int i = 0; i < 10; ++i) doc_.document->DeleteObject(srvGetFirst(objects), doc_.Layer(doc_.page, "A"), doc_.page);
    for (int i = 0; i < 10; ++i) AddSquare(i, round % 8);
    editing = false;
    server_.RestoreDB(nullptr);
    ASSERT_TRUE(listener.PassDone());
  }
  EXPECT_EQ(clashes, 0);
  EXPECT_EQ(srvGetCount(objects), 80u);
}

// The window thread works beside a pass, as the thread checker's run wants it: once the worker
// has begun drawing it invalidates from later squares and shows or hides the grid over the
// picture; then, as the faces edit, it takes the selection frame away, stops the painters, moves
// the selection and replaces a square, and scrolls. No drawing meets an edit.
TEST_F(ViewTest, APassRunsBesideInvalidationsEditsMovedMarksAndAScroll) {
  FillPage();
  CPaint* view = Open(window_, &listener_);
  ASSERT_NE(view, nullptr);
  tagORVZOOMDATA zoom{};
  zoom.pixels = {0, 0, 200, 160};
  ASSERT_EQ(view->Face()->ZoomCommand(9, &zoom), S_OK);
  ASSERT_TRUE(listener_.PassDone());
  CScrMapper* mapper = nullptr;
  view->GetMapper(&mapper);
  CNode* layer = doc_.Layer(doc_.page, "A");
  CStdServer* objects = LayerOf(layer)->GetObjectList();
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    doc_.document->SelectObject(doc_.page, srvGetNode(objects, 5u + round), layer, 0, 1);
    gate.armed = true;
    ASSERT_EQ(view->Face()->DrawDocument(nullptr, nullptr), S_OK);
    ASSERT_EQ(WaitForSingleObject(gate.reached, kPatience), WAIT_OBJECT_0);
    SetEvent(gate.open);
    for (int i = 0; i < 8; ++i) {
      const tagFCRECT area{mapper->DBtoUSx((10 + i) * kMm), mapper->DBtoUSx(40 * kMm), mapper->DBtoUSy(10 * kMm),
                           mapper->DBtoUSy(30 * kMm)};
      const intptr_t start[3] = {1, 0, reinterpret_cast<intptr_t>(srvGetNode(objects, 20u + i))};
      EXPECT_EQ(view->Face()->UpdateArea(mapper, &area, nullptr, 0, start), 0);
      uint32_t state = 0;
      view->Face()->GetDrawState(&state);
      view->Face()->SetDrawState(state ^ kStateGridOverPicture);
    }
    server_.DisableRedraw();
    server_.InvalidateSelection();
    server_.HandsOffDB(nullptr, 0);
    editing = true;
    doc_.document->MoveSelection({kMm, kMm}, 0, 0);
    doc_.document->DeleteObject(srvGetNode(objects, srvGetCount(objects) - 1), layer, doc_.page);
    AddSquare(9, 7);
    editing = false;
    server_.RestoreDB(nullptr);
    server_.InvalidateSelection();
    server_.EnableRedraw();
    SIZE step{round % 2 == 0 ? 40 : -40, 0};
    ASSERT_EQ(view->Face()->ScrollBy(&step, 0), S_OK);
    ASSERT_EQ(view->Face()->ScrollEnd(), S_OK);
    ASSERT_TRUE(listener_.PassDone());
  }
  EXPECT_EQ(clashes, 0);
  EXPECT_EQ(srvGetCount(objects), 80u);

}

TEST_F(ViewTest, ScrollingStopsAtTheSheetsEdge) {
  Listener& listener = listener_;
  CPaint* view = Open(window_, &listener);
  ASSERT_NE(view, nullptr);
  tagORVZOOMDATA zoom{};
  zoom.pixels = {0, 0, 200, 160};
  ASSERT_EQ(view->Face()->ZoomCommand(9, &zoom), S_OK);
  ASSERT_TRUE(listener.PassDone());
  ValidateRect(window_, nullptr);
  RECT sheet, visible;
  CScrMapper* mapper = nullptr;
  view->GetMapper(&mapper);
  mapper->GetSheetRect(&sheet);
  SIZE far{0, 100000 * kMm};
  ASSERT_EQ(view->Face()->ScrollBy(&far, 1), S_OK);
  mapper->GetView(&visible);
  EXPECT_LE(std::abs(visible.bottom - sheet.bottom), mapper->absVWtoDBy(1)) << "the view ends at the sheet's edge";
  const RECT at_edge = visible;
  SIZE further{0, 10};
  EXPECT_EQ(view->Face()->ScrollBy(&further, 0), S_OK);
  mapper->GetView(&visible);
  EXPECT_EQ(visible.top, at_edge.top);
  // A repaint during the gesture waits for its end, which renders its region too.
  drawn = 0;
  auto* cover = new Counted;
  const POINT corners[4] = {{0, 0}, {100 * kMm, 0}, {100 * kMm, 80 * kMm}, {0, 80 * kMm}};
  cover->SetCorners(corners, nullptr);
  CFillStyle fill;
  fill.SetType(CFillStyle::kSolid);
  const CColor blue(RGB(0, 0, 255));
  fill.SetColor(&blue);
  cover->SetFillStyle(&fill, nullptr);
  doc_.document->AddObject(doc_.page, doc_.Layer(doc_.page, "A"), cover, nullptr, 0);
  view->SetRedrawAll();
  EXPECT_EQ(view->Face()->Update(nullptr, nullptr), kNothingToDo);
  view->Face()->ScrollEnd();
  ASSERT_TRUE(listener.PassDone());
  EXPECT_EQ(drawn, 1) << "the whole client, asked for during the gesture, was rendered";
  EXPECT_EQ(WindowPixel(200, 10), RGB(0, 0, 255));
}

TEST_F(ViewTest, ScrollDataTakesRequestedStepsAndDefaults) {
  CPaint* view = Open(window_, nullptr);
  ASSERT_NE(view, nullptr);
  CScrMapper* mapper = nullptr;
  view->GetMapper(&mapper);
  tagSCROLLDATA data{};
  data.request_v_line = 30;
  ASSERT_EQ(view->Face()->GetScrollData(&data), S_OK);
  RECT client, visible;
  mapper->GetClient(&client);
  mapper->GetView(&visible);
  EXPECT_EQ(data.v_line, mapper->absVWtoDBy(30));
  EXPECT_EQ(data.v_page, mapper->absVWtoDBy((client.bottom - client.top) * 80 / 100));
  EXPECT_EQ(data.h_line, mapper->absVWtoDBx((client.right - client.left) * 10 / 100));
  EXPECT_EQ(data.v_pos, visible.top);
  EXPECT_EQ(view->Face()->GetScrollData(nullptr), E_INVALIDARG);
}

TEST_F(ViewTest, SetClientKeepsARectangleOfAtLeastTenPixels) {
  CPaint* view = Open(window_, nullptr);
  ASSERT_NE(view, nullptr);
  CScrMapper* mapper = nullptr;
  view->GetMapper(&mapper);
  struct Case {
    RECT given, kept;
  };
  for (const Case& c : {Case{{-5, -5, -1, -1}, {0, 0, 10, 10}}, Case{{5, 5, 3, 3}, {5, 5, 15, 15}},
                        Case{{0, 0, 300, 200}, {0, 0, 300, 200}}}) {
    RECT given = c.given;
    ASSERT_EQ(view->Face()->SetClient(&given), S_OK);
    RECT client;
    mapper->GetClient(&client);
    EXPECT_EQ(client.left, c.kept.left);
    EXPECT_EQ(client.top, c.kept.top);
    EXPECT_EQ(client.right, c.kept.right);
    EXPECT_EQ(client.bottom, c.kept.bottom);
  }
  EXPECT_EQ(view->Face()->SetClient(nullptr), E_INVALIDARG);
}

TEST_F(ViewTest, ZoomCommandsChangeTheZoomAndTheirArgumentsAreChecked) {
  CPaint* view = Open(window_, nullptr);
  ASSERT_NE(view, nullptr);
  CScrMapper* mapper = nullptr;
  view->GetMapper(&mapper);
  IOrvaneView2* face = view->Face();
  auto zoom = [&] {
    uint32_t num, den;
    mapper->GetZoom(&num, &den);
    return static_cast<double>(num) / den;
  };
  EXPECT_EQ(face->ZoomCommand(10, nullptr), S_FALSE) << "no zoom stored yet";
  EXPECT_FALSE(doc_.document->IsViewRecordValid());
  ASSERT_EQ(face->ZoomCommand(1, nullptr), S_OK);
  EXPECT_TRUE(doc_.document->IsViewRecordValid()) << "the document keeps the zoom";
  const double page = zoom();
  ASSERT_EQ(face->ZoomCommand(4, nullptr), S_OK);
  EXPECT_GT(zoom(), page);
  const double plus = zoom();
  ASSERT_EQ(face->ZoomCommand(6, nullptr), S_OK);
  EXPECT_LT(zoom(), plus);
  ASSERT_EQ(face->ZoomCommand(10, nullptr), S_OK);
  EXPECT_DOUBLE_EQ(zoom(), plus) << "back to the zoom before the last command";
  ASSERT_EQ(face->ZoomCommand(10, nullptr), S_OK);
  EXPECT_LT(zoom(), plus) << "and forth again";
  struct Case {
    int32_t command;
    bool with_data;
    HRESULT answer;
  };
  for (const Case& c : {Case{5, false, E_INVALIDARG}, Case{8, false, E_INVALIDARG}, Case{12, false, E_INVALIDARG},
                        Case{7, true, E_NOTIMPL}, Case{11, false, E_NOTIMPL}, Case{15, false, E_NOTIMPL}}) {
    tagORVZOOMDATA data{};
    data.pixels = {0, 0, 100, 80};
    EXPECT_EQ(face->ZoomCommand(c.command, c.with_data ? &data : nullptr), c.answer) << c.command;
  }
  EXPECT_EQ(face->Zoom(12, nullptr), E_NOTIMPL) << "the host's zoom takes commands up to 10";
}

TEST_F(ViewTest, ScrollMessagesNeedTheirBarAndMoveByTheSteps) {
  CPaint* view = Open(window_, nullptr);
  ASSERT_NE(view, nullptr);
  CScrMapper* mapper = nullptr;
  view->GetMapper(&mapper);
  tagORVZOOMDATA zoom{};
  zoom.pixels = {0, 0, 200, 160};
  ASSERT_EQ(view->Face()->ZoomCommand(9, &zoom), S_OK);
  RECT before, after;
  mapper->GetView(&before);
  MSG down{window_, WM_VSCROLL, SB_LINEDOWN, 0, 0, {0, 0}};
  EXPECT_EQ(view->Face()->ProcessMessage(&down), S_FALSE);
  mapper->GetView(&after);
  EXPECT_EQ(after.top, before.top) << "ignored without a vertical bar";

  ASSERT_EQ(view->Face()->EnableScroll(nullptr, 0, window_, SB_VERT), S_OK);
  tagSCROLLDATA data{};
  view->Face()->GetScrollData(&data);
  EXPECT_EQ(view->Face()->ProcessMessage(&down), S_FALSE);
  mapper->GetView(&after);
  EXPECT_NEAR(after.top - before.top, data.v_line, mapper->absVWtoDBy(1));
  MSG end{window_, WM_VSCROLL, SB_ENDSCROLL, 0, 0, {0, 0}};
  view->Face()->ProcessMessage(&end);
  EXPECT_FALSE(view->IsScrolling());

  MSG other{nullptr, WM_SIZE, 0, 0, 0, {0, 0}};
  EXPECT_EQ(view->Face()->ProcessMessage(&other), S_FALSE) << "another window's message";
  ASSERT_EQ(view->Face()->SetMargins(10, 20, 30, 40, 0), S_OK);
  MSG size{window_, WM_SIZE, 0, 0, 0, {0, 0}};
  EXPECT_EQ(view->Face()->ProcessMessage(&size), S_OK);
  RECT window_client, client;
  GetClientRect(window_, &window_client);
  mapper->GetClient(&client);
  EXPECT_EQ(client.left, 10);
  EXPECT_EQ(client.top, 20);
  EXPECT_EQ(client.right, window_client.right - 30);
  EXPECT_EQ(client.bottom, window_client.bottom - 40);
}

TEST_F(ViewTest, DrawStatesPagesAndListenersFollowTheirRules) {
  Listener& listener = listener_;
  CPaint* view = Open(window_, &listener);
  ASSERT_NE(view, nullptr);
  IOrvaneView2* face = view->Face();
  ASSERT_EQ(face->SetDrawState(kStateInitial | kStateGridOverPicture | kStateDate), S_OK);
  ASSERT_EQ(face->SetDrawStateBitsCtrlFilter(kStateGridOverPicture), S_OK);
  ASSERT_EQ(face->SetDrawState(0), S_OK);
  uint32_t state = 0;
  face->GetDrawState(&state);
  EXPECT_EQ(state, kStateInitial | kStateDate) << "only the filtered bit changed";
  EXPECT_EQ(view->Painter()->MarkSettings().date, 1);

  int32_t index = -1;
  face->GetCurrentPage(&index);
  EXPECT_EQ(face->SetCurrentPage(7), E_INVALIDARG);
  int32_t still = -1;
  face->GetCurrentPage(&still);
  EXPECT_EQ(still, index);

  Listener second;
  EXPECT_EQ(face->SetDrawListener(&second, nullptr), E_FAIL) << "the first listener stays";
  EXPECT_EQ(face->RemoveDrawListener(1), E_INVALIDARG);
  EXPECT_EQ(face->RemoveDrawListener(0), S_OK);
  EXPECT_EQ(face->RemoveDrawListener(0), E_FAIL);
  void* out = nullptr;
  EXPECT_EQ(face->QueryInterface(IID_IOrvaneView, &out), S_OK);
  static_cast<IOrvaneView2*>(out)->Release();
}

TEST_F(ViewTest, ARepaintOnlyCopiesTheBufferUnlessThePictureChanged) {
  Listener& listener = listener_;
  CPaint* view = Open(window_, &listener);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(RenderAll(view, &listener));
  doc_.Add("A", {0, 0, 100, 80}, RGB(0, 0, 255));
  const int updates = listener.updates;
  const int flushes = listener.flushes;
  EXPECT_EQ(view->Face()->Update(nullptr, nullptr), S_OK);
  EXPECT_EQ(listener.updates, updates + 1) << "the buffer was copied to the window";
  EXPECT_EQ(listener.flushes, flushes) << "and nothing rendered";
  EXPECT_NE(WindowPixel(200, 160), RGB(0, 0, 255));
  ASSERT_TRUE(RenderAll(view, &listener));
  EXPECT_EQ(WindowPixel(200, 160), RGB(0, 0, 255)) << "rendered again after DrawDocument";
}

TEST_F(ViewTest, ANewViewStopsAndResumesTheOthersAndFacesFindTheirViews) {
  Listener& first_listener = listener_;
  CPaint* first = Open(window_, &first_listener);
  ASSERT_NE(first, nullptr);
  const HWND other_window = vexport::test::MakeTestWindow(300, 200);
  CPaint* second = Open(other_window, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first_listener.stops, 1);
  EXPECT_EQ(first_listener.resumes, 1);
  EXPECT_EQ(server_.FindPaint(second->Face()), second);
  EXPECT_EQ(second->Device()->GetDeviceType()->output_mode, 6);

  PageDocument stranger;
  CPaintServer strangers;
  strangers.OInit(stranger.document);
  const RECT client{0, 0, 100, 100};
  CPaint* foreign = strangers.AddPaintOnHWND(other_window, 0, &client);
  ASSERT_NE(foreign, nullptr);
  EXPECT_EQ(server_.FindPaint(foreign->Face()), nullptr);
  strangers.DeletePaint(foreign);
  foreign->Release();
  server_.DeletePaint(second);
  second->Release();
  DestroyWindow(other_window);
}

TEST_F(ViewTest, UpdateViewsRepaintsTheFirstViewAtOnceAndInvalidatesTheOthers) {
  CPaint* first = Open(window_, nullptr);
  const HWND other_window = vexport::test::MakeTestWindow(300, 200);
  CPaint* other = Open(other_window, nullptr);
  ASSERT_TRUE(first != nullptr && other != nullptr);
  for (HWND w : {window_, other_window}) ValidateRect(w, nullptr);
  const tagBOUNDRECT area{10 * kMm, 10 * kMm, 20 * kMm, 20 * kMm, 1};
  server_.UpdateViews(doc_.page, &area, first);
  EXPECT_FALSE(GetUpdateRect(window_, nullptr, FALSE)) << "the first view was repainted at once";
  EXPECT_TRUE(GetUpdateRect(other_window, nullptr, FALSE)) << "the other view waits for its paint";
  EXPECT_TRUE(other->RedrawAllPending());
  for (HWND w : {window_, other_window}) ValidateRect(w, nullptr);
  server_.UpdateViews(doc_.document->GetPage(1) == doc_.page ? doc_.document->AddPage(nullptr, 0) : doc_.page, &area,
                      nullptr);
  EXPECT_FALSE(GetUpdateRect(other_window, nullptr, FALSE)) << "views not showing the page ignore it";
  server_.DeletePaint(other);
  other->Release();
  DestroyWindow(other_window);
}

TEST_F(ViewTest, NestedRedrawSuspensionsHideTheSelectionFrameOnce) {
  CPaint* view = Open(window_, nullptr);
  ASSERT_NE(view, nullptr);
  server_.DisableRedraw();
  server_.DisableRedraw();
  server_.EnableRedraw();
  EXPECT_EQ(view->DrawState() & kStateSelectionFrame, 0u);
  EXPECT_FALSE(view->Marks()->IsShown(kMarkSelectionFrame));
  server_.EnableRedraw();
  EXPECT_NE(view->DrawState() & kStateSelectionFrame, 0u);
  EXPECT_TRUE(view->Marks()->IsShown(kMarkSelectionFrame));
}

TEST_F(ViewTest, AViewWhoseHostLetsGoOfItsFaceLeavesTheList) {
  CPaint* view = Open(window_, nullptr);
  ASSERT_NE(view, nullptr);
  IOrvaneView2* face = view->Face();
  face->Release();
  EXPECT_TRUE(server_.Views().empty());
  EXPECT_EQ(server_.FindPaint(face), nullptr);
  const tagBOUNDRECT area{0, 0, 10 * kMm, 10 * kMm, 1};
  server_.UpdateViews(doc_.page, &area, nullptr);
}

TEST_F(ViewTest, AViewLeavesADeletedPageForTheNextOrThePreviousOne) {
  CNode* second = doc_.document->AddPage(nullptr, 0);
  CNode* third = doc_.document->AddPage(nullptr, 0);
  CPaint* view = Open(window_, nullptr);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Face()->SetCurrentPage(2), S_OK);
  ASSERT_EQ(view->CurrentPage(), second);
  ASSERT_EQ(doc_.document->DeletePage(second), 1);
  EXPECT_EQ(view->CurrentPage(), third) << "the following page";
  CNode* first = doc_.document->GetPage(1);
  ASSERT_EQ(doc_.document->DeletePage(third), 1);
  EXPECT_EQ(view->CurrentPage(), first) << "the last page gives way to the one before it";
}

// The painter's worker runs below normal priority; the thread's procedure runs a painter until
// its exit command and ends with 0, or ends at once with -1 without one.
TEST_F(ViewTest, TheWorkerRunsBelowNormalPriorityUntilItsPainterExits) {
  CPaint* view = Open(window_, nullptr);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(GetThreadPriority(view->WorkerThread()), THREAD_PRIORITY_BELOW_NORMAL);
  const auto exit_code = [](HANDLE thread) {
    DWORD code = 12345;
    EXPECT_EQ(WaitForSingleObject(thread, kPatience), WAIT_OBJECT_0);
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    return code;
  };
  CDrawPosition painter(0);
  ASSERT_EQ(painter.Init(doc_.document->GetMainList(), view->Device(), view->Marks(), doc_.document, nullptr), 1);
  const HANDLE worker = CreateThread(nullptr, 0, RenderThreadStart, new CDrawPosition*(&painter), 0, nullptr);
  ASSERT_NE(worker, nullptr);
  EXPECT_EQ(WaitForSingleObject(worker, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the painter's loop waits";
  painter.SendCommand(kCommandExit);
  EXPECT_EQ(exit_code(worker), 0u);
  EXPECT_EQ(exit_code(CreateThread(nullptr, 0, RenderThreadStart, nullptr, 0, nullptr)), static_cast<DWORD>(-1));
}

// After a change that dropped the display list, the painter builds it from the page pair it is
// given, or from the view's page and the master page when it is given none.
TEST_F(ViewTest, RestoringTheDocumentTakesTheGivenPagesOrTheViewsOwn) {
  FillPage();
  CNode* empty = doc_.document->AddPage(nullptr, 0);
  CPaint* view = Open(window_, nullptr);
  ASSERT_NE(view, nullptr);
  // The objects of the painter's display list.
  const auto listed = [&] {
    CUnionServer* list = view->Painter()->DisplayList();
    int count = 0;
    for (CNode* node = list->GetFirst(); node != nullptr; node = list->GetNext(node)) ++count;
    return count;
  };
  ASSERT_EQ(listed(), 80);
  view->StopForChange(1);
  view->RestoreDB(nullptr, empty, doc_.master);
  EXPECT_EQ(listed(), 0) << "the empty page's list";
  EXPECT_EQ(view->CurrentPage(), doc_.page) << "the view still shows its page";
  view->StopForChange(1);
  view->RestoreDB(nullptr, nullptr, nullptr);
  EXPECT_EQ(listed(), 80) << "the view's page again";
}

// The zoom a zoom command kept and the mapper's change places, there and back; before any zoom
// command nothing is kept and nothing changes.
TEST_F(ViewTest, SwappingThePageRecordTradesTheZoomWithTheOneKept) {
  CPaint* view = Open(window_, nullptr);
  ASSERT_NE(view, nullptr);
  CScrMapper* mapper = nullptr;
  view->GetMapper(&mapper);
  const auto zoom = [&] {
    uint32_t num, den;
    mapper->GetZoom(&num, &den);
    return static_cast<double>(num) / den;
  };
  const double page = zoom();
  view->PauseDrawing(kCommandStop);
  EXPECT_EQ(view->SwapPageRecord(), 0);
  EXPECT_DOUBLE_EQ(zoom(), page);
  view->PauseDrawing(kCommandResume);
  ASSERT_EQ(view->Face()->ZoomCommand(4, nullptr), S_OK);
  const double plus = zoom();
  ASSERT_GT(plus, page);
  view->PauseDrawing(kCommandStop);
  EXPECT_EQ(view->SwapPageRecord(), 1);
  EXPECT_DOUBLE_EQ(zoom(), page);
  EXPECT_EQ(view->SwapPageRecord(), 1);
  EXPECT_DOUBLE_EQ(zoom(), plus);
  view->PauseDrawing(kCommandResume);
}

// Whether the window shows a colour anywhere, looked at every fourth pixel.
bool WindowShows(HWND window, COLORREF colour) {
  const HDC dc = GetDC(window);
  bool found = false;
  for (int y = 0; y < 320 && !found; y += 4)
    for (int x = 0; x < 400 && !found; x += 4) found = GetPixel(dc, x, y) == colour;
  ReleaseDC(window, dc);
  return found;
}

// The document changes its layers page by page while its views let go of it, and the views
// then draw from the layers the pages hold: a hidden layer's shape and a deleted layer's are
// gone from the window, and a layer added meanwhile is drawn.
TEST(ViewOfLayerChangesTest, AViewDrawsWhatTheLayersHoldAfterEachChange) {
  kp::ui::null_host::Scope host;
  const HWND window = vexport::test::MakeTestWindow(400, 320);
  PageDocument doc({"A", "B"});
  doc.Add("A", {10, 10, 40, 40}, RGB(255, 0, 0));
  doc.Add("B", {50, 10, 80, 40}, RGB(0, 0, 255));
  CPaintServer* server = doc.document->GetPaintServer();
  ASSERT_NE(server, nullptr);
  const RECT client{0, 0, 400, 320};
  CPaint* view = server->AddPaintOnHWND(window, 0, &client);
  ASSERT_NE(view, nullptr);
  view->SetPage(doc.page);
  Listener listener;
  view->Face()->SetDrawListener(&listener, nullptr);
  const auto drawn_anew = [&] {
    view->Face()->DrawDocument(nullptr, nullptr);
    return listener.PassDone();
  };
  ASSERT_TRUE(drawn_anew());
  ASSERT_TRUE(WindowShows(window, RGB(255, 0, 0)));
  ASSERT_TRUE(WindowShows(window, RGB(0, 0, 255)));

  ASSERT_EQ(doc.document->ModifyLayer("A", "A", 0, 0, 1, 0, 1, 0), kLayerVisibilityChanged);
  ASSERT_TRUE(drawn_anew());
  EXPECT_FALSE(WindowShows(window, RGB(255, 0, 0))) << "the hidden layer's shape";
  EXPECT_TRUE(WindowShows(window, RGB(0, 0, 255)));

  ASSERT_EQ(doc.document->DeleteLayer("B", 0), kLayerVisibilityChanged);
  ASSERT_EQ(doc.document->AddLayer("C", 1, 0, 1, 1, 0), 0);
  doc.Add("C", {50, 45, 80, 75}, RGB(0, 160, 0));
  ASSERT_TRUE(drawn_anew());
  EXPECT_FALSE(WindowShows(window, RGB(0, 0, 255))) << "the deleted layer's shape";
  EXPECT_TRUE(WindowShows(window, RGB(0, 160, 0))) << "the added layer's shape";
  view->Face()->SetDrawListener(nullptr, nullptr);
  server->DeletePaint(view);
  view->Release();
  server->Release();
  DestroyWindow(window);
}

// A host may hold a view (as the view server hands it out: the list's reference and the host's)
// after the document has gone: the document's end stops the view's worker mid-pass before the
// pages go, and the host letting go of the view later touches nothing of the document.
TEST(ViewOfAGoneDocumentTest, AViewItsHostHoldsLetsGoOfTheDocumentWithIt) {
  kp::ui::null_host::Scope host;
  const HWND window = vexport::test::MakeTestWindow(400, 320);
  auto* doc = new PageDocument({"A"});
  for (int i = 0; i < 20; ++i) doc->Add("A", {i, i, 50 + i, 40 + i}, RGB(255, 0, 0));
  CPaintServer* server = doc->document->GetPaintServer();
  ASSERT_NE(server, nullptr);
  CPaint* view = server->AddPaintOnHWND(window, 0, nullptr);
  ASSERT_NE(view, nullptr);
  view->SetPage(doc->page);
  IOrvaneView2* face = view->GetViewInterface();
  server->Release();
  ASSERT_EQ(face->DrawDocument(nullptr, nullptr), S_OK);
  delete doc;
  EXPECT_EQ(face->Update(nullptr, nullptr), kNoDocumentOrPage) << "nothing left to draw";
  face->Release();
  DestroyWindow(window);
}

}  // namespace
