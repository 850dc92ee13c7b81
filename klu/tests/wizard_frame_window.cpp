// SPDX-License-Identifier: GPL-3.0-or-later
// The wizard frame on a real desktop: a resizable wizard with header band and progress bar,
// started on a folder of four photos that ImageMagick makes, shows the image-selection page
// with the photos' thumbnails all ticked. "Tick none" is clicked through the X server, which
// greys Next (photographed as "<name>-none.png"); a click on the second photo's box ticks it
// and Next comes back; the enlarged wizard keeps its page filling it and its buttons at the
// bottom right. Exits 0 only when every check passes.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kba/folder_api.h"
#include "kba/registry.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "klu/wizards/ext_wizard/ext_wizard.h"
#include "klu/wizards/image_selection/image_select_page.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/tests/screenshot_program.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr UINT kCaption = 31099;
constexpr UINT kOtherPageTemplate = 3067;
constexpr int kPanoramaIcon = 122;

class PhotosPage : public CExtImageSelectPage {
 public:
  PhotosPage() {
    m_strHistoryName = L"WizardFrameWindowSourceFolder";
    SetRegistryKey(L"Dialogs\\WizardFrameWindow");
  }
};

class FrameWizard : public CExtWizard {
 public:
  FrameWizard(tagKdaContext* context, IKdaFolder* folder)
      : CExtWizard(kCaption, nullptr, 0, L"Dialogs\\WizardFrameWindow", 0x07) {
    m_pContext = context;
    m_pSourceFolder = folder;
    AddPage(&photos);
    AddPage(&after);
  }
  PhotosPage photos;
  CExtPropertyPage after{kOtherPageTemplate};
};

std::string Beside(const std::string& screenshot, const std::string& suffix) {
  const fs::path path(screenshot);
  return (path.parent_path() / (path.stem().string() + "-" + suffix + path.extension().string())).string();
}

POINT ScreenCentre(HWND window, RECT r) {
  POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ::ClientToScreen(window, &at);
  return at;
}

RECT ClientOf(HWND window) {
  RECT r{};
  ::GetClientRect(window, &r);
  return r;
}

std::wstring Count(CWnd& page) {
  wchar_t text[128] = {};
  ::GetDlgItemTextW(page.m_hWnd, CExtImageSelectPage::kCountId, text, 128);
  return text;
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("wizard-frame-window");
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoWizardFrameWindow", .media = true, .scheme = 0, .language = true});
  // Each run starts at the template size, with no history.
  KbaDeleteRegKeyW(nullptr, nullptr);
  SetAppMediaContext(session.media());
  window_program::MakePhotoSeries(scratch.path(), 4, 21, 5);
  IUnknown* handle = KdaFolderOpenFromPathW(session.media(), scratch.path().wstring().c_str());
  if (handle == nullptr) throw std::runtime_error("the photo folder did not open");
  KdaFolderForceRescan(handle);
  IKdaFolder* folder = nullptr;
  handle->QueryInterface(IID_IKdaFolder, reinterpret_cast<void**>(&folder));
  KdaFolderClose(handle);
  if (folder == nullptr) throw std::runtime_error("no folder object");
  folder->CheckForEvents();
  std::vector<std::string> failures;
  {
    ScriptedFrame frame(screenshot);
    frame.Create(L"Wizard frame");
    FrameWizard wizard(session.media(), folder);
    if (!wizard.Create(&frame)) throw std::runtime_error("no wizard");
    wizard.SetWindowPos(nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    wizard.SetWindowText(L"Panorama");
    wizard.SetHeaderText(L"Photos of the panorama", L"Tick the photos to stitch, from left to right.");
    wizard.SetHeaderState(kPanoramaIcon);
    wizard.ShowWindow(SW_SHOW);
    PhotosPage& page = wizard.photos;
    const HWND next = ::GetDlgItem(wizard.m_hWnd, ID_WIZNEXT);
    RECT before{};
    bool enlarged = false;
    frame.SetSteps({
        {"the four photos are listed with their thumbnails, all ticked", [] {},
         [&] {
           if (page.GetImageCount() != 4 || Count(page) != L"4 of 4 photos ticked") return false;
           for (int i = 0; i < 4; ++i)
             if (page.List().GetItem(i)->thumbnail == 0) return false;
           return ::IsWindowEnabled(next) != FALSE;
         }},
        {"Tick none, clicked, greys Next and leaves it shown",
         [&] {
           const HWND none = ::GetDlgItem(page.m_hWnd, CExtImageSelectPage::kCheckNoneId);
           qt::FakeClick(ScreenCentre(none, ClientOf(none)));
         },
         [&] {
           const bool greyed = Count(page) == L"0 of 4 photos ticked" && ::IsWindowVisible(next) && !::IsWindowEnabled(next);
           if (greyed) frame.Photograph(Beside(screenshot, "none"));
           return greyed;
         }},
        // The click toggles the box: sent again only while it is still clear.
        {"a click on the second photo's box ticks it and Next comes back",
         [&] {
           if (!page.IsImageChecked(1)) qt::FakeClick(ScreenCentre(page.List().m_hWnd, page.List().GetCheckBoxRect(1)));
         },
         [&] { return page.IsImageChecked(1) && page.GetCheckedCount() == 1 && ::IsWindowEnabled(next); }},
        // Enlarged once: the size is relative to the window's, and Next's place before is the check's.
        {"the enlarged wizard keeps its page filling it and Next at the bottom right",
         [&] {
           if (std::exchange(enlarged, true)) return;
           ::GetWindowRect(next, &before);
           RECT window{};
           ::GetWindowRect(wizard.m_hWnd, &window);
           wizard.SetWindowPos(nullptr, 0, 0, window.right - window.left + 160, window.bottom - window.top + 90,
                               SWP_NOMOVE | SWP_NOZORDER);
         },
         [&] {
           RECT after{};
           ::GetWindowRect(next, &after);
           const RECT list = ClientOf(page.List().m_hWnd);
           return after.left == before.left + 160 && after.top == before.top + 90 && list.right > 500;
         }},
    });
    failures = frame.Run();
    wizard.DestroyWindow();
  }
  folder->Release();
  return window_program::ReportFailures("klu_wizard_frame_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_wizard_frame_window", Run); }
