// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion to DNG: the outside converter is a stand-in script that records its arguments and
// then behaves as each case asks (writes the target, fails, writes nothing, hangs); the
// library's writer converts a real RAW file, checked by the reference tools.
#include "klu/browser/dng/dng_conversion.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kba/runtime.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::RunProgram;

// Runs the conversion with a shell script in the converter's place, inside a temporary folder
// requested before each fixture test. Converter writes the script, which records its arguments in
// "argv", and Source makes small dummy inputs, so a test can check the outcome, the exact
// arguments and whether the script ran at all. The last test goes through the library's writer
// instead and inspects its output with outside tools.
class DngConversionTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    dir_ = kelvo::test::MakeTempDir("dng");
  }
  void TearDown() override { KbaDone(); }

  // The stand-in converter: writes its arguments one a line into "argv", then runs `action`
  // ($4 is the output folder and $6 the output name).
  fs::path Converter(const std::string& action) {
    const fs::path script = dir_ / "converter.sh";
    // The stream is a temporary, so the script is written out and closed at the end of this
    // statement, before it is made executable and started.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (dir_ / "argv").string() << "'\n"
                          << action << "\n";
    fs::permissions(script, fs::perms::owner_all);
    return script;
  }
  fs::path Source(const std::string& name) {
    const fs::path source = dir_ / name;
    std::ofstream(source) << "raw";
    return source;
  }

  fs::path dir_;
};

TEST(DngTargetPathTest, ReplacesTheExtensionOfTheNameOnly) {
  const struct {
    // The second case has its only dot in the folder name, and the third shows that just the last
    // extension is replaced.
    std::wstring source, target;
  } cases[] = {{L"/p/IMG_1.CR2", L"/p/IMG_1.dng"}, {L"/p.d/raw", L"/p.d/raw.dng"}, {L"/p/a.b.nef", L"/p/a.b.dng"}};
  for (const auto& c : cases) EXPECT_EQ(DngTargetPath(c.source), c.target);
}

TEST_F(DngConversionTest, RawFilesAlwaysOtherKnownFormatsOnlyWithTheOption) {
  // None of these files is created, so the answers rest on the names alone. The DNG changes its
  // answer with the option because it is a known format, though not one to convert by default.
  const struct {
    std::wstring name;
    bool plain, withOption;
  } cases[] = {{L"a.CR2", true, true}, {L"a.nef", true, true}, {L"a.dng", false, true},
               {L"a.jpg", false, true}, {L"a.txt", false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsDngConversionCandidate(c.name, false), c.plain) << c.name;
    EXPECT_EQ(IsDngConversionCandidate(c.name, true), c.withOption) << c.name;
  }
}

TEST_F(DngConversionTest, ConverterOutcomesAreCheckedByStatusAndTarget) {
  const struct {
    const char* label;
    std::string action;
    DngConversion expected;
  } cases[] = {
      {"writes the target", ": > \"$4$6\"", DngConversion::kConverted},
      {"fails after writing", ": > \"$4$6\"; exit 3", DngConversion::kFailed},
      {"writes nothing", "exit 0", DngConversion::kFailed},
      {"hangs", "exec sleep 30", DngConversion::kFailed},
  };
  // A name with blanks and quotes stays one argument.
  const fs::path source = Source("my \"raw\" file.CR2");
  const fs::path target = dir_ / "my \"raw\" file.dng";
  for (const auto& c : cases) {
    // A target left by an earlier case would satisfy the existence check, and "writes nothing"
    // would then pass for a conversion.
    fs::remove(target);
    const fs::path converter = Converter(c.action);
    const auto start = std::chrono::steady_clock::now();
    // The short time-out matters only for the hanging case, which is stopped after about 350 ms of
    // polling.
    EXPECT_EQ(RunDngConverter(converter.wstring().c_str(), source.wstring().c_str(), target.wstring().c_str(),
                              {.demosaic = true, .timeoutMs = 300}),
              c.expected)
        << c.label;
    // The bound lies well above the time-out and below the script's 30-second sleep, so it fails
    // if the converter is left to finish by itself.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.label;
    // "$@" leaves out the program's own path, so the record starts at -c. The arguments must be
    // the same in every case, whatever the script does afterwards.
    EXPECT_EQ(kelvo::test::ReadFileBytes(dir_ / "argv"),
              "-c\n-p1\n-d\n" + dir_.string() + "/\n-o\nmy \"raw\" file.dng\n-l\n" + source.string() + "\n")
        << c.label;
  }
}

