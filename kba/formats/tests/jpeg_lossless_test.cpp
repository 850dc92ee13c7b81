// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kba/formats/jpeg_lossless.h"
#include "kba/formats/tests/jpeg_test_support.h"
#include "kba/formats/tests/jpeg_write_test_support.h"
#include "kba/formats/tests/memory_stream.h"
#include "kba/kim_jpeg_rewrite.h"
#include "kba/kim_metadata.h"
#include "kba/runtime/last_error.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

using jpeg_test::Cjpeg;
using jpeg_test::PhotoPicture;
using jpeg_test::Segment;
using jpeg_test::WithSegments;
using jpeg_write_test::AppSegments;
using jpeg_write_test::FileSegment;
using jpeg_write_test::JpegContents;
using jpeg_write_test::ReadJpeg;
using jpeg_write_test::WithoutAppSegments;

const std::string kJfif("JFIF\0\1\1\0\0\1\0\1\0\0", 14);  // as the library writes it for a file without density
const std::string kExif = std::string("Exif\0\0", 6) + "MM\0*\0\0\0\x08\0\0";
// The 12-byte name with its closing zero is followed by the chunk number and the chunk count, here
// 1 of 1.
const std::string kIcc = std::string("ICC_PROFILE\0\1\1", 14) + "profile";
// This, the from-PDF mark and the Adobe data all travel in APP14 segments, so the code under test
// can tell them apart only by their contents.
const std::string kSignature = std::string("Kelvo\0", 6) + "signature bytes";
// Ten characters without a closing zero; the expected segments compare it at exactly this length.
const std::string kMark = "JPGFROMPDF";
const std::string kFileAdobe("Adobe\0\x64\x80\0\0\0\0", 12);  // flags the library does not write
// Differs from kFileAdobe in the one flag byte 0x80, which shows a test whether a marker was
// copied from the file or written anew.
const std::string kLibraryAdobe("Adobe\0\x64\0\0\0\0\0", 12);

// The output of a stream rewrite; its result code goes to *code.
template <typename Rewrite>
std::string Rewritten(const std::string& input, Rewrite&& rewrite, int* code) {
  // Both streams are new for each call. The bytes in the target are returned even when the rewrite
  // fails, so a caller must look at the code before using them.
  MemoryStream source(input);
  MemoryStream target;
  *code = rewrite(source.stream(), target.stream());
  return target.bytes();
}

std::string Transformed(const std::string& input, int transform) {
  int code = 0;
  const std::string output = Rewritten(
      input,
      [&](tagSTREAMCB* source, tagSTREAMCB* target) { return KimTransformJpegLossless(source, target, transform); },
      &code);
  // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void.
  EXPECT_EQ(code, 0) << "transform " << transform;
  return output;
}

// `set` 1 puts the mark in, 0 takes it out.
std::string WithMark(const std::string& input, int set) {
  int code = 0;
  const std::string output = Rewritten(
      input, [&](tagSTREAMCB* source, tagSTREAMCB* target) { return KimRewriteJpegFromPDFMark(source, target, set); },
      &code);
  EXPECT_EQ(code, 0);
  return output;
}

// With `keep` 1 a profile already in the file stays and the new one is ignored; with 0 it is
// replaced.
std::string WithProfile(const std::string& input, const std::string& profile, int keep) {
  int code = 0;
  // An empty profile is passed as a null pointer with size 0, which together with `keep` 0 removes
  // the old profile.
  const BYTE* bytes = profile.empty() ? nullptr : reinterpret_cast<const BYTE*>(profile.data());
  const std::string output = Rewritten(
      input,
      [&](tagSTREAMCB* source, tagSTREAMCB* target) {
        return KimEmbedJpegICCProfile(source, target, bytes, static_cast<uint32_t>(profile.size()), keep);
      },
      &code);
  EXPECT_EQ(code, 0);
  return output;
}

std::string Segments(const std::vector<FileSegment>& segments) {
  std::string bytes;
  for (const FileSegment& segment : segments) bytes += Segment(segment.marker, segment.data);
  return bytes;
}

