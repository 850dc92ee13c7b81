// SPDX-License-Identifier: GPL-3.0-or-later
// The colour profile list over a user's profile folder of its own and the system's folder: which
// profiles it lists under which names, against exiftool's reading of the same files, and what a
// browsed profile becomes: copied into the user's folder, the folder's own file taken only when it
// holds the same bytes, a different profile of the same name copied beside it.
#include "klu/editor/color_profile_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "klu/editor/tests/data_home.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "platform/ui/combobox.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::RunProgram;

const fs::path kSystem = kp::WideToUtf8(kSystemColorProfileFolder);
const fs::path kRgb = kSystem / "ghostscript/srgb.icc";
const fs::path kOtherRgb = kSystem / "ghostscript/a98.icc";
const fs::path kCmyk = kSystem / "ghostscript/ps_cmyk.icc";

std::string Slurp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream out;
  out << file.rdbuf();
  return out.str();
}

class ColorProfileListTest : public editor_view_test::EditorViewFixture {
 protected:
  void SetUp() override {
    EditorViewFixture::SetUp();
    dataHome_ = std::make_unique<ScopedDataHome>(folder_ / "data");
    user_ = folder_ / "data" / "icc";
    ASSERT_TRUE(
        list_.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, RECT{0, 0, 300, 200}, &topWnd_, 20166));
  }
  void TearDown() override {
    list_.DestroyWindow();
    dataHome_.reset();
    EditorViewFixture::TearDown();
  }

  // The entries as (name, path) pairs.
  std::set<std::pair<std::string, std::string>> Entries() {
    std::set<std::pair<std::string, std::string>> out;
    for (int i = 0; i < list_.GetCount(); ++i) out.insert({Name(i), kp::WideToUtf8(list_.PathAt(i))});
    return out;
  }
  std::string Name(int index) {
    CString text;
    list_.GetLBText(index, text);
    return kp::WideToUtf8(text.GetString());
  }
  std::string Path(int index) {
    const wchar_t* path = list_.PathAt(index);
    return path ? kp::WideToUtf8(path) : std::string();
  }
  CColorProfileComboBox list_;
  std::unique_ptr<ScopedDataHome> dataHome_;
  fs::path user_;
};

// exiftool's description of each RGB or grey profile below the folders, with its path.
std::set<std::pair<std::string, std::string>> ExiftoolListing(const std::vector<fs::path>& folders) {
  std::set<std::pair<std::string, std::string>> out;
  for (const fs::path& folder : folders) {
    const auto run =
        RunProgram("/usr/bin/exiftool", {"-q", "-r", "-ext", "icc", "-ext", "icm", "-p",
                                         "$ColorSpaceData|$Directory/$FileName|$ProfileDescription", folder.string()});
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      const size_t a = line.find('|'), b = line.find('|', a + 1);
      const std::string space = line.substr(0, line.find_first_of(" |"));
      if (space == "RGB" || space == "GRAY") out.insert({line.substr(b + 1), line.substr(a + 1, b - a - 1)});
    }
  }
  return out;
}

TEST_F(ColorProfileListTest, TheRgbAndGreyProfilesOfBothFoldersAreListedUnderTheirDescriptions) {
  fs::copy_file(kRgb, user_ / "mine.icc");
  fs::copy_file(kCmyk, user_ / "press.icc");
  std::ofstream(user_ / "notes.icc") << "not a profile";
  fs::copy_file(kSystem / "ghostscript/sgray.icc", user_ / "grey.ICM");
  FillColorProfileList(list_);

  const auto expected = ExiftoolListing({user_, kSystem});
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Entries(), expected);
  EXPECT_EQ(Path(0),
            (user_ / "mine.icc").string());  // the user's folder first, ".icc" before ".icm"
  EXPECT_EQ(Path(1), (user_ / "grey.ICM").string());
  EXPECT_GE(FindColorProfileInList(list_, kp::Utf8ToWide((user_ / "MINE.icc").string()).c_str()), 0);
  EXPECT_EQ(FindColorProfileInList(list_, kp::Utf8ToWide((user_ / "press.icc").string()).c_str()), -1);
  EXPECT_EQ(AddColorProfileToList(list_, kp::Utf8ToWide((user_ / "notes.icc").string()).c_str(), true), -1);
}

TEST_F(ColorProfileListTest, ABrowsedProfileIsCopiedIntoTheUsersFolderUnlessTheSameIsThere) {
  const fs::path browsed = folder_ / "browsed";
  fs::create_directories(browsed);
  struct Case {
    const char* what;
    fs::path source;      // the profile browsed to, under the name "chosen.icc"
    const char* present;  // the profile already in the user's folder under that
                          // name, or none
    const char* entry;    // the file in the user's folder the entry names
  };
  const Case cases[] = {
      {"new CMYK profile", kCmyk, nullptr, "chosen.icc"},
      {"same profile present", kRgb, "srgb", "chosen.icc"},
      {"other profile of that name", kRgb, "a98", "chosen (2).icc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(user_);
    fs::create_directories(user_);
    FreeColorProfileList(list_);
    fs::copy_file(c.source, browsed / "chosen.icc", fs::copy_options::overwrite_existing);
    if (c.present) fs::copy_file(std::string(c.present) == "srgb" ? kRgb : kOtherRgb, user_ / "chosen.icc");
    const std::string before = Slurp(user_ / "chosen.icc");

    const int index = InstallColorProfile(list_, kp::Utf8ToWide((browsed / "chosen.icc").string()).c_str());
    ASSERT_GE(index, 0);
    EXPECT_EQ(Path(index), (user_ / c.entry).string());
    EXPECT_EQ(Slurp(user_ / c.entry), Slurp(c.source));
    if (c.present) EXPECT_EQ(Slurp(user_ / "chosen.icc"), before);  // never overwritten
    // Browsing to it again finds the same entry.
    EXPECT_EQ(InstallColorProfile(list_, kp::Utf8ToWide((browsed / "chosen.icc").string()).c_str()), index);
    EXPECT_EQ(list_.GetCount(), 1);
  }
  EXPECT_EQ(InstallColorProfile(list_, kp::Utf8ToWide((browsed / "missing.icc").string()).c_str()), -1);
  EXPECT_EQ(InstallColorProfile(list_, nullptr), -1);
}

}  // namespace
