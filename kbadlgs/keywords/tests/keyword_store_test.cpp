// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword store on real files: the redirect file, batches that write the file once,
// another writer's change loaded with the expansions kept, failures that forget the folder,
// and a read-only file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include "kbadlgs/keywords/keyword_store.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using Entry = KwgKeywordSet::Entry;

class CountingStore : public CKwgKeywordStore {
 public:
  int batches = 0;

 protected:
  void OnBatchEnd() override { ++batches; }
};

const char kSample[] =
    "<keywords version=\"2.0\"><hierarchy>"
    "<keyword name=\"Places\" category=\"yes\"><keyword name=\"Europe\" category=\"yes\">"
    "<keyword name=\"Prague\" category=\"no\"/></keyword><keyword name=\"Asia\" category=\"yes\"/></keyword>"
    "<keyword name=\"zoo\" category=\"no\"/>"
    "</hierarchy></keywords>";

fs::path SampleFolder(const std::string& content = kSample) {
  const auto folder = kelvo::test::MakeTempDir("keywords");
  kelvo::test::WriteFileBytes(folder / "keywords.xml", content);
  return folder;
}

std::string FileOf(const fs::path& folder) { return kelvo::test::ReadFileBytes(folder / "keywords.xml"); }

TEST(KeywordStore, TheRedirectFileNamesAnExistingFolderExactly) {
  const auto target = SampleFolder();
  const std::string name = target.string();
  const struct {
    const char* what;
    std::string redirect;
    bool redirected;
  } cases[] = {
      {"ANSI text", name, true},
      {"UTF-16LE with its mark", std::string("\xFF\xFE") + kp::WideToUtf16LEBytes(kp::Utf8ToWide(name), false), true},
      {"a line break after the name", name + "\r\n", false},
      {"a folder that does not exist", name + "-missing", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto given = kelvo::test::MakeTempDir("given");
    kelvo::test::WriteFileBytes(given / "keywordsredirector.txt", c.redirect);
    CountingStore store;
    store.SetKeywordStorage(given.wstring().c_str());
    EXPECT_EQ(store.Folder(), c.redirected ? target.wstring() : std::wstring());  // no file there: forgotten
    EXPECT_EQ(store.Set().FindKeyword(L"Prague") != nullptr, c.redirected);
    const int batches = store.batches;
    store.SetKeywordStorage(given.wstring().c_str());
    if (c.redirected) EXPECT_EQ(store.batches, batches) << "the same folder named again is not read again";
  }
}

TEST(KeywordStore, BatchesWriteTheFileOnceAtTheirEnd) {
  const auto folder = SampleFolder();
  CountingStore store;
  store.SetKeywordStorage(folder.wstring().c_str());
  ASSERT_EQ(store.Folder(), folder.wstring());
  EXPECT_FALSE(store.ReadOnly());
  const std::string before = FileOf(folder);
  const int batches = store.batches;

  store.BeginUpdate();
  Entry* places = store.Set().FindKeyword(L"Places");
  ASSERT_EQ(store.AddKeyword(places, L"Moon", L"far", nullptr, false, nullptr, nullptr), S_OK);
  ASSERT_EQ(store.DeleteKeyword(store.Set().FindKeyword(L"zoo")->value->place, false), S_OK);
  EXPECT_EQ(FileOf(folder), before);  // not yet
  store.EndUpdate();
  EXPECT_EQ(store.batches, batches + 1);
  const std::string after = FileOf(folder);
  EXPECT_NE(after.find("name=\"Moon\" description=\"far\""), std::string::npos);
  EXPECT_EQ(after.find("zoo"), std::string::npos);

  // A refused change writes nothing; selecting is no change of the file.
  kelvo::test::WriteFileBytes(folder / "keywords.xml", before);
  EXPECT_EQ(store.AddKeyword(nullptr, L"MOON", nullptr, nullptr, false, nullptr, nullptr), KDA_E_KEYWORD_NAME_TAKEN);
  store.BeginUpdate();
  places->value->place->value.payload.selected = 1;
  store.EndUpdate();
  EXPECT_EQ(FileOf(folder), before);
}

TEST(KeywordStore, AnotherWritersChangeIsLoadedWithTheExpansionsKept) {
  const auto folder = SampleFolder();
  CKwgKeywordStore viewer;
  viewer.SetKeywordStorage(folder.wstring().c_str());
  viewer.Set().FindKeyword(L"Places")->value->place->value.payload.collapsed = 0;
  viewer.Set().FindKeyword(L"Asia")->value->place->value.payload.selected = 1;
  viewer.Poll();  // nothing changed
  viewer.SetKeywordStorage(folder.wstring().c_str());  // the current folder: no reload
  EXPECT_EQ(viewer.Set().FindKeyword(L"Asia")->value->place->value.payload.selected, 1);

  CKwgKeywordStore writer;
  writer.SetKeywordStorage(folder.wstring().c_str());
  ASSERT_EQ(writer.AddKeyword(writer.Set().FindKeyword(L"Europe"), L"Brno", nullptr, nullptr, false, nullptr, nullptr), S_OK);
  viewer.BeginUpdate();
  viewer.Poll();  // not while a batch is open
  EXPECT_EQ(viewer.Set().FindKeyword(L"Brno"), nullptr);
  viewer.EndUpdate();
  viewer.Poll();
  ASSERT_NE(viewer.Set().FindKeyword(L"brno"), nullptr);
  EXPECT_EQ(viewer.Set().FindKeyword(L"Places")->value->place->value.payload.collapsed, 0);
  EXPECT_EQ(viewer.Set().FindKeyword(L"Europe")->value->place->value.payload.collapsed, 1);
  EXPECT_EQ(viewer.Set().FindKeyword(L"Asia")->value->place->value.payload.selected, 0);
}

// Two files of the same size whose listings read alike: made within one tick of the file clock
// and given one last-write time. False when no pair came out alike.
bool MakeLookalikeFiles(const fs::path& first, const std::string& firstText, const fs::path& second,
                        const std::string& secondText) {
  const timespec written[2] = {{1700000000, 0}, {1700000000, 0}};
  for (int attempt = 0; attempt < 200; ++attempt) {
    // New files each time: a file written again keeps the creation time it was made with.
    fs::remove(first);
    fs::remove(second);
    kelvo::test::WriteFileBytes(first, firstText);
    kelvo::test::WriteFileBytes(second, secondText);
    if (utimensat(AT_FDCWD, first.c_str(), written, 0) != 0 || utimensat(AT_FDCWD, second.c_str(), written, 0) != 0) {
      return false;
    }
    WIN32_FILE_ATTRIBUTE_DATA a{}, b{};
    if (GetFileAttributesExW(first.wstring().c_str(), GetFileExInfoStandard, &a) &&
        GetFileAttributesExW(second.wstring().c_str(), GetFileExInfoStandard, &b) &&
        a.ftCreationTime.dwLowDateTime == b.ftCreationTime.dwLowDateTime &&
        a.ftCreationTime.dwHighDateTime == b.ftCreationTime.dwHighDateTime) {
      return true;
    }
  }
  return false;
}

// Another program's save that reads in the listing like the file this store loaded (same size,
// same times) is still loaded: it is another file.
TEST(KeywordStore, AReplacementThatListsLikeTheLoadedFileIsLoaded) {
  const auto folder = SampleFolder();
  std::string replaced = kSample;
  replaced.replace(replaced.find("Prague"), 6, "Poznan");
  ASSERT_TRUE(MakeLookalikeFiles(folder / "keywords.xml", kSample, folder / "replacement.xml", replaced))
      << "no two files were made within one tick of the file clock";
  CKwgKeywordStore store;
  store.SetKeywordStorage(folder.wstring().c_str());
  ASSERT_NE(store.Set().FindKeyword(L"Prague"), nullptr);
  fs::rename(folder / "replacement.xml", folder / "keywords.xml");
  store.Poll();
  EXPECT_NE(store.Set().FindKeyword(L"Poznan"), nullptr);
  EXPECT_EQ(store.Set().FindKeyword(L"Prague"), nullptr);
}

// Two programs edit one file at once, each with its own store: each loads the other's change
// with its own open category kept open, also when the second write follows the first within
// the same second and leaves the file the same size. The file ends with the last writer's.
TEST(KeywordStore, TwoProgramsEditingOneFileEachLoadTheOthersChange) {
  const auto folder = SampleFolder();
  const auto edit = [&folder](const char* role) {
    return std::async(std::launch::async, [&folder, role] {
      return kelvo::test::RunProgram(kelvo::test::TestBinDir() / "kbadlgs_keyword_store_editor",
                                     {folder.string(), role});
    });
  };
  auto first = edit("first");
  auto second = edit("second");
  const kelvo::test::RunResult firstRun = first.get();
  const kelvo::test::RunResult secondRun = second.get();
  EXPECT_EQ(firstRun.exit_code, 0) << firstRun.err;
  EXPECT_EQ(secondRun.exit_code, 0) << secondRun.err;
  EXPECT_EQ(firstRun.out, "europe Oslo,Prague\nplaces open\n");
  EXPECT_EQ(secondRun.out, "europe Oslo,Prague\nplaces open\n");
  const kelvo::test::RunResult names =
      kelvo::test::RunProgram("/usr/bin/xmllint", {"--xpath", "//keyword[@name='Europe']/keyword/@name", (folder / "keywords.xml").string()});
  EXPECT_EQ(names.out, " name=\"Oslo\"\n name=\"Prague\"\n");
}

// A save waits while another program holds the folder to read the file and take its stamp, so
// that no write lands between another store's read and its stamp.
TEST(KeywordStore, ASaveWaitsForAnotherProgramReadingTheFile) {
  const auto folder = SampleFolder();
  CKwgKeywordStore store;
  store.SetKeywordStorage(folder.wstring().c_str());
  const int reader = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(flock(reader, LOCK_SH), 0);
  auto saved = std::async(std::launch::async, [&store] {
    return store.AddKeyword(nullptr, L"Waited", nullptr, nullptr, false, nullptr, nullptr);
  });
  EXPECT_EQ(saved.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  EXPECT_EQ(FileOf(folder).find("Waited"), std::string::npos);
  close(reader);
  EXPECT_EQ(saved.get(), S_OK);
  EXPECT_NE(FileOf(folder).find("Waited"), std::string::npos);
}

TEST(KeywordStore, AFailedReloadForgetsTheFolder) {
  const struct {
    const char* what;
    std::string content;
  } cases[] = {
      {"a keyword nested in a plain one",
       "<keywords version=\"2.0\"><hierarchy><keyword name=\"a\" category=\"no\">"
       "<keyword name=\"b\" category=\"no\"/></keyword></hierarchy></keywords>"},
      {"a keyword placed twice",
       "<keywords version=\"1.0\"><list><keyword category=\"no\"><name>a</name></keyword></list>"
       "<hierarchy><keyword name=\"a\"/><keyword name=\"a\"/></hierarchy></keywords>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto folder = SampleFolder();
    CKwgKeywordStore store;
    store.SetKeywordStorage(folder.wstring().c_str());
    kelvo::test::WriteFileBytes(folder / "keywords.xml", c.content + "<!-- a longer file -->");
    store.Poll();
    EXPECT_EQ(store.Folder(), L"");
    EXPECT_TRUE(store.Set().TopList().Empty());
    // Without a folder nothing is saved.
    store.AddKeyword(nullptr, L"later", nullptr, nullptr, false, nullptr, nullptr);
    EXPECT_EQ(FileOf(folder).find("later"), std::string::npos);
  }
  // A file that is gone: the poll waits for one; the next reload keeps the tree.
  const auto folder = SampleFolder();
  CKwgKeywordStore store;
  store.SetKeywordStorage(folder.wstring().c_str());
  fs::remove(folder / "keywords.xml");
  store.Poll();
  EXPECT_EQ(store.Folder(), folder.wstring());
  store.Reload();
  EXPECT_EQ(store.Folder(), L"");
  EXPECT_NE(store.Set().FindKeyword(L"Prague"), nullptr);
}

TEST(KeywordStore, AReadOnlyFileIsLoadedButNeverWritten) {
  const auto folder = SampleFolder();
  chmod((folder / "keywords.xml").c_str(), 0444);
  CKwgKeywordStore store;
  store.SetKeywordStorage(folder.wstring().c_str());
  EXPECT_TRUE(store.ReadOnly());
  EXPECT_EQ(store.AddKeyword(nullptr, L"new", nullptr, nullptr, false, nullptr, nullptr), S_OK);  // in memory
  EXPECT_EQ(FileOf(folder), kSample);
}

TEST(KeywordStore, AnUnplacedVersion1KeywordKeepsItsNameUntilTheNextSave) {
  const auto folder = SampleFolder(
      "<keywords version=\"1.0\"><list>"
      "<keyword category=\"yes\"><name>Trips</name></keyword><keyword category=\"no\"><name>hidden</name></keyword>"
      "</list><hierarchy><keyword name=\"Trips\"/></hierarchy></keywords>");
  CKwgKeywordStore store;
  store.SetKeywordStorage(folder.wstring().c_str());
  ASSERT_NE(store.Set().FindKeyword(L"hidden"), nullptr);
  EXPECT_EQ(store.Set().FindKeyword(L"hidden")->value->place, nullptr);
  EXPECT_EQ(store.AddKeyword(nullptr, L"Hidden", nullptr, nullptr, false, nullptr, nullptr), KDA_E_KEYWORD_NAME_TAKEN);
  ASSERT_EQ(store.AddKeyword(store.Set().FindKeyword(L"Trips"), L"Alps", nullptr, nullptr, false, nullptr, nullptr), S_OK);
  EXPECT_EQ(FileOf(folder).find("hidden"), std::string::npos);
  EXPECT_NE(FileOf(folder).find("<keywords version=\"2.0\">"), std::string::npos);
}

}  // namespace
