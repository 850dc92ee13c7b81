// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's view settings and colour application over real documents and their views on
// windows of the headless host: the redraw quality and text as curves reach every registered
// document's views, a view's mapper is found through its document, and a colour given to the
// selection shows on the window and goes as one undo step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kba/color_data.h"
#include "kba/engine_services.h"
#include "kba/orv_selection.h"
#include "kba/orv_undo.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/engine/view_services.h"
#include "kba/vector/render/tests/view_fixture.h"

namespace kelvo::test {
namespace {

class ViewServicesTest : public ViewTest {
 protected:
  void TearDown() override {
    for (IOrvView* view : other_views_) view->Release();
    if (other_server_) other_server_->Release();
    if (other_) other_->Release();
    ViewTest::TearDown();
  }
  // A second registered document with a view of its own.
  CPaint::XOrvView* ShowOther() {
    other_ = MakeDocument();
    if (!other_ || FAILED(other_->QueryInterface(IID_IOrvViewServer, reinterpret_cast<void**>(&other_server_)))) {
      return nullptr;
    }
    IOrvView* view = nullptr;
    EXPECT_EQ(other_server_->CreateView(&view, NewWindow(), 0), S_OK);
    if (!view) return nullptr;
    other_views_.push_back(view);
    EXPECT_EQ(view->SetCurrentPage(1), S_OK);
    return static_cast<CPaint::XOrvView*>(view);
  }
  static tagDEVICETYPE DeviceOf(CPaint::XOrvView* view) { return view->Owner()->GetDestDevice()->DeviceType(); }

