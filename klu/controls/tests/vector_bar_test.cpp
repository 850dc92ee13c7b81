// SPDX-License-Identifier: GPL-3.0-or-later
// The page bar over a stand-in page source: when it is needed, which buttons are enabled on
// the first, a middle and the last page, clicks that turn the page and leave the keyboard in
// the preview, and the page text drawn only while the pages are known.
#include "klu/controls/vector_bar.h"

#include <gtest/gtest.h>

#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/language_loader.h"
#include "platform/com/hresult.h"
#include "platform/gdi/blit.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

// Pages of a document as the preview would report them.
class StandInPages : public CKluPageSource {
 public:
  int GetCurrentPage() const override { return current; }
  int GetPageCount() const override { return count; }
  // Stores whatever page it is given, without a range check, so the tests see exactly what the bar
  // asked for.
  void SetCurrentPage(int page) override { current = page; }
  // Compares addresses only: the item at vectorItem counts as paged, and null or rasterItem does
  // not.
  BOOL IsPagedVectorItem(const void* item) const override { return item == &vectorItem; }

  int current = 1, count = 3;
  int vectorItem = 0, rasterItem = 0;
};

// Each test gets a bar whose owner is the preview window and whose pages come from pages_. The
// bar's own window is made by Make, not by SetUp, because one test needs the bar while it has no
// window.
class VectorBarTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    // TextPixels reads the button text colour from this look's scheme, so the look must be
    // initialized before it is called.
    theThemeManager.Initialize(3, 0, 100, 0);
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
    preview_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                               nullptr, nullptr, nullptr);
    // previewWnd_ only wraps the handle; TearDown detaches it first and then destroys the window
    // through preview_.
    previewWnd_.Attach(preview_);
    bar_.SetOwnerPreview(&previewWnd_, &pages_);
  }
  void TearDown() override {
    bar_.DestroyWindow();
    previewWnd_.Detach();
    DestroyWindow(preview_);
    // The bar and the preview are gone by now, and the handle is cleared before its module is
    // freed.
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    theThemeManager.Release();
  }
  void Make() {
    // The bar lies along the bottom edge of the 400x300 preview, as high as GetHeight says.
    ASSERT_TRUE(bar_.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, RECT{0, 300 - CKluVectorBar::GetHeight(), 400, 300},
                            &previewWnd_, 5));
  }
  void Click(CWnd& button) {
    RECT r{};
    button.GetWindowRect(&r);
    // The click goes to the middle of the button in screen coordinates, and the pump then handles
    // the queued messages, so callers can check the result at once.
    null_host::Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    null_host::PumpMessages();
  }
  // Pixels of the button text colour in the text area right of the buttons.
  int TextPixels() {
    const HDC dc = GetDC(bar_.m_hWnd);
    // WM_PRINTCLIENT makes the bar paint into this DC during the call, so the pixels read below
    // reflect the current pages without waiting for a WM_PAINT.
    SendMessageW(bar_.m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    const COLORREF text = theThemeManager.GetColorScheme(TRUE)->clrButtonText;
    int n = 0;
    for (int y = 3; y < 22; ++y) {
      for (int x = 52; x < 200; ++x) n += GetPixel(dc, x, y) == text;
    }
    ReleaseDC(bar_.m_hWnd, dc);
    return n;
  }

  // Declared first, so the host is set up before the other members and outlives them.
  null_host::Scope host_;
  null_host::MessageLog log_{L"PreviewStandIn"};
  HMODULE module_ = nullptr;
  HWND preview_ = nullptr;
  CWnd previewWnd_;
  StandInPages pages_;
  CKluVectorBar bar_;
};

TEST_F(VectorBarTest, NeededOnlyForAPagedDocumentOfMoreThanOnePage) {
  EXPECT_FALSE(bar_.IsNeeded(&pages_.vectorItem)) << "no window yet";
  Make();
  EXPECT_TRUE(bar_.IsNeeded(&pages_.vectorItem));
  EXPECT_FALSE(bar_.IsNeeded(nullptr));
  EXPECT_FALSE(bar_.IsNeeded(&pages_.rasterItem)) << "a raster image";
  pages_.count = 1;
  EXPECT_FALSE(bar_.IsNeeded(&pages_.vectorItem)) << "one page";
}

TEST_F(VectorBarTest, ButtonsFollowThePageAndClicksLeaveTheFocusInThePreview) {
  struct Case {
    int current, count;
    BOOL previous, next;
  };
  Make();
  // Previous is enabled from page 2 on and Next up to the page before the last; with two pages,
  // exactly one of them is enabled on each page.
  for (const Case& c : {Case{1, 3, FALSE, TRUE}, Case{2, 3, TRUE, TRUE}, Case{3, 3, TRUE, FALSE},
                        Case{1, 2, FALSE, TRUE}, Case{2, 2, TRUE, FALSE}}) {
    pages_.current = c.current;
    pages_.count = c.count;
    bar_.UpdateButtons();
    EXPECT_EQ(c.previous, bar_.GetPreviousButton().IsWindowEnabled()) << c.current << " of " << c.count;
    EXPECT_EQ(c.next, bar_.GetNextButton().IsWindowEnabled()) << c.current << " of " << c.count;
  }

  // The loop ended on page 2 of 2, so the clicks need a fresh start on page 1 of 3.
  pages_.current = 1;
  pages_.count = 3;
  bar_.UpdateButtons();
  Click(bar_.GetNextButton());
  EXPECT_EQ(2, pages_.current);
  EXPECT_EQ(preview_, GetFocus());
  Click(bar_.GetNextButton());
  EXPECT_EQ(3, pages_.current);
  // No UpdateButtons call precedes this: the click that reached page 3 must have updated the
  // buttons itself.
  EXPECT_FALSE(bar_.GetNextButton().IsWindowEnabled());
  Click(bar_.GetPreviousButton());
  EXPECT_EQ(2, pages_.current);
  EXPECT_EQ(preview_, GetFocus());
}

TEST_F(VectorBarTest, ThePageTextShowsOnlyWhileThePagesAreKnown) {
  Make();
  CString text;
  text.LoadStringW(module_, 31646);
  EXPECT_STREQ(L"Page %d of %d", text.GetString());
  EXPECT_GT(TextPixels(), 0);
  // A page and count of -1 stand for pages that are not known.
  pages_.current = -1;
  pages_.count = -1;
  EXPECT_EQ(0, TextPixels());
  // With nothing shown, the buttons stay as they were.
  Click(bar_.GetNextButton());
  EXPECT_EQ(-1, pages_.current);
}

}  // namespace
