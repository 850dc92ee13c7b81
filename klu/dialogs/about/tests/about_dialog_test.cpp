// SPDX-License-Identifier: GPL-3.0-or-later
// The about box on the headless host: its name in bold and its picture, the Details button that
// opens the licence dialog, and the play effect that a double click switches: the pointer over the
// picture blurs it, elsewhere the picture is the unchanged one.
#include "klu/dialogs/about/about_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kba/runtime.h"
#include "klu/tests/owned_dialog_test.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/tests/dialog_items.h"

namespace {

namespace null_host = kp::ui::null_host;

// Drives the modal about box through queued idle callbacks and compares the picture's bytes at
// each stage. DoModal blocks, so the three steps are queued before it is called: the first reads
// the font and picture and opens the licence box, the second reads that box's title and closes it,
// the third plays with the effect and ends the dialog. Each step leaves what it saw in one local
// struct, which the checks read once DoModal has returned.
class AboutDialogTest : public OwnedDialogTest {
 protected:
  AboutDialogTest() : OwnedDialogTest("Software\\KelvoAboutDialogTest", L"AboutOwner") {}
  void SetUp() override {
    KbaInit();
    OwnedDialogTest::SetUp();
  }
  void TearDown() override {
    OwnedDialogTest::TearDown();
    KbaDone();
  }
};

// The bytes of the image the picture control shows.
std::vector<BYTE> Shown(HWND dialog) {
  const auto* picture = dynamic_cast<CImage*>(CWnd::FromHandlePermanent(GetDlgItem(dialog, CAboutDlg::kPictureId)));
  if (!picture || !picture->GetImage()) return {};
  const BYTE* bits = KIMGetBits(picture->GetImage());
  return std::vector<BYTE>(bits, bits + KIMSizeImage(picture->GetImage()));
}

// The offsets count from the control's top left corner, but the result is in the dialog's client
// coordinates, because the mouse messages are sent to the dialog and not to the control.
LPARAM At(HWND dialog, int id, int dx, int dy) {
  RECT rect{};
  GetWindowRect(GetDlgItem(dialog, id), &rect);
  POINT point{rect.left + dx, rect.top + dy};
  ScreenToClient(dialog, &point);
  return MAKELPARAM(point.x, point.y);
}

TEST_F(AboutDialogTest, DetailsOpenTheLicenceAndTheEffectBlursThePictureOnlyUnderThePointer) {
  struct Seen {
    LONG weight = 0;
    std::wstring details;
    std::vector<BYTE> start, unaffected, over, outside, off;
    bool effectOn = false;
  } seen;
  null_host::WhenIdle([&] {
    const HWND dialog = GetActiveWindow();
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, CAboutDlg::kNameId, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    seen.weight = font.lfWeight;
    seen.start = Shown(dialog);
    // The effect is still off here, so this move must leave the picture alone.
    SendMessageW(dialog, WM_MOUSEMOVE, 0, At(dialog, CAboutDlg::kPictureId, 20, 20));
    seen.unaffected = Shown(dialog);
    Press(dialog, CAboutDlg::kDetailsId);
  });
  null_host::WhenIdle([&] {
    // The step before pressed Details, so the active window is now the licence box.
    const HWND details = GetActiveWindow();
    wchar_t title[128] = {};
    GetWindowTextW(details, title, 128);
    seen.details = title;
    Press(details, IDOK);
  });
  null_host::WhenIdle([&] {
    const HWND dialog = GetActiveWindow();
    // The point lies on the name, not the picture: the effect switches wherever the box is
    // double-clicked.
    SendMessageW(dialog, WM_LBUTTONDBLCLK, 0, At(dialog, CAboutDlg::kNameId, 2, 2));
    SendMessageW(dialog, WM_MOUSEMOVE, 0, At(dialog, CAboutDlg::kPictureId, 30, 20));
    seen.over = Shown(dialog);
    SendMessageW(dialog, WM_MOUSEMOVE, 0, At(dialog, CAboutDlg::kLicenceId, 5, 5));
    seen.outside = Shown(dialog);
    // Blurs the picture again, since the move outside has already restored it and the switch-off
    // would have nothing to undo.
    SendMessageW(dialog, WM_MOUSEMOVE, 0, At(dialog, CAboutDlg::kPictureId, 30, 20));
    SendMessageW(dialog, WM_LBUTTONDBLCLK, 0, At(dialog, CAboutDlg::kNameId, 2, 2));
    seen.off = Shown(dialog);
    Press(dialog, IDOK);
  });
  CAboutDlg dialog(&ownerWnd_);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(seen.weight, FW_BOLD);
  // Stops the test when no picture was read; empty vectors would let the equality checks below
  // pass without proving anything.
  ASSERT_FALSE(seen.start.empty());
  EXPECT_EQ(seen.unaffected, seen.start) << "without the effect the pointer changes nothing";
  EXPECT_EQ(seen.details, L"Licence");
  EXPECT_NE(seen.over, seen.start) << "the pointer over the picture blurs it";
  EXPECT_EQ(seen.outside, seen.start);
  EXPECT_EQ(seen.off, seen.start) << "switching the effect off shows the unchanged picture";
}

}  // namespace
