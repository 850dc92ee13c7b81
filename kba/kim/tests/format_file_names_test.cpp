// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "kba/kim/format_table.h"
#include "kba/kim_formats.h"
#include "kba/kim_settings.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"

namespace {

// Checks what can be told from a file name alone: whether it is a camera raw, whether its EXIF
// data can be read or also written, and which side files go with it. Most checks run tables of
// names through several predicates at once, so that the answers stay consistent with each other.
// Write support for raw names also depends on a library-wide XMP setting, which a test changes and
// puts back. The names here mix upper and lower case, and one has a directory, since neither may
// change the answer.
const wchar_t* const kRawNames[] = {L"a.RAW", L"a.crw", L"a.orf", L"a.Nef", L"a.mrw", L"a.cr2", L"a.pef", L"a.dng",
                                    L"a.raf", L"a.arw", L"a.sr2", L"a.srf", L"a.kdc", L"a.erf", L"a.mef", L"a.3fr",
                                    L"a.x3f", L"a.rw2", L"a.nrw", L"a.fff", L"a.rwz", L"a.rwl", L"/d/a.SRW"};

}  // namespace

TEST(FormatFileNames, CameraRawIds) {
  // Ids are stepped in tens from 0 to 300, so an id wrongly counted as raw shows up as well as one
  // that is missing.
  for (UINT id = 0; id <= 300; id += 10) {
    const bool raw = id == 150 || id == 180 || id == 190 || id == 200 || id == 250 || id == 260;
    EXPECT_EQ(IsDigitalCameraRaw(id), raw ? 1 : 0) << id;
  }
}

TEST(FormatFileNames, CameraRawNames) {
  for (const wchar_t* name : kRawNames) {
    EXPECT_EQ(IsDigitalCameraRawByName(name), 1) << kp::WideToUtf8(name);
    EXPECT_EQ(KimCanHaveExternalXMP(name), 1) << kp::WideToUtf8(name);
    EXPECT_EQ(IsExifCompatibleByNameForRead(name), 1) << kp::WideToUtf8(name);
  }
  // Only the last extension of the last path part counts: "/d.nef/a" has its dot in the directory,
  // "a.nef.jpg" ends in jpg, and "nef" has no dot at all.
  for (const wchar_t* name : {L"a.jpg", L"nef", L"/d.nef/a", L"a.nef.jpg", L"a.tif", L""}) {
    EXPECT_EQ(IsDigitalCameraRawByName(name), 0) << kp::WideToUtf8(name);
    EXPECT_EQ(KimCanHaveExternalXMP(name), 0) << kp::WideToUtf8(name);
  }
  EXPECT_EQ(IsDigitalCameraRawByName(nullptr), 0);
}

TEST(FormatFileNames, ExifCapableNames) {
  struct Case {
    const wchar_t* name;
    int read;
    int read_and_write;
  };
  // Three groups: readable and writable, readable only (such as .psd and .mpo), and neither.
  // Writable without readable does not occur.
  for (const Case& c : {Case{L"a.JPG", 1, 1}, Case{L"a.jpe", 1, 1}, Case{L"a.jps", 1, 1}, Case{L"a.jpeg", 1, 1},
                        Case{L"a.tif", 1, 1}, Case{L"a.TIFF", 1, 1}, Case{L"a.thm", 1, 1}, Case{L"a.wdp", 1, 1},
                        Case{L"a.hdp", 1, 1}, Case{L"a.jxr", 1, 1}, Case{L"a.png", 1, 1}, Case{L"a.psd", 1, 0},
                        Case{L"a.jp2", 1, 0}, Case{L"a.psb", 1, 0}, Case{L"a.bmp", 1, 0}, Case{L"a.mpo", 1, 0},
                        Case{L"a.gif", 0, 0}, Case{L"a.pcx", 0, 0}, Case{L"jpg", 0, 0}}) {
    EXPECT_EQ(IsExifCompatibleByNameForRead(c.name), c.read) << kp::WideToUtf8(c.name);
    EXPECT_EQ(IsExifCompatibleByNameForReadAndWrite(c.name), c.read_and_write) << kp::WideToUtf8(c.name);
  }
}