// Compares the quantised coefficients and their tables, not decoded pixels, so a rewrite that
// decoded and encoded again would be noticed. A failed ASSERT leaves only this function; the
// calling test goes on.
void ExpectSameCoefficients(const JpegContents& actual, const JpegContents& expected) {
  ASSERT_TRUE(actual.read);
  ASSERT_TRUE(expected.read);
  EXPECT_EQ(actual.width, expected.width);
  EXPECT_EQ(actual.height, expected.height);
  // Must hold before the loop, which uses the index of one list for both.
  ASSERT_EQ(actual.components.size(), expected.components.size());
  for (size_t c = 0; c < actual.components.size(); ++c) {
    const auto& ours = actual.components[c];
    const auto& theirs = expected.components[c];
    EXPECT_EQ(ours.h, theirs.h) << "component " << c;
    EXPECT_EQ(ours.v, theirs.v) << "component " << c;
    EXPECT_EQ(ours.blocksAcross, theirs.blocksAcross) << "component " << c;
    EXPECT_EQ(ours.blocksDown, theirs.blocksDown) << "component " << c;
    EXPECT_EQ(ours.quantTable, theirs.quantTable) << "component " << c;
    // Compared inside EXPECT_TRUE so that a failure does not print the whole coefficient arrays.
    EXPECT_TRUE(ours.blocks == theirs.blocks) << "coefficients of component " << c;
  }
}

class JpegLosslessTest : public StartedLibrary {
 protected:
  const std::filesystem::path folder_ = kelvo::test::MakeTempDir("jpeg-lossless");

  // A file of the reference encoder without any APPn or COM segment, with `segments` instead.
  std::string Photo(const std::vector<FileSegment>& segments, int width = 203, int height = 141) {
    // The encoder's own segments are removed first, so the file holds exactly the given ones. With
    // the default size both edges end in partial blocks: 203 is 12 x 16 + 11 and 141 is 8 x 16 +
    // 13.
    return WithSegments(WithoutAppSegments(Cjpeg(folder_, PhotoPicture(width, height), {"-quality", "85"})),
                        Segments(segments));
  }

  // The reference tool's result for the same transform, with partial edge blocks trimmed.
  std::string Reference(const std::string& input, int transform) {
    const std::filesystem::path in = folder_ / "reference-in.jpg";
    const std::filesystem::path out = folder_ / "reference-out.jpg";
    kelvo::test::WriteFileBytes(in, input);
    // The transform code is the index into the table of jpegtran options. The entry is copied
    // because more arguments are appended to it.
    std::vector<std::string> args = jpeg_test::kJpegtranOperations[transform];
    // "-trim" drops the partial edge blocks that cannot be moved to the opposite side. "-copy
    // none" is enough because only coefficients are compared with this result.
    args.insert(args.end(), {"-trim", "-copy", "none", "-outfile", out.string(), in.string()});
    jpeg_test::RunTool("jpegtran", args);
    return kelvo::test::ReadFileBytes(out);
  }
};

// ---- Transforms -----------------------------------------------------------------------------------

struct SourceCase {
  // Becomes part of the test name, so it may hold only letters and digits.
  const char* name;
  int width;
  int height;
  std::vector<std::string> options;  // of the reference encoder
};

// GoogleTest finds this function through the argument type and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const SourceCase& source, std::ostream* out) { *out << source.name; }

class JpegTransformTest : public JpegLosslessTest, public ::testing::WithParamInterface<std::tuple<SourceCase, int>> {};

TEST_P(JpegTransformTest, CoefficientsEqualTheReferenceTool) {
  const auto& [source, transform] = GetParam();
  // The expected count follows from the encoder options, so a grey file that came out with three
  // components would fail even if the reference tool did the same.
  const int components =
      std::find(source.options.begin(), source.options.end(), "-grayscale") != source.options.end() ? 1 : 3;
  const std::string input = Cjpeg(folder_, PhotoPicture(source.width, source.height, 3), source.options);
  const JpegContents ours = ReadJpeg(Transformed(input, transform));
  ExpectSameCoefficients(ours, ReadJpeg(Reference(input, transform)));
  EXPECT_EQ(ours.components.size(), static_cast<size_t>(components));
}

