// SPDX-License-Identifier: GPL-3.0-or-later
// The alignment wizard's photo list kept in step with the ticked photos, the proposed output
// format, the target names and the saving of the aligned photos, read back by identify and
// exiftool.
#include "klu/wizards/align/align_image_wizard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "kba/kim_image_ref.h"
#include "kba/kim_loading.h"
#include "kba/runtime.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using imageops_test::RunTool;

// The support library started, so that its format table names the formats' extensions.
class StartedLibrary : public testing::Environment {
 public:
  void SetUp() override { KbaInit(); }
  void TearDown() override { KbaDone(); }
};
// GoogleTest takes ownership of the environment. Registering it from a static initializer puts
// KbaInit before the first test and KbaDone after the last.
const testing::Environment* const kLibrary = testing::AddGlobalTestEnvironment(new StartedLibrary);

// Runs a command through env, so the tool is found on the PATH. A failing exit code is recorded
// without stopping the test, because a fatal assertion cannot be used in a function that returns a
// value.
std::string Output(const std::vector<std::string>& arguments) {
  const auto run = kelvo::test::RunProgram("/usr/bin/env", arguments);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

TEST(AlignImageWizard, TheListFollowsTheTickedPhotos) {
  CWizardImageSet set;
  const std::vector<std::wstring> four{L"/p/a.jpg", L"/p/b.jpg", L"/p/c.jpg", L"/p/d.jpg"};
  EXPECT_TRUE(SyncImageSet(&set, four));
  EXPECT_EQ(set.GetCount(), 4);
  // These values mark record 1: finding 5 again later proves the record was kept, while 0 proves
  // it was made anew.
  set.SetTransform(1, 5, 6, 0.5);
  EXPECT_FALSE(SyncImageSet(&set, four)) << "the same photos in the same order";
  double sx = 0, sy = 0, angle = 0;
  set.GetTransform(1, &sx, &sy, &angle);
  EXPECT_EQ(sx, 5);
  EXPECT_TRUE(SyncImageSet(&set, {four[0], four[1], four[2]})) << "the last one taken away";
  EXPECT_EQ(set.GetCount(), 3);
  EXPECT_EQ(set.HighestDepth(), 24);
  set.GetTransform(1, &sx, &sy, &angle);
  EXPECT_EQ(sx, 5) << "the first three records stay";
  // Index 1 is the first difference, b against d, so the kept records end at index 0.
  EXPECT_TRUE(SyncImageSet(&set, {four[0], four[3], four[2]}));
  set.GetTransform(1, &sx, &sy, &angle);
  EXPECT_EQ(sx, 0) << "from the first difference on the records are new";
  EXPECT_TRUE(set.PathEquals(1, L"/p/d.jpg"));
}

TEST(AlignImageWizard, TargetNamesAndTheProposedFormat) {
  // Only the last extension is replaced, so b.c.tif keeps its inner dot. A separator is added when
  // the folder lacks one, and an empty folder yields a bare name with no leading slash.
  EXPECT_EQ(AlignedTargetPath(L"/a", L"/a/b.jpg", L"_align", L".jpg"), L"/a/b_align.jpg");
  EXPECT_EQ(AlignedTargetPath(L"/out/", L"/a/b.c.tif", L"", L".tif"), L"/out/b.c.tif");
  EXPECT_EQ(AlignedTargetPath(L"", L"b", L"_x", L".png"), L"b_x.png");

  const fs::path dir = kelvo::test::MakeTempDir("align_format");
  struct Case {
    std::string made, extra;
    UINT format;
  } cases[] = {{"a.jpg", "-quality", 90}, {"a.png", "", 100}, {"a.tif", "-depth", 30}, {"a.ppm", "", 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.made);
    const fs::path file = dir / c.made;
    std::vector<std::string> arguments{"convert", "-size", "64x48", "gradient:red-blue"};
    // The last branch also serves the cases with an empty extra, so the PNG and the PPM are made
    // with 8 bits.
    if (c.extra == "-quality") arguments.insert(arguments.end(), {"-depth", "8", "-quality", "77"});
    else if (c.extra == "-depth") arguments.insert(arguments.end(), {"-depth", "16"});
    else arguments.insert(arguments.end(), {"-depth", "8"});
    arguments.push_back(file.string());
    RunTool(arguments);
    CWizardImageSet set;
    ASSERT_TRUE(set.LoadImage(set.AddImage(file.wstring().c_str(), 0), 0));
    const tagKbaFormatInfo format = ProposedAlignFormat(set);
    EXPECT_EQ(format.format_id, c.format);
    // The comparison is bytewise over the whole structure, so a proposal that matched only in its
    // id would fail here. For the TIFF and the PPM just the id is checked.
    if (c.format != 30 && c.made != "a.ppm")  // the sources' own settings, whole
      EXPECT_EQ(std::memcmp(&format, &set.SaveFormat(), sizeof(format)), 0);
  }
}

// Each test gets its own directory and newly made photos, which matters because one test
// overwrites its sources.
class AlignSaving : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = kelvo::test::MakeTempDir("align_saving");
    reference_ = dir_ / "a.jpg";
    moved_ = dir_ / "b.jpg";
    // A plain gradient runs from top to bottom and would look the same after a sideways shift. The
    // swirl gives it detail across the columns, so a missing or wrong shift shows in the
    // comparison.
    RunTool({"convert", "-size", "300x200", "gradient:red-blue", "-swirl", "120", "-depth", "8", "-quality", "95",
             reference_.string()});
    // Scale 1 and angle 0 leave a pure shift: the centre goes from x 150.5 to 160.5, and white
    // fills the 10 columns uncovered on the left.
    RunTool({"convert", reference_.string(), "-virtual-pixel", "white", "-distort", "SRT", "150.5,100.5 1 0 160.5,100.5",
             "-quality", "95", moved_.string()});
    // Only the moved photo carries the tag, so finding it in the output shows that metadata was
    // taken from that photo's own source.
    RunTool({"exiftool", "-q", "-overwrite_original", "-Artist=Kelvo test", moved_.string()});
    // The loading order fixes the indices: the reference is 0 and the moved photo is 1. A fatal
    // failure here keeps the test body from running.
    for (const fs::path& p : {reference_, moved_}) ASSERT_TRUE(set_.LoadImage(set_.AddImage(p.wstring().c_str(), 0), 0));
    set_.SetTransform(1, -10, 0, 0);  // the second photo shows the scene 10 pixels further right
  }

  fs::path dir_, reference_, moved_;
  CWizardImageSet set_;
};

