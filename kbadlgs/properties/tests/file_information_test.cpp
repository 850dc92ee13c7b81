// SPDX-License-Identifier: GPL-3.0-or-later
// The file-information block on real files: ImageMagick makes the photos, exiftool tags them and
// reads the name, size, dimensions, bit depth and dates the block must show; Python writes the
// expected dates and byte counts. Missing values show the library's placeholder, and the map
// button follows the photo's position and the link template.
#include "kbadlgs/properties/file_information.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kbadlgs/properties/file_size_text.h"
#include "kbadlgs/properties/tests/file_information_fixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr int kValues[] = {IDC_FI_NAME, IDC_FI_SIZE, IDC_FI_DIMENSIONS, IDC_FI_BIT_DEPTH, IDC_FI_CREATED,
                           IDC_FI_MODIFIED};

TEST_F(FileInformationTest, TheBlockShowsWhatExiftoolReadsFromThePhoto) {
  struct Row {
    const char* name;
    std::vector<std::string> make;
    std::vector<std::string> tags;
    // The bit depth: exiftool's bits per sample times its colour components (a tag, or a count
    // when the format has no such tag).
    const char* bitsTag;
    const char* componentsTag;
    int components;
  };
  const Row rows[] = {
      {"Hafen bei Dämmerung.jpg", {"-size", "64x48", "gradient:navy-orange"}, {"-XMP-dc:Title=Hafen"},
       "BitsPerSample", "ColorComponents", 0},
      {"grey.jpg", {"-size", "300x200", "gradient:", "-colorspace", "Gray"}, {}, "BitsPerSample", "ColorComponents", 0},
      {"evening.png", {"-size", "17x5", "gradient:teal-white", "-depth", "8", "-define", "png:color-type=2"}, {},
       "BitDepth", nullptr, 3},
  };
  for (const Row& row : rows) {
    const fs::path photo = Photo(row.name, row.make, row.tags);
    FillFileInformation(dialog_, Item(photo).Get());
    EXPECT_EQ(Text(IDC_FI_NAME), Exif(photo, "FileName")) << row.name;
    EXPECT_EQ(Text(IDC_FI_DIMENSIONS), Exif(photo, "ImageWidth") + L" x " + Exif(photo, "ImageHeight")) << row.name;
    const int components = row.componentsTag ? std::stoi(Exif(photo, row.componentsTag)) : row.components;
    EXPECT_EQ(Text(IDC_FI_BIT_DEPTH), std::to_wstring(std::stoi(Exif(photo, row.bitsTag)) * components)) << row.name;
    const std::wstring size = Text(IDC_FI_SIZE), exact = L" (" + GroupedFileSize(photo) + L" bytes)";
    ASSERT_GT(size.size(), exact.size()) << row.name;
    EXPECT_EQ(size.substr(size.size() - exact.size()), exact) << row.name;
    EXPECT_EQ(Text(IDC_FI_CREATED), UsFileTime(photo, 'W')) << row.name;
    EXPECT_EQ(Text(IDC_FI_MODIFIED), UsFileTime(photo, 'Y')) << row.name;
  }
}

TEST_F(FileInformationTest, TheItemsDateIsTheCaptureTimeOnceItsMetadataIsRead) {
  const fs::path photo = Photo("taken.jpg", {"-size", "8x8", "xc:navy"}, {"-DateTimeOriginal=2023:05:17 08:09:10"});
  kp::ComPtr<IKdaItem> item = Item(photo);
  InfoItemDetails title{};
  title.id = 4;
  item->GetDetailValue(nullptr, &title);
  FillFileInformation(dialog_, item.Get());
  EXPECT_EQ(Text(IDC_FI_CREATED), UsDateTime(kp::WideToUtf8(Exif(photo, "DateTimeOriginal", {"-d", "%s"}))));
  EXPECT_EQ(Text(IDC_FI_MODIFIED), UsFileTime(photo, 'Y'));
}

TEST_F(FileInformationTest, MissingValuesShowThePlaceholder) {
  const std::wstring missing = MissingValueText();
  ASSERT_FALSE(missing.empty());
  // A file that is no picture has no dimensions or depth; an empty one counts 0 bytes.
  const fs::path notes = dir_ / "notes.txt", empty = dir_ / "empty.jpg";
  kelvo::test::WriteFileBytes(notes, "harbour, evening\n");
  kelvo::test::WriteFileBytes(empty, "");
  for (const fs::path& file : {notes, empty}) {
    FillFileInformation(dialog_, Item(file).Get());
    EXPECT_EQ(Text(IDC_FI_NAME), kp::Utf8ToWide(file.filename().string()));
    EXPECT_EQ(Text(IDC_FI_DIMENSIONS), missing) << file;
    EXPECT_EQ(Text(IDC_FI_BIT_DEPTH), missing) << file;
    EXPECT_EQ(Text(IDC_FI_MODIFIED), UsFileTime(file, 'Y')) << file;
  }
  const std::wstring size = Text(IDC_FI_SIZE);
  EXPECT_EQ(size.substr(size.size() - 9), L"(0 bytes)") << kp::WideToUtf8(size);

  // Without an item every value is missing; a zero time is missing.
  FillFileInformation(dialog_, nullptr);
  for (const int id : kValues) EXPECT_EQ(Text(id), missing) << id;
  EXPECT_FALSE(FileInformationTime(FILETIME{}));
}

TEST_F(FileInformationTest, DatesFollowTheUsersLocale) {
  const fs::path photo = Photo("hafen.jpg", {"-size", "8x8", "xc:navy"});
  Output("/usr/bin/touch", {"-d", "2024-01-02 13:02:03 UTC", photo.string()});
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  FillFileInformation(dialog_, Item(photo).Get());
  EXPECT_EQ(Text(IDC_FI_MODIFIED), L"Dienstag, 2. Januar 2024 13:02:03");
}

TEST_F(FileInformationTest, TheMapButtonNeedsBothCoordinatesAndALinkTemplate) {
  const std::vector<std::string> square{"-size", "16x16", "xc:teal"};
  const std::vector<std::string> both{"-GPSLatitude=53.5", "-GPSLatitudeRef=N", "-GPSLongitude=9.98",
                                      "-GPSLongitudeRef=E"};
  const fs::path placed = Photo("placed.jpg", square, both);
  const fs::path latitudeOnly = Photo("latitude.jpg", square, {"-GPSLatitude=53.5", "-GPSLatitudeRef=N"});
  const fs::path nowhere = Photo("nowhere.jpg", square);
  ASSERT_EQ(Exif(latitudeOnly, "GPSLongitude"), L"");
  const wchar_t* const link = L"https://maps.example/?q={GPS:D}";
  struct Row {
    const fs::path& photo;
    const wchar_t* link;
    bool enabled;
  };
  for (const Row& row : {Row{placed, link, true}, Row{placed, L"", false}, Row{placed, nullptr, false},
                         Row{latitudeOnly, link, false}, Row{nowhere, link, false}, Row{placed, link, true}}) {
    UpdateMapButton(dialog_, Item(row.photo).Get(), row.link);
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog_, IDC_FI_MAP)) != FALSE, row.enabled)
        << row.photo << " " << (row.link ? kp::WideToUtf8(row.link) : "(null)");
  }
}

}  // namespace
