// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/win/file_handles.h"
#include "platform/win/files.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Sets $HOME for one test and puts the earlier value back.
class HomeFolder {
 public:
  // The initializer copies the old value into earlier_ before the body calls setenv, since the
  // pointer from getenv may not outlive that change.
  explicit HomeFolder(const std::string& home) : earlier_(std::getenv("HOME")) { setenv("HOME", home.c_str(), 1); }
  // Objects in one scope are destroyed in reverse order, so several of them in a test unwind step
  // by step to the HOME that stood before the first.
  ~HomeFolder() { setenv("HOME", earlier_.c_str(), 1); }

 private:
  std::string earlier_;
};

std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

// The mount points that the kernel's mount table lists, read here independently.
std::vector<std::string> MountPoints() {
  // The result leaves out "/", because the root is not reported as a mount point and has its own
  // check in the test that uses this list.
  std::vector<std::string> points;
  std::ifstream table("/proc/self/mountinfo");
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point;
    // The mount point is the fifth field of a mountinfo line; the four before it are read only to
    // step over them.
    fields >> id >> parent >> device >> root >> point;
    // The kernel writes blanks and some other characters as octal escapes such as \040. Points
    // with a backslash are dropped rather than decoded, since the raw text would not name the real
    // folder.
    if (point != "/" && point.find('\\') == std::string::npos) points.push_back(point);
  }
  return points;
}

TEST(PathUtilities, ProfileFolderIsStoredAsItsVariable) {
  HomeFolder home("/home/user1/");
  // Capacity counts characters with the terminator: "/home/user1/Pictures" has 20, so 21 is enough
  // and 20 fails with the text untouched. The variable name matches in either case, and HOME's
  // trailing separator does not give a double one. Text without a variable succeeds unchanged,
  // while %TEMP% and the empty path answer 0.
  const struct {
    const wchar_t* path;
    int capacity;
    int result;
    const wchar_t* after;
  } resolve[] = {
      {L"%userprofile%/Pictures", 260, 1, L"/home/user1/Pictures"},
      {L"%USERPROFILE%/Pictures", 21, 1, L"/home/user1/Pictures"},
      {L"%USERPROFILE%/Pictures", 20, 0, L"%USERPROFILE%/Pictures"},
      {L"%TEMP%/x", 260, 0, L"%TEMP%/x"},
      {L"/x", 260, 1, L"/x"},
      {L"", 260, 0, L""},
  };
  for (const auto& c : resolve) {
    SCOPED_TRACE(kp::WideToUtf8(c.path));
    // The buffer is larger than the small capacities passed in, so those cases test the stated
    // limit and not the real size.
    wchar_t buffer[MAX_PATH];
    std::wcscpy(buffer, c.path);
    EXPECT_EQ(Kba::PathResolvePathUsingEnv(buffer, c.capacity), c.result);
    EXPECT_STREQ(buffer, c.after);
  }
  // With HOME as "/home/user1/" the replaced prefix includes its separator, which is why none
  // follows the variable in the first result. The comparison heeds case, so "/HOME" stays as it
  // is, and a path outside the folder still answers 1.
  const struct {
    const wchar_t* path;
    const wchar_t* after;
  } relative[] = {
      {L"/home/user1/Pictures", L"%USERPROFILE%Pictures"},
      {L"/data/Photos", L"/data/Photos"},
      {L"/HOME/user1/Pictures", L"/HOME/user1/Pictures"},
  };
  HomeFolder plain("/home/user1/");
  for (const auto& c : relative) {
    wchar_t buffer[MAX_PATH];
    std::wcscpy(buffer, c.path);
    EXPECT_EQ(Kba::PathMakePathRelativeUsingEnv(buffer, MAX_PATH), 1);
    EXPECT_STREQ(buffer, c.after);
  }
  // Without the trailing separator the two functions undo each other.
  HomeFolder exact("/home/user1");
  // HOME now ends before the separator, so only the 11 characters of "/home/user1" are replaced
  // and "/Pictures" keeps its slash for the way back.
  wchar_t buffer[MAX_PATH] = L"/home/user1/Pictures";
  Kba::PathMakePathRelativeUsingEnv(buffer, MAX_PATH);
  EXPECT_STREQ(buffer, L"%USERPROFILE%/Pictures");
  EXPECT_EQ(Kba::PathResolvePathUsingEnv(buffer, MAX_PATH), 1);
  EXPECT_STREQ(buffer, L"/home/user1/Pictures");
}

