// SPDX-License-Identifier: GPL-3.0-or-later
// The information and custom information pages on a real sheet and real photos: ImageMagick
// makes them, exiftool tags them and reads back what the pages' editors wrote through the
// photo's item; the custom fields come from a custom information file the test writes.
#include "kbadlgs/properties/information_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kbadlgs/properties/custom_info_page.h"
#include "kbadlgs/properties/tests/custom_fields_fixture.h"
#include "kbadlgs/properties/tests/file_information_fixtures.h"
#include "kbadlgs/res/information_page_ids.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/ui/afx/afxsheet.h"
#include "platform/ui/keys.h"
#include "platform/win/clock.h"
#include "platform/win/module.h"

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

namespace {

// Gives the metadata layer's own label for an id, so the test does not have to repeat the label's
// text.
std::wstring Name(uint32_t id) {
  wchar_t name[256] = {};
  KimInfoGetIDAsStringW(id, name, 256);
  return name;
}

// Both pages live on one sheet, with the resource library loaded and the custom field file in
// place before they are made. Tests use the pages directly through LoadData and SaveData and reach
// their lists with Rows and Type.
class InformationPageTest : public FileInformationTest {
 protected:
  void SetUp() override {
    FileInformationTest::SetUp();
    theThemeManager.Initialize(0, 0, 100, 0);
    resources_ = LoadLibraryW((kelvo::test::BinDir() / "KBARes.res").wstring().c_str());
    ASSERT_TRUE(resources_);
    // Kept so that TearDown can put it back; a handle to the freed library would be left behind
    // otherwise.
    previous_ = AfxGetResourceHandle();
    AfxSetResourceHandle(resources_);
    const fs::path fields = dir_ / "custominfo.xml";
    kelvo::test::WriteFileBytes(fields, kCustomFields);
    KimSetCustomInfoXMLPath(kp::Utf8ToWide(fields.string()).c_str(), 1);
    // The pages find their templates through the resource handle when they are made.
    information_ = std::make_unique<CInformationPP>();
    custom_ = std::make_unique<CCustomInfoPP>();
    sheet_.AddPage(information_.get());
    sheet_.AddPage(custom_.get());
    ASSERT_TRUE(sheet_.Create());
    // A page's window is created when the page is first activated, so both are visited once. Page
    // 0 comes last and is the one showing when a test starts.
    sheet_.SetActivePage(1);
    sheet_.SetActivePage(0);
    ASSERT_TRUE(information_->m_hWnd && custom_->m_hWnd);
  }
  // The windows go while their resources are still loaded, and the previous handle is restored
  // before FreeLibrary makes this one invalid.
  void TearDown() override {
    sheet_.DestroyWindow();
    KimSetCustomInfoXMLPath(nullptr, 1);
    AfxSetResourceHandle(previous_);
    FreeLibrary(resources_);
    theThemeManager.Release();
    FileInformationTest::TearDown();
  }

  // The list's rows: name, value and record.
  struct Row {
    std::wstring name, value;
    MetadataRow record;
  };
  // Column 0 is the name and column 1 the value; the item data points to the row's MetadataRow.
  // Everything is copied, so the result stays usable after the page has loaded another photo.
  static std::vector<Row> Rows(CMetadataListCtrl& list) {
    std::vector<Row> rows;
    for (int row = 0; row < list.GetItemCount(); ++row) {
      const auto* record = reinterpret_cast<const MetadataRow*>(list.GetItemData(row));
      // A row without a record gets a zeroed one, so the tests can look at its fields without a
      // null check.
      rows.push_back({list.GetItemText(row, 0).GetString(), list.GetItemText(row, 1).GetString(),
                      record ? *record : MetadataRow{}});
    }
    return rows;
  }
  // Double-clicks the row's value and types the text into its editor, then Enter.
  static void Type(CMetadataListCtrl& list, int row, const std::wstring& text) {
    // A row scrolled out of view has no place on the screen to click, so it is brought into view
    // before its rectangle is taken.
    list.EnsureVisible(row, FALSE);
    const RECT cell = list.ValueRect(row);
    POINT p{cell.left + 10, (cell.top + cell.bottom) / 2};
    ClientToScreen(list.m_hWnd, &p);
    null_host::DoubleClick(p);
    // ASSERT ends this helper alone; the calling test goes on, and its own checks then report the
    // value that was not entered.
    ASSERT_NE(list.GetTextEditor(), nullptr) << row;
    list.GetTextEditor()->SetWindowText(text.c_str());
    // Enter closes the editor and hands the text to the page, which may take it or refuse it.
    null_host::PressKey(VK_RETURN);
  }

