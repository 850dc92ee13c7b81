// SPDX-License-Identifier: GPL-3.0-or-later
// The image placement page in the print publisher wizard on the headless host, over the photos
// placed by the automatic placement into a grid of two frames a page: the place button's walk
// over frames and pages, a photo dragged from the thumbnail list onto a frame by scripted mouse
// input, the fit and orientation choices placing the selected frame's photo again, deleting a
// page after the question, Finish saving the publication to the output path of a run, the
// preview fitting the whole sheet, and the frames drawn over it.
#include "klu/publish/publisher/image_placement_page.h"

#include "kba/orv_view.h"
#include "kba/thread_calls.h"
#include "klu/editor/tests/message_box_answer.h"
#include "klu/publish/publisher/auto_placement.h"
#include "klu/publish/publisher/auto_placement_page.h"
#include "klu/publish/publisher/tests/placement_pages_fixture.h"
#include "klu/publish/publisher/tests/window_colours.h"
#include "platform/ui/combobox.h"
#include "platform/ui/list_view.h"

namespace {

// Drives the real wizard to the placement page and checks three things against each other: the
// model's placed photos, the page's controls and the pixels of its preview. GoToPlacement fixes a
// grid of two frames a page, so the three photos need two pages and the fourth frame stays empty.
// Frames are numbered from 0 through the whole publication (0 and 1 on the first page, 2 and 3 on
// the second), while shown pages count from 1. The helpers either send the page the command a
// control would send, or return screen points for scripted mouse input. The steps of a test run
// inside the callback given to Run and build on one another.
class ImagePlacementPageTest : public PlacementPagesTest {
 protected:
  // Through the photos-with-texts pages, with a grid of two frames a page, placing the three
  // photos (or none) on the automatic placement page.
  static CPublishImagePlace* GoToPlacement(CPublishWizard& wizard, int method) {
    // The grid is set only after the first Next and before the walk to the automatic placement
    // page, as the number of pages made later follows from its two frames a page.
    wizard.PressButton(PSBTN_NEXT);
    ImageTextSettings grid = wizard.m_imageText;
    grid.columns = 2;
    grid.rows = 1;
    wizard.SetTextLayoutSettings(grid);
    // The page count bounds the walk: if a page refuses Next or the automatic page isn't reached,
    // the loop still ends and the cast below yields null, which callers must check for.
    for (int pages = wizard.GetPageCount(); pages > 0 && wizard.GetActivePage() != wizard.GetSlotPage(kAutoPlaceSlot);
         --pages) {
      wizard.PressButton(PSBTN_NEXT);
    }
    auto* automatic = dynamic_cast<CPublishAutoPlace*>(wizard.GetActivePage());
    if (automatic == nullptr) return nullptr;
    // BM_SETCHECK doesn't clear the other radio buttons of a group, so all three are written, one
    // checked and two unchecked. Otherwise the page's default could stay checked beside the chosen
    // method.
    for (int i = 0; i < 3; ++i) {
      ::SendDlgItemMessageW(automatic->m_hWnd, CPublishAutoPlace::kMethodIds[i], BM_SETCHECK,
                            i == method ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    wizard.PressButton(PSBTN_NEXT);
    return dynamic_cast<CPublishImagePlace*>(wizard.GetActivePage());
  }
  static void Press(CPublishImagePlace& page, int id) {
    // The command goes straight to the page and is handled before this returns. It also arrives
    // when the button is disabled, so a test that cares about enabling has to ask Enabled itself.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(page.GetDlgItem(id)->m_hWnd));
  }
  static void Choose(CPublishImagePlace& page, int id, int index) {
    ::SendDlgItemMessageW(page.m_hWnd, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // CB_SETCURSEL changes the selection without notifying the parent, so the page would not learn
    // of the choice without this message.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(page.GetDlgItem(id)->m_hWnd));
  }
  static void SelectItem(CPublishImagePlace& page, int item) {
    page.List().SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  // Gives -1 when no item is selected.
  static int SelectedItem(CPublishImagePlace& page) { return page.List().GetNextItem(-1, LVNI_SELECTED); }
  static bool Enabled(CPublishImagePlace& page, int id) { return ::IsWindowEnabled(page.GetDlgItem(id)->m_hWnd); }
  static std::wstring PageText(CPublishImagePlace& page) {
    wchar_t text[64] = {};
    ::GetDlgItemTextW(page.m_hWnd, CPublishImagePlace::kPageTextId, text, 64);
    return text;
  }
  // The middle of a list item or of a frame of the shown page, on the screen.
  static POINT ItemPoint(CPublishImagePlace& page, int item) {
    RECT r{};
    // LVM_GETITEMRECT reads the wanted kind of rectangle from the left member before it fills the
    // structure, so this must be set before the message is sent.
    r.left = LVIR_BOUNDS;
    page.List().SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(page.List().m_hWnd, &p);
    return p;
  }
  static POINT FramePoint(CPublishWizard& wizard, CPublishImagePlace& page, int frame) {
    RECT b{};
    // ASSERT_EQ can't be used in a function that returns a value. On failure the test is marked
    // failed and the point falls back to the middle of whatever the rectangle holds, at first all
    // zeros.
    EXPECT_EQ(wizard.GetDocument().GetFrameBounds(page.View(), frame, &b), 1);
    POINT p{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    ::ClientToScreen(page.Preview().m_hWnd, &p);
    return p;
  }
};

TEST_F(ImagePlacementPageTest, AResizedWizardGrowsThePreviewAndTheListAndKeepsTheButtonsOnTheLowerEdge) {
  Run(kImageWithText, nullptr, [&](CPublishWizard& wizard) {
    CPublishImagePlace* page = GoToPlacement(wizard, kPlaceAsTheyAre);
    ASSERT_NE(page, nullptr);
    const HWND sheet = wizard.m_hWnd;
    const HWND list = ::GetDlgItem(page->m_hWnd, CPublishImagePlace::kListId);
    const HWND place = ::GetDlgItem(page->m_hWnd, CPublishImagePlace::kPlaceId);
    const HWND fit = ::GetDlgItem(page->m_hWnd, CPublishImagePlace::kFitId);
    // Same order as the parts below, since the loop pairs the two arrays by index.
    const RECT before[] = {RectInWizard(sheet, page->Preview().m_hWnd), RectInWizard(sheet, list),
                           RectInWizard(sheet, place), RectInWizard(sheet, fit)};
    GrowWizard(sheet, 200, 100);
    const struct {
      const char* part;
      RECT after;
      // Expected movement of each edge for a wizard 200 wider and 100 higher. Equal top and bottom
      // values mean a control that moves without changing its height, as the buttons do; 0 and 100
      // mean one that stretches, as the list does.
      int dLeft, dTop, dRight, dBottom;
    } parts[] = {
        {"preview", RectInWizard(sheet, page->Preview().m_hWnd), 0, 0, 200, 100},
        {"list", RectInWizard(sheet, list), 0, 0, 0, 100},
        {"place", RectInWizard(sheet, place), 0, 100, 0, 100},
        {"fit", RectInWizard(sheet, fit), 0, 100, 0, 100},
    };
    for (size_t i = 0; i < std::size(parts); ++i) {
      SCOPED_TRACE(parts[i].part);
      EXPECT_EQ(parts[i].after.left - before[i].left, parts[i].dLeft);
      EXPECT_EQ(parts[i].after.top - before[i].top, parts[i].dTop);
      EXPECT_EQ(parts[i].after.right - before[i].right, parts[i].dRight);
      EXPECT_EQ(parts[i].after.bottom - before[i].bottom, parts[i].dBottom);
    }
  });
}

// The publication's sheet fits the preview on the first page, once the wizard grew, and on the
// next page.
TEST_F(ImagePlacementPageTest, ThePreviewFitsTheWholeSheetOnEachPageAndWhenTheWizardGrows) {
  Run(kImageWithText, nullptr, [&](CPublishWizard& wizard) {
    CPublishImagePlace* page = GoToPlacement(wizard, kPlaceAsTheyAre);
    ASSERT_NE(page, nullptr);
    // Fetched once and used for all three checks, so growing the wizard and turning the page must
    // both refit the same document.
    IOrvDocument* output = wizard.GetDocument().GetOutputDocument();
    ExpectSheetFitted(output, page->Preview().m_hWnd);
    GrowWizard(wizard.m_hWnd, 300, 200);
    ExpectSheetFitted(output, page->Preview().m_hWnd);
    Press(*page, CPublishImagePlace::kNextId);
    ASSERT_EQ(PageText(*page), L"Page 2 of 2");
    ExpectSheetFitted(output, page->Preview().m_hWnd);
  });
}

// The frames drawn over the page's preview, read back from its pixels: empty frames hatched in
// grey, the selected one outlined in red, the outline following the selection.
TEST_F(ImagePlacementPageTest, ThePreviewHatchesTheEmptyFramesAndOutlinesTheSelectedOneInRed) {
  Run(kImageWithText, nullptr, [&](CPublishWizard& wizard) {
    CPublishImagePlace* page = GoToPlacement(wizard, kPlaceNothing);
    ASSERT_NE(page, nullptr);
    // The view is synchronized and pending calls are processed before the pixels are read, so that
    // they show the state after the last change. The bounds are asked for again on each call too.
    const auto inside = [&](int frame) {
      EXPECT_EQ(page->View()->Synchronize(), S_OK);
      tcProcessCalls(0);
      RECT bounds{};
      EXPECT_EQ(wizard.GetDocument().GetFrameBounds(page->View(), frame, &bounds), 1);
      return ColoursIn(page->Preview().m_hWnd, bounds, root_ / "placement.png");
    };
    // Placing nothing leaves the first frame selected, so frame 0 should carry hatch and outline
    // and frame 1 the hatch alone. Both are read before the click moves the selection.
    const auto selected = inside(0), other = inside(1);
    EXPECT_GT(PixelsOf(selected, "#808080"), 200) << "the selected empty frame's hatch";
    EXPECT_GT(PixelsOf(selected, "#FF0000"), 100) << "the selection's outline";
    EXPECT_GT(PixelsOf(other, "#808080"), 200) << "the other empty frame's hatch";
    EXPECT_EQ(PixelsOf(other, "#FF0000"), 0);
    host::Click(FramePoint(wizard, *page, 1));
    ASSERT_EQ(page->Preview().GetSelectedFrame(), 1);
    EXPECT_EQ(PixelsOf(inside(0), "#FF0000"), 0) << "the outline left the first frame";
    EXPECT_GT(PixelsOf(inside(1), "#FF0000"), 100);
  });
}

TEST_F(ImagePlacementPageTest, ThePlaceButtonWalksTheFramesAndAddsAPageAfterTheLastOne) {
  Run(kImageWithText, nullptr, [&](CPublishWizard& wizard) {
    CPublishImagePlace* page = GoToPlacement(wizard, kPlaceAsTheyAre);
    ASSERT_NE(page, nullptr);
    CPublishDocument& model = wizard.GetDocument();
    // Three photos at two a page: photos 0 and 1 fill page 1, photo 2 takes frame 2, and frame 3
    // is empty.
    ASSERT_EQ(model.GetOutputPageCount(), 2);
    EXPECT_EQ(PageText(*page), L"Page 1 of 2");
    EXPECT_EQ(page->Preview().GetSelectedFrame(), -1);
    EXPECT_EQ(SelectedItem(*page), 0);
    EXPECT_FALSE(Enabled(*page, CPublishImagePlace::kPlaceId)) << "no frame selected";
    EXPECT_FALSE(Enabled(*page, CPublishImagePlace::kPreviousId));
    EXPECT_TRUE(Enabled(*page, CPublishImagePlace::kNextId));
    // The last frame of a page that is not the last: on to the next page.
    page->Preview().SelectFrame(1);
    // The frame was selected in code and not by a click, so the buttons are brought up to date
    // explicitly.
    page->UpdateButtons();
    SelectItem(*page, 2);
    Press(*page, CPublishImagePlace::kPlaceId);
    // Starts at -1 because 0 is a valid value, that of the first photo; a call that leaves it
    // untouched would otherwise look like a result.
    int64_t value = -1;
    ASSERT_EQ(model.GetPlacedImage(1, nullptr, nullptr, &value), 1);
    // Photo 2 has replaced photo 1, which the automatic placement had put here; an occupied frame
    // is overwritten. The photo also stays in frame 2, so one photo may be placed more than once.
    EXPECT_EQ(value, 2);
    EXPECT_EQ(page->ShownPage(), 2);
    EXPECT_EQ(model.GetOutputPageCount(), 2);
    EXPECT_EQ(page->Preview().GetSelectedFrame(), 2);
    EXPECT_EQ(SelectedItem(*page), 2) << "the last photo stays selected";
    EXPECT_EQ(PageText(*page), L"Page 2 of 2");
    // The last frame of the last page: a new page, shown.
    page->Preview().SelectFrame(3);
    Press(*page, CPublishImagePlace::kPlaceId);
    EXPECT_EQ(model.GetPlacedImage(3, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(model.GetOutputPageCount(), 3);
    EXPECT_EQ(page->ShownPage(), 3);
    // Two pages of two frames come before it, so the new page's first frame is number 4. The
    // model's highlighted frame has to follow the preview's selection.
    EXPECT_EQ(page->Preview().GetSelectedFrame(), 4);
    EXPECT_EQ(model.GetHighlightedFrame(), 4);
    // Removing takes the photo out again.
    page->Preview().SelectFrame(1);
    Press(*page, CPublishImagePlace::kRemoveId);
    EXPECT_EQ(model.GetPlacedImage(1, nullptr, nullptr, nullptr), 0);
  });
}

TEST_F(ImagePlacementPageTest, APhotoDraggedOffTheListDropsIntoTheFrameUnderTheMouse) {
  Run(kImageWithText, nullptr, [&](CPublishWizard& wizard) {
    CPublishImagePlace* page = GoToPlacement(wizard, kPlaceNothing);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Preview().GetSelectedFrame(), 0) << "not placing selects the first frame";
    CPublishDocument& model = wizard.GetDocument();
    // The drag needs this order: press on the thumbnail, then move off it with the button held.
    // The first move starts the drag over frame 0, the second carries it on, and only the frame
    // under the release gets the photo.
    host::MouseDown(ItemPoint(*page, 2));
    host::MoveMouse(FramePoint(wizard, *page, 0));
    EXPECT_TRUE(page->Preview().IsDragging()) << "the thumbnail was left with the button held";
    host::MoveMouse(FramePoint(wizard, *page, 1));
    host::MouseUp(FramePoint(wizard, *page, 1));
    int64_t value = -1;
    ASSERT_EQ(model.GetPlacedImage(1, nullptr, nullptr, &value), 1);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(model.GetPlacedImage(0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(page->Preview().GetSelectedFrame(), 1);
    // Unlike the place button, a drop into the last frame of a page does not go on to the next
    // page.
    EXPECT_EQ(page->ShownPage(), 1);
    EXPECT_TRUE(Enabled(*page, CPublishImagePlace::kRemoveId));
    // Pressed and released on one thumbnail, nothing is dragged.
    host::MouseDown(ItemPoint(*page, 0));
    host::MouseUp(ItemPoint(*page, 0));
    EXPECT_FALSE(page->Preview().IsDragging());
  });
}

TEST_F(ImagePlacementPageTest, TheChoicesPlaceTheSelectedFramesPhotoAgain) {
  Run(kImageWithText, nullptr, [&](CPublishWizard& wizard) {
    CPublishImagePlace* page = GoToPlacement(wizard, kPlaceAsTheyAre);
    ASSERT_NE(page, nullptr);
    CPublishDocument& model = wizard.GetDocument();
    // After automatic placement no frame is selected, and the choices act on the selected one.
    host::Click(FramePoint(wizard, *page, 0));
    ASSERT_EQ(page->Preview().GetSelectedFrame(), 0);
    // Item positions differ from the model's values: fit item 2 stands for 0 and item 0 for 2,
    // orientation item 5 for 2 and item 2 for 3. The rows run in order and accumulate, so each
    // also checks that the other choice was kept; the last still expects orientation 3 from the
    // row before.
    const struct {
      int id, index, fit, orientation;
    } cases[] = {{CPublishImagePlace::kFitId, 2, 0, 0},
                 {CPublishImagePlace::kOrientationId, 5, 0, 2},
                 {CPublishImagePlace::kOrientationId, 2, 0, 3},
                 {CPublishImagePlace::kFitId, 0, 2, 3}};
    for (const auto& c : cases) {
      Choose(*page, c.id, c.index);
      int fit = -1, orientation = -1;
      int64_t value = -1;
      ASSERT_EQ(model.GetPlacedImage(0, &fit, &orientation, &value), 1);
      EXPECT_EQ(fit, c.fit) << c.index;
      EXPECT_EQ(orientation, c.orientation) << c.index;
      EXPECT_EQ(value, 0) << "the same photo";
      EXPECT_EQ(page->Preview().GetOrientation(), c.orientation);
    }
    // Selecting a frame shows its photo's placement in the choices.
    host::Click(FramePoint(wizard, *page, 1));
    EXPECT_EQ(::SendDlgItemMessageW(page->m_hWnd, CPublishImagePlace::kFitId, CB_GETCURSEL, 0, 0), 1);
    host::Click(FramePoint(wizard, *page, 0));
    EXPECT_EQ(::SendDlgItemMessageW(page->m_hWnd, CPublishImagePlace::kOrientationId, CB_GETCURSEL, 0, 0), 2);
  });
}

TEST_F(ImagePlacementPageTest, APageIsDeletedOnlyAfterTheQuestionAndNeverTheLast) {
  Run(kImageWithText, nullptr, [&](CPublishWizard& wizard) {
    CPublishImagePlace* page = GoToPlacement(wizard, kPlaceAsTheyAre);
    ASSERT_NE(page, nullptr);
    CPublishDocument& model = wizard.GetDocument();
    ASSERT_TRUE(Enabled(*page, CPublishImagePlace::kDeletePageId));
    std::wstring question;
    // The answer is arranged before the press, because the question is modal and Press returns
    // only once it is closed.
    AnswerNextBox(IDNO, &question);
    Press(*page, CPublishImagePlace::kDeletePageId);
    EXPECT_EQ(question, LoadText(31164));
    EXPECT_EQ(model.GetOutputPageCount(), 2);
    AnswerNextBox(IDYES, nullptr);
    Press(*page, CPublishImagePlace::kDeletePageId);
    EXPECT_EQ(model.GetOutputPageCount(), 1);
    // With page 1 gone the remaining frames are renumbered from 0, so frame 0 is now the one that
    // held photo 2.
    EXPECT_EQ(model.GetPlacedImage(0, nullptr, nullptr, nullptr), 1) << "the second page's photo is left";
    EXPECT_FALSE(Enabled(*page, CPublishImagePlace::kDeletePageId));
    EXPECT_EQ(PageText(*page), L"Page 1 of 1");
    Press(*page, CPublishImagePlace::kAddPageId);
    EXPECT_EQ(model.GetOutputPageCount(), 2);
    EXPECT_EQ(page->ShownPage(), 2);
    EXPECT_EQ(page->Preview().GetSelectedFrame(), 2);
  });
}

TEST_F(ImagePlacementPageTest, WithAnOutputPathThePageEndsTheWizardWithThePublicationSavedThere) {
  // The folder is never created, so saving to this path has to fail.
  const fs::path missing = root_ / "missing" / "out.pdf";
  // The temporary string behind c_str() lives until the whole Run call has ended, so the pointer
  // stays valid while the wizard is open.
  Run(kImageWithText, Wide(missing).c_str(), [&](CPublishWizard& wizard) {
    CPublishImagePlace* page = GoToPlacement(wizard, kPlaceAsTheyAre);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(wizard.m_hWnd, ID_WIZFINISH)));
    std::wstring notice;
    AnswerNextBox(IDOK, &notice);
    wizard.PressButton(PSBTN_FINISH);
    EXPECT_EQ(notice, L"The publication could not be saved as " + Wide(missing) + L".");
    EXPECT_EQ(wizard.GetActivePage(), page) << "the wizard stays open";
  });
  const fs::path output = root_ / "out.kvp";
  Run(kImageWithText, Wide(output).c_str(), [&](CPublishWizard& wizard) {
    ASSERT_NE(GoToPlacement(wizard, kPlaceAsTheyAre), nullptr);
    std::wstring notice;
    // An answer is arranged even though no box is expected: an unexpected notice would be closed
    // and its text caught by the check below, instead of holding up the run.
    AnswerNextBox(IDOK, &notice);
    wizard.PressButton(PSBTN_FINISH);
    EXPECT_EQ(notice, L"") << "saved without a notice";
    ASSERT_TRUE(fs::exists(output)) << "saved by Finish";
    EXPECT_GT(fs::file_size(output), 0u);
  });
}

}  // namespace
