// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/archive/browser_materialize.h"

#include <memory>
#include <string>

#include "kba/archive.h"
#include "kba/media_events.h"
#include "klu/browser/archive/materialize_view.h"
#include "klu/browser/archive/medium_request_dialog.h"
#include "klu/browser/archive/restore_folder_dialog.h"
#include "klu/browser/browser_frame.h"
#include "klu/dialogs/progress/browse_progress.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/wait_cursor.h"

namespace {

// The progress window's status line: the counter of the copied files.
constexpr UINT kProgressStatus = 30084;

// The browser as materialising sees it. The copy's sink asks the user for an archived medium
// that is away, over the browser.
class BrowserHost final : public IMaterializeViewHost {
 public:
  // Members are initialised in declaration order, so `context_` is ready when the sink is made on
  // it. Without a context `notify_` stays null.
  explicit BrowserHost(CKluBrowser& browser) : browser_(browser), context_(GetAppMediaContext()) {
    if (context_) notify_ = KdaNotifyCreateFromCallback(context_, OnCopyEvent, this);
  }
  ~BrowserHost() {
    // The sink's callback holds this object's address, so the sink must be closed before the
    // object goes.
    if (notify_) KdaNotifyClose(notify_);
  }
  // A copy would close the same sink a second time.
  BrowserHost(const BrowserHost&) = delete;
  BrowserHost& operator=(const BrowserHost&) = delete;

  tagKdaContext* MediaContext() override { return context_; }
  uintptr_t NotifySink() override { return reinterpret_cast<uintptr_t>(notify_); }
  // Without a sink nobody could be asked for an absent medium, so no folder is reported and
  // `MaterializeShownItems` stops at its first check.
  IKdaFolder* ShownFolder() override { return notify_ ? browser_.Folder().GetFolder() : nullptr; }
  bool ShownFolderHasSelection() override { return browser_.Folder().HasSelection(); }
  bool ChooseRestoreFolder(std::wstring& folder) override {
    CKluCoordinator* coordinator = GetCoordinator();
    const wchar_t* pictures = coordinator ? coordinator->GetMyPicturesFolder(false) : nullptr;
    CMediumMaterializeDialog dialog(&browser_, pictures);
    if (dialog.DoModal() != IDOK) return false;
    folder = dialog.GetFolder();
    return true;
  }
  // The progress window counts the copied files ("File 2/5") and its Cancel stops the copying.
  void OpenProgress() override {
    wait_ = std::make_unique<WaitCursor>();
    progress_ = std::make_unique<CBrowseProgress>();
    // Without a window the pointer is dropped; `ShowProgress` then keeps answering false and the
    // copying runs on with no way to cancel it.
    if (!progress_->CreateWithTitle(&browser_, kProgressStatus)) progress_.reset();
  }
  bool ShowProgress(uint32_t done, uint32_t total) override {
    if (!progress_) return false;
    // The call with done 0 sets the range; later ones add one step and don't use the number. With
    // 5 files: a range of 5, then a step for each file.
    if (done == 0) {
      progress_->SetRange(static_cast<int>(total));
      ShowWindowNormal(progress_.get());
    } else {
      progress_->Step();
    }
    return progress_->IsCancelled();
  }
  void CloseProgress() override {
    // The window is destroyed before its object is freed, and the wait cursor is given up last.
    if (progress_) progress_->DestroyWindow();
    progress_.reset();
    wait_.reset();
  }
  BOOL ShowFolder(IKluPath* location, IUnknown* folder) override {
    return browser_.Folder().OpenFolder(location, folder, nullptr, 0);
  }

 private:
  static HRESULT OnCopyEvent(void* self, tagKdaContext*, int32_t code, KdaOperation*, void* data) {
    // Other events are declined with S_FALSE. A wanted medium gives S_OK however the dialog was
    // closed.
    if (code != KDA_EVENT_ARCHIVE_MEDIUM_WANTED) return S_FALSE;
    RequestMedium(static_cast<BrowserHost*>(self)->browser_.GetSafeHwnd(), static_cast<IKdaMountMedium*>(data));
    return S_OK;
  }

  CKluBrowser& browser_;
  tagKdaContext* context_;
  KdaNotify* notify_ = nullptr;
  std::unique_ptr<WaitCursor> wait_;
  std::unique_ptr<CBrowseProgress> progress_;
};

}  // namespace

BOOL CKluBrowser::MaterializeView() {
  BrowserHost host(*this);
  return MaterializeShownItems(host) ? TRUE : FALSE;
}

MaterializeItems BrowserMaterializer(CKluBrowser& browser) {
  // The browser is captured by reference and must outlive the callback. The flag is unused,
  // because the host asks the browser itself for its selection; `shown` changes only on success.
  return [&browser](bool, ShownFolder& shown) {
    if (!browser.MaterializeView()) return false;
    shown = {browser.Folder().GetPath(), browser.Folder().GetFolder()};
    return true;
  };
}

MaterializeItems ArchivedItemsMaterializer(CKluBrowser& browser) {
  return [&browser](bool selected, ShownFolder& shown) {
    const SelectionCaps& caps = browser.Folder().GetSelectionCaps();
    // With `selected` set, only the selected items count: an archived item outside the selection
    // starts no copy, and `shown` stays as it was given.
    if (((selected ? caps.capsSelected : caps.capsAll) & item_caps::kZombie) == 0) return true;
    return BrowserMaterializer(browser)(selected, shown);
  };
}
