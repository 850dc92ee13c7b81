// SPDX-License-Identifier: GPL-3.0-or-later
// The web gallery wizard on a real desktop over a folder of three photos made by ImageMagick.
// Through the X server (xdotool) Next takes the ticked photos to the template page
// (photographed) and Next loads the suite's own template and shows the output page
// (photographed); a click on its save button opens the folder picker at the folder stored
// last, a click on OK picks it and the gallery is made there. xmllint parses every page written
// and headless Chromium renders the index into a picture of its own. Exits 0 only when every
// check passes.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/folder_api.h"
#include "kba/folder_items.h"
#include "kba/registry.h"
#include "klu/publish/publish_wizards.h"
#include "klu/tests/scripted_modal.h"
#include "klu/tests/window_program.h"
#include "platform/com/unknown.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
constexpr UINT kNextButton = 0x3024;

bool Exec(const std::vector<std::string>& command) {
  std::string ignored;
  return OutputOf(command, ignored);
}

bool Click(POINT p) {
  return Exec({"xdotool", "mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"});
}

std::string Sibling(const std::string& shot, const std::string& name) {
  return (fs::path(shot).parent_path() / name).string();
}

class WizardWindow : public ScriptedModal<CHtmlPublishWizard> {
 public:
  WizardWindow(std::string screenshot, tagKdaContext* context, IUnknown* folder)
      : ScriptedModal(screenshot, IDCANCEL, nullptr, 0, kHtmlPublishKey, 3, context, folder, 0, 0),
        shot_(std::move(screenshot)) {}
  std::vector<std::string> photoFailures;

 private:
  POINT NextButton() { return CentreOf(::GetDlgItem(m_hWnd, kNextButton)); }
  bool On(CPropertyPage* page) { return GetActivePage() == page; }
  // The folder picker: the active window when it is none of the wizard's.
  HWND Picker() {
    const HWND active = ::GetActiveWindow();
    return active != nullptr && active != m_hWnd && ::IsWindowVisible(active) ? active : nullptr;
  }

  // The script's end closes the wizard: a picker still open is closed first, so that its loop
  // ends and the wizard's own can.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == IDCANCEL) {
      if (const HWND picker = Picker()) ::EndDialog(picker, IDCANCEL);
    }
    return ScriptedModal::OnCommand(wParam, lParam);
  }

  std::vector<ScriptStep> Steps() override {
    return {
        {"the image page lists the three photos ticked", [] {},
         [this] { return On(&m_imagePage) && m_imagePage.GetCheckedCount() == 3; }},
        {"Next takes them to the template page with the suite's template selected",
         [this] { Click(NextButton()); },
         [this] {
           return On(&m_templatePage) && m_chosenPaths.size() == 3 && m_templatePage.GetSelectedTemplate() != nullptr &&
                  ::IsWindowEnabled(::GetDlgItem(m_hWnd, kNextButton));
         }},
        {"the template page photographed",
         [this] { PhotographScreen(Sibling(shot_, "gallery_wizard_template.png"), 16, photoFailures); },
         [] { return true; }},
        {"Next loads the template and shows the output page", [this] { Click(NextButton()); },
         [this] { return On(&m_finishPage) && !m_templatePath.empty(); }},
        PhotographStep(),
        {"the save button opens the folder picker",
         [this] { Click(CentreOf(::GetDlgItem(m_finishPage.m_hWnd, CHtmlPublishFinish::kSaveId))); },
         [this] { return Picker() != nullptr; }},
        {"a click on OK picks the stored folder and the gallery is made there",
         [this] {
           if (const HWND picker = Picker()) Click(CentreOf(::GetDlgItem(picker, IDOK)));
         },
         [this] { return !m_finishPage.MainPage().empty() && Picker() == nullptr; }},
    };
  }

  std::string shot_;
};

// Every page written is well-formed for xmllint, without a complaint.
void CheckPages(const fs::path& folder, std::vector<std::string>& failures) {
  int pages = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().extension() != ".html") continue;
    ++pages;
    std::string complaints;
    if (!OutputOf({"sh", "-c", "xmllint --noout '" + entry.path().string() + "' 2>&1"}, complaints) ||
        !complaints.empty()) {
      failures.push_back("xmllint: " + entry.path().string() + ": " + complaints);
    }
  }
  if (pages != 4) failures.push_back("the gallery holds " + std::to_string(pages) + " pages, not an index and three");
}

// Headless Chromium renders the index; the picture must show more than a blank page.
void RenderIndex(const fs::path& index, const std::string& png, std::vector<std::string>& failures) {
  fs::remove(png);
  std::vector<std::string> command{"chromium", "--headless", "--disable-gpu", "--window-size=900,700",
                                   "--screenshot=" + png, "file://" + index.string()};
  if (geteuid() == 0) command.insert(command.begin() + 1, "--no-sandbox");
  std::string ignored;
  OutputOf(command, ignored);
  std::string colours;
  int count = 0;
  if (!OutputOf({"identify", "-format", "%k", png}, colours) || std::sscanf(colours.c_str(), "%d", &count) != 1 ||
      count < 64) {
    failures.push_back("Chromium's picture of the index shows no photos: " + colours);
  }
}

int RunWizard(const std::string& screenshot) {
  std::vector<std::string> failures;
  const window_program::ScratchFolder scratch("kelvo_gallery_wizard_window");
  const fs::path photos = scratch.path() / "photos", saved = scratch.path() / "saved";
  fs::create_directories(photos);
  fs::create_directories(saved);
  for (int i = 0; i < 3; ++i) {
    window_program::ConvertPicture(window_program::PlasmaPhoto("320x240", 11 + i),
                                   photos / ("photo" + std::to_string(i + 1) + ".jpg"));
  }
  {
    const window_program::Session session(
        {.registryRoot = "Software\\KelvoGalleryWizardWindow", .media = true, .scheme = 0, .language = true});
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaSaveRegStringW(kHtmlPublishKey, L"cLastPath", kp::Utf8ToWide(saved.string()).c_str(), 0);
    IUnknown* handle = KdaFolderOpenFromPathW(session.media(), kp::Utf8ToWide(photos.string()).c_str());
    if (handle != nullptr) {
      KdaFolderForceRescan(handle);
      kp::ComPtr<IKdaFolder> folder;
      handle->QueryInterface(IID_IKdaFolder, folder.PutVoid());
      if (folder) folder->CheckForEvents();
    }
    {
      WizardWindow window(screenshot, session.media(), handle);
      window.DoModal();
      failures = window.failures;
      failures.insert(failures.end(), window.photoFailures.begin(), window.photoFailures.end());
    }
    if (handle != nullptr) KdaFolderClose(handle);
    KbaDeleteRegKeyW(nullptr, nullptr);
  }
  if (!fs::exists(saved / "index.html")) {
    failures.push_back("no index.html in the chosen folder");
  } else {
    CheckPages(saved, failures);
    RenderIndex(saved / "index.html", Sibling(screenshot, "gallery_wizard_index.png"), failures);
  }
  return window_program::ReportFailures("gallery_wizard_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "gallery_wizard_window", RunWizard); }
