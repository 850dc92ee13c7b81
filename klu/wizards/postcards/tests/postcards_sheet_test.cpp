// SPDX-License-Identifier: GPL-3.0-or-later
// The postcards wizard on the headless host over four photos of four colours and the shipped
// catalogue: the first template of four elements is taken for four photos and they fill its
// elements in order; a width in millimetres at 300 dots per inch makes the card 1181 pixels
// wide and switching to pixels shows 1181; a width of 10 pixels is refused while the field
// keeps it; Next hands the card to the output page and stores the settings as the last used.
#include "klu/wizards/postcards/postcards_sheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/wizards/postcards/postcard_catalogue.h"
#include "platform/ui/property_sheet.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace host = kp::ui::null_host;

// Runs the real sheet modally with scripted input. A test queues its steps with WhenIdle before
// calling DoModal, which blocks; the steps then run inside the modal loop, copy what they see into
// locals captured by reference, and post IDCANCEL to end it. Without that post the test would
// hang. The expectations follow once DoModal has returned.
constexpr wchar_t kKey[] = L"Dialogs\\Postcards";
constexpr UINT kWidthId = 21727, kUnitsId = 21771, kCategoryId = 21710;

// The id belongs to a composite control, and the text sits in the edit inside it. The number
// format can pad with leading blanks, which are removed so that callers can compare plain digits.
std::wstring FieldText(HWND page, UINT id) {
  const HWND edit = ::GetDlgItem(::GetDlgItem(page, static_cast<int>(id)), static_cast<int>(kValueEditId));
  wchar_t text[64] = {};
  ::GetWindowTextW(edit, text, 64);
  std::wstring shown = text;
  // For a text of blanks alone the search returns npos, and the erase then empties the string.
  shown.erase(0, shown.find_first_not_of(L' '));
  return shown;
}

class PostcardsSheetTest : public ShellDialogTest {
 protected:
  PostcardsSheetTest() : ShellDialogTest("Software\\KelvoPostcardsSheetTest") {}
  void SetUp() override {
    // A fatal failure in the base's SetUp returns from that function alone; this wrapper ends the
    // present one too.
    ASSERT_NO_FATAL_FAILURE(ShellDialogTest::SetUp());
    const fs::path dir = kelvo::test::MakeTempDir("postcards_sheet");
    const char* colours[] = {"red", "lime", "blue", "yellow"};
    // The photos share a height of 80 but are 100, 110, 120 and 130 wide, so a width is enough to
    // tell which photo an element holds.
    for (int i = 0; i < 4; ++i) {
      const fs::path photo = dir / ("p" + std::to_string(i) + ".png");
      imageops_test::RunTool({"convert", "-size", std::to_string(100 + 10 * i) + "x80", std::string("xc:") + colours[i],
                              photo.string()});
      photos_.push_back(photo.wstring());
    }
    ASSERT_TRUE(LoadTemplateFile(PostcardCatalogueFile(), &catalogue_)) << "the catalogue beside the program";
  }
  std::vector<std::wstring> photos_;
  // Expected template numbers are looked up here instead of being written into the tests, so
  // reordering the catalogue does not break them.
  std::vector<PostcardTemplate> catalogue_;
};

TEST_F(PostcardsSheetTest, FourPhotosTakeTheFirstTemplateOfFourInOrder) {
  CPostcardsSheet sheet(nullptr, 0, kKey, 23, nullptr, nullptr, photos_);
  std::vector<int> widths;
  host::WhenIdle([&] {
    for (const PostcardElement& element : sheet.gearPage.view.Elements()) widths.push_back(KIMWidth(element.photo));
    sheet.PressButton(PSBTN_NEXT);
    // The cancel waits for a further idle moment, so that Next is dealt with before the sheet
    // closes.
    host::WhenIdle([&] { sheet.PostMessage(WM_COMMAND, IDCANCEL, 0); });
  });
  ASSERT_NE(-1, sheet.DoModal());
  EXPECT_EQ(widths, (std::vector<int>{100, 110, 120, 130})) << "four elements with the photos in selection order";
  EXPECT_EQ(sheet.record.templateSel, static_cast<int>(*FindTemplateByCount(catalogue_, 4)))
      << "the template the card was made on is the last used";
}

