// SPDX-License-Identifier: GPL-3.0-or-later
// The panorama wizard's picture on the headless host: the size of its content for cells, the
// result and both (the partial result of a run followed by the photos still to merge), small
// content centred without scroll bars, one bar bringing the other, scrolling by line, page and
// wheel along the layout, the zoomed-in result rendered once under a status line, and the
// pixels drawn for cells, frames, the result and the info box.
#include "klu/wizards/panorama_wizard/panorama_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kba/kim.h"
#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/tests/control_pixels.h"
#include "klu/wizards/panorama/cylindrical_projection.h"
#include "klu/wizards/panorama_wizard/info_box.h"
#include "klu/wizards/panorama_wizard/tests/panorama_view_fixture.h"
#include "platform/gdi/draw.h"
#include "platform/ui/message_log.h"
#include "platform/ui/scroll.h"
#include "platform/ui/sysmetrics.h"

namespace {

using namespace panorama_view_test;

// Records what each paint showed.
class RecordingView : public CPanoramaDlgObject {
 public:
  // The flags and status text in force at each WM_PAINT, oldest first. A test clears the list when
  // only the paints that follow matter.
  std::vector<std::pair<int, std::wstring>> paints;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Noted before the base class handles the message, so the pair is the state this paint starts
    // from.
    if (message == WM_PAINT) paints.emplace_back(displayFlags, GetStatusText());
    return CPanoramaDlgObject::WindowProc(message, wParam, lParam);
  }
};

using PanoramaViewTest = PanoramaViewFixture<RecordingView>;

// One row of the size table: the view's flags and layout, the result's size and scale, and last
// the expected content size.
struct ContentCase {
  const char* name;
  int flags, images, rows, first, resultW, resultH;
  float scale;
  int width, height;
};

// Cells of 100 x 80, margin 20, gap 10, labels of 20 + 5.
TEST_F(PanoramaViewTest, ContentSizeFollowsWhatIsShown) {
  // The sizes are written as sums to show their parts. Three cells in a row are margin 20, cells
  // 300, two gaps 20 and margin 20, so 360. At half scale 301 x 121 becomes 150 x 60, the halves
  // dropped. With the first cell at 0 the 500 x 100 result adds nothing. With it at 2 of 4 photos,
  // two cells and their gaps add 220 to the result's 250, and the taller of 90 and 80 sets the
  // height.
  const ContentCase cases[] = {
      {"three cells in a row", 0x01, 3, 1, 0, 0, 0, 1.0f, 20 + 300 + 20 + 20, 40 + 80},
      {"three cells in a column", 0x01, 3, 3, 0, 0, 0, 1.0f, 140, 40 + 20 + 240},
      {"labelled cells in a row", 0x21, 3, 1, 0, 0, 0, 1.0f, 360, 40 + 25 + 80},
      {"result only at half scale", 0x02, 3, 1, 0, 301, 121, 0.5f, 40 + 150, 60 + 40},
      {"result and cells before a run", 0x03, 3, 1, 0, 500, 100, 1.0f, 360, 120},
      {"partial result and two cells", 0x03, 4, 1, 2, 250, 90, 1.0f, 40 + 220 + 250, 90 + 40},
      {"partial result above a column", 0x03, 4, 4, 2, 100, 200, 1.0f, 40 + 0 + 100, 200 + 40 + 2 * 90},
      {"status only", 0x04, 3, 1, 0, 500, 100, 1.0f, 0, 0},
  };
  for (const ContentCase& c : cases) {
    CPanoramaData project;
    for (int i = 0; i < c.images; ++i) project.AddImage(L"a.jpg");
    project.cellWidth = 100, project.cellHeight = 80;
    project.resultWidth = c.resultW, project.resultHeight = c.resultH, project.viewScale = c.scale;
    // No window is created here: the sizes have to come from the project and the view's fields
    // alone.
    CPanoramaDlgObject view;
    view.project = &project;
    view.displayFlags = c.flags, view.rowCount = c.rows, view.firstCell = c.first;
    EXPECT_EQ(c.width, view.GetContentWidth()) << c.name;
    EXPECT_EQ(c.height, view.GetContentHeight()) << c.name;
  }
}

