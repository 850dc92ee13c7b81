// SPDX-License-Identifier: GPL-3.0-or-later
// The disc's file list: names counted from the base, unique names on a clash, folders walked
// (their names against find's), reserved names left out, links and side files.
#include "klu/acquire/disc/data_disc_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>

#include "kba/kim_settings.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// The list's order is kept, since several tests check names by position or by what precedes them.
std::vector<std::wstring> Names(const CDataDiscList& list) {
  std::vector<std::wstring> names;
  for (const SCDFile& entry : list.Entries()) names.push_back(entry.name);
  return names;
}

std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

void Add(CDataDiscList& list, const fs::path& source, const fs::path& base) {
  AddDataDiscEntry(nullptr, list, Wide(source).c_str(), Wide(base).c_str());
}

TEST(DataDiscList, PathsLoseTheirBaseOrAllButTheirName) {
  // The base is matched without regard to case, while the rest of the path keeps its own. An empty
  // base leaves the last separator and the name. When nothing is stripped the result is FALSE and
  // the path stays as it was, as for "/home", which is shorter than its base.
  struct Case {
    const wchar_t* path;
    const wchar_t* base;
    BOOL stripped;
    const wchar_t* result;
  } cases[] = {
      {L"/home/me/Photos/Trip/a.jpg", L"/home/me/Photos", TRUE, L"/Trip/a.jpg"},
      {L"/home/me/PHOTOS/Trip/a.jpg", L"/home/me/photos", TRUE, L"/Trip/a.jpg"},
      {L"/home/me/Other/a.jpg", L"/home/me/Photos", FALSE, L"/home/me/Other/a.jpg"},
      {L"/home", L"/home/me", FALSE, L"/home"},
      {L"/home/me/Photos/a.jpg", L"", TRUE, L"/a.jpg"},
      {L"C:\\Photos\\a.jpg", L"", TRUE, L"\\a.jpg"},
      {L"a.jpg", L"", FALSE, L"a.jpg"},
  };
  for (const Case& c : cases) {
    // StripPathPrefix changes the path in place, so each case gets a writable copy. wcsncpy adds
    // no terminator when it cuts; the zeroed buffer and the limit of MAX_PATH - 1 provide one.
    wchar_t path[MAX_PATH] = {};
    std::wcsncpy(path, c.path, MAX_PATH - 1);
    EXPECT_EQ(c.stripped, StripPathPrefix(path, c.base)) << c.path;
    EXPECT_STREQ(c.result, path) << c.path;
  }
  wchar_t path[MAX_PATH] = L"/a";
  EXPECT_FALSE(StripPathPrefix(nullptr, L""));
  EXPECT_FALSE(StripPathPrefix(path, nullptr));
}

TEST(DataDiscList, ClashingNamesGetACounterBeforeTheExtension) {
  const fs::path root = kelvo::test::MakeTempDir("disc-clash");
  for (const char* folder : {"A", "B", "C"}) {
    fs::create_directories(root / folder);
    // The content is the folder's name, one byte long, which is the size checked further down.
    kelvo::test::WriteFileBytes(root / folder / "x.jpg", folder);
    kelvo::test::WriteFileBytes(root / folder / "notes", "text");
  }
  kelvo::test::WriteFileBytes(root / "A" / "X.JPG", "upper");
  CDataDiscList list;
  // With an empty base each file is reduced to its bare name, so the three x.jpg clash. The second
  // becomes "/x (2).jpg" and the third "/x (3).jpg"; "/X.JPG" differs in case and counts as
  // another name, and "notes" without an extension gets its counter at the end.
  for (const char* file : {"A/x.jpg", "B/x.jpg", "C/x.jpg", "A/X.JPG", "A/notes", "B/notes"}) Add(list, root / file, "");
  EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"/x.jpg", L"/x (2).jpg", L"/x (3).jpg", L"/X.JPG", L"/notes",
                                                   L"/notes (2)"}));
  // Only the name on the disc gets the counter; the source still points to the real file.
  EXPECT_EQ(Wide(root / "B" / "x.jpg"), list.Entries()[1].source);
  EXPECT_EQ(1u, list.Entries()[1].size);
  // A name taken by a counted name moves on to the next counter.
  EXPECT_EQ(L"/x (4).jpg", list.UniqueName(L"/x.jpg"));
  // Removing the first entry frees "/x.jpg" although the counted names are still there, so the
  // plain name is given out again.
  list.RemoveFirst();
  EXPECT_EQ(L"/x.jpg", list.UniqueName(L"/x.jpg"));
}

