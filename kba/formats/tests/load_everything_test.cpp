// SPDX-License-Identifier: GPL-3.0-or-later
// Every file of the corpora, and a collection of damaged files (small valid files of each
// format that the tools here write, cut short and with bytes changed), loads through the
// bitmap core without a hang or a crash. The loads run in a child program that says which file
// it is at; a file whose load does not end within the limit, or that ends the program, fails
// the test by its name, and the program starts again after it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_loading.h"
#include "kba/formats/tests/reader_test_support.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

// A hang guard: no file of these takes a healthy reader anywhere near this long.
constexpr int kFileLimitMs = 5000;
// The loading program starts the library first, slower under the sanitizers.
constexpr int kStartLimitMs = 60000;

// The loading program, started on a list of files with its standard output read line by line.
class LoadingProgram {
 public:
  LoadingProgram(const std::vector<std::string>& files, const fs::path& errors) {
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string program = (kelvo::test::TestBinDir() / "kba_load_each_file").string();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& file : files) argv.push_back(const_cast<char*>(file.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    out_ = pipe_ends[0];
  }
  ~LoadingProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
    if (out_ >= 0) close(out_);
  }
  LoadingProgram(const LoadingProgram&) = delete;
  LoadingProgram& operator=(const LoadingProgram&) = delete;

  bool started() const { return pid_ > 0; }

  enum class Next { kLine, kSilent, kEnded };

  // The next line within `limit_ms`.
  Next ReadLine(int limit_ms, std::string& line) {
    for (;;) {
      const size_t end = pending_.find('\n');
      if (end != std::string::npos) {
        line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return Next::kLine;
      }
      pollfd ready{out_, POLLIN, 0};
      const int polled = poll(&ready, 1, limit_ms);
      if (polled == 0) return Next::kSilent;
      if (polled < 0) continue;
      char bytes[256];
      const ssize_t got = read(out_, bytes, sizeof bytes);
      if (got <= 0) return Next::kEnded;
      pending_.append(bytes, static_cast<size_t>(got));
    }
  }

