// SPDX-License-Identifier: GPL-3.0-or-later
// The information panel on the headless host inside a real file panel holder, over photos that
// ImageMagick makes and exiftool tags at test time: which groups a folder, a file, an image and
// a camera raw file show and which rows can be edited; the rows' values against exiftool; an
// edited city reaches the file when another photo becomes current or the panel goes, edited
// numbers are written by their storage, and an edit that cannot be written stays modified and
// is reported; the copied text line by line and on the clipboard.
#include "klu/browser/panels/info_panel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "kba/kim_settings.h"
#include "klu/browser/info/info_panel_captions.h"
#include "klu/browser/info/info_panel_fields.h"
#include "klu/browser/panels/info_panel_clipboard.h"
#include "klu/browser/panels/tests/file_panel_test.h"
#include "klu/controls/panels/histogram_panel.h"
#include "platform/win/text.h"
#include "tests/support/clipboard_bytes.h"
#include "tests/support/photo_tools.h"

namespace {

namespace fs = std::filesystem;
using Entry = CKluPreviewImageCache::Entry;

// The table row of a token, item or group name.
int Row(const wchar_t* name) {
  // The result is the table index, and the row's control in the container has that index plus one
  // as its id. An unknown name is recorded as a failure and answered with 0, so the test runs on
  // against the first row instead of reading outside the table.
  for (int i = 0; i < InfoPanelFieldCount(); ++i) {
    if (std::wcscmp(InfoPanelFields()[i].name, name) == 0) return i;
  }
  ADD_FAILURE() << kp::WideToUtf8(name);
  return 0;
}

std::wstring Wide(const std::string& text) { return kp::Utf8ToWide(text); }

// Tests reach the panel by two routes. Open and Focus work through the folder view and its current
// photo, while Show hands the fixture's own entry straight to the panel and leaves the current
// photo as it was. A test that mixes them can have the two disagree, which the histogram test
// uses.
class InfoPanel : public FilePanelTest<CWnd, CKluFilePanelHolder> {
 protected:
  InfoPanel()
      : FilePanelTest("Software\\KelvoInfoPanelTest", L"InfoPanelTestMain", "infopanel", L"InfoPanelTestView",
                      SIZE{400, 600}) {}
  void SetUp() override {
    FilePanelTest::SetUp();
    // Title and city are written with the same text to IPTC and to XMP, so the expected rows do
    // not depend on which of the two blocks is read.
    MakeTaggedPhoto(photos_ / "harbour.jpg",
                    {"-Make=Kelvo Optics", "-Model=Field 7", "-ExposureTime=1/125", "-FNumber=5.6", "-ISO=200",
                     "-GPSLatitude=59.91", "-GPSLatitudeRef=N", "-GPSLongitude=10.75", "-GPSLongitudeRef=E",
                     "-XMP-dc:Title=Harbour at dusk", "-IPTC:ObjectName=Harbour at dusk", "-IPTC:City=Bergen",
                     "-XMP-photoshop:City=Bergen"});
    // This photo has a maker but no city and no rating; the tests that expect an empty city or a
    // missing rating depend on that.
    MakeTaggedPhoto(photos_ / "quay.jpg", {"-Make=Kelvo Optics"});
    ::SendMessageW(holder_.m_hWnd, WM_COMMAND, CKluFilePanelHolder::kInformationCommand, 0);
    // A fatal failure here keeps the test body from running, which matters because the helpers
    // below dereference Panel() without a check.
    ASSERT_NE(Panel(), nullptr);
  }
  void TearDown() override {
    // The setting is global to the process and the read-only test ends with it at 1, so it is put
    // back before another test reads a photo.
    KimSetReadFromAdobeXMP(0);
    // The panel reads the entry it shows until it goes; the entry's item then gives back the
    // information image it read before the library stops.
    holder_.DestroyWindow();
    entry_.item.Reset();
    FilePanelTest::TearDown();
  }

