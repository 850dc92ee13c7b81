// SPDX-License-Identifier: GPL-3.0-or-later
// Find and replace on real JPEG files through the folder model, read back with exiftool: the
// titles equal what exiftool's own substitution writes into copies of the same photos, keyword
// members replaced one by one (one replaced by nothing dropped), read-only and unchosen fields
// left alone, nothing written when nothing changes, and a field that cannot be stored failing
// the photo with its file unchanged.
#include "klu/dialogs/find_replace/find_replace_item.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "klu/shell/files/tests/started_media.h"
#include "platform/com/unknown.h"
#include "platform/win/text.h"
#include "tests/support/photo_tools.h"
#include "tests/support/recording_item.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Ids of the chosen fields, ended by 0: 4 is the title and 9 the keywords. The terminator is what
// bounds the list, so a new list needs it as well.
const uint32_t kTitleOnly[] = {4, 0};
const uint32_t kTitleAndKeywords[] = {4, 9, 0};

class FindReplaceItem : public StartedMediaTest {
 protected:
  // The base fixture is torn down first, while the photos still exist; their directory is removed
  // last.
  void TearDown() override {
    StartedMediaTest::TearDown();
    fs::remove_all(dir_);
  }
  // Attach takes over the reference the create call returns instead of adding a second one. A
  // failed creation is recorded against the path, but the null pointer is still returned and the
  // test goes on.
  kp::ComPtr<IKdaItem> Item(const fs::path& path) {
    kp::ComPtr<IKdaItem> item;
    item.Attach(KdaCreateShellItem(context_, kp::Utf8ToWide(path.string()).c_str(), 0));
    EXPECT_TRUE(item) << path;
    return item;
  }
  // The raw tick count as text, so two readings compare exactly and gtest can print them. A
  // rewrite with the same values would still move it, which comparing titles could not show.
  static std::string Modified(const fs::path& path) {
    return std::to_string(fs::last_write_time(path).time_since_epoch().count());
  }
  const fs::path dir_ = kelvo::test::MakeTempDir("find_replace_item");
};

TEST_F(FindReplaceItem, TitlesEqualExiftoolsSubstitutionOnCopies) {
  const struct {
    const char* title;
    const char* find;
    const char* replacement;
    int caseSensitive;
  } cases[] = {
      {"Harbour at dawn", "a", "b", 0},
      {"BANANA banana Banana", "an", "AN", 0},
      {"BANANA banana Banana", "an", "AN", 1},
      {"aaa aaaa", "aa", "x", 1},
      {"Mill. Mill! mill", "mill", "", 0},
      {"no match here", "z", "q", 0},
  };
  // Numbers the pair of files of each case; it is raised only in the second name, so both files of
  // a pair carry the same number.
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title + std::string(" / ") + c.find);
    const fs::path ours = dir_ / ("ours" + std::to_string(index) + ".jpg");
    const fs::path theirs = dir_ / ("theirs" + std::to_string(index++) + ".jpg");
    MakeTaggedPhoto(ours, {std::string("-XMP-dc:Title=") + c.title});
    fs::copy_file(ours, theirs);
    // \Q and \E make exiftool take the find text literally, so a dot would match only a dot. The
    // first case becomes s/\Qa\E/b/gi. The replacement goes in unquoted, so the table must keep to
    // texts without a slash or other characters special to Perl.
    const std::string expression = std::string("-XMP-dc:Title<${XMP-dc:Title;s/\\Q") + c.find + "\\E/" +
                                   c.replacement + "/g" + (c.caseSensitive ? "" : "i") + "}";
    const auto tool = kelvo::test::RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", expression,
                                                                    theirs.string()});
    ASSERT_EQ(tool.exit_code, 0) << tool.err;
    // The expected return value is 1 when exiftool altered the title and 0 when it did not, as for
    // "no match here" with z.
    const int changed = ExifValue(theirs, "XMP-dc:Title") != c.title;
    EXPECT_EQ(ReplaceInItem(Item(ours).Get(), kTitleOnly, kp::Utf8ToWide(c.find), kp::Utf8ToWide(c.replacement), 0,
                            c.caseSensitive),
              changed);
    // Replacing aa by x in "aaa aaaa" has to give "xa xx" on both sides: matches are taken from
    // the left and do not overlap.
    EXPECT_EQ(ExifValue(ours, "XMP-dc:Title"), ExifValue(theirs, "XMP-dc:Title"));
  }
}

