// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/album.h"
#include "kba/media/album_data.h"
#include "platform/win/file_ops.h"
#include "platform/win/profile.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

class AlbumData : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = kelvo::test::MakeTempDir("album");
    ASSERT_TRUE(KdaAlbumMakeSystemFolderW(Folder()));
  }
  const wchar_t* Folder() const {
    text_ = folder_.wstring();
    return text_.c_str();
  }
  std::string DataText() const { return kelvo::test::ReadFileBytes(folder_ / "_@KdaAlbumData.kda"); }

  fs::path folder_;
  mutable std::wstring text_;
};

TEST_F(AlbumData, DiscSizeHalvesAreKeptCrosswise) {
  tagKdaAlbumAttr attr{};
  attr.mask = KDA_ALBUM_CD_BURN | KDA_ALBUM_CD_BURN_SIZE | KDA_ALBUM_NAMESPACE_EXTENSION;
  attr.cdBurnAlbum = 1;
  attr.cdBurnSize = 0x0000000500000001ull;
  attr.namespaceExtension = kKdaOfflineArchiveNamespace;
  ASSERT_TRUE(KdaAlbumSetAlbumAttrW(Folder(), &attr));
  const std::string file = (folder_ / "_@KdaAlbumData.kda").string();
  EXPECT_EQ(GetPrivateProfileIntA("Attributes", "CDBurnSizeLow", -1, file.c_str()), 5u);
  EXPECT_EQ(GetPrivateProfileIntA("Attributes", "CDBurnSizeHigh", -1, file.c_str()), 1u);
  EXPECT_EQ(GetFileAttributesW((folder_ / "_@KdaAlbumData.kda").wstring().c_str()),
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);

  tagKdaAlbumAttr read{};
  read.mask = attr.mask;
  ASSERT_TRUE(KdaAlbumGetAlbumAttrW(Folder(), &read));
  EXPECT_EQ(read.cdBurnSize, 0x0000000500000001ull);
  EXPECT_EQ(read.cdBurnAlbum, 1);
  EXPECT_EQ(read.namespaceExtension, kKdaOfflineArchiveNamespace);

  // An upper half with the top bit set is written as a negative number and read back whole.
  attr.mask = KDA_ALBUM_CD_BURN_SIZE;
  attr.cdBurnSize = 0xFFFFFFFE00000003ull;
  ASSERT_TRUE(KdaAlbumSetAlbumAttrW(Folder(), &attr));
  EXPECT_NE(DataText().find("CDBurnSizeLow=-2"), std::string::npos);
  ASSERT_TRUE(KdaAlbumGetAlbumAttrW(Folder(), &read));
  EXPECT_EQ(read.cdBurnSize, 0xFFFFFFFE00000003ull);
}

TEST_F(AlbumData, AttributeWriterNeedsAMarkedExistingFolder) {
  tagKdaAlbumAttr attr{};
  attr.mask = KDA_ALBUM_SEARCH_RESULT_MODE;
  const fs::path plain = kelvo::test::MakeTempDir("plain");
  EXPECT_FALSE(KdaAlbumSetAlbumAttrW(plain.wstring().c_str(), &attr));
  EXPECT_FALSE(KdaAlbumSetAlbumAttrW((folder_ / "missing").wstring().c_str(), &attr));
  EXPECT_FALSE(KdaAlbumSetAlbumAttrW(L"/", &attr));
  EXPECT_FALSE(KdaAlbumSetAlbumAttrW(Folder(), nullptr));
  EXPECT_FALSE(fs::exists(plain / "_@KdaAlbumData.kda"));

  // Reading a folder without album data gives defaults.
  attr.cdBurnSize = 7;
  EXPECT_TRUE(KdaAlbumGetAlbumAttrW(plain.wstring().c_str(), &attr));
  EXPECT_EQ(attr.cdBurnSize, 0u);
  wchar_t preview[16] = L"junk";
  EXPECT_FALSE(KdaAlbumGetFolderPreviewW(plain.wstring().c_str(), preview, 16));
  EXPECT_STREQ(preview, L"");
}

