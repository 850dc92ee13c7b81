// SPDX-License-Identifier: GPL-3.0-or-later
// Projects written by the main application's writer (and a few by hand where the writer
// cannot make them), read back into the burn settings; and the command line's project argument.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "helpers/kdisc/command_line.h"
#include "helpers/kdisc/volume_config.h"
#include "klu/utils/burn_project.h"
#include "klu/utils/markup.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Takes burn projects through a whole round trip: the XML is written to a file, read back as
// bytes, decoded, parsed and loaded into a CKREVolumeConfig whose fields the tests compare.
// LoadData wraps a list of files into a job and passes it on to Load, while the video and
// hand-written projects call Load directly. The settings come back as a pointer that the calling
// test gives up with Release. Whether the project was accepted is returned apart from them, as a
// refused project still yields a settings object. The tests without the fixture call the text
// decoder and the argument parser by themselves.
BurnFileEntry Entry(const fs::path& source, const std::wstring& discPath) {
  BurnFileEntry entry{};
  // No terminator is copied; the zeroed entry and the limit of MAX_PATH - 1 leave one in place,
  // and a longer path is cut.
  kp::Utf8ToWide(source.string()).copy(entry.szSourcePath, MAX_PATH - 1);
  discPath.copy(entry.szName, MAX_PATH - 1);
  return entry;
}

class ProjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = kelvo::test::MakeTempDir("kdisc_project");
    photo_ = folder_ / "photo.jpg";
    kelvo::test::WriteFileBytes(photo_, "jpeg bytes");
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The settings read from the text as the writer stores it in a file.
  CKREVolumeConfig* Load(const std::wstring& xml, bool* valid) {
    const fs::path file = folder_ / "project.xml";
    EXPECT_TRUE(WriteBurnProjectFile(kp::Utf8ToWide(file.string()), xml));
    const int descriptor = open(file.c_str(), O_RDONLY);
    CMarkup document;
    // The file holds two-byte characters, so its bytes must be decoded before the parser gets
    // them.
    document.SetDoc(ProjectTextFromBytes(ReadWholeFile(descriptor)));
    close(descriptor);
    auto* settings = new CKREVolumeConfig;
    *valid = settings->LoadProject(document);
    return settings;
  }
  CKREVolumeConfig* LoadData(const std::vector<BurnFileEntry>& entries, bool* valid) {
    BurnDataJob job;
    job.entries = entries;
    job.strVolumeLabel = L"Holiday";
    return Load(BuildBurnProjectXml(&job, BurnVideoJob{}), valid);
  }

  fs::path folder_, photo_;
};

TEST_F(ProjectTest, DataProjectKeepsTheFilesThatExist) {
  // "*" stands for no file even where a file of that name exists.
  kelvo::test::WriteFileBytes(folder_ / "*", "star");
  // The working folder is changed so that the relative path "*" names a real file. It belongs to
  // the whole process, so it is put back before the checks: a failing ASSERT returns early and
  // would leave later tests in a removed folder.
  const fs::path before = fs::current_path();
  fs::current_path(folder_);
  bool valid = false;
  CKREVolumeConfig* settings = LoadData({Entry(photo_, L"\\A\\photo.jpg"), Entry(folder_ / "gone.jpg", L"\\gone.jpg"),
                                         Entry(folder_, L"\\folder"), Entry("*", L"\\star")},
                                        &valid);
  fs::current_path(before);
  EXPECT_TRUE(valid);
  EXPECT_EQ(kDataProject, settings->projectKind);
  EXPECT_EQ(L"Holiday", settings->volumeLabel);
  EXPECT_EQ(0, settings->saveAsImage);
  // Of four entries only the photo is left: the missing file, the folder and "*" are dropped
  // without making the project invalid. The next lines read files[0], hence ASSERT.
  ASSERT_EQ(1u, settings->files.size());
  EXPECT_EQ(L"\\A\\photo.jpg", settings->files[0].discPath);
  EXPECT_EQ(kp::Utf8ToWide(photo_.string()), settings->files[0].sourcePath);
  EXPECT_EQ(0, settings->wideNames);
  settings->Release();
}

