// SPDX-License-Identifier: GPL-3.0-or-later
// The caption page's template buttons on the headless host: with a sample photo each opens the
// token template dialog on its own caption text (header or footer) with the photo's preview,
// and OK writes the dialog's text into the edit and the record; without a sample photo the
// buttons open nothing and change nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/registry.h"
#include "klu/dialogs/exif_replace/exif_replace_dialog.h"
#include "klu/dialogs/exif_replace/tests/sample_photo.h"
#include "klu/shell/files/tests/started_media.h"
#include "klu/tests/language_module.h"
#include "klu/viewer/slide_show_pages.h"
#include "klu/viewer/slide_show_sheet.h"
#include "klu/viewer/tests/sheet_controls.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using namespace sheet_controls;
using Page = CSlideshowHeaderPage;

// The fixture sets up a registry root of its own, the standard control classes, a parent window
// and a media item for a sample photo. The test then runs the real settings sheet modally and
// drives it from callbacks queued beforehand, one for the sheet and, where a photo is given, one
// for the template dialog that the button opens on top of it. What the callbacks read from the
// controls is compared with the settings record once the sheet has closed.
class SlideShowCaptionTemplates : public StartedMediaTest {
 protected:
  void SetUp() override {
    StartedMediaTest::SetUp();
    KbaSetRegRoot("Software\\KelvoCaptionTemplatesTest");
    // Cleared before the test as well as after it, so values left by an interrupted run do not
    // count.
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    parent_ = CreateWindowExW(0, L"Static", nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr,
                              nullptr, nullptr);
    item_ = WriteSamplePhoto(context_, photo_);
    ASSERT_TRUE(item_);
  }
  void TearDown() override {
    // The item is released before the base fixture is torn down, and the photo's folder goes last.
    item_ = {};
    DestroyWindow(parent_);
    KbaDeleteRegKeyW(nullptr, nullptr);
    StartedMediaTest::TearDown();
    fs::remove_all(dir_);
  }

  KluLanguageModule language_;
  // Must stay above photo_, whose initializer uses it.
  const fs::path dir_ = kelvo::test::MakeTempDir("caption_templates");
  const fs::path photo_ = dir_ / "lighthouse.jpg";
  kp::ComPtr<IKdaItem> item_;
  HWND parent_ = nullptr;
};

TEST_F(SlideShowCaptionTemplates, EachButtonEditsItsOwnCaptionOnlyWithASamplePhoto) {
  // Each button runs once with the sample photo and once without; other names the caption its
  // click must leave alone.
  const struct {
    int button, edit, other;
    bool sample;
  } cases[] = {
      {Page::kHeaderTokenId, Page::kHeaderTemplateId, Page::kFooterTemplateId, true},
      {Page::kFooterTokenId, Page::kFooterTemplateId, Page::kHeaderTemplateId, true},
      {Page::kHeaderTokenId, Page::kHeaderTemplateId, Page::kFooterTemplateId, false},
      {Page::kFooterTokenId, Page::kFooterTemplateId, Page::kHeaderTemplateId, false},
  };
  for (const auto& c : cases) {
    SlideShowSettings settings;
    std::wstring before, other, opened, preview, after;
    // Queued before DoModal, which does not return until the sheet is closed.
    null_host::WhenIdle([&] {
      const HWND sheet = ::GetActiveWindow();
      // Both captions shown, so that both buttons are enabled.
      if (!IsChecked(sheet, Page::kHeaderVisibleId)) Click(sheet, Page::kHeaderVisibleId);
      if (!IsChecked(sheet, Page::kFooterVisibleId)) Click(sheet, Page::kFooterVisibleId);
      before = Text(sheet, c.edit);
      // Read before the click; the comparison with the record below shows that the click left this
      // caption alone.
      other = Text(sheet, c.other);
      Click(sheet, c.button);
      // The click returns only after the template dialog has closed, so this is the final text.
      after = Text(sheet, c.edit);
      ::SendDlgItemMessageW(sheet, IDOK, BM_CLICK, 0, 0);
    });
    if (c.sample) {
      // Runs while the sheet's callback is still inside its click. Without a photo no dialog
      // opens, so nothing is queued for one.
      null_host::WhenIdle([&] {
        const HWND dialog = ::GetActiveWindow();
        opened = ItemText(dialog, CExifReplaceDlg::kTextId);
        ::SetDlgItemTextW(dialog, CExifReplaceDlg::kTextId, L"{NAME} at {W}");
        // Read straight after the text is set, so the preview has to follow without a further
        // step.
        preview = ItemText(dialog, CExifReplaceDlg::kPreviewId);
        ::SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
      });
    }
    CSlideshowSheet sheet(CWnd::FromHandle(parent_), c.sample ? item_.Get() : nullptr, &settings, FALSE, TRUE);
    EXPECT_EQ(IDOK, sheet.DoModal());
    // Sorts the two texts back by caption: for a footer button, after is the footer and other the
    // header.
    const std::wstring& header = c.edit == Page::kHeaderTemplateId ? after : other;
    const std::wstring& footer = c.edit == Page::kHeaderTemplateId ? other : after;
    EXPECT_EQ(kp::WideToUtf8(settings.szHeader), kp::WideToUtf8(header));
    EXPECT_EQ(kp::WideToUtf8(settings.szFooter), kp::WideToUtf8(footer));
    if (c.sample) {
      EXPECT_EQ(kp::WideToUtf8(opened), kp::WideToUtf8(before));
      EXPECT_EQ(kp::WideToUtf8(after), "{NAME} at {W}");
      // The name comes without its .jpg extension.
      EXPECT_EQ(kp::WideToUtf8(preview), "lighthouse at 32");
    } else {
      EXPECT_EQ(kp::WideToUtf8(after), kp::WideToUtf8(before));
    }
  }
}

}  // namespace
