// SPDX-License-Identifier: GPL-3.0-or-later
// The page base on a real sheet and real photos: ImageMagick makes the photos, exiftool tags
// them and reads back what the text-field helpers wrote through the photo's item.
#include "kbadlgs/properties/properties_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kbadlgs/properties/tests/page_fixtures.h"
#include "kbadlgs/properties/tests/photo_page_fixture.h"
#include "platform/com/unknown.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Puts a page made from a template on a real property sheet and tries the text-field helpers and
// the resize stack on its two controls. The fixture creates the sheet before each test, so the
// controls have window handles by then. Loading goes from the photo's item to a control; saving
// goes from a text to the item, which is committed before exiftool reads the file back.
constexpr int kTitleEdit = 1001;
constexpr int kHeadlineCombo = 1002;
// The numbers by which the helpers name a value of the item. The tests pair them with the tags
// XMP-dc:Title, XMP-photoshop:Headline and ExifIFD:FlashpixVersion.
constexpr uint32_t kTitle = 4, kHeadline = 48, kFlashpixVersion = 64;

std::vector<std::byte> PageTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_CHILD | DS_SETFONT;
  spec.cx = 200;
  spec.cy = 80;
  spec.title = L"Text";
  spec.items.push_back(kp::ui::DialogItem(L"EDIT", L"", kTitleEdit, WS_BORDER | ES_AUTOHSCROLL, 4, 4, 120, 12));
  // A drop-down combo box's height includes its opened list, hence 60 units against the edit's 12.
  spec.items.push_back(kp::ui::DialogItem(L"COMBOBOX", L"", kHeadlineCombo, CBS_DROPDOWN, 4, 20, 120, 60));
  return kp::ui::DialogTemplateBytes(spec);
}

class TextPage : public IndirectPage<CPropertiesPP> {
 public:
  using IndirectPage::IndirectPage;
  // Stores nothing: the tests call SaveTextField themselves.
  int SaveData(IKdaItem*) override { return 1; }
  HWND Control(int id) const { return ::GetDlgItem(m_hWnd, id); }
};

// Cuts the text at 255 characters, which is ample for the values used here.
std::wstring TextOf(HWND control) {
  wchar_t text[256] = {};
  ::GetWindowTextW(control, text, 256);
  return text;
}

class PropertiesPageTest : public PhotoPageTest {
 protected:
  void SetUp() override {
    PhotoPageTest::SetUp();
    // The page has to be on the sheet before Create, which makes the windows that the tests look
    // up.
    sheet_.AddPage(&page_);
    ASSERT_TRUE(sheet_.Create());
  }
  void TearDown() override {
    // The windows go while the page and sheet objects still exist, and before the base fixture
    // stops the media layer.
    sheet_.DestroyWindow();
    PhotoPageTest::TearDown();
  }

  // The order of these members matters: the page keeps a pointer into the template's bytes, so the
  // bytes are made before it and destroyed after it.
  std::vector<std::byte> template_ = PageTemplate();
  TextPage page_{template_};
  CPropertySheet sheet_{L"Properties"};
};

TEST_F(PropertiesPageTest, TextValuesShowInTheirControlsAndAbsentOnesLeaveThemEmpty) {
  const fs::path photo = Photo("harbour.jpg", {"-XMP-dc:Title=Hafen bei Dämmerung", "-ExifIFD:FlashpixVersion=0100"});
  kp::ComPtr<IKdaItem> item = Item(photo);
  ASSERT_TRUE(item);
  // Both controls first get leftovers, a text and a selected list entry, so that the checks show
  // loading replaces or clears them. The photo has no headline.
  const HWND title = page_.Control(kTitleEdit), headline = page_.Control(kHeadlineCombo);
  ::SetWindowTextW(title, L"left over");
  ::SendMessageW(headline, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"an earlier headline"));
  ::SendMessageW(headline, CB_SETCURSEL, 0, 0);

  LoadTextField(&page_, item.Get(), kTitle, kTitleEdit);
  LoadTextField(&page_, item.Get(), kHeadline, kHeadlineCombo);
  EXPECT_EQ(TextOf(title), L"Hafen bei Dämmerung");
  EXPECT_TRUE(::IsWindowEnabled(title));
  EXPECT_EQ(TextOf(headline), L"");
  EXPECT_EQ(::SendMessageW(headline, CB_GETCURSEL, 0, 0), CB_ERR) << "an absent value leaves no selection";
  EXPECT_TRUE(::IsWindowEnabled(headline));

  // A value every photo keeps as it is, and any value on a read-only page, cannot be edited.
  LoadTextField(&page_, item.Get(), kFlashpixVersion, kHeadlineCombo);
  EXPECT_EQ(TextOf(headline), L"0100");
  EXPECT_FALSE(::IsWindowEnabled(headline));
  // The flag takes effect at the next load, which sets the enabled state anew; clearing it and
  // loading again makes the control editable.
  page_.bReadOnly = TRUE;
  LoadTextField(&page_, item.Get(), kTitle, kTitleEdit);
  EXPECT_EQ(TextOf(title), L"Hafen bei Dämmerung");
  EXPECT_FALSE(::IsWindowEnabled(title));
  page_.bReadOnly = FALSE;
  LoadTextField(&page_, item.Get(), kTitle, kTitleEdit);
  EXPECT_TRUE(::IsWindowEnabled(title));
}

