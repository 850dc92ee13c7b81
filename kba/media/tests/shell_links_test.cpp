// SPDX-License-Identifier: GPL-3.0-or-later
// Links made as symbolic links under the naming rules, albums mirrored with their size kept,
// links resolved, and library versions.
#include "kba/shell_links.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/album.h"
#include "kba/media/media_context.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Creates links through the library in a temporary folder tree and reads them back through the
// same library, so that creation and resolution check each other. The helpers lay out the disk:
// targets get a known size, a folder becomes an album with a chosen disc size, and a resolved link
// comes back as its target path. KdaInit follows the base set-up and KdaDone precedes the base
// tear-down, so the library calls of a test run between the two.
class ShellLinks : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    ASSERT_EQ(KdaInit(), 1);
  }
  void TearDown() override {
    KdaDone();
    StartedLibrary::TearDown();
  }
  fs::path File(const fs::path& path, size_t size) {
    fs::create_directories(path.parent_path());
    kelvo::test::WriteFileBytes(path, std::string(size, 'x'));
    return path;
  }
  // The mask names both disc fields, so a discSize of 0 is also written: it marks the album as no
  // disc album instead of leaving the attribute unset.
  fs::path Album(const fs::path& folder, uint64_t discSize) {
    fs::create_directories(folder);
    EXPECT_TRUE(KdaAlbumMakeSystemFolderW(folder.wstring().c_str()));
    kelvo::test::WriteFileBytes(folder / "_@KdaAlbumData.kda", "[Attributes]\r\n");
    tagKdaAlbumAttr attr{};
    attr.mask = KDA_ALBUM_CD_BURN | KDA_ALBUM_CD_BURN_SIZE;
    attr.cdBurnAlbum = discSize ? 1 : 0;
    attr.cdBurnSize = discSize;
    EXPECT_TRUE(KdaAlbumSetAlbumAttrW(folder.wstring().c_str(), &attr));
    return folder;
  }
  // The library call works in place: the buffer holds the link's path on entry and the target on
  // success. Failure is turned into an empty string, which lets a test compare either outcome as
  // text. The link's path and its terminator must fit in MAX_PATH characters.
  static std::wstring Resolved(const fs::path& link) {
    wchar_t path[MAX_PATH];
    wcscpy(path, link.wstring().c_str());
    return KdaFolderResolveLinkW(nullptr, path) ? path : L"";
  }

  const fs::path dir_ = kelvo::test::MakeTempDir("shell_links");
};

TEST_F(ShellLinks, PlainLinksAreNumberedAfterTheFirstWord) {
  const fs::path target = File(dir_ / "photos/a.jpg", 10);
  const fs::path folder = dir_ / "links";
  fs::create_directories(folder);
  for (int i = 0; i < 3; ++i) {
    // The same target is linked three times, so the later calls must step past names already
    // taken. The number goes after the first word: the third link is "Link (2) to a.jpg.lnk".
    ASSERT_TRUE(KdaUtilCreateSingleLinkW(nullptr, folder.wstring().c_str(), target.wstring().c_str()));
  }
  for (const char* name : {"Link to a.jpg.lnk", "Link (1) to a.jpg.lnk", "Link (2) to a.jpg.lnk"}) {
    EXPECT_TRUE(fs::is_symlink(folder / name)) << name;
    EXPECT_EQ(Resolved(folder / name), target.wstring()) << name;
  }
  // A link to a link is named after the link without its ending.
  ASSERT_TRUE(KdaUtilCreateSingleLinkW(nullptr, folder.wstring().c_str(), (folder / "Link to a.jpg.lnk").wstring().c_str()));
  EXPECT_TRUE(fs::is_symlink(folder / "Link to Link to a.jpg.lnk"));
  // A target without a folder part is refused, and so is a folder that does not exist.
  EXPECT_FALSE(KdaUtilCreateSingleLinkW(nullptr, folder.wstring().c_str(), L"no-separator.jpg"));
  EXPECT_FALSE(KdaUtilCreateSingleLinkW(nullptr, (dir_ / "missing").wstring().c_str(), target.wstring().c_str()));
}

TEST_F(ShellLinks, AlbumLinksAreNamedAfterThePhoto) {
  const fs::path target = File(dir_ / "photos/a.jpg", 10);
  const fs::path album = Album(dir_ / "album", 0);
  ASSERT_TRUE(KdaUtilCreateSingleLinkW(nullptr, album.wstring().c_str(), target.wstring().c_str()));
  // In an album the name has no "Link to", and the number of a repeated link goes before the
  // photo's own ending: "a (1).jpg.lnk".
  ASSERT_TRUE(KdaUtilCreateSingleLinkW(nullptr, album.wstring().c_str(), target.wstring().c_str()));
  EXPECT_EQ(Resolved(album / "a.jpg.lnk"), target.wstring());
  EXPECT_EQ(Resolved(album / "a (1).jpg.lnk"), target.wstring());
}