  // The program's exit status as the test support reports it (128 + signal when killed).
  int Wait() {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string pending_;
};

// The start of what the program wrote to its standard error: a sanitizer's report begins there.
std::string Opening(const fs::path& file) {
  const std::string text = fs::exists(file) ? ReadFileBytes(file) : std::string();
  return text.substr(0, 3000);
}

// Runs the loading program over `files` from `first` on; answers the index to go on from,
// after a failure that names the file it was at, or files.size() when it got through.
size_t RunFrom(const std::vector<std::string>& files, size_t first, const fs::path& errors) {
  LoadingProgram program({files.begin() + static_cast<std::ptrdiff_t>(first), files.end()}, errors);
  if (!program.started()) {
    ADD_FAILURE() << "the loading program did not start";
    return files.size();
  }
  int64_t current = -1;
  for (;;) {
    std::string line;
    const LoadingProgram::Next next = program.ReadLine(current < 0 ? kStartLimitMs : kFileLimitMs, line);
    if (next == LoadingProgram::Next::kSilent) {
      if (current < 0) {
        ADD_FAILURE() << "the loading program went silent between files";
        return files.size();
      }
      ADD_FAILURE() << files[static_cast<size_t>(current)] << ": its load did not end within " << kFileLimitMs
                    << " ms";
      return static_cast<size_t>(current) + 1;
    }
    if (next == LoadingProgram::Next::kEnded) {
      const int status = program.Wait();
      if (current >= 0) {
        ADD_FAILURE() << files[static_cast<size_t>(current)] << ": its load ended the loading program (status "
                      << status << ")\n" << Opening(errors);
        return static_cast<size_t>(current) + 1;
      }
      EXPECT_EQ(status, 0) << Opening(errors);
      return files.size();
    }
    int index = 0;
    if (std::sscanf(line.c_str(), "begin %d", &index) == 1) current = static_cast<int64_t>(first) + index;
    if (std::sscanf(line.c_str(), "end %d", &index) == 1) current = -1;
  }
}

void ExpectEachLoadEnds(const std::vector<std::string>& files) {
  const fs::path errors = MakeTempDir("loading") / "errors.txt";
  for (size_t next = 0; next < files.size();) next = RunFrom(files, next, errors);
}

// A test's name from the file or folder it reads: letters and digits kept, the rest '_'.
std::string TestNameOf(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

// ---- The corpora --------------------------------------------------------------------------------

class CorpusFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(CorpusFiles, EachLoadEnds) {
  KELVO_NEED_CORPORA();
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(kelvo::test::CorporaDir() / GetParam())) {
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  ExpectEachLoadEnds(files);
}

INSTANTIATE_TEST_SUITE_P(Folders, CorpusFiles,
                         ::testing::Values("exiftool-images", "pngsuite", "icc-compact", "icc-profiles-free",
                                           "raw-samples"),
                         &TestNameOf);

// ---- Damaged files ------------------------------------------------------------------------------

struct DamageCase {
  const char* name;
  const char* file;     // its extension names the format
  const char* command;  // makes `file` from src.ppm
};

// The file cut at `size` bytes.
std::string Cut(const std::string& bytes, size_t size) { return bytes.substr(0, size); }

// The file with `count` bytes from `at` changed by `change`.
template <typename Change>
std::string Changed(std::string bytes, size_t at, size_t count, Change change) {
  for (size_t i = at; i < std::min(bytes.size(), at + count); ++i) bytes[i] = change(bytes[i]);
  return bytes;
}

// Damaged forms of a valid file: cut at its header, its middle and its last byte; single bytes
// flipped at scattered places; header words set to their largest value, as counts, sizes and
// offsets a reader must not trust; and a stretch of the body zeroed.
std::vector<std::string> DamagedForms(const std::string& bytes) {
  const size_t n = bytes.size();
  std::vector<std::string> forms;
  std::set<size_t> cuts{0, 1, 8, 18, 26, 64, n / 4, n / 2, 3 * n / 4, n - 1};
  for (const size_t size : cuts) {
    if (size < n) forms.push_back(Cut(bytes, size));
  }
  uint32_t seed = 12345;
  for (int i = 0; i < 8; ++i) {
    seed = seed * 1103515245 + 12345;
    const size_t at = i < 4 ? seed % std::min<size_t>(n, 128) : seed % n;
    forms.push_back(Changed(bytes, at, 1, [](char c) { return static_cast<char>(c ^ 0xA5); }));
  }
  for (const size_t at : {2, 4, 6, 8, 12, 16, 20, 24, 32, 48}) {
    forms.push_back(Changed(bytes, at, 4, [](char) { return '\xFF'; }));
  }
  forms.push_back(Changed(bytes, n / 3, 256, [](char) { return '\0'; }));
  return forms;
}

// Writes the damaged forms of `valid` into `folder`, with its extension, and loads them.
void ExpectDamagedFormsLoadEnd(const fs::path& valid, const fs::path& folder) {
  const std::vector<std::string> forms = DamagedForms(ReadFileBytes(valid));
  std::vector<std::string> files;
  for (size_t i = 0; i < forms.size(); ++i) {
    const fs::path file = folder / ("damaged" + std::to_string(i) + valid.extension().string());
    WriteFileBytes(file, forms[i]);
    files.push_back(file.string());
  }
  ExpectEachLoadEnds(files);
}

class DamagedFiles : public StartedLibrary, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFiles, EachLoadEnds) {
  const DamageCase& c = GetParam();
  const fs::path folder = MakeTempDir(c.name);
  RunShell(folder, "convert -size 41x29 -seed 7 plasma: -depth 8 src.ppm && " + std::string(c.command));
  // The collection is made from a file the suite reads.
  const fs::path valid = folder / c.file;
  KIMDeleteImage([&] {
    const HIMAGE image = KimLoadImageFromFileW(valid.wstring().c_str(), 0, 0, kDecodeFlags, nullptr, nullptr, nullptr);
    EXPECT_NE(image, 0u) << valid;
    return image;
  }());
  ExpectDamagedFormsLoadEnd(valid, folder);
}

const DamageCase kDamageCases[] = {
    {"jpeg", "a.jpg", "convert src.ppm -quality 90 a.jpg"},
    {"jpeg_progressive", "a.jpg", "convert src.ppm -interlace Plane a.jpg"},
    {"png", "a.png", "convert src.ppm a.png"},
    {"png_palette_interlaced", "a.png", "convert src.ppm -colors 50 -interlace PNG a.png"},
    {"gif_animated", "a.gif", "convert src.ppm \\( src.ppm -negate \\) -delay 10 a.gif"},
    {"tiff_lzw", "a.tif", "convert src.ppm -compress LZW a.tif"},
    {"tiff_pages_zip", "a.tif", "convert src.ppm src.ppm -compress Zip a.tif"},
    {"bmp", "a.bmp", "convert src.ppm a.bmp"},
    {"bmp_run_length", "a.bmp", "convert src.ppm -colors 100 -type palette -compress RLE bmp3:a.bmp"},
    {"ico", "a.ico", "convert src.ppm -resize 32x32 a.ico"},
    {"tga_run_length", "a.tga", "convert src.ppm -compress RLE a.tga"},
    {"pcx", "a.pcx", "convert src.ppm a.pcx"},
    {"psd_run_length", "a.psd", "convert src.ppm -compress RLE a.psd"},
    {"photo_cd", "a.pcd", "convert src.ppm a.pcd"},
    {"jpeg2000", "a.jp2", "convert src.ppm a.jp2"},
    {"ppm", "a.ppm", "cp src.ppm a.ppm"},
    {"pbm", "a.pbm", "convert src.ppm -monochrome a.pbm"},
    {"pam", "a.pam", "convert src.ppm a.pam"},
    {"wbmp", "a.wbmp", "convert src.ppm -monochrome a.wbmp"},
    {"macpaint", "a.mac", "ppmtopgm src.ppm | pgmtopbm | pbmtomacp > a.mac"},
    {"dicom", "a.dcm", "convert src.ppm b.jpg && img2dcm b.jpg a.dcm"},
    {"hd_photo", "a.wdp", "convert src.ppm -type TrueColor bmp3:b.bmp && JxrEncApp -i b.bmp -o a.wdp >/dev/null"},
};

INSTANTIATE_TEST_SUITE_P(Formats, DamagedFiles, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Formats that no tool here writes are damaged from the samples of the corpora.
class DamagedCorpusFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(DamagedCorpusFiles, EachLoadEnds) {
  KELVO_NEED_CORPORA();
  const fs::path sample = kelvo::test::CorporaDir() / "exiftool-images" / GetParam();
  ExpectDamagedFormsLoadEnd(sample, MakeTempDir(sample.stem().string()));
}

INSTANTIATE_TEST_SUITE_P(Samples, DamagedCorpusFiles,
                         ::testing::Values("DICOM.dcm", "WPG.wpg", "DNG.dng", "CanonRaw.cr2", "CanonRaw.crw",
                                           "FujiFilm.raf", "Minolta.mrw", "Nikon.nef", "Sigma.x3f",
                                           "Panasonic.rw2"),
                         &TestNameOf);

}  // namespace
