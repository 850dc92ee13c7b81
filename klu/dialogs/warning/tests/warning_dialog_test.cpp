// SPDX-License-Identifier: GPL-3.0-or-later
// The warning dialog: its HTML text shows the heading and body as they stand (markup in a
// file name stays text), the HTML area fits its text and the controls below follow, each
// button ends the dialog with its answer and stores the check box only when it confirms, and
// the check box, text and icon stand on the white band.
#include "klu/dialogs/warning/warning_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "kba/html_text.h"
#include "kba/registry.h"
#include "klu/tests/owned_dialog_test.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/ui/afx/afxgdi.h"
#include "platform/ui/button.h"
#include "platform/ui/host_null.h"
#include "platform/ui/messages.h"
#include "platform/ui/static_control.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace null_host = kp::ui::null_host;

// Opens the dialog modally on the headless host and inspects it from an idle callback. Run queues
// the callback, enters the modal loop and returns the dialog's answer once the callback has
// clicked a button or closed the window. What is checked after that is copied into locals inside
// the callback, because the child windows are gone by then. The layout is compared with a plain
// dialog of the same template, and the stored check box is read back from the registry under
// kValue.
constexpr wchar_t kValue[] = L"TestWarning";

RECT ChildRect(HWND dialog, int id) {
  RECT place{};
  GetWindowRect(GetDlgItem(dialog, id), &place);
  // The rectangle is passed as two points, which turns both corners from screen into dialog client
  // coordinates, so positions compare even when two dialogs open at different places.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
  return place;
}

int Height(const RECT& r) { return r.bottom - r.top; }

std::wstring HtmlOf(HWND dialog) {
  // Longer texts would be cut at 4095 characters; the texts used here stay well below that.
  wchar_t text[4096] = {};
  GetDlgItemTextW(dialog, CWarningDlg::kTextId, text, 4096);
  return text;
}