// Seven sources times the codes 0 to 7 make 56 tests, with names such as Odd420Code3. The
// samplings lead to different iMCU sizes, 16 x 16, 16 x 8, 8 x 16 and 8 x 8, and with them to
// different trimming. The 10 x 6 picture does not fill even one iMCU, so there is no whole one to
// trim it to.
INSTANTIATE_TEST_SUITE_P(SourcesAndTransforms, JpegTransformTest,
                         ::testing::Combine(::testing::Values(SourceCase{"Odd420", 203, 141, {"-quality", "85"}},
                                                              SourceCase{"Odd422", 101, 77, {"-sample", "2x1"}},
                                                              SourceCase{"Odd440", 77, 101, {"-sample", "1x2"}},
                                                              SourceCase{"Odd444", 45, 33, {"-sample", "1x1"}},
                                                              SourceCase{"Grey", 61, 43, {"-grayscale"}},
                                                              SourceCase{"Progressive", 96, 81, {"-progressive"}},
                                                              SourceCase{"SmallerThanOneMcu", 10, 6, {}}),
                                            ::testing::Range(0, 8)),
                         [](const ::testing::TestParamInfo<std::tuple<SourceCase, int>>& info) {
                           return std::string(std::get<0>(info.param).name) + "Code" +
                                  std::to_string(std::get<1>(info.param));
                         });

TEST_F(JpegLosslessTest, RotatingTrimsPartialEdgeBlocksAndExchangesTheDensities) {
  // The JFIF data gives the densities 0x96 = 150 across and 0x48 = 72 down. They differ so that an
  // exchange can be seen.
  const std::string input = WithSegments(WithoutAppSegments(Cjpeg(folder_, PhotoPicture(203, 141), {})),
                                         Segment(JPEG_APP0, std::string("JFIF\0\1\2\1\0\x96\0\x48\0\0", 14)));
  // Code 3 turns the picture by a quarter, so the old rows become columns and the densities change
  // places. Only the side whose partial blocks would land on the left or top edge is trimmed; 203
  // stays whole because its partial blocks end up at the bottom edge, where they are allowed.
  const JpegContents rotated = ReadJpeg(Transformed(input, 3));
  EXPECT_EQ(rotated.width, 128u);  // 141 trimmed to whole 16-row iMCUs
  EXPECT_EQ(rotated.height, 203u);
  EXPECT_EQ(rotated.xDensity, 72);
  EXPECT_EQ(rotated.yDensity, 150);
  // Code 2 mirrors left and right: the width shrinks from 203 to 12 x 16 = 192, and the height
  // keeps its partial block row.
  const JpegContents flipped = ReadJpeg(Transformed(input, 2));
  EXPECT_EQ(flipped.width, 192u);
  EXPECT_EQ(flipped.height, 141u);
}

TEST_F(JpegLosslessTest, TransformsKeepEverySegmentInOrderButTheSignatureAndTheFileJfif) {
  // Comments stand both before and after other segments, so a rewrite that gathered them by type
  // would break the order. Two APP14 segments are present, and only the one with the signature may
  // disappear.
  const std::string input = Photo({{JPEG_APP0, kJfif},
                                   {JPEG_APP0 + 1, kExif},
                                   {JPEG_COM, "first comment"},
                                   {JPEG_APP0 + 14, kSignature},
                                   {JPEG_APP0 + 3, "app three"},
                                   {JPEG_APP0 + 14, kMark},
                                   {JPEG_COM, "second comment"}});
  for (int transform = 0; transform < 8; ++transform) {
    EXPECT_EQ(AppSegments(Transformed(input, transform)), (std::vector<FileSegment>{{JPEG_APP0, kJfif},
                                                                                    {JPEG_APP0 + 1, kExif},
                                                                                    {JPEG_COM, "first comment"},
                                                                                    {JPEG_APP0 + 3, "app three"},
                                                                                    {JPEG_APP0 + 14, kMark},
                                                                                    {JPEG_COM, "second comment"}}))
        << "transform " << transform;
  }
}

TEST_F(JpegLosslessTest, CopyWithoutMarkersKeepsOnlyTheLibraryHeaderAndTheCoefficients) {
  const std::string input = Photo({{JPEG_APP0 + 1, kExif}, {JPEG_APP0 + 2, kIcc}, {JPEG_COM, "comment"}});
  int code = -2;
  const std::string output = Rewritten(input, &KimCopyJpegWithoutMarkers, &code);
  EXPECT_EQ(code, 0);
  // The input had no JFIF segment, so the one found here was written by the library.
  EXPECT_EQ(AppSegments(output), (std::vector<FileSegment>{{JPEG_APP0, kJfif}}));
  ExpectSameCoefficients(ReadJpeg(output), ReadJpeg(input));
}

// ---- The from-PDF mark and profiles -----------------------------------------------------------

