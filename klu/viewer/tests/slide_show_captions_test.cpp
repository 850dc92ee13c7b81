// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show's captions filled from photos tagged by exiftool at test time, the values
// checked against what exiftool reads back; metadata values come out as text, markup included.
#include "klu/viewer/slide_show_captions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "klu/viewer/tests/media_session.h"
#include "platform/com/unknown.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Photo makes and tags a JPEG, Item opens it through the shell path as a media item, and
// FillSlideShowCaptions expands the templates of the settings into the two bars. The bars are
// never created as windows here; only their text and line count are read. Read asks exiftool for
// the stored values, so the expected captions do not depend on the code under test. Output starts
// the tools through env, which finds them on the PATH, and a failing tool fails the test without
// ending it.
std::string Output(const std::vector<std::string>& command) {
  const auto run = kelvo::test::RunProgram("/usr/bin/env", command);
  EXPECT_EQ(run.exit_code, 0) << command[0] << ": " << run.err;
  return run.out;
}

class SlideShowCaptionsTest : public testing::Test {
 protected:
  void SetUp() override { dir_ = kelvo::test::MakeTempDir("slide_show_captions"); }
  void TearDown() override { fs::remove_all(dir_); }
  // A small JPEG made by ImageMagick and tagged by exiftool with the arguments.
  fs::path Photo(const std::string& name, const std::vector<std::string>& tags) {
    const fs::path path = dir_ / name;
    Output({"convert", "-size", "64x48", "gradient:navy-orange", path.string()});
    // Without -overwrite_original exiftool would leave a backup copy beside the photo.
    std::vector<std::string> command = {"exiftool", "-q", "-overwrite_original"};
    command.insert(command.end(), tags.begin(), tags.end());
    command.push_back(path.string());
    Output(command);
    return path;
  }
  // What exiftool reads of one tag, printed as it converts it.
  static std::string Read(const fs::path& path, const std::string& tag) {
    // With -s3 only the value is printed, without the tag's name. A # after the tag asks for the
    // unconverted value, which makes Flash# a number that stoi can read.
    std::string value = Output({"exiftool", "-s3", "-" + tag, path.string()});
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
  }
  kp::ComPtr<IKdaItem> Item(const fs::path& path) {
    kp::ComPtr<IKluPath> shellPath;
    kp::ComPtr<IKdaItem> item;
    // Fatal assertions need a void function, so failures are only recorded here and callers check
    // the returned item.
    EXPECT_EQ(KluCreateShellPathFromPath(path.wstring().c_str(), shellPath.Put()), S_OK);
    if (shellPath) EXPECT_EQ(shellPath->CreateItem(session_.context(), item.Put(), 5, nullptr), S_OK);
    return item;
  }

  // The items are locals of the tests, so they are released before the session that gave them
  // their context.
  MediaSession session_;
  fs::path dir_;
  CKluSlideShowBar header_;
  CKluSlideShowBar footer_;
};

TEST_F(SlideShowCaptionsTest, DefaultTemplatesShowPositionNameTitleAndExposure) {
  const fs::path photo = Photo("harbour.at.night.jpg", {"-XMP-dc:Title=Harbour", "-ExposureTime=1/250", "-FNumber=5.6",
                                                        "-ISO=400", "-FocalLength=35", "-Flash=Fired"});
  const auto item = Item(photo);
  ASSERT_TRUE(item);
  // Settings as constructed hold the default templates; 3 and 12 are the position and the count.
  ASSERT_TRUE(FillSlideShowCaptions(item.Get(), SlideShowSettings{}, 3, 12, header_, footer_));
  EXPECT_EQ(header_.GetText(), L"(3/12) harbour.at.night.jpg") << "the name is cut at its last dot only";
  const std::wstring footer = footer_.GetText();
  // The carriage return and line feed together count as one break.
  ASSERT_EQ(footer_.GetLineCount(), 2);
  const size_t lineBreak = footer.find(L"\r\n");
  ASSERT_NE(lineBreak, std::wstring::npos);
  // Searching backwards from 0 can match only at the start, so this tests the prefix; the rest of
  // the first line is left open.
  EXPECT_EQ(footer.substr(0, lineBreak).rfind(kp::Utf8ToWide(Read(photo, "XMP-dc:Title")) + L" - ", 0), 0u)
      << kp::WideToUtf8(footer);
  // exiftool writes the flash as XMP's flash structure; bit 0 of its value says it fired.
  const std::string flash = std::stoi(Read(photo, "Flash#")) & 1 ? "Flash fired" : "Flash did not fire";
  // With the tags above this begins "1/250 s F5.6 ISO Speed: 400 f=35 mm". FocalLength is read
  // unconverted because exiftool would otherwise add the unit itself.
  const std::string exposure = Read(photo, "ExposureTime") + " s F" + Read(photo, "FNumber") + " ISO Speed: " +
                               Read(photo, "ISO") + " f=" + Read(photo, "FocalLength#") + " mm Flash: " + flash;
  EXPECT_EQ(kp::WideToUtf8(footer.substr(lineBreak + 2)), exposure);
}

TEST_F(SlideShowCaptionsTest, MetadataValuesStayTextAndTheCaptionsOwnKeywordsAreKnown) {
  // Holds tags, a bare ampersand, an entity and the very token that inserts the title, so a second
  // round of expansion would show.
  const std::string markup = "<b>Harbour</b> & <i>night</i> &amp; {T}";
  const fs::path photo = Photo("markup.jpg", {"-XMP-dc:Title=" + markup});
  const auto item = Item(photo);
  ASSERT_TRUE(item);
  // Makes sure that the file holds the text unchanged before the caption is judged by it.
  ASSERT_EQ(Read(photo, "XMP-dc:Title"), markup);
  SlideShowSettings settings;
  settings.szHeader = L"{T}";
  // The bare token gives the number alone, while the #P forms put a label before it.
  settings.szFooter = L"{IMGNR}|{II#P}|{IC#P}";
  ASSERT_TRUE(FillSlideShowCaptions(item.Get(), settings, 7, 9, header_, footer_));
  EXPECT_EQ(kp::WideToUtf8(header_.GetText()), markup) << "no markup is read, escaped or expanded";
  EXPECT_EQ(footer_.GetText(), L"7|Image number: 7|Number of images: 9");
}

TEST_F(SlideShowCaptionsTest, EmptyTemplatesGiveEmptyCaptionsAndNoItemChangesNothing) {
  const auto item = Item(Photo("plain.jpg", {"-ISO=100"}));
  ASSERT_TRUE(item);
  SlideShowSettings settings;
  // New settings are not empty, so both templates have to be cleared.
  settings.szHeader.clear();
  settings.szFooter.clear();
  // Old texts tell a caption left alone from one that was emptied.
  header_.SetText(L"old header");
  footer_.SetText(L"old\nfooter");
  ASSERT_FALSE(FillSlideShowCaptions(nullptr, settings, 1, 1, header_, footer_));
  EXPECT_EQ(header_.GetText(), L"old header");
  EXPECT_EQ(footer_.GetLineCount(), 2);
  // Empty captions still count as success; false is returned for the missing item.
  ASSERT_TRUE(FillSlideShowCaptions(item.Get(), settings, 1, 1, header_, footer_));
  EXPECT_EQ(header_.GetText(), L"");
  EXPECT_EQ(header_.GetLineCount(), 0);
  EXPECT_EQ(footer_.GetLineCount(), 0);
}

}  // namespace
