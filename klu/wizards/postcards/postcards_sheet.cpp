// SPDX-License-Identifier: GPL-3.0-or-later
// The postcards wizard's sheet with its settings record and presets, its output page, the
// photo list's drag onto the layout view, and the browser's command that runs the wizard.
#include "klu/wizards/postcards/postcards_sheet.h"

#include "kba/folder_api.h"
#include "kba/kim_formats.h"
#include "klu/browser/task_wizard_launch.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/shell/shell_helpers.h"
#include "klu/wizards/panorama_wizard/panorama_finish.h"
#include "platform/ui/dialog.h"
#include "platform/ui/mouse_input.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kPostcardCommand = 10072;
constexpr UINT kCaptionText = 100;
constexpr UINT kBannerText = 31765;
constexpr UINT kOpenButton = 21714, kSaveButton = 21715;
constexpr UINT kSaveDialogFlags = 0x508;
constexpr UINT kSaveFailedText = 30564;
constexpr wchar_t kSuffix[] = L"_postcard";

// The initialiser's work is its side effect: it registers the runner for the wizard's command
// while static objects are being set up, before any command can be launched. A launch without
// photos does nothing and returns 0.
const bool kRunnerInstalled = [] {
  SetTaskWizardRunner(kPostcardCommand, [](const TaskWizardLaunch& launch) -> INT_PTR {
    if (launch.paths.empty()) return 0;
    return RunPostcardsWizard(launch.parent, launch.registryKey.c_str(), launch.flags, launch.context, launch.folder,
                              launch.paths);
  });
  return true;
}();

// The first photo's path without its extension.
std::wstring StemOfFirst(const std::vector<std::wstring>& files) {
  if (files.empty() || files[0].empty()) return {};
  std::wstring path = files[0];
  const size_t slash = path.find_last_of(L"\\/");
  const size_t dot = path.find_last_of(L'.');
  // A dot counts only when it comes after the last slash, so a folder such as C:\my.photos\beach
  // keeps its name. Only the last extension goes: a.b.jpg becomes a.b.
  if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)) path.erase(dot);
  return path;
}

}  // namespace

// Keeps the folder of the first photo: C:\pics\beach.png gives C:\pics\beach_postcard.jpg. Without
// a usable first photo the name stays empty and gets no suffix.
std::wstring PostcardEditorName(const std::vector<std::wstring>& files) {
  const std::wstring stem = StemOfFirst(files);
  return stem.empty() ? stem : stem + kSuffix + L".jpg";
}

// Unlike the editor's name, this has neither folder nor extension: C:\pics\beach.png gives
// beach_postcard.
std::wstring PostcardSaveName(const std::vector<std::wstring>& files) {
  std::wstring stem = StemOfFirst(files);
  if (stem.empty()) return stem;
  const size_t slash = stem.find_last_of(L"\\/");
  if (slash != std::wstring::npos) stem.erase(0, slash + 1);
  return stem + kSuffix;
}

// ---- The photo list ----

LRESULT CPostcardsImageListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_LBUTTONDOWN: {
      // The base class handles the press first, so its own selection work is done before this list
      // captures the mouse.
      const LRESULT result = CImageSelectListCtrl::WindowProc(message, wParam, lParam);
      pressed_ = HitTest(point, FALSE);
      // With the mouse captured, the list also notices a pointer that leaves it altogether, and
      // that starts a drag too.
      if (pressed_ >= 0) ::SetCapture(m_hWnd);
      return result;
    }
    case WM_MOUSEMOVE:
      // A drag begins when the pointer leaves the pressed item, not after a set distance, so small
      // movements on the item remain a plain click.
      if (pressed_ >= 0 && HitTest(point, FALSE) != pressed_ && view) {
        const int index = pressed_;
        // The index is saved and the press forgotten before the view takes over. The capture must
        // be released first, because BeginPhotoDrag captures the mouse for the view and a later
        // release would end its drag.
        pressed_ = -1;
        ::ReleaseCapture();
        // The item's text serves as the path of the photo, which the view loads when it is
        // dropped.
        view->BeginPhotoDrag(index, GetItemText(index));
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (pressed_ >= 0) {
        pressed_ = -1;
        ::ReleaseCapture();
      }
      break;
    default:
      break;
  }
  return CImageSelectListCtrl::WindowProc(message, wParam, lParam);
}

// ---- The output page ----

CPostcardsFinish::CPostcardsFinish() : CExtPropertyPage(kTemplate) { SetHeaderTextIds(31074, 31075); }

BOOL CPostcardsFinish::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  for (UINT id : {21717u, kOpenButton, 21716u, 21718u, kSaveButton}) {
    m_resizeStack.AddDlgItem(m_hWnd, id, RS_CENTER, RS_CENTER, RS_CENTER, RS_CENTER);
  }
  return TRUE;
}

BOOL CPostcardsFinish::OnSetActive() {
  // Posted so that it takes effect after the page switch has finished. Only the Back button is
  // offered, since this page's own buttons end the wizard.
  if (sheet) sheet->PostMessage(PSM_SETWIZBUTTONS, 0, PSWIZB_BACK);
  return CExtPropertyPage::OnSetActive();
}

