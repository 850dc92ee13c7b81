// SPDX-License-Identifier: GPL-3.0-or-later
// The disc launcher's program: the viewer started with the arguments, exit code 0; when no
// viewer starts, one error box saying the file was not found, exit code 1 (on standard error
// instead when there is no display to show it on).
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "helpers/start/launcher.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/win/text.h"

namespace {

constexpr wchar_t kCaption[] = L"KCDViewer.exe";

// The system's words for a missing file, in the user's language, whatever made the start fail.
void TellNotFound() {
  const char* text = std::strerror(ENOENT);
  try {
    const kp::ui::qt_host::Scope desktop;
    MessageBoxW(nullptr, kp::Utf8ToWide(text).c_str(), kCaption, MB_OK | MB_ICONERROR);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "KCDViewer.exe: %s (%s)\n", text, error.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  std::error_code error;
  const auto places = start::ViewerPlaces(start::OwnFolder(), std::filesystem::current_path(error));
  if (start::StartViewer(places, std::vector<std::string>(argv + 1, argv + argc))) return 0;
  TellNotFound();
  return 1;
}