  IOrvDocument* other_ = nullptr;
  IOrvViewServer* other_server_ = nullptr;
  std::vector<IOrvView*> other_views_;
};

TEST_F(ViewServicesTest, ANewRedrawQualityReachesEveryDocumentsViewsAndRedrawsThemOnce) {
  ASSERT_EQ(Boxes(20), 20);
  CPaint::XOrvView* first = Show();
  CPaint::XOrvView* second = Show();
  CPaint::XOrvView* other = ShowOther();
  ASSERT_TRUE(first && second && other);
  const std::vector<CPaint::XOrvView*> all = {first, second, other};
  EXPECT_EQ(DeviceOf(first).quality, 6u) << "a view starts with the engine's quality";
  for (CPaint::XOrvView* view : all) ASSERT_EQ(view->Synchronize(), S_OK);
  tcProcessCalls(0);
  const long passes = Events(kViewEventPassStarted);
  KvdSetRedrawQuality(3);
  EXPECT_EQ(KvdGetRedrawQuality(), 3u);
  for (CPaint::XOrvView* view : all) {
    EXPECT_EQ(DeviceOf(view).quality, 3u);
    ASSERT_EQ(view->Synchronize(), S_OK);
  }
  tcProcessCalls(0);
  EXPECT_EQ(Events(kViewEventPassStarted), passes + 2) << "this document's two views redraw";
  // The same quality again reaches no view: none is given it, none redraws.
  ASSERT_EQ(first->SetRedrawQuality(5), S_OK);
  KvdSetRedrawQuality(3);
  EXPECT_EQ(DeviceOf(first).quality, 5u);
  for (CPaint::XOrvView* view : all) ASSERT_EQ(view->Synchronize(), S_OK);
  tcProcessCalls(0);
  EXPECT_EQ(Events(kViewEventPassStarted), passes + 2);
}

TEST_F(ViewServicesTest, TextAsCurvesReachesEveryDocumentsViews) {
  CPaint::XOrvView* first = Show();
  CPaint::XOrvView* other = ShowOther();
  ASSERT_TRUE(first && other);
  struct Case {
    int argument;
    bool curves;
  };
  for (const Case c : {Case{1, true}, Case{0, false}, Case{-7, true}, Case{0, false}}) {
    KvdSetView_TextAsCurves(c.argument);
    for (CPaint::XOrvView* view : {first, other}) {
      EXPECT_EQ((DeviceOf(view).kind & kDeviceViewFlag) != 0, c.curves) << c.argument;
    }
  }
}

TEST_F(ViewServicesTest, AViewsMapperIsFoundThroughItsOwnDocumentOnly) {
  CPaint::XOrvView* view = Show();
  CPaint::XOrvView* other = ShowOther();
  ASSERT_TRUE(view && other);
  CMapper* own = view->Owner()->GetMapper();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(KvdGetCMapperFromView(document_, view), own);
  IUnknown* identity = nullptr;
  ASSERT_EQ(document_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  EXPECT_EQ(KvdGetCMapperFromView(identity, view), own) << "any interface of the document";
  identity->Release();
  struct Case {
    const char* name;
    IUnknown* document;
    IOrvView* view;
  };
  const Case cases[] = {
      {"no document", nullptr, view},
      {"no view", document_, nullptr},
      {"another document's view", document_, other},
      {"a document without views", KvdGetTransportDocumentNR(), view},
  };
  for (const Case& c : cases) EXPECT_EQ(KvdGetCMapperFromView(c.document, c.view), nullptr) << c.name;
}

// Three rectangles of the first fill in a row on the page, seen by a view of it.
class ApplyColorTest : public ViewServicesTest {
 protected:
  void SetUp() override {
    ViewServicesTest::SetUp();
    scene_ = Scene();
    for (int i = 0; i < 3; ++i) {
      const LONG left = scene_.left + 40000 * i;
      ASSERT_TRUE(Insert(document_, Box(document_, {left, scene_.top, left + 30000, scene_.top + 30000}, fills_[0])));
    }
    view_ = Show();
    ASSERT_NE(view_, nullptr);
    ASSERT_EQ(document_->GetSelection(&selection_), S_OK);
    IOrvUndoManager* undo = nullptr;
    ASSERT_EQ(document_->GetUndoManager(&undo), S_OK);
    undo_ = dynamic_cast<CUndoManager*>(undo);
    undo->Release();
    ASSERT_NE(undo_, nullptr);
  }
  void TearDown() override {
    if (selection_) selection_->Release();
    ViewServicesTest::TearDown();
  }
  std::vector<tagOBJECTDATA> Objects() {
    std::vector<tagOBJECTDATA> objects;
    IOrvObjectEnum* walk = nullptr;
    if (document_->CreateObjectEnum(1, 0, &walk) != S_OK) return objects;
    tagOBJECTDATA object{};
    while (walk->Next(&object) == S_OK) objects.push_back(object);
    walk->Release();
    return objects;
  }
  // The window once the view has drawn what it was asked to.
  std::string Settled(const std::string& name) {
    EXPECT_EQ(view_->Synchronize(), S_OK);
    tcProcessCalls(0);
    kp::ui::null_host::PumpMessages();
    return Photograph(view_, name);
  }
  // The colour on the window at a point of the page.
  std::string At(const std::string& png, LONG x, LONG y) {
    POINT p{x, y};
    view_->Owner()->GetMapper()->DBtoVW(&p);
    return PixelAt(png, p.x, p.y).substr(0, 6);
  }
  // The colour at the middle of rectangle i, and of the paper below it.
  std::string Middle(const std::string& png, int i) { return At(png, scene_.left + 40000 * i + 15000, scene_.top + 15000); }
  std::string Paper(const std::string& png) { return At(png, scene_.left + 15000, scene_.top + 45000); }

  RECT scene_{};
  CPaint::XOrvView* view_ = nullptr;
  IOrvSelection* selection_ = nullptr;
  CUndoManager* undo_ = nullptr;
};

TEST_F(ApplyColorTest, AColourReachesTheSelectedObjectsOnTheWindowAsOneUndoStep) {
  const std::string before = Settled("before");
  const std::string red = Middle(before, 0), paper = Paper(before);
  ASSERT_NE(red, paper);
  const std::vector<tagOBJECTDATA> objects = Objects();
  ASSERT_EQ(objects.size(), 3u);
  ASSERT_EQ(selection_->Select(&objects[0]), S_OK);
  ASSERT_EQ(selection_->Select(&objects[2]), S_OK);
  const size_t steps = undo_->StepCount();
  const tagCOLORDATALITE blue{0, RGB(30, 60, 200), 0};
  EXPECT_EQ(KvdApplyColor(document_, &blue, kKvdColorToFill), S_OK);
  EXPECT_EQ(undo_->StepCount(), steps + 1);
  const std::string after = Settled("after");
  EXPECT_EQ(Middle(after, 0), Middle(after, 2));
  EXPECT_NE(Middle(after, 0), red);
  EXPECT_EQ(Middle(after, 1), red) << "an object left out of the selection keeps its colour";
  EXPECT_EQ(Middle(after, 0), "1E3CC8");
  // The step takes the colour back from both.
  ASSERT_EQ(undo_->Undo(), S_OK);
  view_->DrawDocument(nullptr);
  EXPECT_EQ(Difference(Settled("undone"), before), 0);
}

TEST_F(ApplyColorTest, NoColourTakesTheTargetAwayAndAnEmptySelectionChangesNothing) {
  const std::string before = Settled("before");
  const std::string red = Middle(before, 1), paper = Paper(before);
  const size_t steps = undo_->StepCount();
  // Nothing selected: 0, no step, the window as it was.
  EXPECT_EQ(KvdApplyColor(document_, nullptr, kKvdColorToFill), S_OK);
  EXPECT_EQ(undo_->StepCount(), steps);
  EXPECT_EQ(Difference(Settled("unchanged"), before), 0);
  EXPECT_EQ(KvdApplyColor(nullptr, nullptr, kKvdColorToFill), E_INVALIDARG);
  // Without a colour the selected rectangle loses its fill: the paper shows through it.
  const std::vector<tagOBJECTDATA> objects = Objects();
  ASSERT_EQ(selection_->Select(&objects[1]), S_OK);
  EXPECT_EQ(KvdApplyColor(document_, nullptr, kKvdColorToFill), S_OK);
  EXPECT_EQ(undo_->StepCount(), steps + 1);
  const std::string after = Settled("after");
  EXPECT_EQ(Middle(after, 1), paper);
  EXPECT_EQ(Middle(after, 0), red);
  EXPECT_EQ(Middle(after, 2), red);
}

}  // namespace
}  // namespace kelvo::test
