// SPDX-License-Identifier: GPL-3.0-or-later
// The disc burner's program: the language module, the project named by "filelist:" on the
// command line, held open for reading while the burn dialog runs; a project that cannot be
// burnt gives one error box and no dialog.
#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "helpers/kdisc/command_line.h"
#include "helpers/kdisc/kdisc_dialog.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_qt.h"

namespace {

constexpr wchar_t kStartFailedText[] = L"Chyba při spouštění Kdisc.exe";
constexpr wchar_t kStartFailedCaption[] = L"Vypalování CD/DVD";

void RunBurner(const std::string& projectPath) {
  HMODULE language = nullptr;
  LoadLanguageResourceDll("KLURes", &language);
  AfxSetResourceHandle(language);
  const int project = projectPath.empty() ? -1 : open(projectPath.c_str(), O_RDONLY | O_CLOEXEC);
  {
    CKdiscDlg dialog(project);
    if (dialog.StartFailed()) {
      MessageBoxW(nullptr, kStartFailedText, kStartFailedCaption, MB_OK | MB_ICONERROR);
    } else {
      dialog.DoModal();
    }
  }
  if (project >= 0) close(project);
  FreeLanguageResourceDll(language);
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  const std::string projectPath = ProjectPathFromArguments(std::vector<std::string>(argv + 1, argv + argc));
  try {
    const kp::ui::qt_host::Scope desktop;
    RunBurner(projectPath);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kdisc: %s\n", error.what());
    return 1;
  }
  return 0;
}