  // Looked up anew on each call, because a command sent to the holder can put another panel in
  // place. The cast gives null when the active panel is of another type.
  CKluFileInformationPanelNew* Panel() {
    return dynamic_cast<CKluFileInformationPanelNew*>(holder_.GetActivePanel());
  }
  // Shows the file or folder as the current entry would.
  void Show(const fs::path& path) {
    // The same entry object serves every call and only its item changes, so the panel is handed
    // the same address each time.
    entry_.item.Attach(KdaCreateShellItem(context_, Wide(path.string()).c_str(), 0));
    // A failed assertion leaves only this helper; the calling test goes on with its next
    // statement.
    ASSERT_TRUE(entry_.item);
    Panel()->OnSelect(&entry_);
  }
  CExtPanelContainer& Container() { return *Panel()->GetContainer(); }
  std::wstring Text(const wchar_t* name) {
    // Item ids are table rows counted from 1: row 0 has id 1.
    return Container().GetItemText(static_cast<UINT>(Row(name) + 1)).GetString();
  }
  // A row without an item in the container counts as not shown. This reads the item's own flag,
  // whereas HeaderShown asks the container about an item at its position.
  bool Shown(int row) {
    const PanelItem* item = Container().FindItem(static_cast<UINT>(row + 1));
    return item && item->bShown;
  }
  // Headers are found by kind and name rather than by id. A header that is not there is recorded
  // as a failure and also answered with false, so a caller expecting a hidden group still fails.
  bool HeaderShown(const wchar_t* key) {
    for (int i = 0; i < Container().GetItemCount(); ++i) {
      const PanelItem* item = Container().GetItem(i);
      if (item->nKind == CExtPanelContainer::kGroupHeader && item->strName == key) return Container().IsItemShown(item, i);
    }
    ADD_FAILURE() << kp::WideToUtf8(key);
    return false;
  }
  // Asks the edit window for its style, so the test sees the state the control is really in and
  // not what the field table says.
  bool ReadOnly(const wchar_t* name) {
    const HWND edit = Container().GetItemWnd(static_cast<UINT>(Row(name) + 1))->m_hWnd;
    return (::GetWindowLongW(edit, GWL_STYLE) & ES_READONLY) != 0;
  }
  // Types into the row's edit field as the user would: the field reports the change.
  void Type(const wchar_t* name, const wchar_t* text, CKluFileInformationPanelNew* panel = nullptr) {
    // Without a panel argument the fixture's own panel is used. Setting window text also works on
    // a field with ES_READONLY, so a test that needs an editable row has to check that separately.
    CExtPanelContainer& container = *(panel ? panel : Panel())->GetContainer();
    ::SetWindowTextW(container.GetItemWnd(static_cast<UINT>(Row(name) + 1))->m_hWnd, text);
  }
  Entry entry_;
};

// The field table is ordered so that each category shows a leading part of it: rows before
// InfoPanelCategoryEnd belong to the category, the rest are hidden. Inserting a row therefore
// moves the end of each category behind it.
TEST_F(InfoPanel, TheKindOfFileDecidesTheGroupsShown) {
  std::ofstream(photos_ / "notes.txt") << "not an image";
  const auto bitmap = kelvo::test::RunProgram("/usr/local/bin/convert",
                                              {"-size", "32x24", "xc:teal", (photos_ / "tile.gif").string()});
  ASSERT_EQ(bitmap.exit_code, 0) << bitmap.err;
  struct Case {
    fs::path path;
    int category;
    const wchar_t* lastGroupShown;
  };
  const Case cases[] = {{photos_, kInfoCategoryFolder, L"General"},
                        {photos_ / "notes.txt", kInfoCategoryFile, L"General"},
                        {photos_ / "tile.gif", kInfoCategoryPlainImage, L"Details"},
                        {photos_ / "harbour.jpg", kInfoCategoryImage, L"TextInfo"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    Show(c.path);
    EXPECT_EQ(Panel()->GetCategory(), c.category);
    const int end = InfoPanelCategoryEnd(c.category);
    int lastGroup = 0;
    for (int i = 0; i < InfoPanelFieldCount(); ++i) {
      const InfoPanelField& field = InfoPanelFields()[i];
      if (field.kind == kInfoFieldGroup) {
        // Ends up as the last group header before the category's end, which for a folder is
        // General.
        if (i < end) lastGroup = i;
        EXPECT_EQ(HeaderShown(field.name), i < end) << i;
      }
      // Below the end a row takes its own display mode, which may itself be hidden. For that
      // reason the window check that follows goes by the resulting mode and not by the position,
      // and it skips rows that have no panel item.
      EXPECT_EQ(field.shown, i < end ? field.displayMode : static_cast<BYTE>(kInfoModeHidden)) << i;
      if (field.panelItemId && field.shown == kInfoModeHidden) {
        EXPECT_FALSE(Shown(i)) << i;
      }
    }
    EXPECT_STREQ(InfoPanelFields()[lastGroup].name, c.lastGroupShown);
    EXPECT_TRUE(::IsWindowEnabled(Container().GetItemWnd(CKluFileInformationPanelNew::kCopyButton)->m_hWnd));
  }
  // After the loop the panel still shows harbour.jpg, so the disabled copy button and the empty
  // category come from this call.
  Panel()->OnClear(TRUE);
  EXPECT_EQ(Panel()->GetCategory(), kInfoCategoryNone);
  EXPECT_FALSE(::IsWindowEnabled(Container().GetItemWnd(CKluFileInformationPanelNew::kCopyButton)->m_hWnd));
}

TEST_F(InfoPanel, RowsAreReadOnlyWhenTheItemsMetadataCannotBeWrittenBack) {
  KELVO_NEED_CORPORA();
  const fs::path raw = kelvo::test::CorporaDir() / "exiftool-images" / "Nikon.nef";
  fs::copy_file(raw, photos_ / "camera.nef");
  // The copy can inherit a write-protected mode from the corpus, and then the raw file would be
  // read-only for its permissions and not for its format.
  fs::permissions(photos_ / "camera.nef", fs::perms::owner_write, fs::perm_options::add);
  const auto bitmap = kelvo::test::RunProgram("/usr/local/bin/convert",
                                              {"-size", "32x24", "xc:teal", (photos_ / "tile.gif").string()});
  ASSERT_EQ(bitmap.exit_code, 0) << bitmap.err;
  fs::copy_file(photos_ / "harbour.jpg", photos_ / "locked.jpg");
  fs::permissions(photos_ / "locked.jpg", fs::perms::owner_write, fs::perm_options::remove);
  struct Case {
    const char* file;
    int readFromXmp;
    bool cityReadOnly;
  };
  // Each pair differs in one thing. harbour.jpg and locked.jpg have the same content but not the
  // same write permission; camera.nef appears twice with only the XMP setting changed, and its
  // city becomes editable with the setting on.
  const Case cases[] = {
      {"harbour.jpg", 0, false}, {"locked.jpg", 0, true}, {"camera.nef", 0, true}, {"camera.nef", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.readFromXmp ? " from XMP" : ""));
    KimSetReadFromAdobeXMP(c.readFromXmp);
    Show(photos_ / c.file);
    EXPECT_EQ(Panel()->GetCategory(), kInfoCategoryImage);
    EXPECT_EQ(ReadOnly(L"IMG_CITY"), c.cityReadOnly);
    // The file name row stays read-only even where the city can be edited.
    EXPECT_TRUE(ReadOnly(L"NAMEEXT"));
  }
  // An image without readable metadata shows its details, none of them editable.
  Show(photos_ / "tile.gif");
  // The XMP setting is still 1 from the last case, so these rows are read-only even with the value
  // that made the raw file editable.
  for (int i = 0; i < InfoPanelCategoryEnd(kInfoCategoryPlainImage); ++i) {
    const InfoPanelField& field = InfoPanelFields()[i];
    if (!field.panelItemId) continue;
    const HWND edit = Container().GetItemWnd(static_cast<UINT>(field.panelItemId))->m_hWnd;
    EXPECT_NE(::GetWindowLongW(edit, GWL_STYLE) & ES_READONLY, 0) << i;
  }
}

TEST_F(InfoPanel, RowsShowWhatExiftoolReads) {
  const fs::path photo = photos_ / "harbour.jpg";
  Show(photo);
  struct Case {
    const wchar_t* row;
    const char* tag;
  };
  const Case cases[] = {{L"CAM_CAMHWMAKER", "Make"}, {L"CAM_CAMHWMODEL", "Model"}, {L"ISO", "ISO"},
                        {L"ET", "ExposureTime"},     {L"F", "FNumber"},          {L"T", "XMP-dc:Title"},
                        {L"IMG_CITY", "City"},       {L"NAMEEXT", "FileName"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    const std::wstring wanted = Wide(ExifValue(photo, c.tag));
    // An empty string is found in any text, so without this check a tag that exiftool does not
    // report would make the comparison below pass.
    ASSERT_FALSE(wanted.empty());
    // The value only has to occur in the row, which leaves room for other text around it.
    EXPECT_NE(Text(c.row).find(wanted), std::wstring::npos) << kp::WideToUtf8(Text(c.row));
  }
  // The position in whole degrees, as exiftool gives it in numbers.
  for (const auto& [row, tag] : {std::pair{L"CAM_LATITUDE", "GPSLatitude"}, std::pair{L"CAM_LONGITUDE", "GPSLongitude"}}) {
    // With -n exiftool prints the plain number and with -s3 the value without its tag name, so the
    // output can go straight into stod.
    const auto tool = kelvo::test::RunProgram("/usr/bin/exiftool", {"-s3", "-n", std::string("-") + tag, photo.string()});
    // The cast cuts off the fraction: 59.91 becomes "59" and 10.75 becomes "10". The row has to
    // begin with these digits, which is what rfind with position 0 tests.
    const std::wstring whole = std::to_wstring(static_cast<int>(std::stod(tool.out)));
    EXPECT_EQ(Text(row).rfind(whole, 0), 0u) << kp::WideToUtf8(Text(row));
  }
}

// Nothing here calls CommitEdits: the change of the current photo alone has to write the pending
// edit, and to the photo being left, not to the one arriving.
TEST_F(InfoPanel, AnEditedCityReachesTheFileWhenAnotherPhotoBecomesCurrent) {
  Open("harbour.jpg", L"quay.jpg");
  Focus(L"harbour.jpg");
  ASSERT_EQ(Text(L"IMG_CITY"), L"Bergen");
  Type(L"IMG_CITY", L"Trondheim");
  EXPECT_TRUE(Panel()->IsRowModified(Row(L"IMG_CITY")));
  Focus(L"quay.jpg");
  EXPECT_EQ(Panel()->GetLastCommitResult(), S_OK);
  EXPECT_EQ(ExifValue(photos_ / "harbour.jpg", "City"), "Trondheim");
  // quay.jpg has no city, so an empty row shows that the fields were filled again and the typed
  // text was not carried over to the next photo.
  EXPECT_EQ(Text(L"IMG_CITY"), L"");
}

TEST_F(InfoPanel, AnEditedCityReachesTheFileWhenThePanelGoes) {
  struct Case {
    const char* what;
    // The lambdas capture nothing and so convert to plain function pointers; they get the holder
    // as an argument for that reason.
    void (*end)(CKluFilePanelHolder&);
  };
  const Case cases[] = {
      {"preview panel chosen",
       [](CKluFilePanelHolder& holder) {
         ::SendMessageW(holder.m_hWnd, WM_COMMAND, CKluFilePanelHolder::kPreviewCommand, 0);
       }},
      {"holder closed", [](CKluFilePanelHolder& holder) { holder.DestroyWindow(); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path photo = photos_ / "edited.jpg";
    fs::remove(photo);
    MakeTaggedPhoto(photo, {"-IPTC:City=Bergen"});
    if (!holder_.m_hWnd) {
      ASSERT_TRUE(holder_.Create(&view_, RECT{0, 0, 400, 600}, 0));
    }
    ::SendMessageW(holder_.m_hWnd, WM_COMMAND, CKluFilePanelHolder::kInformationCommand, 0);
    Show(photo);
    Type(L"IMG_CITY", L"Trondheim");
    c.end(holder_);
    // Once the holder is closed or shows the preview there is no information panel left to ask for
    // a commit result, so the file itself is the evidence.
    EXPECT_EQ(ExifValue(photo, "City"), "Trondheim");
  }
}

TEST_F(InfoPanel, EditedNumbersAreReadByTheirStorageAndTextThatIsNoneIsNotWritten) {
  struct Case {
    const wchar_t* row;
    const wchar_t* typed;
    const char* tag;
    const char* read;  // what exiftool reads afterwards
    bool written;
  };
  // The typed text and the text read back differ where exiftool formats the number: 8 reads as
  // "8.0" and 35 as "35.0 mm". An empty city counts as a valid edit that clears the value, while
  // "many" and "fast" are no numbers and must leave 200 and 1/125 in the file.
  const Case cases[] = {
      {L"ISO", L"400", "ISO", "400", true},
      {L"F", L"8", "FNumber", "8.0", true},
      {L"ET", L"1/250", "ExposureTime", "1/250", true},
      {L"FL", L"35", "FocalLength", "35.0 mm", true},
      {L"IMG_CITY", L"", "XMP-photoshop:City", "", true},
      {L"ISO", L"many", "ISO", "200", false},
      {L"ET", L"fast", "ExposureTime", "1/125", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kp::WideToUtf8(c.row) + " typed \"" + kp::WideToUtf8(c.typed) + "\"");
    const fs::path photo = photos_ / "numbers.jpg";
    // Each round starts from a new photo. Otherwise the 400 written by the first case would still
    // be there when the "many" case expects 200.
    fs::remove(photo);
    MakeTaggedPhoto(photo, {"-ExposureTime=1/125", "-FNumber=5.6", "-ISO=200", "-FocalLength=50",
                            "-XMP-photoshop:City=Bergen"});
    Show(photo);
    // Type would fill a read-only field too, so this makes sure the row is one the user could have
    // edited.
    ASSERT_FALSE(ReadOnly(c.row));
    Type(c.row, c.typed);
    EXPECT_EQ(SUCCEEDED(Panel()->CommitEdits()), c.written);
    // A written row loses its modified mark and a refused one keeps it, so the mark tells which
    // edits are still pending.
    EXPECT_EQ(Panel()->IsRowModified(Row(c.row)), c.written ? FALSE : TRUE);
    EXPECT_EQ(ExifValue(photo, c.tag), c.read);
    // Takes the entry away from the panel before the next round deletes and rebuilds the file
    // under the same path.
    Panel()->OnSelect(nullptr);
  }
}

// Both panels follow the same current photo, so both are told when it changes. The panel without
// an edit must not put back the old city over the one typed in the other.
TEST_F(InfoPanel, AnEditInEitherOfTwoPanelsReachesTheFile) {
  CWnd otherView;
  CKluFilePanelHolder otherHolder;
  const RECT rect{0, 0, 400, 600};
  ASSERT_TRUE(CreateControlWindow(otherView, viewClass_, 0, WS_CHILD | WS_VISIBLE, rect, CWnd::FromHandle(main_), 0));
  ASSERT_TRUE(otherHolder.Create(&otherView, rect, 0));
  ::SendMessageW(otherHolder.m_hWnd, WM_COMMAND, CKluFilePanelHolder::kInformationCommand, 0);
  Open("harbour.jpg", L"quay.jpg");
  struct Case {
    CKluFilePanelHolder* holder;
    const wchar_t* city;
  };
  // The second round starts with the Trondheim of the first in the file, so finding Stavanger
  // proves a write by the second panel.
  for (const Case& c : {Case{&holder_, L"Trondheim"}, Case{&otherHolder, L"Stavanger"}}) {
    SCOPED_TRACE(kp::WideToUtf8(c.city));
    Focus(L"harbour.jpg");
    auto* panel = dynamic_cast<CKluFileInformationPanelNew*>(c.holder->GetActivePanel());
    ASSERT_NE(panel, nullptr);
    Type(L"IMG_CITY", c.city, panel);
    Focus(L"quay.jpg");
    EXPECT_EQ(ExifValue(photos_ / "harbour.jpg", "City"), kp::WideToUtf8(c.city));
  }
  // The second holder and view are locals and are gone before TearDown runs. The holder goes first
  // because it was created inside the view, and both go while the main window still exists.
  otherHolder.DestroyWindow();
  otherView.DestroyWindow();
}

TEST_F(InfoPanel, TheHistogramCountsOnlyTheLoadedPhotosPreview) {
  Open("harbour.jpg", L"quay.jpg");
  Focus(L"harbour.jpg");
  // The pointer is kept across the later calls; this works because no command replaces the panel
  // in this test.
  const CExtPanelHistogram* histogram = Container().GetHistogram(CKluFileInformationPanelNew::kHistogramId);
  ASSERT_NE(histogram, nullptr);
  EXPECT_TRUE(histogram->bHasData);
  EXPECT_TRUE(Container().FindItem(CKluFileInformationPanelNew::kHistogramId)->bShown);
  // A file that is no image, handed in while the photo is still the cache's current entry.
  std::ofstream(photos_ / "notes.txt") << "not an image";
  Show(photos_ / "notes.txt");
  // Show did not change the cache's current entry, which is still harbour.jpg with a loaded
  // preview. The notification must not make the panel count that preview for the text file.
  Panel()->OnImageReady(&entry_);
  EXPECT_FALSE(histogram->bHasData);
  EXPECT_FALSE(Container().FindItem(CKluFileInformationPanelNew::kHistogramId)->bShown);
}

TEST_F(InfoPanel, AnEditThatCannotBeWrittenStaysModifiedAndIsReported) {
  struct Case {
    const char* what;
    void (*spoil)(const fs::path&);
  };
  const Case cases[] = {
      {"file gone", [](const fs::path& photo) { fs::remove(photo); }},
      {"file made read-only",
       [](const fs::path& photo) { fs::permissions(photo, fs::perms::owner_write, fs::perm_options::remove); }},
      {"file replaced by a folder", [](const fs::path& photo) {
         fs::remove(photo);
         fs::create_directory(photo);
       }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path photo = photos_ / "spoiled.jpg";
    // Clears whatever is at the path, be it nothing, a write-protected file or a folder, since a
    // plain remove would fail on a folder that is not empty.
    fs::remove_all(photo);
    MakeTaggedPhoto(photo, {"-IPTC:City=Bergen"});
    Show(photo);
    Type(L"IMG_CITY", L"Trondheim");
    // The file is spoiled only after the typing. A photo that is write-protected from the start
    // would show a read-only city, as locked.jpg does, and there would be no edit to fail.
    c.spoil(photo);
    EXPECT_TRUE(FAILED(Panel()->CommitEdits()));
    EXPECT_TRUE(Panel()->IsRowModified(Row(L"IMG_CITY")));
    // Clearing the panel after a failed commit must neither turn the result into a success nor
    // drop the modified mark.
    Panel()->OnClear(FALSE);
    EXPECT_TRUE(FAILED(Panel()->GetLastCommitResult()));
    EXPECT_TRUE(Panel()->IsRowModified(Row(L"IMG_CITY")));
    // Only the write-protected case leaves a regular file behind, and there the old city has to be
    // intact.
    if (fs::is_regular_file(photo)) {
      EXPECT_EQ(ExifValue(photo, "City"), "Bergen");
    }
  }
}

TEST_F(InfoPanel, TheCopyHoldsTheShownGroupsLineByLine) {
  Show(photos_);
  const std::wstring text = Panel()->CopyText();
  std::vector<std::wstring> lines;
  // Only text that ends in a line break is collected, so the last line of the copy needs one too.
  // Adding 2 steps over the break.
  for (size_t start = 0, end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  ASSERT_FALSE(lines.empty());
  // The header line is 80 characters wide: four dashes, a space, the seven letters of General and
  // another space make 13, and dashes fill the other 67.
  EXPECT_EQ(lines[0], L"---- General " + std::wstring(80 - 13, L'-'));
  int rows = 0;
  // Starts at 1 because table row 0 is the General header, already checked as lines[0].
  for (int i = 1; i < InfoPanelCategoryEnd(kInfoCategoryFolder); ++i) {
    const std::wstring& line = lines[static_cast<size_t>(++rows)];
    // The caption takes the first 32 columns and the value begins at column 32.
    EXPECT_EQ(line.substr(32), Text(InfoPanelFields()[i].name)) << i;
    EXPECT_NE(line.substr(0, 32).find_first_not_of(L' '), std::wstring::npos) << i;
  }
  // One header and one line per row, with no blank or extra line between or after them.
  EXPECT_EQ(lines.size(), static_cast<size_t>(rows + 1));
  EXPECT_EQ(lines[1].substr(32), L"photos");
  ASSERT_TRUE(Panel()->CopyToClipboard());
  EXPECT_EQ(ClipboardUnicodeText(), text);
  // The clipboard's narrow text is expected in UTF-8.
  EXPECT_EQ(ClipboardNarrowText(), kp::WideToUtf8(text));
}

TEST_F(InfoPanel, AMissingRatingLeavesItsCaptionWithoutAValue) {
  Show(photos_ / "quay.jpg");
  const int row = Row(L"IMG_PICTURERATING");
  // Starting from 0 makes sure that the -1 expected for a missing rating was set by the container.
  int rating = 0;
  ASSERT_TRUE(Container().GetItemValue(static_cast<UINT>(row + 1), &rating));
  EXPECT_EQ(rating, -1);
  const std::wstring caption = FormatInfoPanelCaptions(Panel()->GetItem())[static_cast<size_t>(row)];
  ASSERT_FALSE(caption.empty());
  // The line breaks on both sides make this match a whole line, so a value after the padded
  // caption would be noticed.
  EXPECT_NE(Panel()->CopyText().find(L"\r\n" + InfoCopyRowLine(caption, L"") + L"\r\n"), std::wstring::npos);
}

TEST(InfoPanelCopyLines, LinesAreFilledToTheirColumnsAndTheTextStopsAtTheBuffersEnd) {
  struct Case {
    std::wstring line;
    std::wstring expected;
  };
  // Short texts are padded: "City:" has 5 characters and gets 27 spaces to reach column 32. Long
  // ones are never cut: an 80-letter group name gets no dashes but keeps its trailing space, and a
  // 40-letter caption is followed directly by its value.
  const Case cases[] = {
      {InfoCopyGroupLine(L"General"), L"---- General " + std::wstring(67, L'-')},
      {InfoCopyGroupLine(std::wstring(80, L'G')), L"---- " + std::wstring(80, L'G') + L" "},
      {InfoCopyRowLine(L"City:", L"Bergen"), L"City:" + std::wstring(27, L' ') + L"Bergen"},
      {InfoCopyRowLine(L"Rating:", L""), L"Rating:" + std::wstring(25, L' ')},
      {InfoCopyRowLine(std::wstring(40, L'c'), L"v"), std::wstring(40, L'c') + L"v"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.line, c.expected);
  std::wstring text;
  const std::wstring line(1000, L'x');
  // Each line takes 1002 characters with its break, so 70 of them offer 70140. The text has to
  // stop one character short of the capacity, even in the middle of a line.
  for (int i = 0; i < 70; ++i) AppendInfoCopyLine(text, line);
  EXPECT_EQ(text.size(), kInfoCopyCapacity - 1);
  EXPECT_EQ(text.substr(0, 1002), line + L"\r\n");
}

}  // namespace