// The height the support library gives the text in the control's font at its width.
int MeasuredHeight(HWND dialog, const std::wstring& html) {
  const HWND control = GetDlgItem(dialog, CWarningDlg::kTextId);
  CBitmap bitmap;
  bitmap.CreateBitmap(1, 1, 1, 32, nullptr);
  const kp::gdi::BitmapDC dc(bitmap);
  // A new memory DC has the system font selected, so without the control's font the measured
  // height would belong to other glyphs and line breaks.
  SelectObject(dc.Get(), reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
  int height = 0;
  const RECT place = ChildRect(dialog, CWarningDlg::kTextId);
  Kba::HtmlTextOut(dc.Get(), 0, 0, html.c_str(), place.right - place.left, &height, nullptr);
  return height;
}

class WarningDialogTest : public OwnedDialogTest {
 protected:
  WarningDialogTest() : OwnedDialogTest("Software\\KelvoWarningDialogTest", L"WarningDialogOwner") {}

  // Runs the dialog; `look` sees it open and answers it.
  INT_PTR Run(CDialog& dialog, std::function<void(HWND)> look) {
    // Queued before DoModal, which does not return until the dialog ends. The callback therefore
    // has to end it, and it finds the dialog as the active window.
    null_host::WhenIdle([look] { look(GetActiveWindow()); });
    return dialog.DoModal();
  }
  std::optional<int> Stored() const {
    // -1 stands for a missing value. It cannot be mistaken for a stored one, since the dialog
    // writes only 0 or 1.
    const int value = KbaLoadRegIntW(kShowOnceKey, kValue, -1, INT_MIN, INT_MAX, 0);
    return value == -1 ? std::nullopt : std::optional<int>(value);
  }
};

TEST_F(WarningDialogTest, MarkupInTheTextsShowsAsText) {
  const wchar_t heading[] = L"Cannot open <b>2024</b>";
  // The body carries a complete anchor, quotes and an ampersand, so each character that
  // EscapeHtmlText replaces occurs in the texts.
  const wchar_t body[] = L"The file \"<a href=\"http://example.invalid/\">x</a>.jpg\" & its side file";
  CWarningDlg dialog(&ownerWnd_, heading, body, kValue, CWarningDlg::kNotice);
  std::wstring html;
  Run(dialog, [&](HWND shown) {
    html = HtmlOf(shown);
    SendDlgItemMessageW(shown, CWarningDlg::kNoticeOkId, BM_CLICK, 0, 0);
  });
  EXPECT_EQ(html,
            L"<alb><b>Cannot open &lt;b&gt;2024&lt;/b&gt;</b><br /><br />The file &quot;&lt;a "
            L"href=&quot;http://example.invalid/&quot;&gt;x&lt;/a&gt;.jpg&quot; &amp; its side file</alb>");
  // Drawn, the text holds no link anywhere.
  CBitmap bitmap;
  bitmap.CreateBitmap(400, 200, 1, 32, nullptr);
  const kp::gdi::BitmapDC dc(bitmap);
  SelectObject(dc.Get(), GetStockObject(DEFAULT_GUI_FONT));
  void* links = nullptr;
  // The call fills the handle that the hit tests below query and that has to be freed afterwards.
  ASSERT_EQ(Kba::HtmlTextOut(dc.Get(), 0, 0, html.c_str(), 400, nullptr, &links), 1);
  int hits = 0;
  // Probes every second pixel in both directions, 20000 points in all, so a link drawn as text
  // could hardly slip between them.
  for (int y = 0; y < 200; y += 2)
    for (int x = 0; x < 400; x += 2) hits += Kba::HtmlHitTestUrl(links, POINT{x, y}) != nullptr;
  Kba::HtmlFreeHitTestHandle(links);
  EXPECT_EQ(hits, 0);
}

TEST_F(WarningDialogTest, TheTextAreaFitsItsTextAndTheControlsBelowFollow) {
  std::wstring longBody;
  // Twelve sentences need several lines at the control's width, which forces the text area to grow
  // beyond the template's height.
  for (int line = 0; line < 12; ++line) longBody += L"A line of the explanation that goes on and on. ";
  struct Case {
    const wchar_t* name;
    std::wstring body;
  };
  const Case cases[] = {{L"short", L"Short."}, {L"long", longBody}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << kp::WideToUtf8(c.name));
    // The template's layout, read from a dialog whose fitting is left out.
    CDialog plain(CWarningDlg::kTemplate, &ownerWnd_);
    RECT text{}, band{}, box{}, ok{}, window{};
    // Runs as a bare CDialog, so CWarningDlg's OnInitDialog does not move anything. The rectangles
    // live outside the callback because the second dialog is compared with them after this one is
    // gone.
    Run(plain, [&](HWND shown) {
      text = ChildRect(shown, CWarningDlg::kTextId);
      band = ChildRect(shown, CWarningDlg::kBandId);
      box = ChildRect(shown, CWarningDlg::kDontShowId);
      ok = ChildRect(shown, CWarningDlg::kConfirmId);
      GetWindowRect(shown, &window);
      EndDialog(shown, IDCANCEL);
    });
    CWarningDlg dialog(&ownerWnd_, L"Heading", c.body.c_str(), kValue, CWarningDlg::kQuestion);
    Run(dialog, [&](HWND shown) {
      // Repeats the dialog's own rule, whose constants are private to its source file: a measured
      // height of 20 gives 35 and is raised to 50, one of 100 gives 115. A change to the margin or
      // the least height has to be made in both places.
      const int wanted = std::max(MeasuredHeight(shown, HtmlOf(shown)) + 15, 50);
      const int growth = wanted - Height(text);
      EXPECT_EQ(Height(ChildRect(shown, CWarningDlg::kTextId)), wanted);
      // The band grows by 2 pixels less than the text area: a growth of 40 makes it 38 taller.
      EXPECT_EQ(Height(ChildRect(shown, CWarningDlg::kBandId)), Height(band) + growth - 2);
      // The controls below move by the full growth, as does the window's lower edge, so their
      // distance to that edge stays as in the template.
      EXPECT_EQ(ChildRect(shown, CWarningDlg::kDontShowId).top, box.top + growth);
      EXPECT_EQ(ChildRect(shown, CWarningDlg::kConfirmId).top, ok.top + growth);
      EXPECT_EQ(ChildRect(shown, CWarningDlg::kDeclineId).top, ok.top + growth);
      RECT grown{};
      GetWindowRect(shown, &grown);
      EXPECT_EQ(Height(grown), Height(window) + growth);
      // Guards the long case against passing without any growth, in which the comparisons above
      // would prove little.
      if (c.body == longBody) EXPECT_GT(growth, 0);
      SendDlgItemMessageW(shown, CWarningDlg::kDeclineId, BM_CLICK, 0, 0);
    });
  }
}