TEST_F(PostcardsSheetTest, MillimetresAt300DpiBecomePixelsAndBack) {
  PostcardSettings millimetres;
  millimetres.unitsSel = kUnitMillimetres;
  // Choice 2 stands for 300 dpi, so the width of 100 mm comes to 1181.1 and is rounded to 1181
  // pixels.
  millimetres.dpiSel = 2;
  millimetres.postcardWidth = 100;
  millimetres.postcardHeight = 80;
  // Stored before the sheet is built, under the LastUsed key below the sheet's own, for the sheet
  // to start from.
  SavePostcardSettings(L"Dialogs\\Postcards\\LastUsed", millimetres);
  CPostcardsSheet sheet(nullptr, 0, kKey, 23, nullptr, nullptr, photos_);
  int width = 0;
  std::wstring shown;
  host::WhenIdle([&] {
    // Read before the unit changes, so the width proves the conversion from millimetres and not
    // the later switch.
    width = sheet.gearPage.view.Settings().width;
    // Setting a combo box's selection by message sends no CBN_SELCHANGE, so the test sends the
    // notification itself.
    const HWND page = sheet.gearPage.m_hWnd;
    ::SendDlgItemMessageW(page, kUnitsId, CB_SETCURSEL, kUnitPixels, 0);
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(kUnitsId, CBN_SELCHANGE), 0);
    shown = FieldText(page, kWidthId);
    sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
  });
  ASSERT_NE(-1, sheet.DoModal());
  EXPECT_EQ(width, 1181);
  EXPECT_EQ(shown, L"1181");
}

TEST_F(PostcardsSheetTest, ATooNarrowCardIsRefusedAndNextStoresTheSettings) {
  // Two photos call for a template of two elements, which the stored template and placement are
  // checked against at the end.
  CPostcardsSheet sheet(nullptr, 0, kKey, 23, nullptr, nullptr, {photos_[0], photos_[1]});
  int width = 0;
  std::wstring typed;
  bool finished = false;
  host::WhenIdle([&] {
    const HWND page = sheet.gearPage.m_hWnd;
    // The text goes into the inner edit, but the page is notified with the id of the outer
    // control.
    const HWND edit = ::GetDlgItem(::GetDlgItem(page, static_cast<int>(kWidthId)), static_cast<int>(kValueEditId));
    ::SetWindowTextW(edit, L"10");
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(kWidthId, EN_CHANGE), 0);
    width = sheet.gearPage.view.Settings().width;
    typed = FieldText(page, kWidthId);
    sheet.PressButton(PSBTN_NEXT);
    host::WhenIdle([&] {
      // Looked at one idle step after the press, when the sheet has had its chance to change
      // pages.
      finished = sheet.GetActivePage() == &sheet.finishPage;
      sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
  });
  ASSERT_NE(-1, sheet.DoModal());
  EXPECT_EQ(width, 1024) << "the card keeps its size";
  EXPECT_EQ(typed, L"10") << "the field keeps what was typed";
  EXPECT_TRUE(finished);
  ASSERT_NE(sheet.OutputImage(), 0u);
  EXPECT_EQ(KIMWidth(sheet.OutputImage()), 1024);
  // The sheet was closed with Cancel, so these settings must have been stored by Next. The
  // placement array holds one byte for each of the two elements.
  const PostcardSettings stored = LoadPostcardSettings(L"Dialogs\\Postcards\\LastUsed");
  EXPECT_EQ(stored.templateSel, static_cast<int>(*FindTemplateByCount(catalogue_, 2)));
  ASSERT_TRUE(stored.placement.has_value());
  EXPECT_EQ(stored.placement->size(), 2u);
}

TEST_F(PostcardsSheetTest, AnEnvelopeOfTheLibraryFramesEveryPhoto) {
  CPostcardsSheet sheet(nullptr, 0, kKey, 23, nullptr, nullptr, {photos_[0], photos_[2]});
  int corner = -1, middle = -1, categories = 0;
  host::WhenIdle([&] {
    const HWND page = sheet.gearPage.m_hWnd;
    categories = static_cast<int>(::SendDlgItemMessageW(page, kCategoryId, CB_GETCOUNT, 0, 0));
    ::SendDlgItemMessageW(page, kCategoryId, CB_SETCURSEL, 1, 0);
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(kCategoryId, CBN_SELCHANGE), 0);
    // The element is fetched after the category change, so the cell belongs to the layout that has
    // the frame.
    const PostcardElement& first = sheet.gearPage.view.Elements()[0];
    const HIMAGE card = sheet.gearPage.view.GetCardImage();
    // Channel 2 is blue, which is 0 in the red photo and 255 in a white background, so a value
    // near 0xD0 points to the frame. The middle is sampled in channel 0, red, where the photo has
    // 255.
    corner = imageops_test::Sample(card, first.cell.left + 2, first.cell.top + 2, 2);
    middle = imageops_test::Sample(card, (first.cell.left + first.cell.right) / 2,
                                   (first.cell.top + first.cell.bottom) / 2, 0);
    sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
  });
  ASSERT_NE(-1, sheet.DoModal());
  EXPECT_EQ(categories, 2) << "no envelope, and the shipped frames";
  EXPECT_NEAR(corner, 0xD0, 8) << "the cream frame covers the cell's corner";
  EXPECT_EQ(middle, 255) << "the red photo shows through the middle";
  EXPECT_EQ(sheet.record.envelopeCategorySel, 1);
}

}  // namespace
