// SPDX-License-Identifier: GPL-3.0-or-later
// The browser over a real archive on the headless host: the options' archive folder, made by
// the folder model with its SQLite database, and real folders of ImageMagick photos standing in
// for media.
//
// The folder model makes an archive folder only with the archive icon beside the program, so
// each test runs itself again in a copy of this program inside a scratch program folder that
// holds one (made once for the suite), and passes or fails as that run does.
#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "kba/archive.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/shell/shell_helpers.h"
#include "platform/com/malloc.h"
#include "platform/win/text.h"

namespace archive_test {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// Set in the copy of the program that runs the archive tests.
inline constexpr char kInProgramFolder[] = "KELVO_ARCHIVE_ICON_BESIDE";


inline std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

inline std::wstring Taken(wchar_t* text) {
  std::wstring taken = text != nullptr ? text : L"";
  CoTaskMemFree(text);
  return taken;
}

// Answers the next message box with the button and keeps its text.
inline void AnswerNextBox(int button, std::wstring* asked) {
  null_host::WhenIdle([button, asked] {
    const HWND box = GetActiveWindow();
    wchar_t text[1024] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 1024);
    if (asked != nullptr) *asked = text;
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
  });
}

// A scratch program folder that holds everything of the real program folder, a copy of this
// program and an archive icon made by ImageMagick; empty when the icon could not be made.
inline fs::path MakeProgramCopy() {
  const fs::path program = fs::read_symlink("/proc/self/exe");
  const fs::path folder = kelvo::test::MakeTempDir("archive_program");
  for (const fs::directory_entry& entry : fs::directory_iterator(program.parent_path())) {
    if (entry.path() != program) fs::create_symlink(entry.path(), folder / entry.path().filename());
  }
  fs::copy_file(program, folder / program.filename());
  const std::string icon = "convert -size 16x16 xc:steelblue '" + (folder / "_@KdaArchive.ico").string() + "'";
  if (std::system(icon.c_str()) != 0) return {};
  return folder;
}

// Runs the test of that full name in the program copy of that folder.
inline void RunInProgramCopy(const fs::path& folder, const std::string& test) {
  ASSERT_FALSE(folder.empty()) << "ImageMagick could not make the archive icon";
  const fs::path copy = folder / fs::read_symlink("/proc/self/exe").filename();

  // The copy's report shows that it found and ran the test, which a filter matching nothing would
  // not; the report of the test before it is gone first.
  const fs::path report = folder / "report.json";
  fs::remove(report);
  std::vector<std::string> arguments = {copy.string(), "--gtest_filter=" + test, "--gtest_output=json:" + report.string()};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = {std::string(kInProgramFolder) + "=1"};
  for (char** variable = environ; *variable != nullptr; ++variable) environment.emplace_back(*variable);
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, copy.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << test << " in the program copy, status " << status;
  const std::string ran = kelvo::test::ReadFileBytes(report);
  EXPECT_NE(ran.find("\"tests\": 1,"), std::string::npos) << ran;
  EXPECT_EQ(ran.find("\"result\": \"SKIPPED\""), std::string::npos) << ran;
}

class ArchiveCommandsTest : public BrowserWindowTest {
 protected:
  ArchiveCommandsTest()
      : BrowserWindowTest("Software\\KelvoArchiveCommandsTest", L"ArchiveCommandsMain", "archive_commands") {}
  // The program folder is made once for the suite's tests and goes after the last of them.
  static void SetUpTestSuite() {
    if (std::getenv(kInProgramFolder) == nullptr) programCopy_ = MakeProgramCopy();
  }
  static void TearDownTestSuite() {
    if (!programCopy_.empty()) fs::remove_all(std::exchange(programCopy_, {}));
  }
  void SetUp() override {
    if (std::getenv(kInProgramFolder) == nullptr) {
      ranInTheCopy_ = true;
      const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
      RunInProgramCopy(programCopy_, std::string(test->test_suite_name()) + "." + test->name());
      return;
    }
    BrowserWindowTest::SetUp();
    coordinator_.SetDataFolder(Wide(root_ / "data").c_str());
    for (const char* name : {"a.jpg", "b.jpg"}) {
      fs::create_directories(root_ / "photos");
      browser_test::MakePhoto(root_ / "photos" / name, "32x24");
    }
  }

