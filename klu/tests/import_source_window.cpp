// SPDX-License-Identifier: GPL-3.0-or-later
// The import's source choice on a real desktop, opened as for an import whose remembered
// folder is gone: the history's folder and camera name part between the two lists, and the
// gone folder cannot be confirmed (photographed). A click on the search button through the X
// server, with the folder text emptied by keys, finds the photo folder of the last connected
// card; a click on OK writes it to the top of the import's source list, folders before cameras.
// Exits 0 only when every check passes.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kba/registry.h"
#include "klu/acquire/import/disk_device_config.h"
#include "klu/acquire/import/disk_device_engine.h"
#include "klu/tests/run_quietly.h"
#include "klu/tests/scripted_modal.h"
#include "klu/tests/window_program.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/styles.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr unsigned kKeyEnd = 0xff57, kKeyBackSpace = 0xff08, kKeyShift = 0xffe1, kKeyHome = 0xff50;

std::vector<std::wstring> Entries(CComboBox& combo) {
  std::vector<std::wstring> entries;
  for (int i = 0; i < combo.GetCount(); ++i) {
    CString text;
    combo.GetLBText(i, text);
    entries.push_back(text.GetString());
  }
  return entries;
}

class SourceWindow : public ScriptedModal<CDiskDeviceConfig> {
 public:
  SourceWindow(std::string screenshot, CDiskDeviceEngine* engine, CComboBox* sources, fs::path gone, fs::path found)
      : ScriptedModal(std::move(screenshot), IDCANCEL, nullptr, engine, sources),
        gone_(std::move(gone)),
        found_(std::move(found)) {}
  bool confirmed = false;

 private:
  HWND Item(int id) { return ::GetDlgItem(m_hWnd, id); }
  std::wstring FolderText() {
    wchar_t text[MAX_PATH] = {};
    ::GetDlgItemTextW(m_hWnd, kFolderId, text, MAX_PATH);
    return text;
  }

  std::vector<ScriptStep> Steps() override {
    return {
        {"the dialog is active; the gone folder is shown and cannot be confirmed; the search is offered", [] {},
         [this] {
           return ::GetActiveWindow() == m_hWnd && FolderText() == gone_.wstring() && !::IsWindowEnabled(Item(IDOK)) &&
                  ::IsWindowEnabled(Item(kSearchId));
         }},
        PhotographStep(),
        {"keys empty the folder text",
         [this] {
           qt::FakeClick(CentreOf(Item(kFolderId)));
           qt::FakeKey(kKeyEnd);
           qt::FakeKey(kKeyHome, kKeyShift);
           qt::FakeKey(kKeyBackSpace);
         },
         [this] { return FolderText().empty(); }},
        {"a click on the search finds the card's photo folder", [this] { qt::FakeClick(CentreOf(Item(kSearchId))); },
         [this] { return fs::path(FolderText()) == found_ && ::IsWindowEnabled(Item(IDOK)); }},
        {"a click on OK confirms it", [this] { qt::FakeClick(CentreOf(Item(IDOK))); },
         [this] { return confirmed || !::IsWindow(m_hWnd); }},
    };
  }

  void OnOK() override {
    confirmed = true;
    ScriptedModal::OnOK();
  }

  fs::path gone_, found_;
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_import_source_window");
  const fs::path card = scratch.path() / "card", gone = scratch.path() / "gone";
  const fs::path photos = card / "DCIM" / "100KELVO";
  std::vector<std::string> failures;
  try {
    fs::create_directories(photos);
    fs::create_directories(card / "MISC");
    window_program::MakePhotoSeries(photos, 1, 40, 3);
  } catch (const std::exception& error) {
    failures.push_back(error.what());
  }
  if (!failures.empty()) return window_program::ReportFailures("klu_import_source_window", failures);
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoImportSourceWindow", .media = true, .scheme = 0, .language = true});
  KbaDeleteRegKeyW(nullptr, nullptr);
  // The import dialog's source list, as its history left it.
  const HWND holder = ::CreateWindowExW(0, L"ComboBox", L"", WS_POPUP | CBS_DROPDOWN, 0, 0, 200, 100, nullptr,
                                        nullptr, nullptr, nullptr);
  CComboBox sources;
  sources.Attach(holder);
  sources.AddString(gone.wstring().c_str());
  sources.AddString(L"Studio Camera");
  NoteArrivedVolume(card.wstring().c_str());
  CDiskDeviceEngine engine;
  engine.SetSource(gone.wstring().c_str());
  {
    SourceWindow window(screenshot, &engine, &sources, gone, photos);
    const INT_PTR result = window.DoModal();
    failures.insert(failures.end(), window.failures.begin(), window.failures.end());
    const std::vector<std::wstring> expected{photos.wstring(), gone.wstring(), L"Studio Camera"};
    if (result != IDOK || Entries(sources) != expected || sources.GetCurSel() != 0)
      failures.push_back("the import's sources are not the found folder, the gone folder and the camera");
  }
  NoteArrivedVolume(nullptr);
  sources.Detach();
  ::DestroyWindow(holder);
  KbaDeleteRegKeyW(nullptr, nullptr);
  return window_program::ReportFailures("klu_import_source_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_import_source_window", Run); }