  HMODULE resources_ = nullptr;
  HINSTANCE previous_ = nullptr;
  CPropertySheet sheet_{L"Properties"};
  std::unique_ptr<CInformationPP> information_;
  std::unique_ptr<CCustomInfoPP> custom_;
};

TEST_F(InformationPageTest, GroupsShowThePhotosValuesUnderTheirHeadings) {
  const fs::path photo = Photo("camera.jpg", {"-size", "64x48", "gradient:navy-orange"},
                               {"-EXIF:Make=Test Camera Works", "-EXIF:Model=TC-1", "-EXIF:ISO=200",
                                "-EXIF:DateTimeOriginal=2023:05:17 08:09:10", "-GPSLatitude=53.5",
                                "-GPSLatitudeRef=N", "-GPSLongitude=9.98", "-GPSLongitudeRef=E"});
  // The temporary item is released at the end of this statement, so everything read from here on
  // comes from what the page has put into its list.
  information_->LoadData(Item(photo).Get());
  const std::vector<Row> rows = Rows(information_->list);
  std::vector<std::wstring> headings;
  for (const Row& row : rows) {
    // Heading rows are told apart by a nonzero background, and all of them must have the same one.
    if (row.record.background) {
      EXPECT_EQ(row.record.background, 0xD2FFFFu);
      headings.push_back(row.name);
    }
  }
  // No value of the medium group: no heading.
  EXPECT_EQ(headings, (std::vector<std::wstring>{L"Date and time", L"Exposure", L"Position", L"Camera and file"}));
  // If there is no such row, RowOfItem gives -1, which becomes a huge index, and at() throws where
  // [] would read outside the vector.
  const auto value = [&](uint32_t id) { return rows.at(RowOfItem(information_->list, id)).value; };
  EXPECT_EQ(value(35), Exif(photo, "EXIF:Make"));
  EXPECT_EQ(value(36), Exif(photo, "EXIF:Model"));
  EXPECT_EQ(value(21), Exif(photo, "EXIF:ISO"));
  EXPECT_EQ(rows.at(RowOfItem(information_->list, 12)).record.editKind, MLE_DATE);
  // The exposure values the photo lacks are still there to be filled in.
  for (const uint32_t id : {16u, 17u, 19u, 20u}) {
    const int row = RowOfItem(information_->list, id);
    ASSERT_GE(row, 0) << id;
    EXPECT_EQ(rows[row].value, L"") << id;
    EXPECT_EQ(rows[row].name, Name(id)) << id;
    EXPECT_EQ(rows[row].record.editKind, MLE_TEXT) << id;
  }
  EXPECT_EQ(RowOfItem(information_->list, 14), -1) << "a read-only value the photo lacks has no row";
  EXPECT_LT(RowOfItem(information_->list, 83), RowOfItem(information_->list, 82)) << "latitude first";

  // On a read-only page nothing can be entered, so absent values have no row.
  information_->bReadOnly = TRUE;
  information_->LoadData(Item(photo).Get());
  EXPECT_EQ(RowOfItem(information_->list, 16), -1);
  // A value the photo does have keeps its row on a read-only page but loses its editor.
  EXPECT_EQ(Rows(information_->list).at(RowOfItem(information_->list, 21)).record.editKind, MLE_NONE);
}

TEST_F(InformationPageTest, CameraFilesShowWhatExiftoolReads) {
  RequireCorpora();
  // A skip or a fatal failure inside RequireCorpora leaves that function but not this test, so the
  // outcome has to be checked here.
  if (IsSkipped() || HasFatalFailure()) return;
  const std::vector<CameraPhoto> photos = CorpusCameraPhotos();
  ASSERT_FALSE(photos.empty());
  for (const CameraPhoto& photo : photos) {
    information_->LoadData(Item(photo.path).Get());
    const std::vector<Row> rows = Rows(information_->list);
    const auto value = [&](uint32_t id) {
      const int row = RowOfItem(information_->list, id);
      // A missing row is given as a dash, which cannot be confused with a row whose value is
      // empty.
      return row < 0 ? std::wstring(L"-") : rows[row].value;
    };
    EXPECT_EQ(value(35), photo.make) << photo.path;
    EXPECT_EQ(value(36), photo.model) << photo.path;
    // The ISO is compared only where the list has one; a dash there says nothing about what the
    // page should show.
    if (photo.iso != L"-") EXPECT_EQ(value(21), photo.iso) << photo.path;
  }
}

TEST_F(InformationPageTest, CorrectedCameraValuesReachThePhoto) {
  struct Edit {
    uint32_t id;
    const wchar_t* typed;
    const wchar_t* shown;  // null: refused
    const char* tag;
    const char* read;  // exiftool's number afterwards
  };
  // What is shown is not what is stored: 50.6 appears as 51 mm but is written as 50.6. Short
  // exposures are shown as fractions, so 0.004 becomes 1/250 s, while 0.5 stays a decimal. Zero
  // ISO, a negative aperture, letters and a division by zero are refused.
  const Edit edits[] = {
      {16, L"1/250", L"1/250 s", "EXIF:ExposureTime", "0.004"},
      {16, L"0.5", L"0.50 s", "EXIF:ExposureTime", "0.5"},
      {16, L"0.004", L"1/250 s", "EXIF:ExposureTime", "0.004"},
      {17, L"5.6", L"5.60", "EXIF:FNumber", "5.6"},
      {19, L"50.6", L"51 mm", "EXIF:FocalLength", "50.6"},
      {20, L"75", L"75 mm", "EXIF:FocalLengthIn35mmFormat", "75"},
      {21, L"800", L"800", "EXIF:ISO", "800"},
      {21, L"0", nullptr, "", ""},
      {17, L"-2", nullptr, "", ""},
      {19, L"abc", nullptr, "", ""},
      {16, L"1/0", nullptr, "", ""},
  };
  for (const Edit& edit : edits) {
    // A new untagged photo for each edit, so the value starts empty and a refused entry has to
    // leave it empty.
    const fs::path photo = Photo("edit.jpg", {"-size", "16x16", "xc:teal"});
    information_->LoadData(Item(photo).Get());
    EXPECT_FALSE(information_->IsModified());
    const int row = RowOfItem(information_->list, edit.id);
    ASSERT_GE(row, 0);
    Type(information_->list, row, edit.typed);
    const std::wstring shown = information_->list.GetItemText(row, 1).GetString();
    if (!edit.shown) {
      EXPECT_EQ(shown, L"") << kp::WideToUtf8(edit.typed) << " is refused";
      EXPECT_FALSE(information_->IsModified()) << kp::WideToUtf8(edit.typed);
      continue;
    }
    EXPECT_EQ(shown, edit.shown) << kp::WideToUtf8(edit.typed);
    EXPECT_TRUE(information_->IsModified());
    // SaveData puts the values into the item and CommitChanges writes the file. exiftool reads the
    // file, so its check has to come after both.
    kp::ComPtr<IKdaItem> item = Item(photo);
    ASSERT_EQ(information_->SaveData(item.Get()), 1);
    ASSERT_EQ(item->CommitChanges(), S_OK);
    // With -n exiftool prints plain numbers, 0.004 and not 1/250, so the comparison does not
    // depend on its formatting.
    EXPECT_EQ(kp::WideToUtf8(Exif(photo, edit.tag, {"-n"})), edit.read) << kp::WideToUtf8(edit.typed);
    information_->LoadData(item.Get());
    EXPECT_FALSE(information_->IsModified()) << "a new load starts unmodified";
  }
}

TEST_F(InformationPageTest, APickedCaptureDateIsWrittenAsItStands) {
  const fs::path photo =
      Photo("dated.jpg", {"-size", "16x16", "xc:teal"}, {"-EXIF:DateTimeOriginal=2020:01:01 00:00:00"});
  kp::ComPtr<IKdaItem> item = Item(photo);
  information_->LoadData(item.Get());
  const int row = RowOfItem(information_->list, 12);
  ASSERT_GE(row, 0);
  // A copy, so nothing the handler might write to the record reaches the list's own row.
  MetadataRow record = *reinterpret_cast<MetadataRow*>(information_->list.GetItemData(row));
  wchar_t text[kMetadataTextLimit] = L"typed";
  // The date is a SYSTEMTIME: year, month, day of the week, day, hour, minute, second,
  // millisecond. This one is Tuesday 2 January 2024, 13:02:03; the first 2 is the weekday.
  MetadataEditResult picked{text, kMetadataTextLimit, row, &record, {2024, 1, 2, 2, 13, 2, 3, 0}};
  // The message is sent straight to the page, without a date picker. A nonzero answer means that
  // the page took the date and replaced the text in the buffer.
  ASSERT_TRUE(information_->SendMessage(WM_METADATA_SETDATE, 0, reinterpret_cast<LPARAM>(&picked)));
  EXPECT_EQ(std::wstring(text), L"1/2/2024 1:02:03 PM") << "as the metadata layer shows a date";
  // A row with no editor must be refused, although the date sent with it is the same one the page
  // has just accepted.
  MetadataRow fixed{0, MLE_NONE, 14, {}, 0};
  MetadataEditResult refused{text, kMetadataTextLimit, 0, &fixed, {2024, 1, 2, 2, 13, 2, 3, 0}};
  EXPECT_FALSE(information_->SendMessage(WM_METADATA_SETDATE, 0, reinterpret_cast<LPARAM>(&refused)));
  ASSERT_EQ(information_->SaveData(item.Get()), 1);
  ASSERT_EQ(item->CommitChanges(), S_OK);
  // The 24-hour time is in the file, although the page showed 1:02:03 PM.
  EXPECT_EQ(Exif(photo, "EXIF:DateTimeOriginal"), L"2024:01:02 13:02:03");
}

TEST_F(InformationPageTest, CustomFieldsShowAndWriteTheUsersOwnValues) {
  const fs::path photo = Photo("project.jpg", {"-size", "16x16", "xc:teal"});
  // Type works with real mouse clicks, so the custom page has to be the one showing.
  sheet_.SetActivePage(1);
  custom_->LoadData(Item(photo).Get());
  std::vector<Row> rows = Rows(custom_->list);
  // Fatal, because the lines below index the rows directly.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, L"Project");
  EXPECT_EQ(rows[0].record.marker, 1) << "a mandatory field is marked";
  EXPECT_EQ(rows[1].record.editKind, MLE_CHOICE);
  EXPECT_EQ(rows[2].record.editKind, MLE_DATE);
  EXPECT_EQ(rows[2].record.fieldId, 111);
  EXPECT_FALSE(custom_->IsModified());

  Type(custom_->list, 0, L"Lighthouse");
  EXPECT_TRUE(custom_->IsModified());
  MetadataRow* shotOn = reinterpret_cast<MetadataRow*>(custom_->list.GetItemData(2));
  wchar_t text[kMetadataTextLimit] = {};
  // Tuesday 5 March 2024, 09:30. The handler gets the list's own record here, not a copy.
  MetadataEditResult picked{text, kMetadataTextLimit, 2, shotOn, {2024, 3, 2, 5, 9, 30, 0, 0}};
  ASSERT_TRUE(custom_->SendMessage(WM_METADATA_SETDATE, 0, reinterpret_cast<LPARAM>(&picked)));
  // The test puts the formatted text into the cell itself, as no date editor is open to do it.
  custom_->list.SetItemText(2, 1, text);
  {
    // The inner block releases the item before exiftool opens the file.
    kp::ComPtr<IKdaItem> item = Item(photo);
    ASSERT_EQ(custom_->SaveData(item.Get()), 1);
    ASSERT_EQ(item->CommitChanges(), S_OK);
  }
  EXPECT_EQ(Exif(photo, "XMP:Project"), L"Lighthouse");
  // The first 16 characters are the date with hours and minutes; the comparison leaves out
  // whatever follows them.
  EXPECT_EQ(Exif(photo, "XMP:ShotOn").substr(0, 16), L"2024:03:05 09:30");
  EXPECT_EQ(Exif(photo, "XMP:Stage"), L"") << "an unchanged field is not written";

  // Loaded again, the values show; emptied, a value is removed.
  custom_->LoadData(Item(photo).Get());
  rows = Rows(custom_->list);
  EXPECT_EQ(rows[0].value, L"Lighthouse");
  EXPECT_FALSE(rows[2].value.empty());
  // The cell is emptied directly and not through the editor, so SaveData has to notice the change
  // from the list's text.
  custom_->list.SetItemText(0, 1, L"");
  {
    kp::ComPtr<IKdaItem> item = Item(photo);
    ASSERT_EQ(custom_->SaveData(item.Get()), 1);
    ASSERT_EQ(item->CommitChanges(), S_OK);
  }
  EXPECT_EQ(Exif(photo, "XMP:Project"), L"");
  // Removing one field must leave the other one in place.
  EXPECT_FALSE(Exif(photo, "XMP:ShotOn").empty());

  // A read-only page offers no empty fields.
  custom_->bReadOnly = TRUE;
  custom_->LoadData(Item(photo).Get());
  rows = Rows(custom_->list);
  // Project was emptied and Stage was never filled in, so Shot on is the one field left with a
  // value.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, L"Shot on");
  EXPECT_EQ(rows[0].record.editKind, MLE_NONE);
}

}  // namespace