  void TearDown() override {
    if (!ranInTheCopy_) BrowserWindowTest::TearDown();
  }
  // Whether this process only ran the test in the program copy (the test's steps are done).
  bool RanInTheCopy() const { return ranInTheCopy_; }

  void ShowPhotos() {
    browser_.BrowseToPath(Wide(root_ / "photos").c_str());
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items == 2; }, true));
  }
  // Whether the browser shows the archive's root.
  bool ShowsRoot(IKdaArchive* archive) {
    kp::ComPtr<IKluPath> root;
    uint64_t rootKey = 0, shownKey = 1;
    IKluPath* shown = browser_.Folder().GetPath();
    return SUCCEEDED(archive->GetRootPath(root.Put())) && SUCCEEDED(root->GetHash(&rootKey)) && shown != nullptr &&
           SUCCEEDED(shown->GetHash(&shownKey)) && rootKey == shownKey;
  }
  // The location of the shown item of that name.
  kp::ComPtr<IKluPath> ItemLocation(const std::wstring& wanted) {
    SelectNamed({wanted});
    kp::ComPtr<IKluPath> location;
    const std::vector<KDAITEM> selected = browser_.Folder().GetItemArray(KDA_LIST_SELECTION);
    if (selected.size() == 1) browser_.Folder().GetFolder()->GetItemPath(selected.front(), location.Put());
    return location;
  }
  // Selects exactly the shown items of these names.
  void SelectNamed(const std::vector<std::wstring>& names) {
    IKdaFolder* folder = browser_.Folder().GetFolder();
    folder->DeselectAll();
    kp::ComPtr<IKdaFolderEnum> items;
    ASSERT_EQ(folder->EnumItems(KDA_LIST_ITEMS, TRUE, items.Put()), S_OK);
    for (KDAITEM item = nullptr; items->Next(&item) == S_OK;) {
      kp::ComPtr<IKdaItem> object;
      wchar_t name[MAX_PATH] = {};
      if (FAILED(folder->GetItem(item, object.Put(), 0)) || FAILED(object->GetDisplayName(name, MAX_PATH))) continue;
      for (const std::wstring& wanted : names) {
        if (wanted == name) folder->SelectItem(item);
      }
    }
  }
  // Puts a folder of two photos into the archive as a medium of that name.
  void AddMedium(IKdaArchive* archive, const char* name) {
    const fs::path medium = root_ / "media" / name;
    fs::create_directories(medium);
    for (const char* photo : {"p1.jpg", "p2.jpg"}) browser_test::MakePhoto(medium / photo, "40x30");
    tagKdaArchiveMediumInfo* info = nullptr;
    ASSERT_EQ(archive->CreateMediumInfo(Wide(medium).c_str(), FALSE, &info), S_OK);
    tagKdaArchiveAddMedium request;
    const std::wstring displayName = kp::Utf8ToWide(name);
    request.displayName = displayName.c_str();
    request.info = info;
    EXPECT_EQ(archive->AddMedium(&request), S_OK);
    archive->FreeMediumInfo(info);
  }
  // From the photos folder to the options' archive, which then holds these media.
  kp::ComPtr<IKdaArchive> ArchiveWith(std::initializer_list<const char*> media) {
    ShowPhotos();
    kp::ComPtr<IKdaArchive> archive;
    EXPECT_TRUE(browser_.GetArchiveObject(archive.Put()));
    if (archive) {
      for (const char* medium : media) AddMedium(archive.Get(), medium);
    }
    return archive;
  }
  int32_t MediumCount(IKdaArchive* archive) {
    int32_t count = -1;
    archive->GetMediumCount(&count);
    return count;
  }

 private:
  bool ranInTheCopy_ = false;
  static inline fs::path programCopy_;
};

}  // namespace archive_test