TEST_F(FindReplaceItem, ReplacesKeywordsMemberByMemberAndLeavesOtherFieldsAlone) {
  const fs::path photo = dir_ / "keywords.jpg";
  MakeTaggedPhoto(photo, {"-XMP-dc:Subject=x", "-XMP-dc:Subject=xy", "-XMP-dc:Subject=zed",
                          "-XMP-dc:Title=x marks", "-XMP-dc:Description=x in the description"});
  // Title and keywords both change here, yet the result is 1: it tells that the photo changed, not
  // how many fields did.
  EXPECT_EQ(ReplaceInItem(Item(photo).Get(), kTitleAndKeywords, L"x", L"", 1, 0), 1);
  EXPECT_EQ(ExifValue(photo, "XMP-dc:Subject"), "xy, zed") << "whole words: only the member x matches";
  EXPECT_EQ(ExifValue(photo, "XMP-dc:Title"), " marks");
  EXPECT_EQ(ExifValue(photo, "XMP-dc:Description"), "x in the description") << "not a chosen field";
  // Without the whole-word rule the x inside xy matches too and leaves y. The title has no x any
  // more, so the keywords alone make the result 1.
  EXPECT_EQ(ReplaceInItem(Item(photo).Get(), kTitleAndKeywords, L"x", L"", 0, 0), 1);
  EXPECT_EQ(ExifValue(photo, "XMP-dc:Subject"), "y, zed");
}

TEST_F(FindReplaceItem, WritesNothingWhenNothingChanges) {
  const fs::path photo = dir_ / "same.jpg";
  MakeTaggedPhoto(photo, {"-XMP-dc:Title=concatenate", "-XMP-dc:Subject=red"});
  const std::string before = Modified(photo);
  const uint32_t none[] = {0};
  const struct {
    const uint32_t* ids;
    const wchar_t *find, *replacement;
    int wholeWord;
  } cases[] = {
      {kTitleAndKeywords, L"cat", L"dog", 1},  // only inside a longer word
      {kTitleAndKeywords, L"cat", L"cat", 0},  // replaced by itself
      {kTitleAndKeywords, L"", L"dog", 0},
      {none, L"cat", L"dog", 0},
      {kTitleAndKeywords, L"blue", L"green", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplaceInItem(Item(photo).Get(), c.ids, c.find, c.replacement, c.wholeWord, 0), 0) << c.find;
  }
  // Checked once after all the cases, because a result of 0 alone would not prove that the file
  // was left untouched.
  EXPECT_EQ(Modified(photo), before);
  EXPECT_EQ(ExifValue(photo, "XMP-dc:Title"), "concatenate");
}

TEST_F(FindReplaceItem, AFieldThatCannotBeStoredFailsThePhotoAndLeavesItsFile) {
  const fs::path photo = dir_ / "refused.jpg";
  MakeTaggedPhoto(photo, {"-XMP-dc:Title=old title", "-XMP-dc:Subject=old"});
  // Kept in its own variable because the wrapper is given only a raw pointer, and because the test
  // later commits on this very item.
  const auto real = Item(photo);
  // The wrapper refuses field 9 and passes the title on, so the failure comes after one field has
  // already been stored.
  RecordingItem refusing(real.Get(), 9);
  EXPECT_EQ(ReplaceInItem(&refusing, kTitleAndKeywords, L"old", L"new", 0, 0), -1);
  // The refused id is recorded as well: 4 was accepted, 9 was tried and turned down.
  EXPECT_EQ(refusing.written, (std::vector<uint32_t>{4, 9}));
  // The title stored before the refusal was discarded, not committed by a later write.
  real->CommitChanges();
  EXPECT_EQ(ExifValue(photo, "XMP-dc:Title"), "old title");
  EXPECT_EQ(ExifValue(photo, "XMP-dc:Subject"), "old");
}

}  // namespace
