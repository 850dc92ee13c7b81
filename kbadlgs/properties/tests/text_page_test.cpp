// SPDX-License-Identifier: GPL-3.0-or-later
// The text page on a real sheet and real photos: ImageMagick makes them, exiftool tags them and
// reads back what the page wrote; the title, author and description writer histories in the
// registry; the colour label picker following the label name and the other way round.
#include "kbadlgs/properties/text_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kbadlgs/properties/tests/photo_page_fixture.h"
#include "kbadlgs/res/text_origin_ids.h"
#include "platform/ui/dialog.h"
#include "platform/ui/styles.h"
#include "tests/support/recording_item.h"

namespace fs = std::filesystem;

namespace {

// Fills the page through LoadData, changes its controls as a user would, and checks what SaveData
// leaves in the photo's tags, the history lists and the registry. The fixture puts one page on a
// sheet before each test and destroys the sheet before the photo fixture ends; tests that need
// stored histories or another parent build their own page. SaveData hands values to the item, so
// tests that expect new tags in the file call CommitChanges before they read them back.
class TextPageTest : public PhotoPageTest {
 protected:
  void SetUp() override {
    PhotoPageTest::SetUp();
    // Set before the sheet creates the page, because the page loads its histories in OnInitDialog.
    KbaSaveRegIntW(L"Preferences", L"HistoryCombo", 10, 0);
    sheet_.AddPage(&page_);
    ASSERT_TRUE(sheet_.Create());
  }
  void TearDown() override {
    sheet_.DestroyWindow();
    PhotoPageTest::TearDown();
  }
  HWND Control(int id) const { return ::GetDlgItem(page_.m_hWnd, id); }
  std::wstring Text(int id) const { return DlgItemText(page_.m_hWnd, id); }
  void Type(int id, const wchar_t* text) { ::SetDlgItemTextW(page_.m_hWnd, id, text); }
  static std::wstring StoredHistory(const wchar_t* name, int index) {
    // The default "(none)" tells an entry that was never stored from one stored empty. The
    // returned text belongs to the caller, so it is copied before it is freed.
    wchar_t* text = KbaLoadRegStringW((std::wstring(L"History\\ImgProperties\\") + name).c_str(),
                                      std::to_wstring(index).c_str(), L"(none)", 0);
    std::wstring out(text ? text : L"");
    KbaFreeLoadedStringW(text);
    return out;
  }

