// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/batch_rename.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <memory>
#include <string>

#include "tests/support/picture_files.h"

namespace {

using namespace imageops_test;  // the picture helpers of these tests

struct Deleter {
  void operator()(wchar_t* text) const { delete[] text; }
};

// The name for a path, or "(null)".
std::wstring Rename(const std::wstring& path, const wchar_t* name, const wchar_t* extension, int counter = 7,
                    int width = 3, int file_time = 0, const wchar_t* source = nullptr) {
  const std::unique_ptr<wchar_t[], Deleter> result(
      KimConvertRenameW(path.c_str(), name, extension, counter, width, file_time, source));
  return result ? std::wstring(result.get()) : L"(null)";
}

TEST(KimConvertRenameW, TemplateRules) {
  struct Case { const wchar_t* path; const wchar_t* name; const wchar_t* extension; int width; const wchar_t* want; };
  const Case cases[] = {
      {L"/in/IMG_0001.JPG", L"{N5-8}_{C}", L"{E}", 3, L"0001_007.JPG"},
      {L"/in/IMG_0001.JPG", L"{NC}", L"{E}", 3, L"IMG_0001007.JPG"},
      {L"/in/IMG_0001.JPG", L"{N3}x", L"{E}", 3, L"(null)"},   // a malformed range skips to the next "}"
      {L"/in/README", L"{n}", L"{e}", 3, L"README"},              // no extension: no dot
      {L"/in/IMG_0001.JPG", L"{N2-4}}x", L"{E1-1}", 3, L"MG_x.J"},  // "}" outside a group is dropped
      {L"/in/IMG_0001.JPG", L"{N9-20}a", L"jpg", 3, L"a.jpg"},     // a range past the end copies nothing
      {L"/in/IMG_0001.JPG", L"{Cq}z", L"", 3, L"007z"},             // no token: the rest of the group skipped
      {L"/in/IMG_0001.JPG", L"{C}", L"", 0, L"7"},                  // counter widths held to 1..10
      {L"/in/IMG_0001.JPG", L"{C}", L"", 50, L"0000000007"},
      {L"/in/IMG_0001.JPG", L"{Ax}b", L"", 3, L"b"},                // A must close its group
      {L"/in/IMG_0001.JPG", L"{N}/x", L"{E}", 3, L"(null)"},        // names never name another folder
      {L"/in/IMG_0001.JPG", L"..", L"", 3, L"(null)"},
      {L"/in/IMG_0001.JPG", L". .", L" ", 3, L"(null)"},
      {L"/in/IMG_0001.JPG", L"a\tb", L"", 3, L"(null)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Rename(c.path, c.name, c.extension, 7, c.width), c.want) << c.name << " / " << c.extension;
  }
  EXPECT_EQ(KimConvertRenameW(nullptr, L"{N}", L"", 1, 1, 0, nullptr), nullptr);
  EXPECT_EQ(KimConvertRenameW(L"/a.b", nullptr, L"", 1, 1, 0, nullptr), nullptr);
  wchar_t text[] = L"a\\b/c:d*e?f\"g<h>i|j";
  KimReplaceInvalidFileNameChars(text);
  EXPECT_EQ(std::wstring(text), L"a_b_c_d_e_f_g_h_i_j");
}

// Dates come from the file's last write or from the picture's date taken, as exiftool reads it.
TEST(KimConvertRenameW, DatesFromTheFileAndThePicture) {
  const auto dir = kelvo::test::MakeTempDir("rename");
  const auto photo = dir / "photo.jpg";
  RunTool({"convert", "-size", "16x16", "xc:red", photo.string()});
  RunTool({"exiftool", "-q", "-overwrite_original", "-DateTimeOriginal=2021:07:04 09:08:07", photo.string()});
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/env", {"exiftool", "-d", "%Y%m%d%H%M%S", "-testname<${DateTimeOriginal}", photo.string()});
  const size_t end = run.out.rfind('\'');  // ... --> '<folder>/<date>'
  ASSERT_TRUE(end != std::string::npos && end >= 14) << run.out;
  const std::string taken = run.out.substr(end - 14, 14);
  EXPECT_EQ(Rename(photo.wstring(), L"{YMDHmS}", L"", 1, 1, 0), std::wstring(taken.begin(), taken.end()));

  utimbuf times{};
  times.modtime = 1600000000;  // 2020-09-13 12:26:40 UTC
  times.actime = times.modtime;
  ASSERT_EQ(utime(photo.c_str(), &times), 0);
  char local[32];
  const time_t when = times.modtime;
  std::strftime(local, sizeof(local), "%Y-%m-%d %H.%M", std::localtime(&when));
  const std::string want(local);
  EXPECT_EQ(Rename(photo.wstring(), L"{Y}-{M}-{D} {H}.{m}", L"{E}", 1, 1, 1),
            std::wstring(want.begin(), want.end()) + L".jpg");
}

TEST(KimConvertRenameW, TemplateEngineForms) {
  const auto dir = kelvo::test::MakeTempDir("rename");
  const auto odd = dir / "a.{x}\"";
  kelvo::test::WriteFileBytes(odd, "not a picture");
  // The item form: the keywords added for the call, their values kept literal.
  EXPECT_EQ(Rename(odd.wstring(), L"*{E}-{COUNTER}", L"", 42, 4), L"{x}_-0042");
  // A block of the rename language expanded by the engine, with the item of the source.
  EXPECT_EQ(Rename(odd.wstring(), L"n{X+}abc{X-}", L"txt"), L"nabc.txt");
  // Without an item (an empty source names no file) the item form gives nothing.
  EXPECT_EQ(Rename(odd.wstring(), L"*{E}", L"", 1, 1, 0, L""), L"(null)");
}

}  // namespace