TEST_F(ProjectTest, NamesLongerThanJolietHoldsAskForWideNames) {
  // Each part of the path counts by itself: 64 UTF-16 units fit and 65 do not. The third name has
  // 60 + 5 = 65. In the last one each wchar_t is a whole character worth two units, so 32 of them
  // make 64.
  const struct {
    std::wstring name;
    int wide;
  } cases[] = {
      {L"\\" + std::wstring(64, L'a') + L"\\b.jpg", 0},
      {L"\\" + std::wstring(65, L'a') + L"\\b.jpg", 1},
      {L"\\d\\" + std::wstring(60, L'x') + L".jpeg", 1},
      {L"\\\x65E5\x672C\\\x5199\x771F.jpg", 0},  // UTF-8 holds every name
      {L"\\" + std::wstring(32, L'\U0001F600'), 0},  // 64 UTF-16 units
  };
  for (const auto& c : cases) {
    bool valid = false;
    CKREVolumeConfig* settings = LoadData({Entry(photo_, c.name)}, &valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(c.wide, settings->wideNames) << kp::WideToUtf8(c.name);
    settings->Release();
  }
}

TEST_F(ProjectTest, VideoProjectNeedsAnExistingFolder) {
  // Existing is not enough: photo_ is there but is a file, and is refused like the missing folder.
  const struct {
    fs::path source;
    bool valid;
  } cases[] = {{folder_, true}, {folder_ / "missing", false}, {photo_, false}};
  for (const auto& c : cases) {
    BurnVideoJob job;
    job.bSaveImage = TRUE;
    job.strVolumeLabel = L"Film";
    job.strSourcePath = kp::Utf8ToWide(c.source.string());
    bool valid = false;
    CKREVolumeConfig* settings = Load(BuildBurnProjectXml(nullptr, job), &valid);
    EXPECT_EQ(c.valid, valid) << c.source;
    // The kind, the image flag and the folder are filled in for refused projects too.
    EXPECT_EQ(kVideoProject, settings->projectKind);
    EXPECT_EQ(1, settings->saveAsImage);
    EXPECT_EQ(job.strSourcePath, settings->sourceFolder);
    settings->Release();
  }
}

// Documents the writer never makes: the reader's own rules on what it finds.
TEST_F(ProjectTest, HandWrittenProjects) {
  const std::wstring file = L"<file path=\"" + kp::Utf8ToWide(photo_.string()) + L"\" name=\"\\p.jpg\"/>";
  // The mode is case-sensitive, and params must stand before files. Any number but 0, such as 2 or
  // a 3 after a blank, turns save_iso on as 1, while text that is no number counts as 0.
  const struct {
    std::wstring xml;
    bool valid;
    int saveAsImage;
  } cases[] = {
      {L"", false, 0},
      {L"<other/>", false, 0},
      {L"<kdisc mode=\"Data\"><params/><files>" + file + L"</files></kdisc>", false, 0},
      {L"<kdisc mode=\"data\"><files>" + file + L"</files><params save_iso=\"1\"/></kdisc>", false, 1},
      {L"<kdisc mode=\"data\"><params/></kdisc>", false, 0},
      {L"<kdisc mode=\"data\"><params save_iso=\"2\"/><files>" + file + L"</files></kdisc>", true, 1},
      {L"<kdisc mode=\"data\"><params save_iso=\" 3\"/><files>" + file + L"</files></kdisc>", true, 1},
      {L"<kdisc mode=\"data\"><params save_iso=\"yes\"/><files>" + file + L"</files></kdisc>", true, 0},
      {L"<kdisc mode=\"data\"><params save_iso=\"\"/><files>" + file + L"</files></kdisc>", true, 0},
  };
  for (const auto& c : cases) {
    // Starts as true, so a refused row passes only when Load really clears it.
    bool valid = true;
    CKREVolumeConfig* settings = Load(c.xml, &valid);
    EXPECT_EQ(c.valid, valid) << kp::WideToUtf8(c.xml);
    // The flag of a refused project is not compared, so the number in those rows has no effect.
    if (valid) {
      EXPECT_EQ(c.saveAsImage, settings->saveAsImage) << kp::WideToUtf8(c.xml);
    }
    settings->Release();
  }
}

TEST(ProjectText, OddByteDroppedAndByteOrderMarkSkipped) {
  // The length is given because the text holds zero bytes. Eight bytes make four characters, low
  // byte first, and the ninth has no partner.
  EXPECT_EQ(L"<a/>", ProjectTextFromBytes(std::string("<\0a\0/\0>\0x", 9)));
  EXPECT_EQ(L"<a/>", ProjectTextFromBytes(std::string("\xFF\xFE<\0a\0/\0>\0", 10)));
}

TEST(CommandLine, ProjectArgument) {
  // The key is matched in either case, with or without a leading / or -, and other arguments are
  // passed over. The path is all that follows the colon, blanks included; without the colon the
  // result is empty.
  const struct {
    std::vector<std::string> arguments;
    std::string path;
  } cases[] = {
      {{"filelist:/tmp/KRE1.tmp"}, "/tmp/KRE1.tmp"},
      {{"-x", "FILELIST:/tmp/a b.tmp"}, "/tmp/a b.tmp"},
      {{"/FileList:p"}, "p"},
      {{"-filelist:p"}, "p"},
      {{"filelist/tmp/p"}, ""},
      {{"filelis"}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.path, ProjectPathFromArguments(c.arguments));
}

}  // namespace
