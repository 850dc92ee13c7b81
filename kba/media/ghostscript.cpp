// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/ghostscript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "kba/kim_codecs.h"
#include "kba/kim_loading.h"
#include "platform/win/quiet_spawn.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

// Removes the output file however the run ends.
class OutputFile {
 public:
  explicit OutputFile(std::string path) : path_(std::move(path)) {}
  ~OutputFile() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// A new empty file with a name of its own in the private runtime folder.
std::optional<std::string> NewOutputFile() {
  const std::optional<std::string> folder = kp::PrivateRuntimeFolder();
  if (!folder) return std::nullopt;
  std::string path = *folder + "/kvlXXXXXX.png";
  const int fd = mkstemps(path.data(), 4);
  if (fd < 0) return std::nullopt;
  close(fd);
  return path;
}

// The output name as Ghostscript reads it: "%" starts a page-number field, "%%" is a "%".
std::string PageTemplate(const std::string& path) {
  std::string escaped;
  for (char c : path) {
    escaped += c;
    if (c == '%') escaped += '%';
  }
  return escaped;
}

bool IsExecutable(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> KdaFindGhostscript() {
  const char* search = std::getenv("PATH");
  if (!search) return std::nullopt;
  const std::string folders = search;
  for (size_t start = 0; start <= folders.size();) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    const std::string folder = folders.substr(start, end - start);
    if (!folder.empty() && folder[0] == '/' && IsExecutable(folder + "/gs")) return folder + "/gs";
    start = end + 1;
  }
  return std::nullopt;
}

HIMAGE KdaRenderWithGhostscript(const std::string& program, const std::string& file, int limitMs) {
  const std::optional<std::string> made = NewOutputFile();
  if (!made) return 0;
  const OutputFile output(*made);
  const std::optional<pid_t> pid =
      kp::SpawnQuiet({program, "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-dEPSCrop", "-sDEVICE=png16m", "-dLastPage=1",
                      "-sOutputFile=" + PageTemplate(output.Path()), "-f", file});
  if (!pid) return 0;
  const std::optional<int> status = kp::WaitOrKill(*pid, limitMs);
  if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return 0;
  return KimLoadImageFromFileW(kp::Utf8ToWide(output.Path()).c_str(), 0, 0,
                               KIMLOAD_PIXELS | KIMLOAD_SIZE | KIMLOAD_FORMAT_INFO, nullptr, nullptr, nullptr);
}
