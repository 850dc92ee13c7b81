// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up list file: list files written by Python as the main application writes them
// (UTF-16LE entries each ended by a zero character, one more zero at the end), read into the
// project's first slideshow through the command line in every spelling of the switch, and
// deleted only when they are list files of the main application, after a whole read.
#include "kmo/app/cmd_params.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kmo/engine/project_record.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

fs::path TemporaryFolder() { return fs::path(std::getenv("TMPDIR")); }

// Writes the bytes that the Python expression (over `paths`, a list of str) gives.
void WriteWithPython(const fs::path& file, const std::vector<std::string>& paths, const std::string& expression) {
  std::string list = "[";
  for (const std::string& path : paths) list += "'" + path + "',";
  list += "]";
  const std::string script = "import sys\npaths = " + list + "\nopen(sys.argv[1], 'wb').write(" + expression + ")\n";
  const auto result = kelvo::test::RunProgram("/usr/bin/python3", {"-c", script, file.string()});
  ASSERT_EQ(result.exit_code, 0) << result.err;
}

// The main application's form of a list.
constexpr char kListForm[] = "''.join(p + '\\0' for p in paths).encode('utf-16-le') + b'\\0\\0'";

std::vector<std::wstring> Pictures(const SKmoProject& project) {
  std::vector<std::wstring> paths;
  for (const SKmoImageFile& image : project.slideshows[0].images) paths.push_back(image.cImageFileName);
  return paths;
}

std::vector<std::wstring> Wide(const std::vector<std::string>& paths) {
  std::vector<std::wstring> wide;
  for (const std::string& path : paths) wide.push_back(kp::Utf8ToWide(path));
  return wide;
}

std::vector<std::wstring> RunCommandLine(const std::vector<std::wstring>& arguments) {
  SKmoProject project;
  CCmdParams params(&project);
  ParseCommandLine(params, arguments);
  return Pictures(project);
}

std::wstring Argument(const std::string& prefix, const fs::path& file) { return kp::Utf8ToWide(prefix + file.string()); }

TEST(FileList, ListsOfEveryShapeGiveTheirEntriesUpToTheFirstEmptyOne) {
  const std::vector<std::string> three = {"/photos/a.jpg", "/photos/with space/b.jpg", "/photos/\u00e9t\u00e9 \U0001F600.jpg"};
  const struct {
    const char* name;
    std::string expression;
    std::vector<std::string> expected;
  } cases[] = {
      {"three entries and the end mark", kListForm, three},
      {"no end mark", "''.join(p + '\\0' for p in paths).encode('utf-16-le')", three},
      {"no zero after the last entry", "'\\0'.join(paths).encode('utf-16-le')", three},
      {"an odd last byte", std::string(kListForm) + " + b'x'", three},
      {"zero bytes", "b''", {}},
      {"the end mark alone", "b'\\0\\0'", {}},
      {"an empty first entry", "b'\\0\\0' + " + std::string(kListForm), {}},
      {"entries after an empty one", "('a\\0\\0' + ''.join(p + '\\0' for p in paths)).encode('utf-16-le')", {"a"}},
      {"images in memory left out", "('HIMAGE:1234\\0' + paths[0] + '\\0himage:99\\0\\0').encode('utf-16-le')",
       {three[0]}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = TemporaryFolder() / "KmoFLshape.tmp";
    ASSERT_NO_FATAL_FAILURE(WriteWithPython(file, three, c.expression));
    EXPECT_EQ(ParseFileList(kelvo::test::ReadFileBytes(file)), Wide(c.expected));
    EXPECT_EQ(RunCommandLine({Argument("-filelist:", file)}), Wide(c.expected));
    EXPECT_FALSE(fs::exists(file)) << "a list file of the main application is deleted after it is read";
  }
}

TEST(FileList, TheSwitchIsRecognisedInEverySpellingAndListsFollowInTurn) {
  const fs::path first = TemporaryFolder() / "KmoFL1.tmp";
  const fs::path second = TemporaryFolder() / "KmoFL2.tmp";
  const struct {
    const char* prefix;
    bool recognised;
  } spellings[] = {{"-filelist:", true}, {"/filelist:", true}, {"FILELIST:", true}, {"-FileList:", true},
                   {"filelist:", true},  {"-filelis", false}, {"-file:", false}};
  for (const auto& spelling : spellings) {
    SCOPED_TRACE(spelling.prefix);
    ASSERT_NO_FATAL_FAILURE(WriteWithPython(first, {"/a.jpg", "/b.jpg"}, kListForm));
    const std::string argument = spelling.prefix + first.string();
    const std::vector<std::wstring> expected = spelling.recognised ? Wide({"/a.jpg", "/b.jpg"}) : std::vector<std::wstring>{};
    EXPECT_EQ(RunCommandLine({L"picture.jpg", kp::Utf8ToWide(argument)}), expected);
    EXPECT_EQ(fs::exists(first), !spelling.recognised);
  }
  ASSERT_NO_FATAL_FAILURE(WriteWithPython(first, {"/a.jpg"}, kListForm));
  ASSERT_NO_FATAL_FAILURE(WriteWithPython(second, {"/b.jpg", "/c.jpg"}, kListForm));
  EXPECT_EQ(RunCommandLine({Argument("-filelist:", first), Argument("/FILELIST:", second)}),
            Wide({"/a.jpg", "/b.jpg", "/c.jpg"}));
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));
  EXPECT_TRUE(RunCommandLine({L"-filelist:"}).empty());
  EXPECT_TRUE(RunCommandLine({Argument("-filelist:", TemporaryFolder() / "KmoFLmissing.tmp")}).empty());
}