TEST_F(WarningDialogTest, EachButtonEndsWithItsAnswerAndOnlyConfirmingStoresTheBox) {
  struct Case {
    const char* name;
    int kind;
    UINT templateId;
    int button;  // 0: the close box
    bool tick;
    INT_PTR answer;
    std::optional<int> stored;
  };
  // Confirming with a clear box is expected to store 0, which differs from storing nothing. The
  // three choice cases pass a value name as well, yet expect no value, because OnChoice does not
  // write one.
  const Case cases[] = {
      {"question confirmed, box ticked", CWarningDlg::kQuestion, CWarningDlg::kTemplate, CWarningDlg::kConfirmId, true,
       IDOK, 1},
      {"question confirmed, box clear", CWarningDlg::kQuestion, CWarningDlg::kTemplate, CWarningDlg::kConfirmId, false,
       IDOK, 0},
      {"question declined, box ticked", CWarningDlg::kQuestion, CWarningDlg::kTemplate, CWarningDlg::kDeclineId, true,
       IDCANCEL, std::nullopt},
      {"question closed, box ticked", CWarningDlg::kQuestion, CWarningDlg::kTemplate, 0, true, IDCANCEL, std::nullopt},
      {"notice read, box ticked", CWarningDlg::kNotice, CWarningDlg::kTemplate, CWarningDlg::kNoticeOkId, true, IDOK, 1},
      {"abort", CWarningDlg::kNotice, CWarningDlg::kChoicesTemplate, IDABORT, false, IDABORT, std::nullopt},
      {"retry", CWarningDlg::kNotice, CWarningDlg::kChoicesTemplate, IDRETRY, false, IDRETRY, std::nullopt},
      {"ignore", CWarningDlg::kNotice, CWarningDlg::kChoicesTemplate, IDIGNORE, false, IDIGNORE, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without a stored value. Otherwise the declined case would find the 0 that
    // the confirmed case before it had written.
    KbaDeleteRegKeyRecursiveW(kShowOnceKey, 0);
    CWarningDlg dialog(&ownerWnd_, L"Heading", L"Body", kValue, c.kind, c.templateId);
    bool noticeButtons = false, questionButtons = false;
    const INT_PTR answer = Run(dialog, [&](HWND shown) {
      // Visibility is read here, while the buttons still exist, and compared after the dialog has
      // ended.
      questionButtons = IsWindowVisible(GetDlgItem(shown, CWarningDlg::kConfirmId)) &&
                        IsWindowVisible(GetDlgItem(shown, CWarningDlg::kDeclineId));
      noticeButtons = IsWindowVisible(GetDlgItem(shown, CWarningDlg::kNoticeOkId));
      if (c.tick) CheckDlgButton(shown, CWarningDlg::kDontShowId, BST_CHECKED);
      if (c.button == 0) {
        // The close box has no control id of its own; closing is expected to give the same answer
        // as declining.
        SendMessageW(shown, WM_CLOSE, 0, 0);
      } else {
        SendDlgItemMessageW(shown, c.button, BM_CLICK, 0, 0);
      }
    });
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(Stored(), c.stored);
    // The choices template has its own three buttons, so which of the question and notice buttons
    // show matters only for the standard template.
    if (c.templateId == CWarningDlg::kTemplate) {
      EXPECT_EQ(questionButtons, c.kind == CWarningDlg::kQuestion);
      EXPECT_EQ(noticeButtons, c.kind == CWarningDlg::kNotice);
    }
  }
}

TEST_F(WarningDialogTest, BoxTextAndIconStandOnTheWhiteBand) {
  CWarningDlg dialog(&ownerWnd_, L"Heading", L"Body", kValue, CWarningDlg::kQuestion);
  Run(dialog, [&](HWND shown) {
    const HWND icon = GetDlgItem(shown, CWarningDlg::kIconId);
    ASSERT_NE(icon, nullptr);
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(icon, GWL_STYLE));
    // These are the styles CreateIcon gives the static control it puts in place of the template's
    // one.
    EXPECT_EQ(style & (WS_VISIBLE | WS_DISABLED | SS_ICON), WS_VISIBLE | WS_DISABLED | SS_ICON);
    HDC dc = GetDC(shown);
    for (const int id : {CWarningDlg::kDontShowId, CWarningDlg::kTextId, CWarningDlg::kIconId}) {
      // Set to opaque in every round, so the transparent mode found below must come from this
      // message and not from the previous control.
      SetBkMode(dc, OPAQUE);
      const auto brush = reinterpret_cast<HBRUSH>(
          SendMessageW(shown, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(GetDlgItem(shown, id))));
      LOGBRUSH look{};
      ASSERT_NE(brush, nullptr) << id;
      // The handler returns a handle to a brush; reading its LOGBRUSH lets the colour be compared
      // instead of the handle.
      GetObjectW(brush, sizeof look, &look);
      EXPECT_EQ(look.lbColor, GetSysColor(COLOR_WINDOW)) << id;
      EXPECT_EQ(GetBkMode(dc), TRANSPARENT) << id;
    }
    // The loop left the DC transparent, so it is set back before checking that a button's message
    // does not change it.
    SetBkMode(dc, OPAQUE);
    SendMessageW(shown, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(GetDlgItem(shown, CWarningDlg::kConfirmId)));
    EXPECT_EQ(GetBkMode(dc), OPAQUE) << "other controls keep the default";
    ReleaseDC(shown, dc);
    SendDlgItemMessageW(shown, CWarningDlg::kDeclineId, BM_CLICK, 0, 0);
  });
}

}  // namespace
