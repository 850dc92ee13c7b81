// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic placement page in the print publisher wizard on the headless host: Next places
// the chosen photos with the fitting chosen and moves on, placing nothing builds the pages only,
// a publication that cannot take the photos keeps the user on the page, a template's own
// fitting is chosen each time the page is entered, and the preview shows the whole page.
#include "klu/publish/publisher/auto_placement_page.h"

#include "klu/publish/progress/publish_progress.h"
#include "klu/publish/publisher/auto_placement.h"
#include "klu/publish/publisher/publish_template.h"
#include "klu/publish/publisher/tests/placement_pages_fixture.h"

namespace {

class AutoPlacementPageTest : public PlacementPagesTest {
 protected:
  // From the first page (or a later one) through the type's pages to the automatic placement
  // page.
  static CPublishAutoPlace* GoToPlacement(CPublishWizard& wizard) {
    if (wizard.GetActiveIndex() == 0) wizard.PressButton(PSBTN_NEXT);
    for (int pages = wizard.GetPageCount(); pages > 0 && wizard.GetActivePage() != wizard.GetSlotPage(kAutoPlaceSlot);
         --pages) {
      wizard.PressButton(PSBTN_NEXT);
    }
    return dynamic_cast<CPublishAutoPlace*>(wizard.GetActivePage());
  }
  static void Check(CPublishAutoPlace& page, const int (&ids)[3], int index) {
    for (int i = 0; i < 3; ++i) {
      ::SendDlgItemMessageW(page.m_hWnd, ids[i], BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  }
  static int Checked(CPublishAutoPlace& page, const int (&ids)[3]) {
    for (int i = 0; i < 3; ++i) {
      if (::SendDlgItemMessageW(page.m_hWnd, ids[i], BM_GETCHECK, 0, 0) == BST_CHECKED) return i;
    }
    return -1;
  }
};

TEST_F(AutoPlacementPageTest, NextPlacesThePhotosWithTheChosenFittingAndGoesOn) {
  Run(kImageWithText, nullptr, [&](CPublishWizard& wizard) {
    CPublishAutoPlace* page = GoToPlacement(wizard);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Checked(*page, CPublishAutoPlace::kMethodIds), 1) << "the wizard's method";
    EXPECT_EQ(Checked(*page, CPublishAutoPlace::kFittingIds), kFittingFit) << "the stored fitting's default";
    Check(*page, CPublishAutoPlace::kMethodIds, kPlaceAsTheyAre);
    Check(*page, CPublishAutoPlace::kFittingIds, kFittingStretch);
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_EQ(wizard.GetActivePage(), wizard.GetSlotPage(kImagePlaceSlot));
    EXPECT_EQ(wizard.m_bImagesPlaced, 0) << "the placement page has taken the flag";
    const CPublishDocument& model = wizard.GetDocument();
    for (int frame = 0; frame < 3; ++frame) {
      int fit = -1;
      int64_t value = -1;
      ASSERT_EQ(model.GetPlacedImage(frame, &fit, nullptr, &value), 1) << frame;
      EXPECT_EQ(fit, 0) << "stretched";
      EXPECT_EQ(value, frame);
    }
    EXPECT_EQ(model.GetPlacedImage(3, nullptr, nullptr, nullptr), 0);
  });
  EXPECT_EQ(StoredInt(kPublishKey, L"ImagePlacement"), kFittingStretch);
  EXPECT_EQ(StoredInt(kPublishKey, L"PlaceMethod"), kPlaceAsTheyAre);
}

TEST_F(AutoPlacementPageTest, NotPlacingBuildsThePagesWithoutPhotos) {
  Run(kImageWithText, nullptr, [&](CPublishWizard& wizard) {
    CPublishAutoPlace* page = GoToPlacement(wizard);
    ASSERT_NE(page, nullptr);
    Check(*page, CPublishAutoPlace::kMethodIds, kPlaceNothing);
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_EQ(wizard.GetActivePage(), wizard.GetSlotPage(kImagePlaceSlot));
    EXPECT_EQ(wizard.GetDocument().GetOutputPageCount(), 1);
    EXPECT_EQ(wizard.GetDocument().GetPlacedImage(0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(wizard.m_bImagesPlaced, 0);
  });
}

TEST_F(AutoPlacementPageTest, APublicationThatCannotTakeThePhotosKeepsTheUserOnThePage) {
  Run(kImageWithText, nullptr, [&](CPublishWizard& wizard) {
    CPublishAutoPlace* page = GoToPlacement(wizard);
    ASSERT_NE(page, nullptr);
    // The layout is gone: no publication can be built to place the photos in.
    wizard.GetDocument().Reset();
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_EQ(wizard.GetActivePage(), page);
    EXPECT_EQ(wizard.m_bImagesPlaced, 0);
  });
}

// The user presses Cancel as soon as the progress window stands: the window's class, registered
// here first, posts the press to each window made of it.
LRESULT CancellingProgressClass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(CPublishProgress::kCancelId, BN_CLICKED), 0);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(AutoPlacementPageTest, NextAfterACancelPlacesIntoAPublicationBuiltAnew) {
  Run(kImageWithText, nullptr, [&](CPublishWizard& wizard) {
    CPublishAutoPlace* page = GoToPlacement(wizard);
    ASSERT_NE(page, nullptr);
    WNDCLASSW cancelling{};
    cancelling.lpfnWndProc = CancellingProgressClass;
    cancelling.lpszClassName = L"WND_KDAPUBLISHPROGRESS";
    UnregisterClassW(cancelling.lpszClassName, nullptr);  // made by an earlier run, and made again
    ASSERT_NE(RegisterClassW(&cancelling), 0);
    wizard.PressButton(PSBTN_NEXT);
    UnregisterClassW(L"WND_KDAPUBLISHPROGRESS", nullptr);
    ASSERT_EQ(wizard.GetActivePage(), page) << "cancelled";
    CPublishDocument& model = wizard.GetDocument();
    EXPECT_EQ(model.GetPlacedImage(1, nullptr, nullptr, nullptr), 0) << "stopped after the first photo";
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_EQ(wizard.GetActivePage(), wizard.GetSlotPage(kImagePlaceSlot));
    int last = -1;
    ASSERT_EQ(model.GetLastFrameIndex(last), 1);
    EXPECT_EQ(last, 19) << "the twenty frames of one page, not those of the cancelled run as well";
    EXPECT_EQ(model.GetOutputPageCount(), 1);
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(model.GetPlacedImage(frame, nullptr, nullptr, nullptr), 1);
  });
}

TEST_F(AutoPlacementPageTest, ATemplatesFittingIsChosenEachTimeThePageIsEntered) {
  const fs::path folder = root_ / "templates" / "Stretched.KPT";
  fs::create_directories(folder);
  kelvo::test::WriteFileBytes(folder / "details.ini", "[General]\nname=Stretched\nDefTrim=Stretch\n");
  CPublishTemplate stretched(Wide(folder));
  KbaSaveRegIntW(kPublishKey, L"ImagePlacement", kFittingTrim, 0);
  Run(kImageWithText, nullptr, [&](CPublishWizard& wizard) {
    wizard.PressButton(PSBTN_NEXT);
    wizard.SetAutoPlaceTemplate(&stretched);
    CPublishAutoPlace* page = GoToPlacement(wizard);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Checked(*page, CPublishAutoPlace::kFittingIds), kFittingStretch);
    Check(*page, CPublishAutoPlace::kFittingIds, kFittingFit);
    wizard.PressButton(PSBTN_BACK);
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_EQ(Checked(*page, CPublishAutoPlace::kFittingIds), kFittingStretch);
  });
}

// The layout's page, mapped into the preview, lies inside it and is zoomed to it.
TEST_F(AutoPlacementPageTest, ThePreviewFitsTheWholePage) {
  Run(kImageWithText, nullptr, [&](CPublishWizard& wizard) {
    CPublishAutoPlace* page = GoToPlacement(wizard);
    ASSERT_NE(page, nullptr);
    ExpectSheetFitted(wizard.GetDocument().GetTemplateDocument(), page->Preview().Control().m_hWnd);
  });
}

}  // namespace