TEST_F(PropertiesPageTest, SavedTextsReachThePhotoAndAnEmptyTextRemovesTheValue) {
  const fs::path photo = Photo("boats.jpg", {"-XMP-dc:Title=Old title", "-XMP-photoshop:Headline=Old headline"});
  {
    kp::ComPtr<IKdaItem> item = Item(photo);
    ASSERT_TRUE(item);
    EXPECT_EQ(SaveTextField(&page_, item.Get(), kTitle, L"Boote im Hafen, Morgen"), 1);
    EXPECT_EQ(SaveTextField(&page_, item.Get(), kHeadline, L""), 1);
    // The commit comes before exiftool reads the file, and the block ends first so that this
    // reference to the item is released.
    ASSERT_EQ(item->CommitChanges(), S_OK);
  }
  EXPECT_EQ(Exif(photo, "XMP-dc:Title"), "Boote im Hafen, Morgen");
  EXPECT_EQ(Exif(photo, "XMP-photoshop:Headline"), "") << "the empty text removed the value";
  {
    kp::ComPtr<IKdaItem> item = Item(photo);
    // A null text removes the value just as an empty one does.
    EXPECT_EQ(SaveTextField(&page_, item.Get(), kTitle, nullptr), 1);
    ASSERT_EQ(item->CommitChanges(), S_OK);
  }
  EXPECT_EQ(Exif(photo, "XMP-dc:Title"), "");

  // The item's refusal (a read-only file) is the helper's failure.
  fs::permissions(photo, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_EQ(SaveTextField(&page_, Item(photo).Get(), kTitle, L"Refused"), 0);
  EXPECT_EQ(SaveTextField(&page_, nullptr, kTitle, L"No item"), 0);
}

TEST_F(PropertiesPageTest, APageLaysOutItsRegisteredControlsWhenItChangesSize) {
  const HWND title = page_.Control(kTitleEdit), headline = page_.Control(kHeadlineCombo);
  // The first pair of anchors holds the left and top edges, the second the right and bottom. Left
  // and right anchors stretch the title; two right anchors move the headline without widening it.
  ASSERT_TRUE(page_.AddToResizeStack(CWnd::FromHandle(title), RS_LEFT, RS_TOP, RS_RIGHT, RS_TOP));
  ASSERT_TRUE(page_.AddToResizeStack(kHeadlineCombo, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP));
  const RECT titleBefore = InParent(title), headlineBefore = InParent(headline);
  RECT page{};
  ::GetWindowRect(page_.m_hWnd, &page);
  ::SetWindowPos(page_.m_hWnd, nullptr, 0, 0, page.right - page.left + 60, page.bottom - page.top + 30,
                 SWP_NOMOVE | SWP_NOZORDER);
  // The page grew by 60 and 30 pixels. The 30 must not show in the headline's top, since it is
  // anchored to the page's top.
  const RECT titleAfter = InParent(title), headlineAfter = InParent(headline);
  EXPECT_EQ(titleAfter.left, titleBefore.left);
  EXPECT_EQ(titleAfter.right, titleBefore.right + 60) << "the title stretches with the page";
  EXPECT_EQ(headlineAfter.left, headlineBefore.left + 60) << "the headline keeps its distance to the right edge";
  EXPECT_EQ(headlineAfter.right, headlineBefore.right + 60);
  EXPECT_EQ(headlineAfter.top, headlineBefore.top);
}

}  // namespace