TEST_F(AlignSaving, PhotosAreMovedCroppedAndSavedWithTheirMetadata) {
  set_.cropEnabled = true;
  set_.SetCropRect({0, 0, 290, 200});  // the moved frame covers x from -10 to 290: 290 columns, none of them white
  AlignSaveRequest request{(dir_ / "out").wstring(), L"_align", kAlignAskExisting, {}};
  request.format.format_id = 90;
  request.format.quality = 90;
  // The result counts the photos saved. The check is fatal because everything below reads the two
  // files.
  ASSERT_EQ(SaveAlignedImages(set_, request, nullptr, nullptr), 2);
  const fs::path first = dir_ / "out" / "a_align.jpg", second = dir_ / "out" / "b_align.jpg";
  EXPECT_EQ(Output({"identify", "-format", "%m %w %h", first.string()}), "JPEG 290 200");
  EXPECT_EQ(Output({"identify", "-format", "%m %w %h", second.string()}), "JPEG 290 200");
  // exiftool ends its value with a newline, whereas identify prints just what its format string
  // asks for.
  EXPECT_EQ(Output({"exiftool", "-s3", "-Artist", second.string()}), "Kelvo test\n");
  // The moved photo now agrees with the reference over the crop.
  const auto diff = kelvo::test::RunProgram("/usr/bin/env", {"compare", "-metric", "PSNR", first.string(),
                                                            second.string(), "null:"});
  // compare writes its metric to the error stream and exits with 1 when the pictures differ at
  // all, so its exit code is not checked and Output would not serve here.
  EXPECT_GT(std::stod(diff.err), 25) << diff.err;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "out"), fs::directory_iterator()), 2)
      << "no temporary file stays";
}

TEST_F(AlignSaving, ExistingTargetsAreSkippedOrOverwritten) {
  // With an empty suffix and the photos' own folder, each target path is the path of its source.
  AlignSaveRequest request{dir_.wstring(), L"", kAlignSkipExisting, {}};
  request.format.format_id = 90;
  const auto stamp = fs::last_write_time(reference_);
  EXPECT_EQ(SaveAlignedImages(set_, request, nullptr, nullptr), 0) << "the sources themselves are the targets";
  EXPECT_EQ(fs::last_write_time(reference_), stamp);
  request.existingMode = kAlignOverwriteExisting;
  EXPECT_EQ(SaveAlignedImages(set_, request, nullptr, nullptr), 2);
  EXPECT_EQ(Output({"identify", "-format", "%w", moved_.string()}), "300");
  // Directories cannot be created under /proc even by root, so saving fails whatever rights the
  // test runs with. The failure shows as a count of 0.
  request.folder = L"/proc/no/such/folder";
  EXPECT_EQ(SaveAlignedImages(set_, request, nullptr, nullptr), 0);
}

TEST(AlignImageWizardDepth, ADeepSetIsSavedAsSixteenBitTiff) {
  const fs::path dir = kelvo::test::MakeTempDir("align_deep");
  const fs::path deep = dir / "deep.tif";
  RunTool({"convert", "-size", "120x80", "gradient:red-blue", "-depth", "16", deep.string()});
  CWizardImageSet set;
  // The same file is added twice on purpose: the set keeps two records, and both lead to the
  // target deep_align.tif.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(set.LoadImage(set.AddImage(deep.wstring().c_str(), 0), 0));
  AlignSaveRequest request{(dir / "out").wstring(), L"_align", kAlignAskExisting, ProposedAlignFormat(set)};
  ASSERT_EQ(request.format.format_id, 30u);
  EXPECT_EQ(SaveAlignedImages(set, request, nullptr, nullptr), 1) << "both photos have one name";
  // A depth of 16 read back shows that the samples were not reduced to 8 bits on the way through
  // alignment and saving.
  EXPECT_EQ(Output({"identify", "-format", "%m %z", (dir / "out" / "deep_align.tif").string()}), "TIFF 16");
}

}  // namespace