void CPostcardsFinish::OpenInEditor() {
  if (!sheet || !sheet->OutputImage()) return;
  if (!OpenWizardResultInEditor(sheet->OutputImage(), PostcardEditorName(sheet->files))) return;
  // After a successful hand-over the editor holds the image. The sheet has to forget it before
  // closing, because its destructor deletes whatever image it still owns. If opening fails, the
  // sheet stays open and keeps the image.
  sheet->ForgetOutputImage();
  ::EndDialog(sheet->m_hWnd, 0);
}

// Closes the wizard only after a successful save. Cancelling or failing leaves the page open for
// another try, and the image stays with the sheet, whose destructor frees it.
void CPostcardsFinish::Save() {
  if (!sheet || !sheet->OutputImage()) return;
  std::wstring written;
  const ResultSave saved = SaveWizardResult(this, sheet->OutputImage(), PostcardSaveName(sheet->files),
                                            kSaveDialogFlags, sheet->registryKey.GetString(), kStoredBitDepth,
                                            &written);
  if (saved == ResultSave::kCancelled) return;
  if (saved == ResultSave::kSaved) {
    ::EndDialog(sheet->m_hWnd, 0);
    return;
  }
  AppMessageBox(m_hWnd, LoadTextFilled(kSaveFailedText, {written}).c_str(), MB_ICONSTOP, nullptr);
}

BOOL CPostcardsFinish::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kOpenButton) {
    OpenInEditor();
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kSaveButton) {
    Save();
    return TRUE;
  }
  return CExtPropertyPage::OnCommand(wParam, lParam);
}

// ---- The sheet ----

CPostcardsSheet::CPostcardsSheet(CWnd* parent, UINT startPage, const wchar_t* key, UINT options,
                                 tagKdaContext* context, IKdaFolder* folder, std::vector<std::wstring> photos)
    : CExtWizard(kCaptionText, parent, startPage, key, options), files(std::move(photos)), registryKey(key) {
  m_pContext = context;
  m_pSourceFolder = folder;
  // Both pages get their pointer to the sheet before they are added, since they reach the photos,
  // the settings and the output image through it.
  gearPage.sheet = this;
  finishPage.sheet = this;
  AddPage(&gearPage);
  AddPage(&finishPage);
}

CPostcardsSheet::~CPostcardsSheet() {
  // The folder is closed only if the sheet was marked as its owner; otherwise it remains the
  // caller's.
  if (m_bFolderOwned && m_pSourceFolder != nullptr) KdaFolderClose(m_pSourceFolder);
  KIMDeleteImage(output_);
}

// Takes ownership of the image and deletes the previous one first, so the image already held must
// not be passed in again.
void CPostcardsSheet::SetOutputImage(HIMAGE image) {
  KIMDeleteImage(output_);
  output_ = image;
}

BOOL CPostcardsSheet::OnInitDialog() {
  CExtWizard::OnInitDialog();
  SetHeaderState(-1);
  const wchar_t* title = CCommandTable::GetName(kPostcardCommand);
  // The caption given to the constructor remains when the command table has no name for the
  // command.
  if (title != nullptr && title[0] != 0) SetWindowText(title);
  ShowProgress(TRUE);
  ShowPresetBar(TRUE);
  GetRightBanner().SetImageFromPack(1, L"kstimgs");
  GetLeftBanner().SetImageFromPack(0, L"kstimgs");
  GetLeftBanner().SetWindowText(LoadText(kBannerText).c_str());
  // The layout page became active before the header band stood.
  SetHeaderTextIds(31076, 31077);
  AttachPresets();
  LoadLastUsed();
  // Comes last, once the presets are attached and the last used settings are loaded. The flag is
  // true only for this first pass; OnPresetApplied passes false.
  gearPage.ApplySettings(true);
  return TRUE;
}

void CPostcardsSheet::LoadSettings(CString key, BOOL useDefaults, BOOL /*isLastUsed*/) {
  // Replaces the whole record, so no value of the earlier settings survives. Presets and last used
  // settings are read alike and differ only in their key.
  record = useDefaults ? PostcardSettings{} : LoadPostcardSettings(key.GetString());
}

void CPostcardsSheet::SaveSettings(CString key, BOOL /*isLastUsed*/) { SavePostcardSettings(key.GetString(), record); }

void CPostcardsSheet::OnPresetApplied() { gearPage.ApplySettings(false); }

LRESULT CPostcardsSheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    // The placement data is dropped while the window is going down and before the base class
    // handles the message, rather than waiting for the sheet's destructor.
    record.placement.reset();
    record.placementExtra.reset();
    FreeItemData();
  }
  return CExtWizard::WindowProc(message, wParam, lParam);
}

// Runs the wizard modally and returns the dialog's result. The sheet works on its own copy of the
// photo list, and a null parent gives a wizard without an owner.
INT_PTR RunPostcardsWizard(HWND parent, const wchar_t* key, UINT options, tagKdaContext* context, IKdaFolder* folder,
                           const std::vector<std::wstring>& files) {
  CWnd owner;
  owner.Attach(parent);
  CPostcardsSheet sheet(parent != nullptr ? &owner : nullptr, 0, key, options, context, folder, files);
  const INT_PTR result = sheet.DoModal();
  // The window belongs to the caller, so the temporary wrapper has to let go of it before it is
  // destroyed at the end of this function.
  owner.Detach();
  return result;
}
