// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's small dialogs on the headless host: stored values clamped when they open, the new
// image's memory text and its clipboard buttons with and without a picture on the clipboard, and
// the values stored on OK and left alone on Cancel.
#include "klu/editor/new_image_dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "kba/registry.h"
#include "kba/strings.h"
#include "klu/tests/dialog_test_host.h"
#include "platform/gdi/bitmap.h"
#include "platform/ui/button.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/combobox.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/win/global_memory.h"

namespace {

namespace null_host = kp::ui::null_host;

// Opens each dialog modally, works its controls from a callback and compares three things: what
// the controls showed, what the dialog object returns afterwards, and what ended up in the
// registry. The registry is both input and output: tests plant values under these keys before a
// dialog is built and read them back after it closes. The clipboard is the other shared state,
// emptied before each test and filled by those that need a picture. A callback has to answer its
// dialog, since DoModal does not return before that.
constexpr wchar_t kNewKey[] = L"Dialogs\\Editor\\New";
constexpr wchar_t kMeshKey[] = L"Dialogs\\Editor\\NewMesh";
constexpr wchar_t kLoadKey[] = L"Dialogs\\SelectionLoad";

// Helpers shared by the dialog tests. The ones that take a window handle work only inside the
// callback given to Run, while the dialog is still open.
class EditorDialogs : public DialogTestHost {
 protected:
  EditorDialogs() : DialogTestHost("Software\\KelvoEditorDialogsTest", RECT{100, 80, 700, 480}) {}
  void SetUp() override {
    DialogTestHost::SetUp();
    // A picture left by an earlier test would enable the clipboard buttons, so each test starts
    // with none.
    PutOnClipboard(0, 0);
  }

  // Runs the dialog; once it is open `act` looks at it and answers it.
  template <class Dialog>
  INT_PTR Run(Dialog& dialog, std::function<void(HWND)> act) {
    // Queued before DoModal because that call blocks: the callback runs from the dialog's own
    // message loop. It may capture the test's locals by reference, as DoModal returns before they
    // go out of scope.
    null_host::WhenIdle([act] { act(::GetActiveWindow()); });
    return dialog.DoModal();
  }

  // A device-independent bitmap of that size on the clipboard, or an empty clipboard for 0 x 0.
  static void PutOnClipboard(int width, int height) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Only 0 x 0 leaves the clipboard empty; a negative height still puts a bitmap there, in the
    // form a top-down DIB has.
    if (width != 0 || height != 0) {
      BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), width, height, 1, 24, 0, 0, 0, 0, 0, 0};
      // Just the header and 16 zeroed bytes, whatever size the header claims: 640 x 480 at 24 bits
      // would need 921600 bytes of pixels. It serves tests that use the size, not ones that paste
      // the picture. GHND gives the movable memory that SetClipboardData requires.
      const HGLOBAL block = GlobalAlloc(GHND, sizeof header + 16);
      std::memcpy(GlobalLock(block), &header, sizeof header);
      GlobalUnlock(block);
      ASSERT_TRUE(SetClipboardData(CF_DIB, block));
    }
    // The block is not freed here, because after a successful SetClipboardData it belongs to the
    // clipboard.
    CloseClipboard();
  }

  // Expected texts come from the library's own formatter, so the tests check the number of bytes
  // and not how it is written out.
  static std::wstring SizeText(long long bytes) {
    wchar_t text[1024] = {};
    Kba::GenerateFileSizeTextW(bytes, text, 1024, 1, Kba::FileSizeAutomatic, 0, nullptr);
    return text;
  }

  // The cast is unchecked: id must name a CThemeSpin of the open dialog.
  static float SpinValue(HWND dialog, int id) {
    return static_cast<CThemeSpin*>(CWnd::FromHandle(::GetDlgItem(dialog, id)))->GetValueFromEdit();
  }
  static void SetSpin(HWND dialog, int id, float value) {
    static_cast<CThemeSpin*>(CWnd::FromHandle(::GetDlgItem(dialog, id)))->SetValue(value, TRUE, TRUE);
  }
  static bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }
};