struct InsertionCase {
  const char* name;
  bool rgb;  // a file in RGB, for which the library writes an Adobe marker
  std::vector<FileSegment> input;
  // Every APPn and COM segment of the output in file order, not only the mark.
  std::vector<FileSegment> expected;
};

void PrintTo(const InsertionCase& test, std::ostream* out) { *out << test.name; }

class JpegFromPdfMarkTest : public JpegLosslessTest, public ::testing::WithParamInterface<InsertionCase> {};

TEST_P(JpegFromPdfMarkTest, SettingPutsOneMarkInItsPlace) {
  const InsertionCase& test = GetParam();
  // Segments are stripped here as well, so the Adobe marker of an RGB file from the encoder does
  // not mix with the one a case adds.
  const std::string plain = WithoutAppSegments(
      Cjpeg(folder_, PhotoPicture(64, 48), test.rgb ? std::vector<std::string>{"-rgb"} : std::vector<std::string>{}));
  const std::string input = WithSegments(plain, Segments(test.input));
  const std::string output = WithMark(input, 1);
  EXPECT_EQ(AppSegments(output), test.expected);
  // Setting the mark on a file that has it must change nothing, so a second mark never piles up.
  EXPECT_EQ(AppSegments(WithMark(output, 1)), test.expected) << "set twice";
  ExpectSameCoefficients(ReadJpeg(output), ReadJpeg(input));
}

// The mark goes behind the segments up to APP13 and before the first APP14 or APP15, but one that
// is already there stays in its place, even behind APP15. Comments are lost. The file's Adobe
// marker gives way to the library's own, which then follows the mark. Unlike the transforms, this
// rewrite keeps the signature, and it adds no JFIF header to a file without one.
INSTANTIATE_TEST_SUITE_P(
    Files, JpegFromPdfMarkTest,
    ::testing::Values(
        InsertionCase{"AfterExifAndProfile",
                      false,
                      {{JPEG_APP0, kJfif}, {JPEG_APP0 + 1, kExif}, {JPEG_APP0 + 2, kIcc}, {JPEG_COM, "dropped"}},
                      {{JPEG_APP0, kJfif}, {JPEG_APP0 + 1, kExif}, {JPEG_APP0 + 2, kIcc}, {JPEG_APP0 + 14, kMark}}},
        InsertionCase{"BeforeTheAdobeMarkerWhichTheLibraryReplaces",
                      true,
                      {{JPEG_APP0 + 1, kExif}, {JPEG_APP0 + 14, kFileAdobe}, {JPEG_APP0 + 15, "fifteen"}},
                      {{JPEG_APP0 + 1, kExif},
                       {JPEG_APP0 + 14, kMark},
                       {JPEG_APP0 + 14, kLibraryAdobe},
                       {JPEG_APP0 + 15, "fifteen"}}},
        InsertionCase{"KeepsAnExistingMarkAndTheSignature",
                      false,
                      {{JPEG_APP0 + 14, kSignature}, {JPEG_APP0 + 15, "x"}, {JPEG_APP0 + 14, kMark}},
                      {{JPEG_APP0 + 14, kSignature}, {JPEG_APP0 + 15, "x"}, {JPEG_APP0 + 14, kMark}}},
        InsertionCase{"WithoutSegments", false, {}, {{JPEG_APP0 + 14, kMark}}}),
    [](const ::testing::TestParamInfo<InsertionCase>& info) { return std::string(info.param.name); });

TEST_F(JpegLosslessTest, ClearingDropsEveryMarkAndOnlyTheComments) {
  const std::vector<FileSegment> kept{{JPEG_APP0, kJfif}, {JPEG_APP0 + 1, kExif}, {JPEG_APP0 + 3, "three"}};
  // The second mark has text after it and must go too, so the match is by the beginning of the
  // segment and not by its whole contents.
  const std::string input = Photo(
      {kept[0], {JPEG_APP0 + 14, kMark}, kept[1], {JPEG_COM, "gone"}, kept[2], {JPEG_APP0 + 14, kMark + "and more"}});
  EXPECT_EQ(AppSegments(WithMark(input, 0)), kept);
  // Clearing works on an unmarked file as well and reports success.
  EXPECT_EQ(AppSegments(WithMark(Photo(kept), 0)), kept) << "a file without the mark";
}