// The comparison in place against the lowered copy it replaces: capitals, accented letters and
// characters whose lower case is an ASCII letter (the Kelvin sign, the dotted capital I).
TEST(FormatFileNames, LoweredComparisonAnswersAsTheLoweredCopy) {
  const std::pair<const wchar_t*, const wchar_t*> pairs[] = {
      {L".JPG", L".jpg"},      {L".jpg", L".jpg"},   {L".Jpg", L".jpeg"}, {L".jpeg", L".jpg"},   {L"", L""},
      {L"", L".a"},            {L".a", L""},         {L".\u212Adc", L".kdc"}, {L".\u0130", L".i"},
      {L".\u00C9", L".\u00e9"}, {L".\u00e9", L".e"}, {L".NEF", L".nef"},   {L".N\u00CBF", L".nef"},
  };
  for (const auto& [text, lower] : pairs) {
    // The expected answer is computed from the lowered copy and not written down, so the two ways
    // must agree on unequal pairs too.
    EXPECT_EQ(KimEqualsLowered(text, lower), kp::ToLowerSimple(text) == lower)
        << kp::WideToUtf8(text) << " against " << kp::WideToUtf8(lower);
  }
}

TEST(FormatFileNames, RawNamesAreWritableOnlyWhileXmpIsRead) {
  // The setting outlives this test, so its old value is kept and restored at the end. The checks
  // between are EXPECT and not ASSERT, so a failure still reaches the restore.
  const int before = KimGetReadFromAdobeXMP();
  KimSetReadFromAdobeXMP(1);
  EXPECT_EQ(IsExifCompatibleByNameForReadAndWrite(L"a.nef"), 1);
  KimSetReadFromAdobeXMP(0);
  EXPECT_EQ(IsExifCompatibleByNameForReadAndWrite(L"a.nef"), 0);
  EXPECT_EQ(IsExifCompatibleByNameForReadAndWrite(L"a.jpg"), 1);
  KimSetReadFromAdobeXMP(before);
}

TEST(FormatFileNames, SideFilesOfAnImage) {
  struct Case {
    int index;
    const wchar_t* path;
    const wchar_t* name;
    int next;
  };
  // The return value is the index to ask for next, and 0 ends the walk. For b.nef the walk is 0
  // (.wav), 1 (.xmp), 2 (.exifbak), end; b.jpg has no .xmp, so its index 1 is already the last.
  // The .wav and .xmp names replace the extension, while .exifbak is added after it.
  for (const Case& c : {Case{0, L"/a/b.jpg", L"/a/b.wav", 1}, Case{1, L"/a/b.jpg", L"/a/b.jpg.exifbak", 0},
                        Case{2, L"/a/b.jpg", L"/a/b.jpg.exifbak", 0}, Case{0, L"/a/b.nef", L"/a/b.wav", 1},
                        Case{1, L"/a/b.nef", L"/a/b.xmp", 2}, Case{2, L"/a/b.nef", L"/a/b.nef.exifbak", 0},
                        Case{0, L"/a.d/b", L"/a.d/b.wav", 1}, Case{3, L"/a/b.jpg", L"", 0},
                        Case{-1, L"/a/b.jpg", L"", 0}}) {
    // Filled with 'x' so that the empty name expected for indexes 3 and -1 proves a terminator was
    // written.
    std::wstring buffer(64, L'x');
    EXPECT_EQ(KimGetSupportFileName(c.index, c.path, buffer.data(), 64), c.next) << c.index << kp::WideToUtf8(c.path);
    EXPECT_STREQ(buffer.c_str(), c.name) << c.index << kp::WideToUtf8(c.path);
  }
}

TEST(FormatFileNames, SideFileNeedsRoomForPathExtensionAndTerminator) {
  // "/a/b.jpg" (8) + ".wav" (4) + terminator: 13 characters.
  std::wstring buffer(13, L'x');
  // The room asked for counts the whole path before its extension is replaced, so 12 is refused
  // although "/a/b.wav" and its terminator need only 9. A refusal also zeroes the 12 characters it
  // was given.
  EXPECT_EQ(KimGetSupportFileName(0, L"/a/b.jpg", buffer.data(), 12), 0);
  EXPECT_EQ(buffer.substr(0, 12), std::wstring(12, L'\0'));
  EXPECT_EQ(KimGetSupportFileName(0, L"/a/b.jpg", buffer.data(), 13), 1);
  EXPECT_STREQ(buffer.c_str(), L"/a/b.wav");
  EXPECT_EQ(KimGetSupportFileName(0, nullptr, buffer.data(), 13), 0);
  EXPECT_EQ(KimGetSupportFileName(0, L"/a/b.jpg", nullptr, 13), 0);
}