// Only a list file of the main application is deleted: any other file named after the switch
// is read and kept, and a file that could not be read whole is kept as well.
TEST(FileList, OnlyTheMainApplicationsListFilesAreDeleted) {
  const fs::path other = kelvo::test::MakeTempDir("elsewhere");
  const fs::path temporary = TemporaryFolder();
  const fs::path target = other / "precious.doc";
  const struct {
    const char* name;
    fs::path file;
    bool deleted;
  } cases[] = {
      {"a list file in the temporary folder", temporary / "KmoFLabc.tmp", true},
      {"another name in the temporary folder", temporary / "notes.txt", false},
      {"a list name in another folder", other / "KmoFLabc.tmp", false},
      {"a list name in a folder below the temporary one", temporary / "below" / "KmoFLabc.tmp", false},
      {"a link with a list name", temporary / "KmoFLlink.tmp", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(c.file.parent_path());
    if (c.file.filename() == "KmoFLlink.tmp") {
      ASSERT_NO_FATAL_FAILURE(WriteWithPython(target, {"/a.jpg"}, kListForm));
      fs::create_symlink(target, c.file);
    } else {
      ASSERT_NO_FATAL_FAILURE(WriteWithPython(c.file, {"/a.jpg"}, kListForm));
    }
    EXPECT_EQ(IsMainApplicationFileList(c.file.string()), c.deleted);
    EXPECT_EQ(RunCommandLine({Argument("-filelist:", c.file)}), Wide({"/a.jpg"}));
    EXPECT_EQ(!fs::exists(fs::symlink_status(c.file)), c.deleted);
  }
  EXPECT_TRUE(fs::exists(target));
  // A folder or a pipe with a list name is no list: nothing is added, the pipe is not waited
  // on, and both stay.
  const fs::path folder = temporary / "KmoFLfolder";
  fs::create_directories(folder);
  const fs::path pipe = temporary / "KmoFLpipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const fs::path& file : {folder, pipe}) {
    SCOPED_TRACE(file.string());
    EXPECT_TRUE(RunCommandLine({Argument("-filelist:", file)}).empty());
    EXPECT_TRUE(fs::exists(file));
  }
}

}  // namespace