TEST_F(JpegLosslessTest, TheReaderKeepsTheMarkAndTheWriterDropsIt) {
  const std::string marked = WithMark(Photo({{JPEG_APP0 + 3, "three"}}), 1);
  jpeg_test::JpegLoad load(marked, jpeg_test::kFullLoad | KIMLOAD_ALL_MARKERS);
  ASSERT_EQ(load.code, kKbaOk);
  std::vector<std::string> blocks;
  // Position 0 ends the walk over the stored blocks.
  for (uint32_t at = KimGetSpecialDataPosFirst(load.context.image); at;
       at = KimGetSpecialDataPosNext(load.context.image, at)) {
    KimSpecialDataRecord block{};
    ASSERT_TRUE(KimGetSpecialDataAt(load.context.image, at, &block));
    // The low byte of the marker gives the number: APP3 is 0xE3 = 227 and APP14 is 0xEE = 238.
    blocks.push_back(std::to_string(block.marker & 0xFF) + ":" +
                     std::string(reinterpret_cast<const char*>(block.data), block.length));
  }
  EXPECT_EQ(blocks, (std::vector<std::string>{"227:three", "238:JPGFROMPDF"}));
  // The JFIF header is the writer's own, as the loaded file had none. The APP3 block is passed
  // through, while the mark is left out although the image still holds it.
  EXPECT_EQ(AppSegments(jpeg_write_test::SaveJpeg(load.context.image)),
            (std::vector<FileSegment>{{JPEG_APP0, kJfif}, {JPEG_APP0 + 3, "three"}}));
}

TEST_F(JpegLosslessTest, EmbeddingAProfilePutsItBeforeTheFirstSegmentOfApp2OrAbove) {
  // Longer than one segment can be, since its 16-bit length allows at most 65533 bytes of data.
  // The profile must therefore be split, into 32000 + 32000 + 6000 bytes.
  std::string profile(70000, '\0');
  // 251 does not divide 32000, so the chunks begin with different values (0, 123 and 246), and a
  // swapped or repeated chunk is noticed.
  for (size_t i = 0; i < profile.size(); ++i) profile[i] = static_cast<char>(i % 251);
  // The two bytes after the name are the chunk number, counted from 1, and the total of 3.
  const std::vector<FileSegment> chunks{
      {JPEG_APP0 + 2, std::string("ICC_PROFILE\0\1\3", 14) + profile.substr(0, 32000)},
      {JPEG_APP0 + 2, std::string("ICC_PROFILE\0\2\3", 14) + profile.substr(32000, 32000)},
      {JPEG_APP0 + 2, std::string("ICC_PROFILE\0\3\3", 14) + profile.substr(64000)}};
  const FileSegment jfif{JPEG_APP0, kJfif}, exif{JPEG_APP0 + 1, kExif}, old{JPEG_APP0 + 2, kIcc},
      app13{JPEG_APP0 + 13, "13"};
  const std::string without = Photo({jfif, exif, {JPEG_COM, "gone"}, app13});
  const std::string with_old = Photo({jfif, exif, old, app13});
  using Expected = std::vector<FileSegment>;
  // `keep` has no effect when there is no old profile: the new one goes in behind APP1 and before
  // APP13, and the comment is dropped.
  EXPECT_EQ(AppSegments(WithProfile(without, profile, 1)),
            Expected({jfif, exif, chunks[0], chunks[1], chunks[2], app13}));
  EXPECT_EQ(AppSegments(WithProfile(with_old, profile, 1)), Expected({jfif, exif, old, app13}));
  EXPECT_EQ(AppSegments(WithProfile(with_old, profile, 0)),
            Expected({jfif, exif, chunks[0], chunks[1], chunks[2], app13}));
  EXPECT_EQ(AppSegments(WithProfile(with_old, "", 0)), Expected({jfif, exif, app13}));
  // With no segment of APP2 or above the profile goes to the end of the list, and 100 bytes fit
  // into a single chunk.
  EXPECT_EQ(AppSegments(WithProfile(Photo({jfif}), profile.substr(0, 100), 0)),
            Expected({jfif, {JPEG_APP0 + 2, std::string("ICC_PROFILE\0\1\1", 14) + profile.substr(0, 100)}}));
}