TEST_F(ShellLinks, DiscAlbumMirrorsFoldersAndKeepsItsSize) {
  const fs::path one = File(dir_ / "photos/one.jpg", 100);
  File(dir_ / "photos/one.wav", 7);  // its voice note
  const fs::path trip = dir_ / "photos/trip";
  File(trip / "x.jpg", 50);
  File(trip / "sub/y.txt", 30);
  File(trip / "_@KdaAlbumData.kda", 5);  // reserved: not linked
  const fs::path album = Album(dir_ / "disc", 1000);
  // The targets form one string in which a zero ends each path and a further zero ends the list.
  std::wstring list = one.wstring() + L'\0' + trip.wstring() + L'\0' + L'\0';
  ASSERT_TRUE(KdaUtilCreateMultipleLinksW(nullptr, album.wstring().c_str(), list.c_str()));
  EXPECT_EQ(Resolved(album / "one.jpg.lnk"), one.wstring());
  EXPECT_EQ(Resolved(album / "trip/x.jpg.lnk"), (trip / "x.jpg").wstring());
  EXPECT_EQ(Resolved(album / "trip/sub/y.txt.lnk"), (trip / "sub/y.txt").wstring());
  EXPECT_FALSE(fs::exists(album / "trip/_@KdaAlbumData.kda.lnk"));
  tagKdaAlbumAttr attr{};
  attr.mask = KDA_ALBUM_CD_BURN_SIZE;
  ASSERT_TRUE(KdaAlbumGetAlbumAttrW(album.wstring().c_str(), &attr));
  // The new size adds to the 1000 already stored: 100 + 7 + 50 + 30 gives 1187. The voice note
  // counts although the list does not name it, while the 5 bytes of the reserved file do not.
  EXPECT_EQ(attr.cdBurnSize, 1000u + 100 + 7 + 50 + 30);

  // An album inside the folder to mirror is refused.
  const fs::path inner = Album(trip / "inner", 0);
  // Here the folder to mirror holds the destination itself.
  list = trip.wstring() + L'\0' + L'\0';
  EXPECT_FALSE(KdaUtilCreateMultipleLinksW(nullptr, inner.wstring().c_str(), list.c_str()));
  // Outside albums every target gets a plain link.
  const fs::path plain = dir_ / "plain";
  fs::create_directories(plain);
  list = one.wstring() + L'\0' + (trip / "x.jpg").wstring() + L'\0' + L'\0';
  ASSERT_TRUE(KdaUtilCreateMultipleLinksW(nullptr, plain.wstring().c_str(), list.c_str()));
  EXPECT_TRUE(fs::is_symlink(plain / "Link to x.jpg.lnk"));
  EXPECT_FALSE(KdaUtilCreateMultipleLinksW(nullptr, nullptr, list.c_str()));
}

// A ".lnk" file as other systems write it: the header, then the relative path in UTF-16.
std::string LinkFile(const std::u16string& relative) {
  std::string bytes(0x4C, '\0');
  bytes[0] = 0x4C;
  bytes[0x14] = static_cast<char>(0x88);  // a relative path, texts in UTF-16
  // The length counts characters, not bytes, and is stored low byte first. The high byte is a
  // fixed zero, so the helper serves paths of up to 255 characters.
  bytes += static_cast<char>(relative.size());
  bytes += '\0';
  for (const char16_t c : relative) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

TEST_F(ShellLinks, LinkFilesResolveByTheirRelativePath) {
  const fs::path target = File(dir_ / "photos/b.jpg", 3);
  fs::create_directories(dir_ / "links");
  // The path starts from the link's own folder, so ".." leads from links back to the test folder.
  // The resolved path uses forward slashes and has no ".." left.
  kelvo::test::WriteFileBytes(dir_ / "links/b.jpg.lnk", LinkFile(u"..\\photos\\b.jpg"));
  EXPECT_EQ(Resolved(dir_ / "links/b.jpg.lnk"), target.wstring());
  std::string cut = LinkFile(u"..\\photos\\b.jpg");
  // The header still announces 15 characters, or 30 bytes, but 27 remain. The text would run past
  // the end of the file, so the link must not resolve.
  cut.resize(cut.size() - 3);
  kelvo::test::WriteFileBytes(dir_ / "links/cut.lnk", cut);
  EXPECT_EQ(Resolved(dir_ / "links/cut.lnk"), L"");
  EXPECT_EQ(Resolved(target), L"");
  EXPECT_FALSE(KdaFolderResolveLinkW(nullptr, nullptr));
}

TEST_F(ShellLinks, LibraryVersionsComeFromTheFileName) {
  File(dir_ / "libdemo.so.6.10.3", 4);
  // The name libdemo.so has no version in it, so the answer must come from the name the symbolic
  // link leads to.
  fs::create_symlink("libdemo.so.6.10.3", dir_ / "libdemo.so");
  File(dir_ / "plain.so", 4);
  // The major number fills the high 16 bits and the minor the low 16: 6 and 10 give 0x6000A. The
  // third number, 3, is left out.
  EXPECT_EQ(KdaGetDllVersionW((dir_ / "libdemo.so").wstring().c_str()), 0x6000Au);
  EXPECT_EQ(KdaGetDllVersionW((dir_ / "plain.so").wstring().c_str()), 0u);
  EXPECT_EQ(KdaGetDllVersionW(L""), 0u);
  EXPECT_EQ(KdaGetDllVersionW(L"absent.dll"), 0u);
  EXPECT_EQ(KdaGetCOMCTL32Version(), 0x60000u);
}

}  // namespace