TEST_F(EditorDialogs, NewImageOpensWithTheStoredValuesInTheirRanges) {
  struct Case {
    int width, height, depth, colour;  // stored; -1: nothing stored
    int shownWidth, shownHeight, shownDepth, shownColour;
  };
  // Width and height are held to 1..32000 (0 becomes 1, 40000 becomes 32000), a depth of 7 becomes
  // 1, and the colour 0x7FFFFFF becomes 0xFFFFFF. The first row writes nothing and so shows the
  // defaults.
  const Case cases[] = {
      {-1, -1, -1, -1, 1024, 1024, 0, 0xFFFFFF},
      {0, 40000, 1, 0x102030, 1, 32000, 1, 0x102030},
      {800, 600, 7, 0x7FFFFFF, 800, 600, 1, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    // The first case writes no values itself, so anything left in the registry would hide the
    // defaults it expects.
    KbaDeleteRegKeyW(nullptr, nullptr);
    const std::pair<const wchar_t*, int> stored[] = {
        {L"Width", c.width}, {L"Height", c.height}, {L"ColorDepth", c.depth}, {L"Color", c.colour}};
    for (const auto& [name, value] : stored) {
      if (value != -1) KbaSaveRegIntW(kNewKey, name, value, 0);
    }
    CEditorNewDlg dialog(Owner());
    // Copied out by the callback, because the controls no longer exist once DoModal returns.
    float width = 0, height = 0;
    bool deep = false;
    EXPECT_EQ(Run(dialog,
                  [&](HWND open) {
                    width = SpinValue(open, CEditorNewDlg::kWidthSpin);
                    height = SpinValue(open, CEditorNewDlg::kHeightSpin);
                    deep = ::IsDlgButtonChecked(open, CEditorNewDlg::kDeepRadio) == BST_CHECKED;
                    Press(open, IDCANCEL);
                  }),
              IDCANCEL);
    EXPECT_EQ(width, static_cast<float>(c.shownWidth)) << c.width;
    EXPECT_EQ(height, static_cast<float>(c.shownHeight)) << c.height;
    EXPECT_EQ(deep, c.shownDepth == 1);
    EXPECT_EQ(dialog.GetColor(), static_cast<COLORREF>(c.shownColour));
  }
}

TEST_F(EditorDialogs, NewImageShowsItsMemoryAndStoresTheValuesOnOkOnly) {
  CEditorNewDlg dialog(Owner());
  std::wstring shown24, shown48, template_;
  // Starts true, so the check below fails if the callback never ran.
  bool clipboardButtons = true;
  EXPECT_EQ(Run(dialog,
                [&](HWND open) {
                  SetSpin(open, CEditorNewDlg::kWidthSpin, 1000);
                  SetSpin(open, CEditorNewDlg::kHeightSpin, 1000);
                  shown24 = ItemText(open, CEditorNewDlg::kSizeText);
                  ::SendDlgItemMessageW(open, CEditorNewDlg::kDeepRadio, BM_CLICK, 0, 0);
                  shown48 = ItemText(open, CEditorNewDlg::kSizeText);
                  clipboardButtons =
                      Enabled(open, CEditorNewDlg::kClipboardSize) || Enabled(open, CEditorNewDlg::kFromClipboard);
                  Press(open, IDOK);
                }),
            IDOK);
  // 1000 x 1000 pixels take 3 bytes each at 24 bits, hence 3000000, and 6 bytes each once the deep
  // radio is clicked, hence 6000000.
  EXPECT_EQ(shown24, L"Memory needed: " + SizeText(3000000));
  EXPECT_EQ(shown48, L"Memory needed: " + SizeText(6000000));
  // Keeps the two checks above from passing on a formatter that gives the same text for both
  // sizes.
  EXPECT_NE(shown24, shown48);
  EXPECT_FALSE(clipboardButtons) << "nothing on the clipboard";
  EXPECT_EQ(dialog.GetWidth(), 1000);
  EXPECT_EQ(dialog.GetColorDepth(), 1);
  EXPECT_EQ(KbaLoadRegIntW(kNewKey, L"Width", 0, 0, 99999, 0), 1000);
  EXPECT_EQ(KbaLoadRegIntW(kNewKey, L"Height", 0, 0, 99999, 0), 1000);
  // The fallback 9 differs from the expected 1, so a value that was never stored cannot pass for a
  // stored one.
  EXPECT_EQ(KbaLoadRegIntW(kNewKey, L"ColorDepth", 9, 0, 9, 0), 1);
  EXPECT_EQ(KbaLoadRegIntW(kNewKey, L"Color", 0, 0, 0xFFFFFF, 0), 0xFFFFFF);

  // Cancel and the clipboard answer store nothing.
  for (int answer : {IDCANCEL, CEditorNewDlg::kFromClipboard}) {
    // The from-clipboard button is enabled only while a picture is there, so this has to come
    // before the dialog opens.
    PutOnClipboard(640, 480);
    CEditorNewDlg again(Owner());
    EXPECT_EQ(Run(again,
                  [&](HWND open) {
                    // 20 differs from the 1000 stored above, so an unwanted store would show.
                    SetSpin(open, CEditorNewDlg::kWidthSpin, 20);
                    Press(open, answer);
                  }),
              answer);
    EXPECT_EQ(KbaLoadRegIntW(kNewKey, L"Width", 0, 0, 99999, 0), 1000) << answer;
  }
}

TEST_F(EditorDialogs, TheClipboardPicturesSizeIsOfferedOnlyWhenPositive) {
  struct Case {
    int width, height;
    bool offered;
  };
  for (const Case& c : {Case{640, 480, true}, Case{640, -480, false}, Case{0, 0, false}}) {
    // OK stores the size, so without this the 640 x 480 of the first pass would greet the later
    // ones in place of 1024 x 1024.
    KbaDeleteRegKeyW(nullptr, nullptr);
    PutOnClipboard(c.width, c.height);
    CEditorNewDlg dialog(Owner());
    bool sizeButton = false, fromButton = false;
    EXPECT_EQ(Run(dialog,
                  [&](HWND open) {
                    sizeButton = Enabled(open, CEditorNewDlg::kClipboardSize);
                    fromButton = Enabled(open, CEditorNewDlg::kFromClipboard);
                    ::SendDlgItemMessageW(open, CEditorNewDlg::kClipboardSize, BM_CLICK, 0, 0);
                    Press(open, IDOK);
                  }),
              IDOK);
    EXPECT_EQ(sizeButton, c.offered) << c.height;
    EXPECT_EQ(fromButton, c.offered) << c.height;
    // Clicking a disabled button does nothing, so the cases without an offer keep the default
    // size.
    EXPECT_EQ(dialog.GetWidth(), c.offered ? 640 : 1024);
    EXPECT_EQ(dialog.GetHeight(), c.offered ? 480 : 1024);
  }
}

TEST_F(EditorDialogs, TheMeshCountsStayWithinOneToFifteen) {
  KbaSaveRegIntW(kMeshKey, L"xCount", 40, 0);
  KbaSaveRegIntW(kMeshKey, L"yCount", 0, 0);
  CMeshToolNewDlg dialog(Owner());
  // Already clamped before DoModal, so the constructor is what loads the counts: 40 becomes 15 and
  // 0 becomes 1.
  EXPECT_EQ(dialog.GetXCount(), 15);
  EXPECT_EQ(dialog.GetYCount(), 1);
  EXPECT_EQ(Run(dialog,
                [&](HWND open) {
                  SetSpin(open, CMeshToolNewDlg::kColumnsSpin, 99);
                  SetSpin(open, CMeshToolNewDlg::kRowsSpin, 7);
                  Press(open, IDOK);
                }),
            IDOK);
  EXPECT_EQ(dialog.GetXCount(), 15);
  EXPECT_EQ(dialog.GetYCount(), 7);
  // Read back with a range up to 99, so a stored 99 would come back as 99 and not be hidden by the
  // limits of the load.
  EXPECT_EQ(KbaLoadRegIntW(kMeshKey, L"xCount", 0, 0, 99, 0), 15);
  EXPECT_EQ(KbaLoadRegIntW(kMeshKey, L"yCount", 0, 0, 99, 0), 7);

  CMeshToolNewDlg cancelled(Owner());
  EXPECT_EQ(Run(cancelled,
                [&](HWND open) {
                  SetSpin(open, CMeshToolNewDlg::kRowsSpin, 3);
                  Press(open, IDCANCEL);
                }),
            IDCANCEL);
  EXPECT_EQ(KbaLoadRegIntW(kMeshKey, L"yCount", 0, 0, 99, 0), 7);
}

TEST_F(EditorDialogs, SelectionLoadShowsAndStoresItsFourChoices) {
  CDlgSelectionLoad dialog(Owner());
  int shownMode = -1, shownAdjust = -1, shownPlacement = -1, adjustItems = 0;
  EXPECT_EQ(Run(dialog,
                [&](HWND open) {
                  // Looks at the group's first radio only: 0 when it is checked, -1 for any other
                  // state.
                  shownMode = ::IsDlgButtonChecked(open, CDlgSelectionLoad::kModeGroup) == BST_CHECKED ? 0 : -1;
                  const HWND adjust = ::GetDlgItem(open, CDlgSelectionLoad::kAdjustCombo);
                  adjustItems = static_cast<int>(::SendMessageW(adjust, CB_GETCOUNT, 0, 0));
                  shownAdjust = static_cast<int>(::SendMessageW(adjust, CB_GETCURSEL, 0, 0));
                  auto* picker =
                      static_cast<CCornerControl*>(CWnd::FromHandle(::GetDlgItem(open, CDlgSelectionLoad::kPlacementPicker)));
                  shownPlacement = picker->GetCorner();
                  ::SendDlgItemMessageW(open, 22259, BM_CLICK, 0, 0);
                  ::SendDlgItemMessageW(open, CDlgSelectionLoad::kInvertCheck, BM_CLICK, 0, 0);
                  ::SendMessageW(adjust, CB_SETCURSEL, 2, 0);
                  picker->SetCorner(8);
                  Press(open, IDOK);
                }),
            IDOK);
  EXPECT_EQ(shownMode, 0);
  EXPECT_EQ(adjustItems, 3);
  EXPECT_EQ(shownAdjust, 0);
  EXPECT_EQ(shownPlacement, 4) << "the centre";
  int mode = -1, adjust = -1, placement = -1;
  bool invert = false;
  // The window is gone by now, so these come from what the dialog object kept on OK.
  dialog.GetValues(&mode, &invert, &adjust, &placement);
  // Mode 2 is the result of the click on control 22259.
  EXPECT_EQ(mode, 2);
  EXPECT_TRUE(invert);
  // CB_SETCURSEL sends the parent no CBN_SELCHANGE, so the 2 arrives only if the dialog asks the
  // combo box for its selection.
  EXPECT_EQ(adjust, 2);
  EXPECT_EQ(placement, 8);
  EXPECT_EQ(KbaLoadRegIntW(kLoadKey, L"Mode", -1, -9, 9, 0), 2);
  EXPECT_EQ(KbaLoadRegBOOLW(kLoadKey, L"Invert", FALSE, 0), TRUE);
  EXPECT_EQ(KbaLoadRegIntW(kLoadKey, L"Adjust", -1, -9, 9, 0), 2);
  EXPECT_EQ(KbaLoadRegIntW(kLoadKey, L"Placement", -1, -9, 9, 0), 8);

  // The click selects the first mode, 0, which would replace the stored 2 if Cancel saved
  // anything.
  CDlgSelectionLoad cancelled(Owner());
  EXPECT_EQ(Run(cancelled,
                [&](HWND open) {
                  ::SendDlgItemMessageW(open, CDlgSelectionLoad::kModeGroup, BM_CLICK, 0, 0);
                  Press(open, IDCANCEL);
                }),
            IDCANCEL);
  EXPECT_EQ(KbaLoadRegIntW(kLoadKey, L"Mode", -1, -9, 9, 0), 2) << "Cancel stores nothing";
}

}  // namespace
