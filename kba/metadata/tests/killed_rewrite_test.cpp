// SPDX-License-Identifier: GPL-3.0-or-later
// A rewrite of a JPEG file killed at each named step of the safe replacement leaves the old
// file or the new one whole, never a mixture.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kba/kim/crash_points.h"
#include "kba/kim/file_replacement.h"
#include "kba/metadata/tests/metadata_test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;
using kelvo::test::WriteFileBytes;

struct Edit {
  const char* operation;
  std::string argument;  // a file name in the case's folder, or a value
};

TEST(KilledRewrite, LeavesTheOldOrTheNewFileWhole) {
  KELVO_NEED_CORPORA();
  const std::string original = ReadFileBytes(kelvo::test::CorporaDir() / "exiftool-images" / "ExifTool.jpg");
  const Edit edits[] = {{"integrate-audio", "note.wav"}, {"restore-markers", "saved.jmb"}, {"remove-exif", ""},
                        {"set-orientation", "8"}};
  const struct {
    const char* step;
    bool new_content;
  } steps[] = {{kKimStepBackedUp, false}, {kKimStepWritten, false}, {kKimStepReplaced, true}};
  for (const Edit& edit : edits) {
    // The new content, from a run that is not killed.
    const fs::path folder = kelvo::test::MakeTempDir("killed");
    WriteFileBytes(folder / "note.wav", std::string("RIFF\x04\0\0\0WAVE", 12));
    WriteFileBytes(folder / "saved.jmb", std::string("\xFF\xFE\x00\x05hi!\xFF\xFF\xFF\xFF", 11));
    const auto run = [&](const fs::path& photo, std::map<std::string, std::string> environment) {
      std::vector<std::string> args = {edit.operation, photo.string()};
      if (!edit.argument.empty())
        args.push_back(edit.argument.find('.') == std::string::npos ? edit.argument : (folder / edit.argument).string());
      return RunProgram(kelvo::test::TestBinDir() / "kba_metadata_jpeg_editor", args, environment);
    };
    WriteFileBytes(folder / "whole.jpg", original);
    ASSERT_EQ(run(folder / "whole.jpg", {}).exit_code, 0) << edit.operation;
    const std::string rewritten = ReadFileBytes(folder / "whole.jpg");
    ASSERT_NE(rewritten, original) << edit.operation;
    for (const auto& step : steps) {
      SCOPED_TRACE(std::string(edit.operation) + " killed at " + step.step);
      const fs::path photo = folder / (std::string(step.step) + ".jpg");
      WriteFileBytes(photo, original);
      EXPECT_EQ(run(photo, {{kKimCrashAtVariable, step.step}}).exit_code, 128 + SIGKILL);
      EXPECT_EQ(ReadFileBytes(photo), step.new_content ? rewritten : original);
    }
  }
}

}  // namespace
