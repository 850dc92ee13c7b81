// SPDX-License-Identifier: GPL-3.0-or-later
// The wizard header: the plain white band with its etched edge, the shaded band with its
// texts, texts kept but hidden while plain, the icon only when one is set, and the texts
// from the string table.
#include "klu/controls/ext_wizard_header.h"

#include <gtest/gtest.h>

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/tests/themed_paint.h"
#include "klu/utils/language_loader.h"
#include "platform/com/hresult.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

// The band ends in two etched rows: with a height of 58 the shadow line is row 56 and the
// highlight line row 57, which is where the tests look for them.
constexpr int kWidth = 400, kHeight = 58;

class ExtWizardHeaderTest : public testing::Test {
 protected:
  void SetUp() override {
    theThemeManager.Initialize(3, 0, 100, 0);
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    // The module has to be loaded before it becomes the resource source. Teardown reverses this by
    // clearing the resource handle before it frees the module.
    AfxSetResourceHandle(module_);
    wizard_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 500, 400, nullptr,
                              nullptr, nullptr, nullptr);
    // The parent is a bare host window. It is attached to a CWnd because Create takes its parent
    // as a CWnd pointer.
    wizardWnd_.Attach(wizard_);
    header_ = std::make_unique<CExtWizardHeader>();
    ASSERT_TRUE(header_->Create(&wizardWnd_, RECT{0, 0, kWidth, kHeight}));
  }
  void TearDown() override {
    // The header goes first, while its parent window still exists. The wrapper then lets go of the
    // handle, so DestroyWindow is the one place that ends the parent.
    header_.reset();
    wizardWnd_.Detach();
    DestroyWindow(wizard_);
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    theThemeManager.Release();
  }
  COLORREF At(int x, int y) { return themed_test::Shown(header_->m_hWnd, RECT{x, y, x + 1, y + 1})[0]; }
  // Pixels near the scheme's text colour in an area.
  int TextPixels(const RECT& area) {
    return themed_test::ShownNear(header_->m_hWnd, area, theThemeManager.GetSysColor(COLOR_BTNTEXT, 3), 12);
  }
  // A 24 x 24 square, centred in height since (58 - 24) / 2 = 17, and ending 10 pixels short of
  // the right edge.
  std::vector<COLORREF> IconArea() { return themed_test::Shown(header_->m_hWnd, RECT{366, 17, 390, 41}); }

  null_host::Scope host_;
  null_host::MessageLog log_{L"WizardStandIn"};
  HMODULE module_ = nullptr;
  HWND wizard_ = nullptr;
  CWnd wizardWnd_;
  std::unique_ptr<CExtWizardHeader> header_;
};

TEST_F(ExtWizardHeaderTest, APlainBandHidesTheTextsUntilItIsShadedAgain) {
  EXPECT_TRUE(header_->IsWindowVisible());
  header_->SetTexts(L"Choose the photos", L"Pick the photos that the wizard works on");
  const RECT titleArea{10, 4, 300, 24}, subtitleArea{11, 26, 300, 44};
  EXPECT_GT(TextPixels(titleArea), 0);
  EXPECT_GT(TextPixels(subtitleArea), 0);
  const COLORREF face = theThemeManager.GetSysColor(COLOR_BTNFACE, 3);
  // Column 395 lies right of both text areas and of the icon square, so the samples hold
  // background alone.
  EXPECT_NE(At(395, 1), At(395, kHeight - 4)) << "a gradient from light to dark";
  EXPECT_NE(face, At(395, 1));
  header_->SetPlain(TRUE);
  // The area leaves out the last two rows, so the etched lines cannot count as text pixels.
  EXPECT_EQ(0, TextPixels(RECT{0, 0, kWidth, kHeight - 2}));
  for (const auto& [x, y, colour] : {std::tuple{0, 0, RGB(255, 255, 255)}, {399, 30, RGB(255, 255, 255)},
                                     {5, kHeight - 2, GetSysColor(COLOR_BTNSHADOW)},
                                     {399, kHeight - 1, GetSysColor(COLOR_BTNHIGHLIGHT)}}) {
    EXPECT_EQ(colour, At(x, y)) << x << "," << y;
  }
  EXPECT_EQ(L"Choose the photos", header_->GetTitle()) << "kept while plain";
  header_->SetPlain(FALSE);
  EXPECT_GT(TextPixels(titleArea), 0);
  // The etched edge belongs to both looks; shading the band again must not paint over it.
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), At(5, kHeight - 2));
}

TEST_F(ExtWizardHeaderTest, TheIconShowsOnlyWhenSetAndTheTextsComeFromTheStringTable) {
  // Empty texts leave nothing but background in the icon square, so a later difference can come
  // from the icon alone.
  header_->SetTexts(L"", L"");
  const std::vector<COLORREF> bare = IconArea();
  header_->SetIcon(3);
  EXPECT_NE(bare, IconArea());
  // -1 takes the icon away, and the square must return to exactly the pixels it had before one was
  // set.
  header_->SetIcon(-1);
  EXPECT_EQ(bare, IconArea());
  header_->SetTextIds(31535, 31529);
  CString title, subtitle;
  title.LoadStringW(module_, 31535);
  subtitle.LoadStringW(module_, 31529);
  // The texts were set to empty strings above, so an id that fails to load would compare equal
  // without this check.
  ASSERT_FALSE(title.IsEmpty());
  EXPECT_EQ(std::wstring(title.GetString()), header_->GetTitle());
  EXPECT_EQ(std::wstring(subtitle.GetString()), header_->GetSubtitle());
}

}  // namespace
