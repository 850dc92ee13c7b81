// SPDX-License-Identifier: GPL-3.0-or-later
// The coordinator's module services, which reach the modules through the main frame: whether a
// module is at work, what the editors open, pictures of pastes, drops and wizards opened in an
// editor, locations opened in the browsers and shown in the navigator, and whether a window
// takes input.
#include "kba/archive.h"
#include "kba/folder_items.h"
#include "kba/kim_image_ref.h"
#include "kba/media_loader.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/browser_module_host.h"
#include "klu/browser/navigator_window.h"
#include "klu/editor/clipboard_blocks.h"
#include "klu/editor/editor_frame.h"
#include "klu/shell/frame/coordinator_names.h"
#include "klu/shell/frame/frame_module_host.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/options/registry_values.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/user.h"

namespace {

// Shown when a paste or a drop holds no picture the editor takes.
constexpr UINT kNoPictureText = 30443;
// What a browser item is asked for: its object with its flags.
constexpr uint32_t kItemWithFlags = 0x80000008;
// The full picture of an item, as the media context loads it.
constexpr int32_t kFullImageLoad = 1;

kp::ComPtr<IKdaItem> MediaItemOf(IUnknown* folder, KDAITEM item) {
  kp::ComPtr<IKdaFolder> items;
  kp::ComPtr<IKdaItem> media;
  if (folder == nullptr || item == nullptr ||
      FAILED(folder->QueryInterface(IID_IKdaFolder, reinterpret_cast<void**>(items.Put()))) || !items ||
      FAILED(items->GetItem(item, media.Put(), kItemWithFlags))) {
    return nullptr;
  }
  return media;
}

std::wstring FilePathOf(IKdaItem* media) {
  wchar_t path[MAX_PATH] = {};
  return media != nullptr && SUCCEEDED(media->GetFilePath(path, MAX_PATH)) ? path : L"";
}

// An idle editor with `reuse`, else a new editor tab (refused with its message at 16 tabs).
CKluEditor* EditorForNewDocument(BOOL reuse) {
  CMainFrame* frame = theModuleTabSet.GetFrame();
  if (frame == nullptr) return nullptr;
  return reuse ? frame->OpenInEditor(nullptr, nullptr) : frame->OpenInNewEditorTab(nullptr, nullptr);
}

}  // namespace

bool CKluCoordinator::IsAnyModuleBusy() const {
  const auto* editor = dynamic_cast<const CKluEditor*>(pMainEditor);
  if (editor != nullptr && editor->IsBusy()) return true;
  const auto* browser = dynamic_cast<const CKluBrowser*>(pMainBrowser);
  if (browser != nullptr && browser->Folder().HasFolder() && !browser->Folder().GetFolder()->IsComplete()) return true;
  const auto* navigator = dynamic_cast<const CKluNavigator*>(pNavigator);
  return navigator != nullptr && navigator->GetBusyCount() != 0;
}

BOOL CKluCoordinator::CanOpenPath(const wchar_t* path) { return CanOpenInModule(path); }

BOOL CKluCoordinator::CanOpenItem(IUnknown* folder, KDAITEM item) {
  const std::wstring path = FilePathOf(MediaItemOf(folder, item).Get());
  return !path.empty() && CanOpenPath(path.c_str());
}

BOOL CKluCoordinator::OpenDataObject(IDataObject* data, BOOL reuse) {
  KimImageRef image(editor_clipboard::ImageFromDataObject(data));
  if (!image) {
    AppMessageBoxId(GetMainWindowHandle(), kNoPictureText, MB_OK | MB_ICONERROR, -1);
    return FALSE;
  }
  if (!OpenImageInEditor(image.Get(), nullptr, reuse)) return FALSE;
  image.Detach();  // the editor owns it now
  return TRUE;
}

BOOL CKluCoordinator::OpenImageInEditor(HIMAGE image, const wchar_t* path, BOOL reuse) {
  if (image == 0) return FALSE;
  auto* taker = dynamic_cast<ImageTaker*>(EditorForNewDocument(reuse));
  return taker != nullptr && taker->TakeImage(image, path);
}

BOOL CKluCoordinator::OpenViewItem(IUnknown* folder, KDAITEM item, BOOL reuse) {
  const kp::ComPtr<IKdaItem> media = MediaItemOf(folder, item);
  if (!media) return FALSE;
  const std::wstring path = FilePathOf(media.Get());
  const HRESULT available = media->CheckValid(reinterpret_cast<uintptr_t>(pNotify));
  if (available == KDA_E_ARCHIVE_MEDIUM_ABSENT && ::GetKeyState(VK_SHIFT) < 0) {
    KdaLoadedImage loaded{};
    if (FAILED(media->LoadImage(pMediaContext, kFullImageLoad, &loaded)) || loaded.kind != KDA_LOADED_IMAGE) return FALSE;
    KimImageRef image(reinterpret_cast<HIMAGE>(loaded.object));
    if (!OpenImageInEditor(image.Get(), path.c_str(), reuse)) return FALSE;
    image.Detach();
    return TRUE;
  }
  if (FAILED(available) || path.empty() || !CanOpenPath(path.c_str())) return FALSE;
  return FrameModuleHost().OpenDocument(path.c_str(), reuse, nullptr);
}

BOOL CKluCoordinator::OpenInMainBrowser(IKluPath* location) {
  auto* browser = dynamic_cast<CKluBrowser*>(pMainBrowser);
  return browser != nullptr && location != nullptr && browser->Folder().OpenPath(1, location, nullptr);
}

BOOL CKluCoordinator::OpenInBrowserPane(IKluPath* location) {
  CKluBrowser* browser = theModuleTabSet.GetActiveBrowser();
  return browser != nullptr && location != nullptr && browser->Folder().OpenPath(0, location, nullptr);
}

void CKluCoordinator::SyncNavigator(CWnd* browser) {
  auto* navigator = dynamic_cast<CKluNavigator*>(pNavigator);
  const auto* shown = dynamic_cast<const CKluBrowser*>(browser);
  if (navigator != nullptr && shown != nullptr && ::IsWindow(navigator->GetSafeHwnd())) {
    navigator->ShowPath(shown->GetCurrentFolder(), true);
  }
}

bool CKluCoordinator::IsWindowDisabled(HWND window) {
  if (window == nullptr || !::IsWindow(window)) return true;
  for (HWND up = window; up != nullptr; up = ::GetAncestor(up, GA_PARENT)) {
    if (!::IsWindowEnabled(up)) return true;
  }
  return false;
}

KDAITEM GetFirstSelectedItem(const CKluBrowser& browser) {
  if (!browser.Folder().HasFolder()) return nullptr;
  const std::vector<KDAITEM> selected = browser.Folder().GetItemArray(KDA_LIST_SELECTION_ORDERED);
  return selected.empty() ? nullptr : selected.front();
}

bool HasSelectedItem(const CKluBrowser& browser) { return browser.Folder().HasSelection(); }
