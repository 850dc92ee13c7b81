// SPDX-License-Identifier: GPL-3.0-or-later
// The postcard layout view at message level on the headless host: selection by clicks and the
// page's messages, moves that keep a filled cell covered, corner resizing that keeps the
// proportions and makes the placement custom, photos dropped from the list and moved or copied
// with the right button, the keys, and the zoom steps and limits.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/wizards/panorama_wizard/tests/panorama_view_fixture.h"
#include "klu/wizards/postcards/postcards_preview.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_log.h"
#include "platform/ui/mouse_input.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using panorama_view_test::Filled;

// Sends raw mouse and key messages to a real view and checks two things: the state of its
// elements, and the messages it posts to an owner window whose class logs them. Posted messages
// reach the log when PageMessages pumps the queue, so a test calls it before judging them. Cells
// and images are in card coordinates while the mouse works in view coordinates, and Screen
// translates between the two.
constexpr UINT kViewId = 21731;
using kp::ui::null_host::LoggedMessage;

// The casts keep the low 16 bits, so a negative coordinate such as -3 travels as 0xFFFD and is
// still -3 when read as a signed word.
LPARAM At(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }
POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
// Touching edges count as covered, since a photo pushed to its limit ends exactly at the cell's
// edge.
bool Covers(const RECT& image, const RECT& cell) {
  return image.left <= cell.left && image.top <= cell.top && image.right >= cell.right && image.bottom >= cell.bottom;
}

class PostcardsViewTest : public ShellDialogTest {
 protected:
  PostcardsViewTest() : ShellDialogTest("Software\\KelvoPostcardsViewTest") {}
  void SetUp() override {
    ShellDialogTest::SetUp();
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, nullptr,
                             nullptr, nullptr, nullptr);
    // The page object borrows the logging window, so that the view created next has it as parent
    // and reports to it.
    page_.Attach(owner_);
    ASSERT_TRUE(view_.Create(&page_, {10, 10, 610, 410}, 400, 300, 0, TRUE, kViewId));
    view_.SetTemplate(&halves_, halves_.kind);
    view_.SetCardSettings(400, 300, 0, 0, 2, 0, TRUE, 0, 0, RGB(255, 255, 255), FALSE, 0, kRenderCard);
    view_.Refresh(false);
    // At actual size a pixel of mouse movement is a pixel of the card, which the distances in the
    // tests rely on.
    view_.ZoomActual();
  }
  void TearDown() override {
    view_.DestroyWindow();
    // The view goes first, being a child of the owner. Detach then gives up the borrowed handle,
    // so that the window is destroyed once, by the call below.
    page_.Detach();
    DestroyWindow(owner_);
    ShellDialogTest::TearDown();
  }
  // Delivers what was posted and answers the page's messages of the view, in order.
  std::vector<LoggedMessage> PageMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    std::vector<LoggedMessage> found;
    for (const auto& entry : log_.Entries()) {
      // The range test needs the view's message numbers to be consecutive, with the selection
      // change first and the removal last.
      if (entry.message >= kPostcardsSelectionChanged && entry.message <= kPostcardsRemovePhoto) found.push_back(entry);
    }
    // Clearing the log makes each call return just the messages since the one before.
    log_.Clear();
    return found;
  }
  // An element's image can reach beyond its cell or fill just part of it, so the tests choose
  // which of the two rectangles they aim at.
  RECT Screen(int element, bool image = false) const {
    return view_.MapToView(image ? view_.Elements()[element].image : view_.Elements()[element].cell);
  }
  void Send(UINT message, WPARAM wParam, POINT p) { SendMessageW(view_.m_hWnd, message, wParam, At(p)); }
  // A halfway move comes first, so the view has to cope with a drag in several steps. The release
  // no longer carries MK_LBUTTON, as in real input.
  void Drag(POINT from, POINT to, WPARAM keys = 0) {
    Send(WM_LBUTTONDOWN, MK_LBUTTON | keys, from);
    Send(WM_MOUSEMOVE, MK_LBUTTON | keys, {(from.x + to.x) / 2, (from.y + to.y) / 2});
    Send(WM_MOUSEMOVE, MK_LBUTTON | keys, to);
    Send(WM_LBUTTONUP, keys, to);
  }

  kp::ui::null_host::MessageLog log_{L"PostcardsPageOwner"};
  HWND owner_ = nullptr;
  CWnd page_;
  // The view is given a pointer to this template, so it is declared before view_ and thereby
  // destroyed after it.
  const PostcardTemplate halves_{L"halves", kPostcardCompact, {{0, 0, 0.5, 1}, {0, 0.5, 1, 1}}};
  CPostcardsPreview view_;
};