// The files and folders of the tree as find lists them, from the base on, without the names
// the albums reserve.
std::multiset<std::wstring> FoundByFind(const fs::path& base, const fs::path& folder) {
  const auto found = kelvo::test::RunProgram("/usr/bin/find", {folder.string(), "!", "-name", "desktop.ini", "!",
                                                                "-name", "_@KdaAlbumData.kda", "-printf", "/%P\n"});
  EXPECT_EQ(0, found.exit_code) << found.err;
  std::multiset<std::wstring> names;
  std::istringstream lines(found.out);
  const std::string prefix = "/" + fs::relative(folder, base).string();
  // find's %P is the path below the starting folder and empty for that folder itself. For Trip,
  // the line "/a.jpg" becomes "/Trip/a.jpg" and the line "/" becomes just "/Trip".
  for (std::string line; std::getline(lines, line);) names.insert(kp::Utf8ToWide(prefix + (line == "/" ? "" : line)));
  return names;
}

TEST(DataDiscList, AFolderBringsItsTreeWithoutTheReservedNames) {
  const fs::path base = kelvo::test::MakeTempDir("disc-tree");
  const fs::path trip = base / "Trip";
  fs::create_directories(trip / "Day 1" / "Evening");
  for (const char* file : {"a.jpg", "desktop.ini", "_@KdaAlbumData.kda", "_@KdaSortData.kda", "Day 1/b.png",
                           "Day 1/Evening/c.tif"}) {
    kelvo::test::WriteFileBytes(trip / file, std::string(100, 'x'));
  }
  CDataDiscList list;
  Add(list, trip, base);
  ASSERT_FALSE(list.IsEmpty());
  EXPECT_STREQ(L"/Trip", list.Entries()[0].name);
  EXPECT_TRUE(IsFolderEntry(list.Entries()[0]));
  const std::vector<std::wstring> names = Names(list);
  // find lists in an order of its own, so the names are compared as multisets: order doesn't
  // matter, but an entry listed twice would still fail.
  EXPECT_EQ(FoundByFind(base, trip), std::multiset<std::wstring>(names.begin(), names.end()));
  for (const SCDFile& entry : list.Entries()) {
    // Folder entries have no file behind them to measure, so the checks of source and size below
    // are for files only.
    if (IsFolderEntry(entry)) {
      EXPECT_EQ(0u, entry.size) << entry.name;
      continue;
    }
    EXPECT_EQ(Wide(base) + entry.name, entry.source);
    EXPECT_EQ(fs::file_size(kp::WideToUtf8(entry.source)), entry.size) << entry.name;
  }
  // Each folder comes before what it holds.
  const auto at = [&](const wchar_t* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
  EXPECT_LT(at(L"/Trip/Day 1"), at(L"/Trip/Day 1/b.png"));
  EXPECT_LT(at(L"/Trip/Day 1/Evening"), at(L"/Trip/Day 1/Evening/c.tif"));
}

TEST(DataDiscList, ARawFileBringsItsSideFilesNamedAfterIt) {
  KimSetOperatingMode(1);  // as the application starts the library: camera RAW files known
  const fs::path folder = kelvo::test::MakeTempDir("disc-raw");
  for (const char* file : {"shot.cr2", "shot.xmp", "shot.wav", "plain.jpg", "plain.wav"}) {
    kelvo::test::WriteFileBytes(folder / file, file);
  }
  CDataDiscList list;
  // The same file is added twice to make its whole group clash: the side files must take the
  // counter of their RAW file, as in "/shot (2).wav".
  Add(list, folder / "shot.cr2", folder);
  Add(list, folder / "shot.cr2", folder);
  // Not a RAW file, yet its voice note plain.wav comes along, which makes 3 + 3 + 2 = 8 entries.
  Add(list, folder / "plain.jpg", folder);
  std::vector<std::wstring> names = Names(list);
  ASSERT_EQ(8u, names.size()) << testing::PrintToString(names);
  // Sorting within each group of three ignores the order of the side files but still proves that
  // the groups don't mix. Only the copied names are sorted; the list keeps its order for the last
  // check.
  std::sort(names.begin(), names.begin() + 3);
  std::sort(names.begin() + 3, names.begin() + 6);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"/shot.cr2", L"/shot.wav", L"/shot.xmp", L"/shot (2).cr2",
                                              L"/shot (2).wav", L"/shot (2).xmp", L"/plain.jpg", L"/plain.wav"}));
  EXPECT_EQ(Wide(folder / "shot.wav"), list.Entries()[1].source) << "the voice note is the first side file";
}