TEST_F(JpegLosslessTest, SetJpegFromPdfReplacesOnlyJpegFilesThatRewriteCleanly) {
  const std::string original = Photo({{JPEG_APP0, kJfif}});
  const std::filesystem::path jpeg = folder_ / "photo.jpg";
  kelvo::test::WriteFileBytes(jpeg, original);
  ASSERT_EQ(KimSetJpegFromPDF(jpeg.wstring().c_str(), 1), 1);
  EXPECT_EQ(AppSegments(kelvo::test::ReadFileBytes(jpeg)),
            (std::vector<FileSegment>{{JPEG_APP0, kJfif}, {JPEG_APP0 + 14, kMark}}));
  ASSERT_EQ(KimSetJpegFromPDF(jpeg.wstring().c_str(), 0), 1);
  // Setting and clearing bring back the very same bytes. The original must hold no comment for
  // this, because the rewrite would drop it.
  EXPECT_EQ(kelvo::test::ReadFileBytes(jpeg), original);

  const std::filesystem::path png = folder_ / "photo.png";
  const std::filesystem::path fake = folder_ / "fake.jpg";
  // Real JPEG data under a .png name: the refusal can only come from the name. The other file has
  // the right name and the wrong contents.
  kelvo::test::WriteFileBytes(png, original);
  kelvo::test::WriteFileBytes(fake, "not a jpeg at all");
  EXPECT_EQ(KimSetJpegFromPDF(png.wstring().c_str(), 1), 0);
  EXPECT_EQ(KimSetJpegFromPDF(fake.wstring().c_str(), 1), 0);
  EXPECT_EQ(kelvo::test::ReadFileBytes(png), original);
  EXPECT_EQ(kelvo::test::ReadFileBytes(fake), "not a jpeg at all");
  // By now the folder has seen two successful rewrites and two refusals, and none of them may
  // leave a working file behind.
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    const std::string name = entry.path().filename().string();
    // rfind with position 0 finds the text only at the very start, so this tests for a prefix.
    EXPECT_TRUE(name.rfind("kim", 0) != 0 && entry.path().extension() != ".kbk") << "left behind: " << name;
  }
}

TEST_F(JpegLosslessTest, InvalidInputFailsWithMinusOne) {
  const std::string photo = Photo({});
  // Nothing at all, plain text, a file that breaks off within its first 100 bytes, and a start
  // marker followed at once by the end marker with no picture between.
  const std::string inputs[] = {"", "not a jpeg", photo.substr(0, 100), std::string("\xFF\xD8\xFF\xD9", 4)};
  for (const std::string& input : inputs) {
    int code = 0;
    Rewritten(
        input, [](tagSTREAMCB* s, tagSTREAMCB* t) { return KimTransformJpegLossless(s, t, 3); }, &code);
    EXPECT_EQ(code, -1) << input.size();
    // The failure must also be recorded as the last error, not just returned.
    EXPECT_EQ(KbaGetLastError(), -1);
    Rewritten(
        input, [](tagSTREAMCB* s, tagSTREAMCB* t) { return KimRewriteJpegFromPDFMark(s, t, 1); }, &code);
    EXPECT_EQ(code, -1) << input.size();
  }
  int code = 0;
  // Valid codes run from 0 to 7, so 8 is the first one outside. The photo itself is good, which
  // leaves the code as the only reason to fail.
  Rewritten(
      photo, [](tagSTREAMCB* s, tagSTREAMCB* t) { return KimTransformJpegLossless(s, t, 8); }, &code);
  EXPECT_EQ(code, -1) << "unknown transform code";
  MemoryStream source(photo);
  // A missing stream on either side is answered with -1, here the target and in the next call the
  // source.
  EXPECT_EQ(KimCopyJpegWithoutMarkers(source.stream(), nullptr), -1);
  EXPECT_EQ(KimEmbedJpegICCProfile(nullptr, source.stream(), nullptr, 0, 0), -1);
  MemoryStream full;
  // The target accepts only 1000 bytes, so the error arises while writing, after the input has
  // already been accepted.
  full.set_write_limit(1000);
  EXPECT_EQ(KimTransformJpegLossless(source.stream(), full.stream(), 4), -1) << "a target that fills up";
  // A new source stream over the same photo, since the earlier one has already been used by the
  // failing calls.
  MemoryStream again(photo);
  MemoryStream target;
  EXPECT_EQ(KimTransformJpegLossless(again.stream(), target.stream(), 4), 0);
  // Success sets the last error back to 0; the calls just before had failed, so an old -1 would
  // show here.
  EXPECT_EQ(KbaGetLastError(), 0);
}

}  // namespace
