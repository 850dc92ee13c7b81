// SPDX-License-Identifier: GPL-3.0-or-later
// The output path element: folders by the POSIX rules (absolute from "/", else relative to
// the source's folder, the default the home folder), names from templates with a counter that
// is stored after each file, the letter case of the file name, web-safe names, and names
// that could leave the output folder, which are never taken.
#include "klu/filters/output_path_element.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "klu/filters/filter_registry.h"
#include "klu/filters/tests/filter_test_support.h"

namespace {

using filters_test::FilterTest;
using filters_test::Narrow;
namespace fs = std::filesystem;

std::wstring OutputOf(CFE_Path& e, const std::wstring& source) {
  std::wstring name;
  EXPECT_EQ(e.MakeOutputName(source.c_str(), &name), 1);
  return name;
}

TEST_F(FilterTest, FoldersFollowThePosixRules) {
  struct Case {
    int folderMode;
    const wchar_t* folder;
    const wchar_t* output;
  } const cases[] = {
      {0, L"/elsewhere", L"/a/b/x.jpg"},          // the switch is off
      {1, L"../out", L"/a/out/x.jpg"},            // relative to the source's folder
      {1, L"/srv/share", L"/srv/share/x.jpg"},    // absolute; the separator is added
      {1, L"/srv/share/", L"/srv/share/x.jpg"},
      {1, L"sub\\deeper", L"/a/b/sub/deeper/x.jpg"},
      {1, L"./here/./", L"/a/b/here/x.jpg"},
      {1, L"", L"/a/b/x.jpg"},
  };
  for (const Case& c : cases) {
    CFE_Path e;
    e.SetInt(L"PPFolderR", c.folderMode);
    e.SetString(L"PPFolder", c.folder);
    EXPECT_EQ(OutputOf(e, L"/a/b/x.jpg"), c.output) << Narrow(c.folder);
  }
}

TEST_F(FilterTest, TheDefaultFolderIsHome) {
  CFE_Path e;
  e.SetInt(L"PPFolderR", 1);
  const std::wstring home = filters_test::Wide(std::getenv("HOME"));
  EXPECT_EQ(OutputOf(e, L"/a/b/x.jpg"), home + (home.back() == L'/' ? L"" : L"/") + L"x.jpg");
  CFE_Path defaults;
  EXPECT_EQ(OutputOf(defaults, L"/a/b/x.jpg"), L"/a/b/x.jpg");
}

TEST_F(FilterTest, CountersNameSuccessiveFilesAndAreStored) {
  CFE_Path e;
  e.SetInt(L"PPRename", 1);
  e.SetString(L"PPName", L"img_{C}");
  e.SetInt(L"PPCounterDigits", 3);
  e.SetInt(L"PPCounterStart", 7);
  e.SetInt(L"PPCounterStep", 2);
  std::vector<std::wstring> names;
  for (int i = 0; i < 3; ++i) {
    names.push_back(OutputOf(e, L"/p/photo.jpg"));
    EXPECT_EQ(e.AdvanceCounter(), 1);
  }
  EXPECT_EQ(names, (std::vector<std::wstring>{L"/p/img_007.jpg", L"/p/img_009.jpg", L"/p/img_011.jpg"}));
  e.SaveToRegistry(L"Chains\\Counter", 0);
  CFE_Path again;
  CFilterBaseClass::LoadFromRegistry(&again, L"Chains\\Counter", 0, 0);
  EXPECT_EQ(OutputOf(again, L"/p/photo.jpg"), L"/p/img_013.jpg");  // a second run goes on
  again.SetInt(L"PPCounterStep", 0);
  EXPECT_EQ(again.AdvanceCounter(), 0);
  EXPECT_EQ(OutputOf(again, L"/p/photo.jpg"), L"/p/img_013.jpg");
  CFE_Path off;
  EXPECT_EQ(off.AdvanceCounter(), 0);
}

TEST_F(FilterTest, NamesTakeTheCaseTheSwitchAsks) {
  struct Case {
    int rename, letterCase, webSafe;
    const wchar_t* source;
    const wchar_t* output;
  } const cases[] = {
      {1, 2, 0, L"/Photos/Trip/IMG_1.JPG", L"/Photos/Trip/img_1.jpg"},  // the file name only
      {1, 1, 0, L"/Photos/Trip/img_1.jpg", L"/Photos/Trip/IMG_1.JPG"},
      {1, 0, 1, L"/Photos/Trip/Ölbild Nr.1.jpg", L"/Photos/Trip/Olbild_Nr.1.jpg"},
      {1, 0, 0, L"/p/link.lnk", L"/p/link.lnk"},
      {1, 0, 0, L"/p/SHOUT.LNK", L"/p/SHOUT.LNK"},
  };
  for (const Case& c : cases) {
    CFE_Path e;
    e.SetInt(L"PPRename", c.rename);
    e.SetInt(L"PPCase", c.letterCase);
    e.SetInt(L"PPFTPName", c.webSafe);
    EXPECT_EQ(OutputOf(e, c.source), c.output) << Narrow(c.source);
  }
  CFE_Path shortcut;
  shortcut.SetInt(L"PPRename", 1);
  shortcut.SetString(L"PPName", L"new_{N}");
  EXPECT_EQ(OutputOf(shortcut, L"/p/link.lnk"), L"/p/new_link.lnk");
  shortcut.SetString(L"PPExt", L"x{E}");
  EXPECT_EQ(OutputOf(shortcut, L"/p/SHOUT.LNK"), L"/p/new_SHOUT.xLNK");
}

TEST_F(FilterTest, NamesThatWouldLeaveTheFolderAreRefused) {
  // Metadata expands into the name: its separators become "_"; what still could leave the
  // folder keeps the old name.
  const fs::path photo = dir_ / "tagged.jpg";
  filters_test::MakePhoto(photo, "16x16", "xc:gray");
  const auto tagged = kelvo::test::RunProgram(
      "/usr/bin/exiftool", {"-q", "-overwrite_original", "-ImageDescription=../../etc/evil", "-Artist=..",
                            photo.string()});
  ASSERT_EQ(tagged.exit_code, 0) << tagged.err;
  const std::wstring source = filters_test::Wide(photo);
  const std::wstring folder = filters_test::Wide(dir_) + L"/";
  struct Case {
    const wchar_t* nameTemplate;
    const wchar_t* extTemplate;
    std::wstring output;
  } const cases[] = {
      {L"{T}", L"{E}", folder + L".._.._etc_evil.jpg"},
      {L"{A}", L"", folder + L"tagged.jpg"},  // ".." alone
      {L".", L"", folder + L"tagged.jpg"},
      {L"{A}", L"{A}", folder + L"tagged.jpg"},  // "..." is dots only
      {L"a\x01" L"b", L"{E}", folder + L"tagged.jpg"},
      {L"{N", L"{E}", folder + L"tagged.jpg"},  // an unclosed brace expands to nothing
  };
  for (const Case& c : cases) {
    CFE_Path e;
    e.SetInt(L"PPRename", 1);
    e.SetString(L"PPName", c.nameTemplate);
    e.SetString(L"PPExt", c.extTemplate);
    const std::wstring output = OutputOf(e, source);
    EXPECT_EQ(output, c.output) << Narrow(c.nameTemplate);
    EXPECT_EQ(output.rfind(folder, 0), 0u);
  }
}

TEST_F(FilterTest, ThePathElementHandsItsOverwriteMode) {
  std::unique_ptr<CFilterBaseClass> e(CreateFilterElement(nullptr, L"Path"));
  int mode = -1;
  e->GetOverwriteMode(&mode);
  EXPECT_EQ(mode, 0);
  e->SetInt(L"PPOverwrite", 3);
  e->GetOverwriteMode(&mode);
  EXPECT_EQ(mode, 3);
  e->GetOverwriteMode(nullptr);
  EXPECT_FALSE(e->ChangesPixels());
}

}  // namespace