TEST_F(AlbumData, ConnectionStringAndPreviewRoundTrip) {
  wchar_t connection[] = L"Provider=x;Data Source=\u00E9t\u00E9.db";
  tagKdaAlbumAttr attr{};
  attr.mask = KDA_ALBUM_CONNECTION_STRING;
  attr.connectionString = connection;
  ASSERT_TRUE(KdaAlbumSetAlbumAttrW(Folder(), &attr));
  wchar_t read_back[64] = {};
  tagKdaAlbumAttr read{};
  read.mask = KDA_ALBUM_CONNECTION_STRING;
  read.connectionString = read_back;
  read.connectionStringSize = 10 * sizeof(wchar_t);
  ASSERT_TRUE(KdaAlbumGetAlbumAttrW(Folder(), &read));
  EXPECT_STREQ(read_back, L"Provider=");  // cut to the buffer

  ASSERT_TRUE(KdaAlbumSetFolderPreviewW(Folder(), L"cover \u00E9.jpg"));
  wchar_t preview[32];
  EXPECT_TRUE(KdaAlbumGetFolderPreviewW(Folder(), preview, 32));
  EXPECT_STREQ(preview, L"cover \u00E9.jpg");
  ASSERT_TRUE(KdaAlbumSetFolderPreviewW(Folder(), nullptr));
  EXPECT_FALSE(KdaAlbumGetFolderPreviewW(Folder(), preview, 32));
}

TEST(AlbumEscaping, RoundTripsEveryEscapedCharacter) {
  const std::wstring value = L"line\nbreak\rquote\"single'back\\slash";
  const std::wstring escaped = kba::media::EscapeAlbumValue(value);
  EXPECT_EQ(escaped, L"line\\nbreak\\rquote\\\"single\\'back\\\\slash");
  EXPECT_EQ(kba::media::UnescapeAlbumValue(escaped), value);
  EXPECT_EQ(kba::media::UnescapeAlbumValue(L"a\\tb\\"), L"a\\tb\\");  // other escapes stay
}

TEST_F(AlbumData, GenericValuesAreEscapedOnOneLine) {
  ASSERT_TRUE(KdaAlbumSetAttrW(Folder(), L"HtmlSite", L"Title", L"Trip\nto the \"sea\""));
  EXPECT_NE(DataText().find("Title=Trip\\nto the \\\"sea\\\""), std::string::npos);
  wchar_t out[64];
  EXPECT_TRUE(KdaAlbumGetAttrW(Folder(), L"HtmlSite", L"Title", nullptr, out, 64));
  EXPECT_STREQ(out, L"Trip\nto the \"sea\"");
  EXPECT_TRUE(KdaAlbumGetAttrW(Folder(), L"HtmlSite", L"Missing", L"fallback", out, 64));
  EXPECT_STREQ(out, L"fallback");

  // Copying and deleting whole sections.
  const fs::path other = kelvo::test::MakeTempDir("other");
  ASSERT_TRUE(KdaAlbumCopySectionW(Folder(), other.wstring().c_str(), L"HtmlSite"));
  EXPECT_TRUE(KdaAlbumGetAttrW(other.wstring().c_str(), L"HtmlSite", L"Title", nullptr, out, 64));
  EXPECT_STREQ(out, L"Trip\nto the \"sea\"");
  EXPECT_TRUE(KdaAlbumDeleteSectionW(Folder(), L"HtmlSite"));
  EXPECT_FALSE(KdaAlbumGetAttrW(Folder(), L"HtmlSite", L"Title", nullptr, out, 64));
  EXPECT_FALSE(KdaAlbumCopySectionW(Folder(), other.wstring().c_str(), L"HtmlSite"));
  EXPECT_FALSE(KdaAlbumSetAttrW(L"/", L"S", L"K", L"V"));
  EXPECT_FALSE(KdaAlbumDeleteSectionW((folder_ / "missing").wstring().c_str(), L"S"));
}

TEST(AlbumIniName, AddsTheSeparatorAndCuts) {
  wchar_t out[64];
  EXPECT_TRUE(KdaAlbumGetIniNameW(L"/photos/trip", out, 64));
  EXPECT_STREQ(out, L"/photos/trip/_@KdaAlbumData.kda");
  EXPECT_TRUE(KdaAlbumGetIniNameW(L"/photos/", out, 10));
  EXPECT_STREQ(out, L"/photos/_");
  EXPECT_FALSE(KdaAlbumGetIniNameW(nullptr, out, 64));
  EXPECT_STREQ(out, L"");
}

}  // namespace
