// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' stand-in for the filter host program. What it does follows the plug-in file's name:
//   invert*   inverts every value of the image, posting progress 1 of 2 and 2 of 2 first;
//   cancel*   ends with exit code 1;
//   fail*     writes the inverted image but ends with exit code 7;
//   garbage*  writes a result one byte too long and ends with 0.
// Beside the plug-in file it leaves "<plug-in>.seen": its arguments one a line, then "cwd:" with
// its folder, "fds:" with the descriptors it was started with and "modes:" with the access modes
// of its folder and of the image, result and mask files in octal; and "<plug-in>.mask", a copy
// of the mask file.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "kba/runtime.h"
#include "klu/editor/filter_host.h"
#include "klu/wizards/plugin_exchange_bitmap.h"
#include "platform/ui/ipc.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

std::string OpenDescriptors() {
  std::string list;
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) return list;
  const int own = dirfd(folder);
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own) continue;
    list += std::string(list.empty() ? "" : ",") + entry->d_name;
  }
  closedir(folder);
  return list;
}

std::string Mode(const std::string& path) {
  struct stat facts {};
  if (stat(path.c_str(), &facts) != 0) return "-";
  char text[8];
  std::snprintf(text, sizeof(text), "%o", facts.st_mode & 07777);
  return text;
}

void Invert(HIMAGE image) {
  uint8_t* bits = KIMGetBits(image);
  const size_t bytes = static_cast<size_t>(KIMGetScanBytes(image)) * KIMHeight(image);
  for (size_t i = 0; i < bytes; ++i) bits[i] = static_cast<uint8_t>(255 - bits[i]);
}

void PostProgress(const std::string& progressHwnd) {
  kp::ui::ipc::DeclareMessage(WM_KLU_PLUGIN_PROGRESS, 0);
  const std::string title = std::to_string(getppid()) + ":" + progressHwnd;
  const HWND window = FindWindowW(kFilterHostProgressClass, std::wstring(title.begin(), title.end()).c_str());
  PostMessageW(window, WM_KLU_PLUGIN_PROGRESS, 1, 2);
  PostMessageW(window, WM_KLU_PLUGIN_PROGRESS, 2, 2);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string descriptors = OpenDescriptors();
  std::map<std::string, std::string> values;
  for (int i = 1; i < argc; ++i) {
    const char* colon = std::strchr(argv[i], ':');
    if (colon) values[std::string(argv[i], static_cast<size_t>(colon - argv[i]))] = colon + 1;
  }
  const std::string plugin = values["pluginPath"];
  {
    std::ofstream seen(plugin + ".seen");
    for (int i = 1; i < argc; ++i) seen << argv[i] << "\n";
    seen << "cwd:" << std::filesystem::current_path().string() << "\nfds:" << descriptors << "\n";
    seen << "modes:" << Mode(".") << "," << Mode(values["srcPath"]) << "," << Mode(values["destPath"]) << ","
         << Mode(values["maskPath"]) << "\n";
  }
  std::error_code ignored;
  std::filesystem::copy_file(values["maskPath"], plugin + ".mask", ignored);
  const std::string name = std::filesystem::path(plugin).filename().string();
  if (name.starts_with("cancel")) return 1;

  KbaInit();
  const HIMAGE image = PluginExchangeBitmap::LoadImage(kp::Utf8ToWide(values["srcPath"]).c_str());
  if (!image) return 4;
  Invert(image);
  if (name.starts_with("invert")) PostProgress(values["progressHwnd"]);
  bool written = PluginExchangeBitmap::SaveImage(kp::Utf8ToWide(values["destPath"]).c_str(), image);
  if (name.starts_with("garbage")) {
    const int target = open(values["destPath"].c_str(), O_WRONLY | O_APPEND);
    written = written && write(target, "x", 1) == 1;
    close(target);
  }
  KIMDeleteImage(image);
  KbaDone();
  if (!written) return 5;
  return name.starts_with("fail") ? 7 : 0;
}
