// SPDX-License-Identifier: GPL-3.0-or-later
// The import from a camera over libgphoto2, on its directory camera over a test folder: the
// listing against gphoto2's own list, the transfer against gphoto2's own download, moves, and
// the file names made of what a camera calls its items.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "klu/acquire/import/camera_item_name.h"
#include "klu/acquire/import/disk_device_engine.h"
#include "klu/acquire/import/wia_camera.h"
#include "klu/controls/lists/ext_list_ctrl.h"
#include "klu/tests/full_leak_stacks.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using kelvo::test::RunProgram;

namespace {

constexpr const char* kDirectoryCamera = "Directory Browse";

// A card's folders as a camera holds them: photos in two folders, a sound note, a file that is
// no photo, and dates of their own.
fs::path MakeCameraFolder() {
  const fs::path root = kelvo::test::MakeTempDir("camera");
  fs::create_directories(root / "DCIM" / "100TEST");
  fs::create_directories(root / "DCIM" / "101SECOND");
  struct File {
    const char* path;
    const char* colour;
    const char* date;
  } const files[] = {{"DCIM/100TEST/IMG_0001.JPG", "red", "2024-05-01 10:00:00"},
                     {"DCIM/100TEST/IMG_0002.JPG", "green", "2024-05-02 11:00:00"},
                     {"DCIM/101SECOND/IMG_0001.JPG", "blue", "2023-01-02 03:04:05"}};
  for (const File& f : files) {
    EXPECT_EQ(
        RunProgram("/usr/bin/convert", {"-size", "40x30", std::string("xc:") + f.colour, (root / f.path).string()})
            .exit_code,
        0);
    EXPECT_EQ(RunProgram("/usr/bin/touch", {"-d", f.date, (root / f.path).string()}).exit_code, 0);
  }
  kelvo::test::WriteFileBytes(root / "DCIM" / "100TEST" / "SND_0002.WAV", "RIFF\x24\0\0\0WAVEfmt ");
  kelvo::test::WriteFileBytes(root / "MISC.TXT", "not a photo");
  return root;
}

std::vector<std::string> GphotoArgs(const fs::path& folder, std::initializer_list<const char*> more) {
  std::vector<std::string> args{"--camera", kDirectoryCamera, "--port", "disk:" + folder.string()};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// gphoto2's list: "#1     IMG_0001.JPG     rd     1 KB image/jpeg 1714557600", in camera order.
struct ListedFile {
  std::string name;
  long long time;
};
std::vector<ListedFile> GphotoList(const fs::path& folder) {
  const kelvo::test::RunResult listed = RunProgram("/usr/bin/gphoto2", GphotoArgs(folder, {"--list-files"}));
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  std::vector<ListedFile> files;
  std::istringstream lines(listed.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] != '#') continue;
    std::istringstream fields(line);
    std::string number, name, word, last;
    fields >> number >> name;
    while (fields >> word) last = word;
    files.push_back({name, std::stoll(last)});
  }
  return files;
}

long long UnixTime(const FILETIME& time) {
  const unsigned long long ticks = (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<long long>(ticks / 10000000ULL) - 11644473600LL;
}

class CameraImport : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeCameraFolder();
    // The directory camera of this test replaces the one of the test before.
    port_ = "disk:" + folder_.string();
    CWiaCamera::AddCamera(kp::Utf8ToWide(kDirectoryCamera), kp::Utf8ToWide(port_));
  }
  fs::path folder_;
  std::string port_;
};

TEST_F(CameraImport, TheListHoldsTheCamerasFilesInItsOrderWithTheirTimes) {
  CDiskDeviceEngine engine;
  ASSERT_EQ(engine.SetSource(L"Directory Browse"), kCameraSource);
  EXPECT_TRUE(engine.SourceExists(L"directory browse"));
  std::vector<std::wstring> names, ports;
  engine.ListCameras(&names, &ports);
  EXPECT_NE(std::find(ports.begin(), ports.end(), kp::Utf8ToWide(port_)), ports.end());

  CExtListCtrl list;
  ASSERT_EQ(engine.LoadList(nullptr, &list, nullptr, TRUE, FALSE), kImportDone);
  std::vector<ListedFile> expected;
  for (const ListedFile& file : GphotoList(folder_)) {
    if (file.name.size() < 4 || file.name.substr(file.name.size() - 4) != ".WAV") expected.push_back(file);
  }
  ASSERT_EQ(list.GetItemCount(), static_cast<int>(expected.size()));
  ASSERT_EQ(expected.size(), 3u);
  for (int i = 0; i < list.GetItemCount(); ++i) {
    EXPECT_EQ(kp::WideToUtf8(list.GetItemText(i)), expected[i].name) << i;
    EXPECT_EQ(UnixTime(list.GetItem(i)->time), expected[i].time) << i;
    EXPECT_TRUE(list.IsItemChecked(i));
  }
}