TEST(PathUtilities, LinksAndMountPointsCarryTheirTags) {
  const auto dir = kelvo::test::MakeTempDir();
  fs::create_directory(dir / "target");
  std::ofstream(dir / "file.txt") << "x";
  fs::create_symlink(dir / "file.txt", dir / "file-link");
  fs::create_directory_symlink(dir / "target", dir / "folder-link");
  const std::wstring file_link = Wide(dir / "file-link");
  const std::wstring folder_link = Wide(dir / "folder-link");
  EXPECT_EQ(Kba::PathIsSymbolicLink(file_link.c_str(), nullptr, nullptr), 1);
  EXPECT_EQ(Kba::PathIsVolumeMountOrJunctionPoint(file_link.c_str(), nullptr, nullptr), 0);
  EXPECT_EQ(Kba::PathIsSymbolicLink(Wide(dir / "file.txt").c_str(), nullptr, nullptr), 0);
  // These starting values stand for an empty cache, so the call has to look at the path and fill
  // both in.
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  DWORD tag = 0;
  // A trailing separator would make a plain POSIX lookup follow the link; the answer must still
  // describe the link itself.
  EXPECT_EQ(Kba::PathIsSymbolicLink((folder_link + L"/").c_str(), &attributes, &tag), 1);
  EXPECT_EQ(attributes, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(tag, IO_REPARSE_TAG_SYMLINK);
  // The second and third arguments are separate filters, and 0xFFFFFFFF lets the link pass in
  // either. The directory attribute matches as the second argument, but the same number as the
  // third does not.
  EXPECT_EQ(Kba::PathCheckReparseTag(folder_link.c_str(), FILE_ATTRIBUTE_DIRECTORY, 0xFFFFFFFF, nullptr, nullptr), 1);
  EXPECT_EQ(Kba::PathCheckReparseTag(folder_link.c_str(), 0xFFFFFFFF, FILE_ATTRIBUTE_DIRECTORY, nullptr, nullptr), 0);
  // Even with both filters wide open an ordinary folder fails, because it carries no reparse tag.
  EXPECT_EQ(Kba::PathCheckReparseTag(Wide(dir / "target").c_str(), 0xFFFFFFFF, 0xFFFFFFFF, nullptr, nullptr), 0);
  // A tag already in the cache is believed without a look at the path.
  DWORD cached_attributes = FILE_ATTRIBUTE_DIRECTORY;
  DWORD cached_tag = IO_REPARSE_TAG_MOUNT_POINT;
  // The path does not exist, so an answer of 1 can come only from the two cached values.
  EXPECT_EQ(Kba::PathCheckReparseTag(L"/no/such/path", 0xFFFFFFFF, 0xFFFFFFFF, &cached_attributes, &cached_tag), 1);
  EXPECT_EQ(Kba::PathCheckReparseTag(nullptr, 0xFFFFFFFF, 0xFFFFFFFF, nullptr, nullptr), 0);

  const auto points = MountPoints();
  ASSERT_FALSE(points.empty());
  size_t checked = 0;
  for (const std::string& point : points) {
    std::error_code error;
    // The error_code overloads turn a point that cannot be examined into a skip instead of an
    // exception. Single files can be mounted too, and they are skipped because only folders are
    // checked here.
    if (!fs::is_directory(point, error) || fs::is_symlink(point, error)) continue;
    SCOPED_TRACE(point);
    const std::wstring wide = kp::Utf8ToWide(point);
    EXPECT_EQ(Kba::PathIsVolumeMountOrJunctionPoint(wide.c_str(), nullptr, nullptr), 1);
    // Nothing needs to exist at "/x/y" below the point; the volume is found from the part of the
    // path that does exist.
    EXPECT_EQ(Kba::PathIsOnDifferentVolumeAsRoot((wide + L"/x/y").c_str()), 1);
    ++checked;
  }
  // Without this count the test would pass even if the loop had skipped every point.
  EXPECT_GT(checked, 0u);
  EXPECT_EQ(Kba::PathIsVolumeMountOrJunctionPoint(L"/", nullptr, nullptr), 0);
  EXPECT_EQ(Kba::PathIsOnDifferentVolumeAsRoot(L""), 0);
}

TEST(PathUtilities, FinalPathFollowsFolderLinksOnly) {
  const auto dir = kelvo::test::MakeTempDir();
  fs::create_directory(dir / "target");
  // A folder named like a shortcut file, and below it one holding a desktop.ini, must both be
  // treated as ordinary folders and not followed.
  fs::create_directory(dir / "x.lnk");
  fs::create_directory(dir / "shortcut");
  std::ofstream(dir / "shortcut" / "desktop.ini") << "[.ShellClassInfo]";
  std::ofstream(dir / "file.txt") << "x";
  fs::create_directory_symlink(dir / "target", dir / "folder-link");
  fs::create_symlink(dir / "file.txt", dir / "file-link");
  // The temporary folder's own path may contain links, so the expected text is made canonical as
  // well.
  const std::wstring target = Wide(fs::canonical(dir / "target"));
  wchar_t buffer[MAX_PATH];
  // The function edits the buffer in place, so each call first loads it afresh; the checks after a
  // call read what that call left there.
  const auto resolve = [&](const fs::path& path, int use_final, int capacity) {
    std::wcscpy(buffer, Wide(path).c_str());
    return Kba::PathResolveToFinalPath(buffer, capacity, use_final, nullptr, nullptr);
  };
  EXPECT_EQ(resolve(dir / "folder-link", 1, MAX_PATH), 1);
  EXPECT_EQ(std::wstring(buffer), target);
  EXPECT_EQ(resolve(dir / "folder-link", 0, MAX_PATH), 0);
  // The capacity equals the target's length and leaves no room for the terminator, so the call
  // fails and the buffer keeps the link's path.
  EXPECT_EQ(resolve(dir / "folder-link", 1, static_cast<int>(target.size())), 0);
  EXPECT_EQ(std::wstring(buffer), Wide(dir / "folder-link"));
  // Zero here means that nothing was replaced: a link to a file, a real folder and a missing path
  // all come back as they went in.
  for (const char* unchanged : {"x.lnk", "shortcut", "file-link", "target", "missing"}) {
    SCOPED_TRACE(unchanged);
    EXPECT_EQ(resolve(dir / unchanged, 1, MAX_PATH), 0);
    EXPECT_EQ(std::wstring(buffer), Wide(dir / unchanged));
  }
}

TEST(PathUtilities, OpensFoldersForTheirFinalPath) {
  const auto dir = kelvo::test::MakeTempDir();
  fs::create_directory(dir / "photos");
  HANDLE folder = Kba::PathOpenDirectory(Wide(dir / "photos").c_str(), 0);
  ASSERT_NE(folder, INVALID_HANDLE_VALUE);
  wchar_t final_path[MAX_PATH];
  // On success the length excludes the terminator, so it can be used directly to build the string.
  const DWORD length = GetFinalPathNameByHandleW(folder, final_path, MAX_PATH, 0);
  EXPECT_EQ(std::wstring(final_path, length), Wide(fs::canonical(dir / "photos")));
  // When the buffer is too small, the result is the size needed with the terminator, hence one
  // more than the length above.
  EXPECT_EQ(GetFinalPathNameByHandleW(folder, final_path, 3, 0), length + 1);
  CloseHandle(folder);
  // Failure is INVALID_HANDLE_VALUE, not null, so callers must compare with that.
  EXPECT_EQ(Kba::PathOpenDirectory(Wide(dir / "missing").c_str(), 0), INVALID_HANDLE_VALUE);
  // Without backup semantics a folder is still refused.
  EXPECT_EQ(CreateFileW(Wide(dir / "photos").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
}

}  // namespace
