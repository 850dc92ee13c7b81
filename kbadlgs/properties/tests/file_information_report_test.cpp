// SPDX-License-Identifier: GPL-3.0-or-later
// The information report on real photos: the file block's lines carry the dialog's labels and
// the values it shows, the description part lists the photo's description items in their order
// with exiftool's values, the last part the other items; absent values have no line, a long
// report is cut, and the copy command puts the whole report on the clipboard.
#include "kbadlgs/properties/file_information_report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kbadlgs/properties/file_information.h"
#include "kbadlgs/properties/tests/file_information_fixtures.h"
#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"

namespace fs = std::filesystem;

namespace {

std::wstring Heading(const std::wstring& text) {
  return L"---- " + text + L" " + std::wstring(80 - 6 - text.size(), L'-') + L"\r\n";
}

// The metadata layer's name of the item, padded to column 32, then the value.
std::wstring ItemLine(uint32_t id, const std::wstring& value) {
  wchar_t name[256] = {};
  KimInfoGetIDAsStringW(id, name, 256);
  std::wstring line = name;
  if (line.size() < 32) line.append(32 - line.size(), L' ');
  return line + value + L"\r\n";
}

std::wstring ClipboardText() {
  std::wstring text;
  EXPECT_TRUE(OpenClipboard(nullptr));
  if (const HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
    text.assign(static_cast<const wchar_t*>(GlobalLock(block)));
    GlobalUnlock(block);
  }
  CloseClipboard();
  return text;
}

class FileInformationReportTest : public FileInformationTest {
 protected:
  // The file block's lines as the dialog shows the item's values, each under its label.
  std::wstring BlockLines(IKdaItem* item) {
    FillFileInformation(dialog_, item);
    const int values[] = {IDC_FI_NAME, IDC_FI_SIZE, IDC_FI_DIMENSIONS, IDC_FI_BIT_DEPTH, IDC_FI_CREATED,
                          IDC_FI_MODIFIED};
    std::wstring lines;
    for (int row = 0; row < 6; ++row) {
      std::wstring label = kBlockLabels[row];
      if (const size_t mark = label.find(L'&'); mark != std::wstring::npos) label.erase(mark, 1);
      if (label.size() < 32) label.append(32 - label.size(), L' ');
      lines += label + Text(values[row]) + L"\r\n";
    }
    return lines;
  }
};

TEST_F(FileInformationReportTest, ThePartsListThePhotosValuesInTheirOrder) {
  const fs::path photo = Photo("boats.jpg", {"-size", "64x48", "gradient:navy-orange"},
                               {"-XMP-dc:Title=Hafen bei Dämmerung", "-XMP-dc:Creator=Harbour Office",
                                "-XMP-dc:Rights=© 2026 Harbour Office", "-XMP-dc:Description=Boats at dusk",
                                "-XMP-dc:Subject=boats", "-XMP-dc:Subject=harbour", "-XMP-photoshop:City=Hamburg",
                                "-XMP-photoshop:Headline=Evening", "-EXIF:Make=Test Camera Works",
                                "-EXIF:Model=TC-1", "-EXIF:ISO=400"});
  kp::ComPtr<IKdaItem> item = Item(photo);
  const std::wstring report = BuildInformationReport(dialog_, item.Get());

  // The label longer than 32 characters is followed by its value directly.
  const std::wstring description = ItemLine(4, Exif(photo, "XMP-dc:Title")) +
                                   ItemLine(5, Exif(photo, "XMP-dc:Creator")) +
                                   ItemLine(8, Exif(photo, "XMP-dc:Rights")) +
                                   ItemLine(6, Exif(photo, "XMP-dc:Description")) +
                                   ItemLine(9, Exif(photo, "XMP-dc:Subject")) +
                                   ItemLine(42, Exif(photo, "XMP-photoshop:City")) +
                                   ItemLine(48, Exif(photo, "XMP-photoshop:Headline"));
  const std::wstring opening =
      Heading(L"File") + BlockLines(item.Get()) + L"\r\n" + Heading(L"Description") + description + L"\r\n" +
      Heading(L"Other information");
  ASSERT_EQ(report.substr(0, opening.size()), opening) << kp::WideToUtf8(report);
  EXPECT_NE(report.find(L"taken or made:" + Text(IDC_FI_CREATED) + L"\r\n"), std::wstring::npos);

  // The other items, by id: the camera's values; the description items are not repeated.
  const std::wstring others = report.substr(opening.size());
  const size_t iso = others.find(ItemLine(21, Exif(photo, "EXIF:ISO")));
  const size_t make = others.find(ItemLine(35, Exif(photo, "EXIF:Make")));
  const size_t model = others.find(ItemLine(36, Exif(photo, "EXIF:Model")));
  ASSERT_NE(iso, std::wstring::npos) << kp::WideToUtf8(others);
  EXPECT_LT(iso, make);
  EXPECT_LT(make, model);
  EXPECT_NE(model, std::wstring::npos);
  for (const uint32_t id : {4u, 9u, 42u}) {
    wchar_t name[256] = {};
    KimInfoGetIDAsStringW(id, name, 256);
    EXPECT_EQ(others.find(std::wstring(L"\n") + name), std::wstring::npos) << id;
  }
  EXPECT_EQ(report.substr(report.size() - 2), L"\r\n");

  ASSERT_TRUE(CopyInformationReport(dialog_, item.Get()));
  EXPECT_EQ(ClipboardText(), report);
}

TEST_F(FileInformationReportTest, AbsentValuesHaveNoLine) {
  // A file that is no picture: no dimensions, no depth, no metadata.
  const fs::path notes = dir_ / "notes.txt";
  kelvo::test::WriteFileBytes(notes, "harbour, evening\n");
  kp::ComPtr<IKdaItem> item = Item(notes);
  FillFileInformation(dialog_, item.Get());
  const std::wstring expected = Heading(L"File") + L"File name:                      " + Text(IDC_FI_NAME) +
                                L"\r\nFile size:                      " + Text(IDC_FI_SIZE) +
                                L"\r\nWhen the photo was taken or made:" + Text(IDC_FI_CREATED) +
                                L"\r\nModified:                       " + Text(IDC_FI_MODIFIED) + L"\r\n\r\n" +
                                Heading(L"Description") + L"\r\n" + Heading(L"Other information") +
                                ItemLine(92, L"No");  // not signed: the one value such a file has
  EXPECT_EQ(BuildInformationReport(dialog_, item.Get()), expected);
  EXPECT_EQ(BuildInformationReport(dialog_, nullptr),
            Heading(L"File") + L"\r\n" + Heading(L"Description") + L"\r\n" + Heading(L"Other information"));
}

TEST_F(FileInformationReportTest, ALongReportIsCut) {
  const std::string comment(60000, 'c'), description(8000, 'd');
  const fs::path photo = Photo("long.jpg", {"-size", "8x8", "xc:navy"},
                               {"-EXIF:UserComment=" + comment, "-XMP-dc:Description=" + description});
  const std::wstring report = BuildInformationReport(dialog_, Item(photo).Get());
  ASSERT_EQ(report.size(), kInformationReportLength);
  EXPECT_NE(report.find(ItemLine(6, std::wstring(description.size(), L'd'))), std::wstring::npos);
  EXPECT_EQ(report.back(), L'c') << "the comment is cut";
}

TEST_F(FileInformationReportTest, CameraFilesReportWhatExiftoolReads) {
  RequireCorpora();
  if (IsSkipped() || HasFatalFailure()) return;
  const std::vector<CameraPhoto> photos = CorpusCameraPhotos();
  ASSERT_FALSE(photos.empty());
  for (const CameraPhoto& photo : photos) {
    const std::wstring report = BuildInformationReport(dialog_, Item(photo.path).Get());
    EXPECT_NE(report.find(L"\n" + ItemLine(35, photo.make)), std::wstring::npos) << photo.path;
    EXPECT_NE(report.find(L"\n" + ItemLine(36, photo.model)), std::wstring::npos) << photo.path;
    if (photo.iso != L"-") EXPECT_NE(report.find(L"\n" + ItemLine(21, photo.iso)), std::wstring::npos) << photo.path;
  }
}

}  // namespace