// The transfer writes the same bytes gphoto2 downloads; the same names from two folders get a
// counter, the sound note travels under its photo's name, and the times are the camera's.
TEST_F(CameraImport, TransferredFilesEqualGphotosDownloadOfTheSameCamera) {
  const fs::path peer = kelvo::test::MakeTempDir("camera-peer"), dest = kelvo::test::MakeTempDir("camera-dest");
  // gphoto2 keeps the camera's folders, so that the two IMG_0001.JPG stay apart.
  const std::string pattern = peer.string() + "/%F/%f.%C";
  const kelvo::test::RunResult got =
      RunProgram("/usr/bin/gphoto2", GphotoArgs(folder_, {"--get-all-files", "--filename", pattern.c_str()}));
  ASSERT_EQ(got.exit_code, 0) << got.err;
  CDiskDeviceEngine engine;
  engine.SetSource(L"Directory Browse");
  CExtListCtrl list;
  ASSERT_EQ(engine.LoadList(nullptr, &list, nullptr, FALSE, FALSE), kImportDone);
  list.SortItems();
  const std::wstring destination = dest.wstring();
  DiskDeviceTransfer request;
  request.source = L"Directory Browse";
  request.destination = destination.c_str();
  request.list = &list;
  ASSERT_EQ(engine.Transfer(&request), kImportDone);
  EXPECT_EQ(fs::path(request.reportedFolder), dest / "");

  struct Written {
    const char* ours;
    const char* theirs;
  } const written[] = {{"IMG_0001.JPG", "DCIM/100TEST/IMG_0001.JPG"},
                       {"IMG_0002.JPG", "DCIM/100TEST/IMG_0002.JPG"},
                       {"IMG_0002.WAV", "DCIM/100TEST/SND_0002.WAV"},
                       {"IMG_0001 (2).JPG", "DCIM/101SECOND/IMG_0001.JPG"}};
  for (const Written& w : written) {
    EXPECT_EQ(RunProgram("/usr/bin/cmp", {(dest / w.ours).string(), (peer / w.theirs).string()}).exit_code, 0)
        << w.ours;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dest), fs::directory_iterator()), 4);
  EXPECT_EQ(fs::last_write_time(dest / "IMG_0002.WAV"), fs::last_write_time(folder_ / "DCIM/100TEST/IMG_0002.JPG"));
  EXPECT_EQ(fs::last_write_time(dest / "IMG_0001 (2).JPG"),
            fs::last_write_time(folder_ / "DCIM/101SECOND/IMG_0001.JPG"));
}

// Only ticked photos travel, into the folders of their own dates; a move leaves them on the
// camera no more; a camera that is not connected transfers nothing.
TEST_F(CameraImport, AMoveOfTickedPhotosIntoDateFoldersDeletesThemFromTheCamera) {
  const fs::path dest = kelvo::test::MakeTempDir("camera-move");
  CDiskDeviceEngine engine;
  engine.SetSource(L"Directory Browse");
  CExtListCtrl list;
  ASSERT_EQ(engine.LoadList(nullptr, &list, nullptr, FALSE, FALSE), kImportDone);
  for (int i = 0; i < list.GetItemCount(); ++i)
    list.SetItemCheck(i, std::wstring(list.GetItemText(i)) == L"IMG_0002.JPG");
  const std::wstring destination = dest.wstring() + L"/{Y}-{M}-{D}/";
  DiskDeviceTransfer request;
  request.operation = 7;
  request.source = L"Directory Browse";
  request.destination = destination.c_str();
  request.list = &list;
  request.subfolderByPhotoDate = TRUE;
  ASSERT_EQ(engine.Transfer(&request), kImportDone);
  EXPECT_TRUE(fs::exists(dest / "2024-05-02" / "IMG_0002.JPG"));
  EXPECT_TRUE(fs::exists(dest / "2024-05-02" / "IMG_0002.WAV"));
  EXPECT_FALSE(fs::exists(folder_ / "DCIM/100TEST/IMG_0002.JPG"));
  EXPECT_TRUE(fs::exists(folder_ / "DCIM/100TEST/IMG_0001.JPG"));
  // The unticked photos of other days count for the common folder: the root is reported.
  EXPECT_EQ(fs::path(request.reportedFolder), dest / "");

  CDiskDeviceEngine absent;
  absent.SetSource(L"No Such Camera");
  EXPECT_FALSE(absent.SourceExists(L"No Such Camera"));
  CExtListCtrl none;
  EXPECT_EQ(absent.LoadList(nullptr, &none, nullptr, FALSE, FALSE), kImportDone);
  EXPECT_EQ(none.GetItemCount(), 0);
  request.list = &none;
  EXPECT_EQ(absent.Transfer(&request), kImportNothing);
}

TEST(CameraItemName, ACameraItemNameBecomesAPlainFileName) {
  struct Case {
    std::string raw;
    const wchar_t* name;
  } const cases[] = {
      {"IMG_0001.JPG", L"IMG_0001.JPG"},
      {"../../etc/passwd", L"passwd"},
      {"DCIM\\100\\IMG.JPG", L"IMG.JPG"},
      {std::string("IMG\0_1.JPG", 10), L"IMG_1.JPG"},
      {"  spaced.jpg \t", L"spaced.jpg"},
      {"a\nb\x7f.jpg", L"ab.jpg"},
      {".", L""},
      {"..", L""},
      {"folder/", L""},
      {" .. ", L""},
      {"", L""},
      {std::string(256, 'a'), L""},
      {std::string(255, 'a'), nullptr},
      {"caf\xe9.jpg", L"caf\xfffd.jpg"},
  };
  for (const Case& c : cases) {
    const std::wstring name = ReduceCameraItemName(c.raw);
    if (c.name) EXPECT_EQ(name, c.name) << c.raw;
    EXPECT_EQ(name.find_first_of(L"/\\"), std::wstring::npos);
    EXPECT_EQ(name.find(L'\0'), std::wstring::npos);
  }
  EXPECT_EQ(ReduceCameraItemName(std::string(255, 'a')).size(), 255u);
}

}  // namespace