TEST_F(PostcardsViewTest, ClicksSelectAndTellThePage) {
  Send(WM_LBUTTONDOWN, MK_LBUTTON, Centre(Screen(1)));
  Send(WM_LBUTTONUP, 0, Centre(Screen(1)));
  EXPECT_EQ(view_.GetSelectedIndex(), 1);
  auto messages = PageMessages();
  // Exactly one message is expected: press and release together must not report the selection
  // twice.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].message, kPostcardsSelectionChanged);
  EXPECT_EQ(messages[0].wParam, kViewId);
  const RECT card = view_.GetCardRect();
  // Three pixels outside the card's corner, but still inside the view.
  Send(WM_LBUTTONDOWN, MK_LBUTTON, {card.left - 3, card.top - 3});
  Send(WM_LBUTTONUP, 0, {card.left - 3, card.top - 3});
  EXPECT_EQ(view_.GetSelectedIndex(), -1) << "the margin clears the selection";
  messages = PageMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].message, kPostcardsSelectionChanged);
}

TEST_F(PostcardsViewTest, KeysAskThePageToInsertAndRemove) {
  SendMessageW(view_.m_hWnd, WM_KEYDOWN, VK_INSERT, 0);
  SendMessageW(view_.m_hWnd, WM_KEYDOWN, VK_DELETE, 0);
  const auto messages = PageMessages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].message, kPostcardsInsertPhoto);
  EXPECT_EQ(messages[1].message, kPostcardsRemovePhoto);
  EXPECT_EQ(messages[1].wParam, kViewId);
}

TEST_F(PostcardsViewTest, MovingAFilledPhotoNeverUncoversItsCell) {
  // At 3 : 1 the photo is wider in proportion than the cell, so filling makes it overhang at the
  // sides and leaves room to move.
  view_.SetElementImage(Filled(300, 100, 0, 0, 200), 0, true);
  view_.Refresh(false);
  const RECT cell = view_.Elements()[0].cell;
  const RECT before = view_.Elements()[0].image;
  ASSERT_TRUE(Covers(before, cell));
  const POINT middle = Centre(Screen(0));
  // The two long moves try to push the photo past either limit; the short one is an ordinary move.
  // Each starts where the last left the photo.
  for (const int dx : {420, -420, 30}) {
    Send(WM_LBUTTONDOWN, MK_LBUTTON, middle);
    ASSERT_EQ(view_.DragMode(), 5) << "moving";
    Send(WM_MOUSEMOVE, MK_LBUTTON, {middle.x + dx, middle.y + 40});
    // Checked with the button still down, so the limit has to hold during the drag and not just
    // after the release.
    EXPECT_TRUE(Covers(view_.Elements()[0].image, cell)) << dx;
    Send(WM_LBUTTONUP, 0, {middle.x + dx, middle.y + 40});
  }
  EXPECT_NE(view_.Elements()[0].image.left, before.left) << "the photo moved";
  EXPECT_EQ(view_.Elements()[0].placement, PlacementFill) << "moving alone keeps the placement";
}

TEST_F(PostcardsViewTest, ACornerResizesKeepingTheProportionsAndMakesThePlacementCustom) {
  view_.SetElementImage(Filled(300, 100, 0, 200, 0), 0, true);
  // One byte for each element: the first photo is fitted, so its corner lies within the cell where
  // the mouse can catch it, and the second element stays filled.
  view_.SetPlacementBytes({PlacementFit, PlacementFill}, {0, 0});
  view_.ValidateLayout();
  view_.Refresh(true);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, Centre(Screen(0)));
  Send(WM_LBUTTONUP, 0, Centre(Screen(0)));
  // Discards the message of the selecting click, so that those collected below come from the drag.
  PageMessages();
  const RECT image = Screen(0, true);
  // Grabs the photo two pixels inside its corner and pulls 60 pixels to the left at the same
  // height, so a change of height can come only from the proportions.
  Drag({image.right - 2, image.bottom - 2}, {image.right - 62, image.bottom - 2});
  const RECT after = view_.Elements()[0].image;
  const RECT& cell = view_.Elements()[0].cell;
  EXPECT_LT(after.right - after.left, cell.right - cell.left - 40) << "smaller";
  EXPECT_EQ(after.left, cell.left) << "the opposite corner stays";
  // The height follows the width in the photo's proportions of 3 : 1.
  EXPECT_EQ(after.bottom - after.top, nint((after.right - after.left + 1) / 3.0) + 1);
  EXPECT_EQ(view_.Elements()[0].placement, PlacementCustom);
  const auto messages = PageMessages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().message, kPostcardsSelectionChanged);
}