  // Declared before the sheet, which was given its address, so the page is destroyed after the
  // sheet.
  CTextPP page_;
  CPropertySheet sheet_{L"Properties"};
};

TEST_F(TextPageTest, ShowsThePhotosTextsAndWritesBackOnlyWhatChanged) {
  const fs::path photo = Photo("harbour.jpg", {"-XMP-dc:Title=Hafen bei Dämmerung", "-XMP-dc:Creator=Jana Nováková",
                                               "-XMP-dc:Rights=© 2026 Jana", "-XMP-dc:Description=Boote am Kai",
                                               "-XMP-photoshop:CaptionWriter=Petr", "-XMP-xmp:Label=Green",
                                               "-XMP-xmp:Rating=7"});
  kp::ComPtr<IKdaItem> item = Item(photo);
  ASSERT_TRUE(item);
  page_.LoadData(item.Get());
  EXPECT_EQ(Text(IDC_TP_TITLE), L"Hafen bei Dämmerung");
  EXPECT_EQ(Text(IDC_TP_AUTHOR), L"Jana Nováková");
  EXPECT_EQ(Text(IDC_TP_COPYRIGHT), L"© 2026 Jana");
  EXPECT_EQ(Text(IDC_TP_DESCRIPTION), L"Boote am Kai");
  EXPECT_EQ(Text(IDC_TP_CAPTION_WRITER), L"Petr");
  EXPECT_EQ(Text(IDC_TP_LABEL_NAME), L"Green");
  EXPECT_STREQ(page_.labelPicker.GetValue().GetString(), L"Green");
  EXPECT_EQ(page_.ratingControl.GetRating(), 5) << "a stored rating of 7 shows as 5";
  EXPECT_EQ(page_.IsModified(), 0);

  // The comma, the quotes and the letters of several scripts must all come back from the file
  // unchanged.
  Type(IDC_TP_TITLE, L"Přístav, 東京 \"ráno\"");
  // An emptied field counts as changed, because it differs from the name read at load, so it is
  // written too.
  Type(IDC_TP_AUTHOR, L"");
  // The page remembers the shown 5 as the rating at load, so 2 is a change. Had the rating been
  // left alone, nothing would have been written for it.
  page_.ratingControl.SetRating(2);
  EXPECT_NE(page_.IsModified(), 0);
  ASSERT_EQ(page_.SaveData(item.Get()), 1);
  ASSERT_EQ(item->CommitChanges(), S_OK);
  EXPECT_EQ(Exif(photo, "XMP-dc:Title"), "Přístav, 東京 \"ráno\"");
  EXPECT_EQ(Exif(photo, "XMP-dc:Creator"), "") << "the emptied author is removed";
  EXPECT_EQ(Exif(photo, "XMP-dc:Rights"), "© 2026 Jana");
  EXPECT_EQ(Exif(photo, "XMP-dc:Description"), "Boote am Kai");
  EXPECT_EQ(Exif(photo, "XMP-photoshop:CaptionWriter"), "Petr");
  EXPECT_EQ(Exif(photo, "XMP-xmp:Label"), "Green");
  EXPECT_EQ(Exif(photo, "XMP-xmp:Rating"), "2");

  // Loaded again, the page shows what it wrote and holds no changes.
  kp::ComPtr<IKdaItem> again = Item(photo);
  page_.LoadData(again.Get());
  EXPECT_EQ(Text(IDC_TP_TITLE), L"Přístav, 東京 \"ráno\"");
  EXPECT_EQ(Text(IDC_TP_AUTHOR), L"");
  EXPECT_EQ(page_.ratingControl.GetRating(), 2);
  EXPECT_EQ(page_.IsModified(), 0);
}

TEST_F(TextPageTest, NewTextsGoToTheTopOfTheirHistoriesOnceAndTheHistoriesAreStored) {
  KbaSaveRegStringW(L"History\\ImgProperties\\Title", L"0", L"Harbour", 0);
  KbaSaveRegStringW(L"History\\ImgProperties\\Title", L"1", L"Bridge", 0);
  // A page of its own is needed: the fixture's page loaded its histories in SetUp, before these
  // entries were stored.
  CTextPP page;
  CPropertySheet sheet(L"Properties");
  sheet.AddPage(&page);
  ASSERT_TRUE(sheet.Create());
  EXPECT_EQ(DlgItemText(page.m_hWnd, IDC_TP_TITLE), L"") << "the boxes start empty";
  const HWND title = ::GetDlgItem(page.m_hWnd, IDC_TP_TITLE);
  EXPECT_EQ(HistoryEntries(title), (std::vector<std::wstring>{L"Harbour", L"Bridge"}));

  const fs::path photo = Photo("bridge.jpg", {"-XMP-dc:Title=Old"});
  kp::ComPtr<IKdaItem> item = Item(photo);
  page.LoadData(item.Get());
  ::SetDlgItemTextW(page.m_hWnd, IDC_TP_TITLE, L"Bridge");
  ::SetDlgItemTextW(page.m_hWnd, IDC_TP_CAPTION_WRITER, L"Eva");
  ASSERT_EQ(page.SaveData(item.Get()), 1);
  // A known title is not moved up either: Bridge stays second.
  EXPECT_EQ(HistoryEntries(title), (std::vector<std::wstring>{L"Harbour", L"Bridge"})) << "a known title is not added";
  EXPECT_EQ(HistoryEntries(::GetDlgItem(page.m_hWnd, IDC_TP_CAPTION_WRITER)), (std::vector<std::wstring>{L"Eva"}));

  // An empty first entry makes way for the new title.
  ::SendMessageW(title, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(L""));
  ::SetDlgItemTextW(page.m_hWnd, IDC_TP_TITLE, L"Tower");
  // The list was "", Harbour, Bridge. The empty entry is deleted and Tower inserted in its place,
  // which leaves three entries and not four. Eva is offered a second time here, but is already in
  // its list.
  ASSERT_EQ(page.SaveData(item.Get()), 1);
  EXPECT_EQ(HistoryEntries(title), (std::vector<std::wstring>{L"Tower", L"Harbour", L"Bridge"}));
  EXPECT_EQ(StoredHistory(L"Title", 0), L"Tower");
  EXPECT_EQ(StoredHistory(L"Title", 1), L"Harbour");
  EXPECT_EQ(StoredHistory(L"Title", 2), L"Bridge");
  EXPECT_EQ(StoredHistory(L"CmntAuthor", 0), L"Eva");
  // Page and sheet are local objects, so their windows are destroyed before the objects go out of
  // scope.
  sheet.DestroyWindow();
}

TEST_F(TextPageTest, TheLabelNameAndThePickerFollowEachOther) {
  const fs::path photo = Photo("label.jpg", {});
  kp::ComPtr<IKdaItem> item = Item(photo);
  page_.LoadData(item.Get());
  EXPECT_STREQ(page_.labelPicker.GetValue().GetString(), L"");
  // Setting the text makes the field send EN_CHANGE, which the page's OnCommand passes on to the
  // picker.
  Type(IDC_TP_LABEL_NAME, L"yELLOW");
  // The picker keeps the text as typed, not the spelling of its own label.
  EXPECT_STREQ(page_.labelPicker.GetValue().GetString(), L"yELLOW");
  int checked = -1;
  for (int i = 0; i < CExtColorLabelCtrl::kSquares; ++i)
    if (page_.labelPicker.IsChecked(i)) checked = i;
  // Also guards the next line, which would otherwise index `names` with -1 when no square is
  // checked.
  ASSERT_GT(checked, 0) << "a name in another letter case picks its label";
  EXPECT_TRUE(page_.labelPicker.names[checked].CompareNoCase(L"Yellow") == 0);

  // A click on the picker's Red square names the label in the field.
  int red = -1;
  // The square is found by its name, so the test does not depend on the order of the squares.
  for (int i = 0; i < CExtColorLabelCtrl::kSquares; ++i)
    if (page_.labelPicker.names[i] == L"Red") red = i;
  ASSERT_GT(red, 0);
  const RECT square = page_.labelPicker.SquareRect(red);
  const LPARAM at = MAKELPARAM((square.left + square.right) / 2, (square.top + square.bottom) / 2);
  ::SendMessageW(page_.labelPicker.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageW(page_.labelPicker.m_hWnd, WM_LBUTTONUP, 0, at);
  EXPECT_EQ(Text(IDC_TP_LABEL_NAME), L"Red");
  ASSERT_EQ(page_.SaveData(item.Get()), 1);
  ASSERT_EQ(item->CommitChanges(), S_OK);
  // The picker writes nothing itself: its choice reaches the photo through the label name field.
  EXPECT_EQ(Exif(photo, "XMP-xmp:Label"), "Red");
}

TEST_F(TextPageTest, AReadOnlyPageDisablesEveryFieldAndARefusedWriteFailsTheSave) {
  const fs::path photo = Photo("locked.jpg", {"-XMP-dc:Title=Kept", "-XMP-xmp:Rating=3"});
  // Set before LoadData, which is where the controls are enabled or disabled.
  page_.bReadOnly = TRUE;
  // The item is a temporary that is released at the end of this statement, so the page has to take
  // all it needs during the call.
  page_.LoadData(Item(photo).Get());
  for (int id : {IDC_TP_TITLE, IDC_TP_AUTHOR, IDC_TP_COPYRIGHT, IDC_TP_DESCRIPTION, IDC_TP_CAPTION_WRITER,
                 IDC_TP_LABEL_NAME}) {
    EXPECT_FALSE(::IsWindowEnabled(Control(id))) << id;
  }
  EXPECT_FALSE(::IsWindowEnabled(page_.ratingControl.m_hWnd));
  EXPECT_FALSE(::IsWindowEnabled(page_.labelPicker.m_hWnd));
  EXPECT_EQ(Text(IDC_TP_TITLE), L"Kept");

  // The file itself refuses: the save fails, the history is stored all the same.
  page_.bReadOnly = FALSE;
  // The file is locked before the new item is made for it, and the page is loaded from that item.
  MakeReadOnly(photo);
  kp::ComPtr<IKdaItem> item = Item(photo);
  page_.LoadData(item.Get());
  Type(IDC_TP_TITLE, L"Refused");
  page_.ratingControl.SetRating(4);
  EXPECT_EQ(page_.SaveData(item.Get()), 0);
  EXPECT_EQ(Exif(photo, "XMP-dc:Title"), "Kept");
  EXPECT_EQ(Exif(photo, "XMP-xmp:Rating"), "3");
  // SaveHistories runs whatever the writes returned.
  EXPECT_EQ(StoredHistory(L"Title", 0), L"Refused");
}

TEST_F(TextPageTest, ChangedValuesAreWrittenInTheirOrderUntilTheFirstRefusal) {
  const fs::path photo = Photo("order.jpg", {"-XMP-dc:Title=T"});
  kp::ComPtr<IKdaItem> real = Item(photo);
  // The page's write order, not the order of the numbers: the six text fields as its constructor
  // lists them, then the rating 91.
  const std::vector<uint32_t> order{4, 5, 8, 6, 41, 107, 91};
  // 0 stands for no refusal; the others refuse the first field, one in the middle, the last field
  // and the rating.
  for (uint32_t refused : {0u, 4u, 8u, 107u, 91u}) {
    SCOPED_TRACE(refused);
    RecordingItem item(real.Get(), refused);
    page_.LoadData(&item);
    for (int id : {IDC_TP_TITLE, IDC_TP_AUTHOR, IDC_TP_COPYRIGHT, IDC_TP_DESCRIPTION, IDC_TP_CAPTION_WRITER,
                   IDC_TP_LABEL_NAME}) {
      Type(id, (L"changed " + std::to_wstring(refused)).c_str());
    }
    // Gives 1, 5, 4, 3 and 2 for the five passes. None is 0, the rating of a photo without one, so
    // the rating counts as changed each time.
    page_.ratingControl.SetRating(static_cast<int>(refused % 5) + 1);
    EXPECT_EQ(page_.SaveData(&item), refused == 0 ? 1 : 0);
    // The refused write was still attempted, so it belongs to the expected list: refusing 8 gives
    // 4, 5, 8.
    const auto end = refused == 0 ? order.end() : std::find(order.begin(), order.end(), refused) + 1;
    EXPECT_EQ(item.written, std::vector<uint32_t>(order.begin(), end));
    EXPECT_EQ(item.References(), 0u) << "the page keeps no reference";
    // The passes share one real item, so what this pass wrote is dropped before the next one loads
    // it.
    real->DiscardChanges();
  }
}

TEST_F(TextPageTest, CloseOnAPageInsideTheDialogsSheetClosesTheDialog) {
  class Dialog : public CDialog {
   public:
    int closes = 0;

   protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == WM_CLOSE) {
        // Counted but not passed on, so the dialog survives for the second half of the test.
        ++closes;
        return 0;
      }
      return CDialog::WindowProc(message, wParam, lParam);
    }
  } dialog;
  const std::vector<std::byte> bytes = HostDialogTemplate();
  ASSERT_TRUE(dialog.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data())));
  CTextPP page;
  CKbaDlgsSizeablePropertySheet sheet;
  sheet.AddPage(&page);
  // As a child window, the sheet has the dialog as its parent, and that is where the page sends
  // the close request.
  ASSERT_TRUE(CreatePropertySheetEx(&sheet, &dialog, WS_CHILD | WS_VISIBLE, WS_EX_CONTROLPARENT));
  ::SendMessageW(page.m_hWnd, WM_CLOSE, 0, 0);
  // The page posts WM_CLOSE to the dialog, so nothing is counted until the queue has been emptied.
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  EXPECT_EQ(dialog.closes, 1);
  // A page on a sheet of another kind leaves the closing to that sheet.
  ::SendMessageW(page_.m_hWnd, WM_CLOSE, 0, 0);
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  EXPECT_EQ(dialog.closes, 1);
  sheet.DestroyWindow();
  dialog.DestroyWindow();
}

}  // namespace