TEST_F(PanoramaViewTest, SmallContentIsCentredWithoutScrollBars) {
  AddPhotos(2, 100, 75);
  ASSERT_TRUE(view_.Create(&parent_, placeholder_, nullptr));
  RECT window{};
  GetWindowRect(view_.m_hWnd, &window);
  // A RECT is two adjoining points, so a count of 2 moves both corners from screen to owner
  // coordinates, where the placeholder's position can be checked.
  MapWindowPoints(nullptr, owner_, reinterpret_cast<POINT*>(&window), 2);
  EXPECT_EQ(10, window.left);
  EXPECT_EQ(10, window.top);
  EXPECT_TRUE((GetWindowLongW(view_.m_hWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0);
  view_.UpdateScrollBars();
  EXPECT_FALSE(Shows(WS_HSCROLL));
  EXPECT_FALSE(Shows(WS_VSCROLL));
  EXPECT_FALSE(view_.NeedsScrolling());
  // Two cells of 100 with a gap of 10 between margins of 20 make 240; half of the width left over
  // is the offset on each side.
  const int contentW = 20 + 2 * 100 + 10 + 20;
  EXPECT_EQ((view_.pageWidth - contentW) / 2, view_.GetCenterOffsetX());
  EXPECT_EQ((view_.pageHeight - 140) / 2, view_.GetCenterOffsetY());
  EXPECT_GT(view_.labelHeight, 5);  // the dialog font's blank and 5
}

// Content a little wider than the view and a little lower than it: the horizontal bar takes
// height, which brings the vertical bar; and a vertical bar takes width, bringing the other.
TEST_F(PanoramaViewTest, OneScrollBarCanBringTheOther) {
  // No photo is added before Create; the single one below keeps the sums simple, its content being
  // the cell plus 40 each way.
  ASSERT_TRUE(view_.Create(&parent_, placeholder_, nullptr));
  const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
  // The view's size is the whole area without bars, while the page is what remains beside them;
  // the checks in the loop rely on that difference.
  const int w = view_.viewWidth, h = view_.viewHeight;
  project_.AddImage(L"a.jpg");
  view_.displayFlags = kPanoramaShowCells;
  // The cases straddle the point where a bar appears. Content is the cell plus 40, yet a bar is
  // expected only once the cell plus 20 outgrows the page. In "wide only" the cell plus 20 is 5
  // short of the height left above the horizontal bar, in "wide brings vertical" it is 5 over, and
  // the tall pair does the same for the width.
  struct Case {
    const char* name;
    int cellW, cellH;
    bool horizontal, vertical;
  } cases[] = {
      {"fits", w - 30, h - 30, false, false},
      {"wide only", w + 10, h - 20 - cy - 5, true, false},
      {"wide brings vertical", w + 10, h - 20 - cy + 5, true, true},
      {"tall brings horizontal", w - 20 - cx + 5, h + 10, true, true},
      {"tall only", w - 20 - cx - 5, h + 10, false, true},
  };
  for (const Case& c : cases) {
    // The same view runs through all the cases, so UpdateScrollBars must also take away bars that
    // an earlier case brought.
    project_.cellWidth = c.cellW, project_.cellHeight = c.cellH;
    view_.UpdateScrollBars();
    EXPECT_EQ(c.horizontal, Shows(WS_HSCROLL)) << c.name;
    EXPECT_EQ(c.vertical, Shows(WS_VSCROLL)) << c.name;
    // Each bar costs the other direction: the vertical one narrows the page by cx, the horizontal
    // one lowers it by cy.
    EXPECT_EQ(w - (c.vertical ? cx : 0), view_.pageWidth) << c.name;
    EXPECT_EQ(h - (c.horizontal ? cy : 0), view_.pageHeight) << c.name;
    if (c.horizontal) {
      // GetScrollInfo needs the structure's size and the mask of wanted fields filled in before
      // the call.
      SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
      ASSERT_TRUE(GetScrollInfo(view_.m_hWnd, SB_HORZ, &info));
      // The range ends at the content width itself, and the thumb stands for one page of it.
      EXPECT_EQ(view_.GetContentWidth(), info.nMax) << c.name;
      EXPECT_EQ(static_cast<UINT>(view_.pageWidth), info.nPage) << c.name;
    }
  }
}

TEST_F(PanoramaViewTest, ScrollsByCellPageThumbAndWheelAlongTheLayout) {
  AddPhotos(8, 100, 75);
  // Eight cells of 150 with seven gaps and both margins are 1310 wide, which leaves room for a
  // line and a page step before the end stops them.
  project_.cellWidth = 150, project_.cellHeight = 150;
  ASSERT_TRUE(view_.Create(&parent_, placeholder_, nullptr));
  view_.UpdateScrollBars();
  ASSERT_TRUE(Shows(WS_HSCROLL));
  // The furthest offset, where the content's right edge meets the page's.
  const int end = view_.GetContentWidth() - view_.pageWidth;
  SendMessageW(view_.m_hWnd, WM_HSCROLL, SB_LINEDOWN, 0);
  // One line is one cell and its gap, 150 + 10.
  EXPECT_EQ(160, view_.scrollX);
  SendMessageW(view_.m_hWnd, WM_HSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(160 + view_.pageWidth, view_.scrollX);
  // Offsets outside the range are brought back to its ends, here and at -50 below.
  view_.ScrollToX(100000);
  EXPECT_EQ(end, view_.scrollX);
  SendMessageW(view_.m_hWnd, WM_HSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(end - 160, view_.scrollX);
  view_.ScrollToX(-50);
  EXPECT_EQ(0, view_.scrollX);
  // The wheel's turn is the signed high word of wParam. The cast to WORD turns -120 into 65416,
  // which reads back as -120 there.
  SendMessageW(view_.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(view_.pageWidth / 10, view_.scrollX);  // towards the user: forward
  EXPECT_EQ(0, view_.scrollY);
  SendMessageW(view_.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(0, view_.scrollX);

  // Layout 2 puts each photo in its own row. SetLayout has to refresh the bars itself, as the test
  // does not call UpdateScrollBars, and from here on the wheel must move the vertical offset.
  view_.SetLayout(2);
  EXPECT_EQ(8, view_.rowCount);
  ASSERT_TRUE(Shows(WS_VSCROLL));
  EXPECT_FALSE(Shows(WS_HSCROLL));
  SendMessageW(view_.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(view_.pageHeight / 10, view_.scrollY);
  EXPECT_EQ(0, view_.scrollX);
  SendMessageW(view_.m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
  // The line step adds to the wheel's tenth of a page: 150 + 10 down the column too.
  EXPECT_EQ(view_.pageHeight / 10 + 160, view_.scrollY);
}

// A laid-out single photo whose working copy is twice its preview, stitched at scale 1.
void MakeResult(CPanoramaData* project) {
  project->focal35 = 35;
  project->previewScale = 0.25f, project->workScale = 0.5f;
  project->AddImage(L"photo.tif");
  sPanoramaImage& image = project->images[0];
  image.hPreview = Filled(60, 40, 10, 120, 230);
  image.hWork = Filled(120, 80, 10, 120, 230);
  image.previewWidth = 60, image.previewHeight = 40, image.workWidth = 120, image.workHeight = 80;
  // The projected copy comes first, since the result below takes its size from it.
  image.hProjected = ProjectImage(image.hPreview, 35, 0, 0);
  // The middle of the 60 x 40 preview, (30, 20), goes through the same focal length and angles as
  // the copy, so the stored centre belongs to that copy.
  const ProjectedPoint centre = ProjectPoint(60, 40, 30, 20, 35, 0, 0);
  image.centerX = centre.x, image.centerY = centre.y;
  project->UpdateImagesPerRow();
  // A 24-bit image that only needs the right size: the test that uses it looks at scales, handles
  // and status paints, not at these pixels.
  project->SetResult(KIMCreateImage(KIMWidth(image.hProjected), KIMHeight(image.hProjected), 24));
  project->cellWidth = project->cellHeight = 60;
  project->viewScale = 1.0f;
}

TEST_F(PanoramaViewTest, ZoomingInRendersTheWorkingResultOnceUnderAStatusLine) {
  MakeResult(&project_);
  ASSERT_TRUE(view_.Create(&parent_, placeholder_, nullptr));
  view_.displayFlags = kPanoramaShowResult;
  view_.ZoomOut();
  EXPECT_EQ(0, project_.hResultWork);  // zooming out never renders
  view_.ZoomToActualSize();            // the working copies are larger: scale 2
  ASSERT_GT(project_.viewScale, 1.0f);
  // The handle is kept to show later that a second zoom uses the same image again.
  const HIMAGE work = project_.hResultWork;
  ASSERT_NE(0, work);
  EXPECT_EQ(0, project_.resultDirty);
  // The status flag is in force only during the rendering; afterwards the view shows the result
  // again, so the recorded paints are the one trace of it.
  EXPECT_EQ(kPanoramaShowResult, view_.displayFlags);
  bool statusShown = false;
  for (const auto& [flags, text] : view_.paints) {
    statusShown = statusShown || (flags == kPanoramaShowStatus && text == LoadText(kRenderingPreviewText));
  }
  EXPECT_TRUE(statusShown);
  // Drops the paints of the first rendering, so a status paint found below could only come from a
  // second one.
  view_.paints.clear();
  view_.ZoomIn();
  EXPECT_EQ(work, project_.hResultWork);  // kept until the project marks it stale
  for (const auto& paint : view_.paints) EXPECT_NE(kPanoramaShowStatus, paint.first);
}

TEST_F(PanoramaViewTest, PaintsFramedCellsCentredAndTheResultBeforeTheRemainingCells) {
  AddPhotos(3, 100, 50);
  project_.cellWidth = 100, project_.cellHeight = 100;
  project_.UpdateViewScale();
  ASSERT_TRUE(view_.Create(&parent_, placeholder_, nullptr));
  view_.displayFlags = kPanoramaShowCells | kPanoramaShowFrames;
  view_.UpdateScrollBars();
  // The first cell's top left corner: the centring offset plus the margin of 20.
  const int x0 = view_.GetCenterOffsetX() + 20, y0 = view_.GetCenterOffsetY() + 20;
  const RECT all{0, 0, view_.pageWidth, view_.pageHeight};
  std::vector<COLORREF> pixels = control_pixels::PrintedPixels(view_.m_hWnd, all);
  // The pixels lie row by row, pageWidth to a row, which matches the rectangle asked for. The
  // lambda refers to the vector, so it also reads the second picture stored there later; pageWidth
  // must not change in between.
  const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * view_.pageWidth + x]; };
  EXPECT_EQ(RGB(200, 0, 0), at(x0 + 50, y0 + 50));   // the first preview, centred in its cell
  // A 100 x 50 preview centred in a cell of 100 x 100 covers rows 25 to 74, so row 10 is still
  // background.
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), at(x0 + 50, y0 + 10));
  EXPECT_EQ(RGB(128, 128, 128), at(x0 - 1, y0 + 10));  // the frame one pixel outside
  EXPECT_EQ(RGB(201, 0, 0), at(x0 + 160, y0 + 50));  // the second cell after the gap
  // The first cell ends at 100 and the second starts at 110, so 105 falls in the gap and 160 above
  // is the second cell's middle.
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), at(x0 + 105, y0 + 50));

  // Two photos merged: the partial result, then the third photo as a cell.
  project_.SetResult(Filled(150, 100, 255, 0, 0));
  // Cells start at the third photo, as the first two are now in the result.
  view_.firstCell = 2;
  view_.displayFlags = kPanoramaShowCells | kPanoramaShowResult;
  view_.UpdateScrollBars();
  // The content is a different width now, so the offsets are read again.
  const int rx = view_.GetCenterOffsetX() + 20, ry = view_.GetCenterOffsetY() + 20;
  pixels = control_pixels::PrintedPixels(view_.m_hWnd, all);
  // Filled takes blue first, so its 255, 0, 0 is seen as RGB(0, 0, 255).
  EXPECT_EQ(RGB(0, 0, 255), at(rx + 75, ry + 50));
  // Past the result's 150 and the gap of 10, 50 more is the middle of the third photo's cell.
  EXPECT_EQ(RGB(202, 0, 0), at(rx + 150 + 10 + 50, ry + 50));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), at(rx + 150 + 10 + 150, ry + 50));  // nothing more
}