TEST_F(PostcardsViewTest, TheRightButtonMovesOrCopiesAPhoto) {
  view_.SetElementImage(Filled(200, 300, 9, 9, 9), 0, true);
  const HIMAGE photo = view_.Elements()[0].photo;
  Send(WM_RBUTTONDOWN, MK_RBUTTON, Centre(Screen(0)));
  // Whether the photo is moved or copied depends on the Ctrl key at the release: the second drag
  // passes MK_CONTROL there and not with the press.
  Send(WM_RBUTTONUP, 0, Centre(Screen(1)));
  EXPECT_EQ(view_.Elements()[0].photo, 0u) << "moved out";
  ASSERT_NE(view_.Elements()[1].photo, 0u);
  EXPECT_EQ(view_.GetSelectedIndex(), 1);
  Send(WM_RBUTTONDOWN, MK_RBUTTON, Centre(Screen(1)));
  Send(WM_RBUTTONUP, MK_CONTROL, Centre(Screen(0)));
  EXPECT_NE(view_.Elements()[0].photo, 0u) << "copied with Ctrl";
  EXPECT_NE(view_.Elements()[1].photo, 0u) << "the source keeps its photo";
  (void)photo;
}

TEST_F(PostcardsViewTest, APhotoDroppedFromTheListLandsOnlyOnAnElement) {
  const fs::path dir = kelvo::test::MakeTempDir("postcards_drop");
  imageops_test::RunTool({"convert", "-size", "60x40", "xc:orange", (dir / "photo.png").string()});
  const RECT card = view_.GetCardRect();
  // Stands in for the photo list, which would start the drag; the view then needs just the
  // release.
  view_.BeginPhotoDrag(0, (dir / "photo.png").wstring());
  Send(WM_LBUTTONUP, 0, {card.left - 4, card.top - 4});
  EXPECT_FALSE(view_.IsPhotoDragging());
  EXPECT_EQ(view_.CountEmptyElements(), 2) << "outside every element nothing changes";
  // The release outside ended the first drag, so a new one has to begin.
  view_.BeginPhotoDrag(0, (dir / "photo.png").wstring());
  Send(WM_LBUTTONUP, 0, Centre(Screen(1)));
  ASSERT_NE(view_.Elements()[1].photo, 0u);
  EXPECT_EQ(KIMWidth(view_.Elements()[1].photo), 60);
  EXPECT_EQ(imageops_test::Sample(view_.GetCardImage(), Centre(view_.Elements()[1].cell).x,
                                  Centre(view_.Elements()[1].cell).y, 0),
            255)
      << "the card shows it";
}

TEST_F(PostcardsViewTest, ZoomStepsStopAtTheirLimitsAndNearOneShowsTheCardExactly) {
  // A zoom this close to 1 is treated as 1: the card measures 400 by 300, not 408 by 306.
  view_.zoom = 1.02f;
  const RECT card = view_.GetCardRect();
  EXPECT_EQ(card.right - card.left, 400);
  EXPECT_EQ(card.bottom - card.top, 300);
  // A step multiplies by 1.25, and the limit is tested before the step: 9.9 still goes to 12.375,
  // from where the next step does nothing.
  view_.zoom = 9.9f;
  view_.ZoomIn();
  EXPECT_FLOAT_EQ(view_.Zoom(), 12.375f);
  view_.ZoomIn();
  EXPECT_FLOAT_EQ(view_.Zoom(), 12.375f);
  // Zooming out multiplies by 0.8, with the same kind of limit: 0.11 becomes 0.088 and stays
  // there.
  view_.zoom = 0.11f;
  view_.ZoomOut();
  EXPECT_FLOAT_EQ(view_.Zoom(), 0.088f);
  view_.ZoomOut();
  EXPECT_FLOAT_EQ(view_.Zoom(), 0.088f);
  EXPECT_EQ(view_.fitMode, 0);
  view_.ZoomToFit();
  EXPECT_EQ(view_.fitMode, 1);
  // The view is 600 by 400, so the width would allow 1.5 but the height just 400 / 300 = 1.33, and
  // the smaller factor must win.
  EXPECT_LT(view_.Zoom(), 1.5f);
}

}  // namespace
