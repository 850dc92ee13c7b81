// SPDX-License-Identifier: GPL-3.0-or-later
// The map button on real photos: ImageMagick makes them, exiftool gives them a
// position and a title; the expanded link's values are checked against an
// independent URL encoder and the link reaches a recording stand-in of the
// desktop's opener as its one argument.
#include "kbadlgs/properties/map_link.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/utils/tests/recording_opener.h"
#include "platform/com/unknown.h"
#include "platform/shell/shell_execute.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Turns "50.5\r\n" into "50.5". The test for empty text comes first because back() must not be
// called on an empty string.
std::string WithoutLineEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

class MapLinkTest : public StartedMedia {
 protected:
  void TearDown() override {
    // The base is shut down before its photos' directory is deleted; the items, being locals of
    // the tests, are released by then.
    StartedMedia::TearDown();
    fs::remove_all(dir_);
  }
  // A photo made by ImageMagick and tagged by exiftool with the arguments.
  kp::ComPtr<IKdaItem> Photo(const std::string &name, const std::vector<std::string> &tags) {
    const fs::path path = dir_ / name;
    const auto made = kelvo::test::RunProgram("/usr/local/bin/convert", {"-size", "32x24", "xc:teal", path.string()});
    // EXPECT is used because ASSERT cannot return from a function that gives back a value; a
    // failed tool is reported and the test runs on.
    EXPECT_EQ(made.exit_code, 0) << made.err;
    // Without tags exiftool is not run, and the photo stays as ImageMagick made it.
    if (!tags.empty()) {
      std::vector<std::string> args{"-q", "-overwrite_original"};
      args.insert(args.end(), tags.begin(), tags.end());
      args.push_back(path.string());
      const auto tagged = kelvo::test::RunProgram("/usr/bin/exiftool", args);
      EXPECT_EQ(tagged.exit_code, 0) << tagged.err;
    }
    kp::ComPtr<IKdaItem> item;
    // Attach takes over the reference that the creating call returns, without adding another.
    item.Attach(KdaCreateShellItem(context_, kp::Utf8ToWide(path.string()).c_str(), 0));
    EXPECT_TRUE(item);
    // Kept in the order of the calls, so paths_.back() is the photo made last.
    paths_.push_back(path);
    return item;
  }
  // exiftool's signed decimal coordinate, written as the link's decimal form
  // writes it.
  std::string Coordinate(const fs::path &photo, const std::string &tag) {
    // The composite tag joins the number with its reference letter, so 50.0866667 with S reads as
    // -50.0866667. -n asks for plain numbers and -s3 for the bare value.
    const auto tool = kelvo::test::RunProgram("/usr/bin/exiftool", {"-n", "-s3", "-Composite:" + tag, photo.string()});
    EXPECT_EQ(tool.exit_code, 0) << tool.err;
    char text[64];
    // Seven decimals match the link's form. A photo without the tag would give stod an empty text,
    // which throws, so this is for photos with a position.
    std::snprintf(text, sizeof text, "%.7f", std::stod(WithoutLineEnd(tool.out)));
    return text;
  }
  // The text encoded by Python's URL quoting with nothing kept but letters,
  // digits and "-._~".
  static std::string Quoted(const std::string &text) {
    // The text goes in as an argument of its own, so its quotes cannot break the Python program.
    // The empty safe list matters because quote() otherwise leaves "/" as it is.
    const auto tool = kelvo::test::RunProgram("/usr/bin/python3", {"-c",
                                                                   "import sys, urllib.parse; "
                                                                   "print(urllib.parse.quote(sys.argv[1], safe=''))",
                                                                   text});
    EXPECT_EQ(tool.exit_code, 0) << tool.err;
    return WithoutLineEnd(tool.out);
  }

  const fs::path dir_ = kelvo::test::MakeTempDir("map_link");
  std::vector<fs::path> paths_;
};

// South and east give one negative and one positive coordinate, so a lost sign shows.
const std::vector<std::string> kPosition{"-GPSLatitude=50.0866667", "-GPSLatitudeRef=S", "-GPSLongitude=14.4166667",
                                         "-GPSLongitudeRef=E"};
constexpr wchar_t kLink[] = L"https://maps.example.org/?q={CAM_LATITUDE#F:D},{CAM_LONGITUDE#F:D}&z=12";