TEST_F(PanoramaViewTest, StatusTextIsCutAt255Characters) {
  const std::wstring longText(300, L'x');
  view_.SetStatusText(longText.c_str());
  EXPECT_EQ(std::wstring(255, L'x'), view_.GetStatusText());
}

TEST_F(PanoramaViewTest, InfoBoxCoversThePlaceholderWithOneCentredLine) {
  CDlgInfoBox box;
  const std::wstring longText(300, L'y');
  ASSERT_TRUE(box.Create(&parent_, placeholder_, longText.c_str()));
  EXPECT_EQ(std::wstring(255, L'y'), box.GetText());
  box.DestroyWindow();
  // The same object is created a second time, so DestroyWindow must leave it fit for use again.
  ASSERT_TRUE(box.Create(&parent_, placeholder_, L"Loading"));
  RECT client{};
  GetClientRect(box.m_hWnd, &client);
  EXPECT_EQ(400, client.right);  // the placeholder's client area less the sunken edge
  const std::vector<COLORREF> pixels = control_pixels::PrintedPixels(box.m_hWnd, client);
  // The bounds start inside out, so the first inked pixel sets all four.
  int inkLeft = client.right, inkRight = -1, inkTop = client.bottom, inkBottom = -1;
  for (int y = 0; y < client.bottom; ++y) {
    for (int x = 0; x < client.right; ++x) {
      // Whatever is not the window colour counts as ink, smoothed glyph edges included.
      if (pixels[static_cast<size_t>(y) * client.right + x] == GetSysColor(COLOR_WINDOW)) continue;
      inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
      inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y);
    }
  }
  // With no ink the bounds stay inside out and the test stops here, before their middles mean
  // anything.
  ASSERT_GE(inkRight, inkLeft);
  EXPECT_NEAR(client.right / 2.0, (inkLeft + inkRight) / 2.0, 3.0);
  // The ink of "Loading" need not sit in the middle of its text line, hence the allowance of a few
  // pixels.
  EXPECT_NEAR(client.bottom / 2.0, (inkTop + inkBottom) / 2.0, 4.0);
  box.DestroyWindow();
}

}  // namespace