TEST_F(DngConversionTest, WithoutDemosaicTheOutputNameComesLast) {
  const fs::path source = Source("IMG_1.CR2");
  const fs::path converter = Converter(": > \"$4$6\"");
  EXPECT_EQ(RunDngConverter(converter.wstring().c_str(), source.wstring().c_str(),
                            DngTargetPath(source.wstring()).c_str(), {.demosaic = false}),
            DngConversion::kConverted);
  // The same list as with demosaicing but without -l, so the source directly follows the output
  // name.
  EXPECT_EQ(kelvo::test::ReadFileBytes(dir_ / "argv"), "-c\n-p1\n-d\n" + dir_.string() + "/\n-o\nIMG_1.dng\n" + source.string() + "\n");
}

TEST_F(DngConversionTest, ADngSourceOrAMissingArgumentStartsNothing) {
  const fs::path converter = Converter(": > \"$4$6\"");
  const std::wstring dng = Source("IMG_1.dng").wstring(), raw = Source("IMG_2.CR2").wstring();
  // The DNG source is recognised before any process is started, even though the converter and the
  // target are usable.
  EXPECT_EQ(RunDngConverter(converter.wstring().c_str(), dng.c_str(), (dng + L".dng").c_str(), {}),
            DngConversion::kNothingToDo);
  EXPECT_EQ(RunDngConverter(nullptr, raw.c_str(), DngTargetPath(raw).c_str(), {}), DngConversion::kFailed);
  EXPECT_EQ(RunDngConverter((dir_ / "missing.sh").wstring().c_str(), raw.c_str(), DngTargetPath(raw).c_str(), {}),
            DngConversion::kFailed);
  // The script writes "argv" before anything else, so a missing file proves that none of the three
  // calls ran it.
  EXPECT_FALSE(fs::exists(dir_ / "argv"));
}

TEST_F(DngConversionTest, CancelStopsTheConverterAndTheRun) {
  // With exec the sleep replaces the shell, so stopping the process ends the sleep itself and
  // leaves no child behind.
  const fs::path converter = Converter("exec sleep 30");
  const std::vector<std::wstring> sources = {Source("a.CR2").wstring(), Source("b.CR2").wstring()};
  int waits = 0, steps = 0;
  // Answers true twice and false the third time, so the converter is stopped at the third poll,
  // long before the default time-out.
  const DngConverterRun run{.keepWaiting = [&waits] { return ++waits < 3; }};
  // The list of failures is empty because a cancelled source does not count as failed.
  EXPECT_TRUE(ConvertFilesToDng(sources, converter.wstring(), run, [&steps] { return ++steps > 0; }).empty());
  // The step callback never refuses, so a count of 1 shows that the cancelled conversion kept the
  // second source from being tried.
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(waits, 3);
}

TEST_F(DngConversionTest, TheLibraryWriterConvertsRawFilesAndReportsFailures) {
  KELVO_NEED_CORPORA();
  const fs::path raw = dir_ / "chart.CR2";
  // The DNG sample is copied under a .CR2 name so that its target, chart.dng, is a different file
  // from the source.
  fs::copy_file(kelvo::test::CorporaDir() / "raw-samples" / "colorchart.dng", raw);
  const fs::path broken = Source("broken.nef");
  // The empty converter path selects the library's writer. The broken file comes first, to show
  // that a failure does not stop the run.
  const std::vector<std::wstring> failed =
      ConvertFilesToDng({broken.wstring(), raw.wstring()}, L"", {}, [] { return true; });
  EXPECT_EQ(failed, std::vector<std::wstring>{broken.wstring()});
  EXPECT_FALSE(fs::exists(dir_ / "broken.dng"));
  const fs::path dng = dir_ / "chart.dng";
  // With -s3 the tool prints bare values one a line, so the file type is the first line of the
  // output.
  const auto tags = RunProgram("/usr/bin/exiftool", {"-s3", "-FileType", "-DNGVersion", dng.string()});
  EXPECT_EQ(tags.out.substr(0, 4), "DNG\n") << tags.out << tags.err;
  const auto identified = RunProgram("/usr/bin/raw-identify", {dng.string()});
  EXPECT_EQ(identified.exit_code, 0) << identified.err;
  EXPECT_NE(identified.out.find("is a"), std::string::npos) << identified.out;
}

}  // namespace