TEST_F(MapLinkTest, TheButtonNeedsBothCoordinatesAndATemplate) {
  const kp::ComPtr<IKdaItem> placed = Photo("placed.jpg", kPosition);
  // A latitude alone is not a place: the link would have a hole where the longitude belongs.
  const kp::ComPtr<IKdaItem> latitudeOnly = Photo("latitude.jpg", {"-GPSLatitude=50.5", "-GPSLatitudeRef=N"});
  const kp::ComPtr<IKdaItem> nowhere = Photo("nowhere.jpg", {});
  EXPECT_TRUE(IsMapLinkAvailable(placed.Get(), kLink));
  EXPECT_FALSE(IsMapLinkAvailable(placed.Get(), L""));
  EXPECT_FALSE(IsMapLinkAvailable(placed.Get(), nullptr));
  EXPECT_FALSE(IsMapLinkAvailable(latitudeOnly.Get(), kLink));
  EXPECT_FALSE(IsMapLinkAvailable(nowhere.Get(), kLink));
  // A missing item is answered with false, as a missing template is.
  EXPECT_FALSE(IsMapLinkAvailable(nullptr, kLink));
}

TEST_F(MapLinkTest, TheLinkCarriesThePositionAndEveryValueEncoded) {
  // Mixes characters that would cut or split a URL (& / ? = #), a percent sign, quotes, angle
  // brackets, a space and letters that take several bytes in UTF-8.
  const std::string title = "Hafen & Süd/Nord?x=1#y \"100%\" 'a+b' <東>";
  std::vector<std::string> tags = kPosition;
  tags.push_back("-XMP-dc:Title=" + title);
  const kp::ComPtr<IKdaItem> item = Photo("harbour.jpg", tags);
  const std::string latitude = Coordinate(paths_.back(), "GPSLatitude");
  const std::string longitude = Coordinate(paths_.back(), "GPSLongitude");
  // Pins sign and digits to a literal, so the rows below do not rest on exiftool's answer alone.
  ASSERT_EQ(latitude, "-50.0866667");
  struct Row {
    const wchar_t *linkTemplate;
    std::string expected;
  };
  for (const Row &row : std::vector<Row>{
           {kLink, "https://maps.example.org/?q=" + latitude + "," + longitude + "&z=12"},
           {L"maps.example.org/maps?ll={CAM_LATITUDE#F:D}", "http://maps.example.org/maps?ll=" + latitude},
           {L"https://m.example.org/search?title={T}&ll={CAM_LONGITUDE#F:D}",
            "https://m.example.org/search?title=" + Quoted(title) + "&ll=" + longitude},
       }) {
    EXPECT_EQ(kp::WideToUtf8(ExpandMapLink(item.Get(), row.linkTemplate)), row.expected)
        << kp::WideToUtf8(row.linkTemplate);
  }
  // Checks the test itself: "&" must come out as "%26", or the title row would prove nothing about
  // escaping.
  EXPECT_NE(Quoted(title).find("%26"), std::string::npos) << "the title needs escaping";
}

TEST_F(MapLinkTest, TheMapCommandOpensOnlyWebPagesAsOneArgument) {
  // Created before the first OpenMapLink, so that the link is recorded instead of reaching a real
  // browser.
  kelvo::test::RecordingOpener opener;
  const kp::ComPtr<IKdaItem> item = Photo("placed.jpg", kPosition);
  // As with ShellExecute, a result above 32 means success; the refusals below give SE_ERR_NOASSOC,
  // which is 31.
  EXPECT_GT(OpenMapLink(item.Get(), kLink), 32);
  // The "1" is the number of arguments: the "&" in the link did not split it.
  EXPECT_EQ(opener.Opened(), "1|https://maps.example.org/?q=-50.0866667,14.4166667&z=12");
  for (const wchar_t *linkTemplate : {L"mailto:map@example.org?body={CAM_LATITUDE#F:D}", L"file:///etc/{T}",
                                      L"javascript:alert({CAM_LATITUDE#F:D})", L""}) {
    EXPECT_EQ(OpenMapLink(item.Get(), linkTemplate), SE_ERR_NOASSOC) << kp::WideToUtf8(linkTemplate);
  }
  EXPECT_FALSE(opener.AnythingOpened()) << "no refused link reached the opener";
}

}  // namespace