TEST(DataDiscList, ALinkGoesOnTheDiscWithItsTargetAndFoldersBehindLinksAreNotEntered) {
  const fs::path base = kelvo::test::MakeTempDir("disc-link");
  fs::create_directories(base / "elsewhere" / "deep");
  kelvo::test::WriteFileBytes(base / "elsewhere" / "photo.jpg", "12345");
  fs::create_directories(base / "album");
  // The entry must lose ".lnk" from its name and take the source and the five bytes of the target.
  fs::create_symlink(base / "elsewhere" / "photo.jpg", base / "album" / "Holiday.jpg.lnk");
  fs::create_symlink(base / "elsewhere", base / "album" / "loop");
  // This link points back to the folder that holds it, so a walk that entered linked folders would
  // never come to an end by itself.
  fs::create_symlink(base / "album", base / "album" / "self");
  CDataDiscList list;
  Add(list, base / "album", base);
  // A source that does not exist adds no entry, so the count stays at two.
  Add(list, base / "missing.jpg", base);
  ASSERT_EQ(2u, list.Count()) << "the folder and the linked photo";
  EXPECT_STREQ(L"/album/Holiday.jpg", list.Entries()[1].name);
  EXPECT_EQ(Wide(base / "elsewhere" / "photo.jpg"), list.Entries()[1].source);
  EXPECT_EQ(5u, list.Entries()[1].size);
}

TEST(DataDiscList, APathTooLongForAnEntryIsLeftOutNotCut) {
  const fs::path base = kelvo::test::MakeTempDir("disc-long");
  // The loop adds folders of 40 characters, each short enough for the file system, until the whole
  // path is longer than MAX_PATH.
  fs::path deep = base;
  while (deep.string().size() < MAX_PATH + 20) deep /= std::string(40, 'd');
  fs::create_directories(deep);
  kelvo::test::WriteFileBytes(deep / "a.jpg", "x");
  CDataDiscList list;
  // With an empty base the name on the disc would be just "/a.jpg", so it is the length of the
  // source that keeps the file out.
  Add(list, deep / "a.jpg", "");
  EXPECT_TRUE(list.IsEmpty());
}

}  // namespace

namespace {

TEST(DataDiscList, AFileOfMoreThanFourGigabytesKeepsItsWholeSize) {
  const fs::path folder = kelvo::test::MakeTempDir("disc-large");
  // 5368709127 bytes. Kept in 32 bits it would shrink to 1073741831, so a cut size can't pass as
  // the right one.
  const uint64_t size = (5ull << 30) + 7;
  // resize_file needs an existing file: the left side of the comma creates it, and the right side
  // is the path passed on.
  fs::resize_file((std::ofstream(folder / "film.mov"), folder / "film.mov"), size);  // sparse: no disk used
  CDataDiscList list;
  Add(list, folder / "film.mov", folder);
  ASSERT_EQ(1u, list.Count());
  EXPECT_EQ(size, list.Entries()[0].size);
}

}  // namespace
