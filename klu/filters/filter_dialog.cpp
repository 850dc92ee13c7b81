// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/filter_dialog.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include "kba/registry.h"
#include "klu/controls/dialogs/modeless_property_sheet.h"
#include "klu/filters/double_preview.h"
#include "klu/filters/filter_dialog_state.h"
#include "klu/filters/filter_helpers.h"
#include "klu/filters/filter_page.h"
#include "klu/filters/pages/format_pages.h"
#include "klu/filters/filter_registry.h"
#include "klu/shell/help_request.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/afx/afxprogress.h"
#include "platform/ui/afx/afxtab.h"
#include "platform/ui/user.h"
#include "platform/win/sync.h"

namespace {

// The three area ids are placeholders in the dialog template: their rectangles are measured, the
// placeholders are hidden where a mode does not need them, and real windows take their place.
// kChainArea also identifies the chain list in WM_EXTLIST_NOTIFY.
constexpr int kPreviewArea = 21144, kPageArea = 21137, kChainArea = 21120, kOptionsId = 21136, kFileListId = 387;
// The controls around the chain list, hidden together when the dialog edits one filter.
constexpr int kChainControls[] = {21063, 21062, 21065, 21064, 20855, 21147, 21175, 20969, 21050, 21066};
constexpr UINT kApplyCaption = 30553;
constexpr const wchar_t* kBaseKey = L"Dialogs\\Filter2";

CString Joined(const CString& key, const CString& subkey) { return key + L"\\" + subkey; }

// Gives the child's rectangle in the dialog's client coordinates. A missing child gives an empty
// rectangle at 0,0, so widths computed from it are 0.
RECT ChildRect(HWND dialog, int id) {
  RECT r{};
  const HWND child = ::GetDlgItem(dialog, id);
  if (child == nullptr) return r;
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Shifts each direct child whose top left corner lies at or beyond both limits, hidden children
// included. With fromX 400 and dx -150, a child at left 420 moves to 270 and one at 390 stays.
void MoveItems(HWND dialog, int dx, int dy, int fromX, int fromY) {
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    if (r.left >= fromX && r.top >= fromY) MoveChildBy(dialog, child, dx, dy);
  }
}

std::wstring FileNameOf(const std::wstring& path) { return std::filesystem::path(path).filename().wstring(); }

// Shared by all dialogs of the process. While it is null, MakePage uses the factories of the
// filter registry.
CFilterDialog2::PageMaker g_pageMaker = nullptr;

}  // namespace


// Settles the mode before any window exists: the page, the format for a save, and whether the
// preview is the dialog's own or the view's. OnInitDialog and the Add functions build on these
// fields.
CFilterDialog2::CFilterDialog2(CWnd* parent, int pageId, const tagKbaFormatInfo* format, int pageOption, BOOL live,
                               BOOL modalChange)
    : CExtDialog(kTemplate, parent), impl_(std::make_unique<Impl>(*this)) {
  strRegistryKey = kBaseKey;
  settingsKey_ = kBaseKey;
  pageId_ = pageId;
  settingsSubkey_ = modalChange ? L"ModalChange" : L"LastUsed";
  if (format != nullptr) {
    // The web page is the other page that saves with a format; any other opens the Format page.
    pageId_ = pageId == kFormatWebPage ? kFormatWebPage : kFormatPage;
    format_ = *format;
    pageOption_ = pageOption;
    formatSave_ = TRUE;
  }
  live_ = live;
  // The live window keeps its size: only the dialog with its own preview is sized.
  if (live) bResizable = FALSE;
  modalChange_ = modalChange;
  // Null when the parent is not a filter view, so each use of view_ tests it first.
  view_ = dynamic_cast<CFilterDialogView*>(parent);
  // The dialog's own preview and the live mode exclude each other; later code tests either flag
  // for the same split.
  impl_->ownPreview = !live;
  InstallKeyboardHook();
}

// The order matters: the notify window goes first so that the stopping worker has no window to
// post to, the worker stops before the images and pages go, and the queue lets go of files_ before
// that member is destroyed.
CFilterDialog2::~CFilterDialog2() {
  RemoveKeyboardHook();
  if (impl_->completion != nullptr) CloseHandle(impl_->completion);
  queue_.SetNotifyWindow(nullptr);
  queue_.StopWorker();
  impl_->preview.ClearImages();
  impl_->pages.clear();
  queue_.SetFileList(nullptr);
}

// ---- Input ----

void CFilterDialog2::AddFiles(const wchar_t* const* names, const wchar_t* const* notes, int count) {
  // The notes array may be null as a whole; each file then gets a null note.
  for (int i = 0; i < count; ++i) {
    auto item = std::make_unique<CFilterFileObject>();
    item->InitFromFile(names[i], notes != nullptr ? notes[i] : nullptr);
    files_.push_back(std::move(item));
  }
  // The queue receives the address of files_, not a copy, so files_ must outlive the queue's use
  // of it. The destructor takes the pointer back.
  queue_.SetFileList(&files_);
  // Judged by the count of this call. The flag brings in the file column and the second apply
  // button.
  if (count > 1) severalFiles_ = TRUE;
  // The first name added stays the caption's fallback; later calls do not replace it. names[0]
  // must not be null here.
  if (count > 0 && firstFile_.empty()) firstFile_ = names[0];
}

void CFilterDialog2::AddImages(const HIMAGE* images, const HIMAGE* masks, const wchar_t* const* names, int count,
                               int maskOwned, int imageFlags) {
  // Marks the sources as images in memory, which shows the switch button and lets it end the
  // dialog.
  inMemory_ = TRUE;
  for (int i = 0; i < count; ++i) {
    auto item = std::make_unique<CFilterFileObject>();
    // A null masks or names array stands for no mask and no name on each image.
    item->InitFromImage(images[i], masks != nullptr ? masks[i] : 0, names != nullptr ? names[i] : nullptr, maskOwned,
                        imageFlags, 0);
    files_.push_back(std::move(item));
  }
  queue_.SetFileList(&files_);
  if (count > 0 && names != nullptr && firstFile_.empty() && names[0] != nullptr) firstFile_ = names[0];
}

void CFilterDialog2::AddImageForSave(HIMAGE image, const wchar_t* name, const wchar_t* target) {
  inMemory_ = TRUE;
  // Must run before the push below: an empty list identifies the first image, whose depth
  // HandFormatToPage reads later. Further images leave the noted depth alone.
  if (files_.empty()) saveSourceBits_ = image != 0 ? KIMbpp(image) : 0;
  auto item = std::make_unique<CFilterFileObject>();
  item->InitFromImage(image, 0, name, 0, 0, 1);
  item->SetFixedOutputPath(target);
  files_.push_back(std::move(item));
  queue_.SetFileList(&files_);
  if (name != nullptr && firstFile_.empty()) firstFile_ = name;
}

// ---- Results ----

HIMAGE CFilterDialog2::GetCurrentResult() { return queue_.GetPreviewImage(); }

// The format is filled in whenever there is a file, even if the image returned is 0. With no files
// the function returns 0 and leaves the format untouched.
HIMAGE CFilterDialog2::GetFirstResult(tagKbaFormatInfo* format) {
  if (files_.empty()) return 0;
  CFilterFileObject* first = files_.front().get();
  if (format != nullptr) first->GetFormatInfo(format);
  // The current file's result is held by the queue as the preview image; for another current file,
  // a new image is made from the first file's stored target.
  if (queue_.GetCurrentFile() == first) return queue_.GetPreviewImage();
  return first->GetTarget() != 0 ? KIMCreateImageFrom(first->GetTarget(), 0) : 0;
}

// Null in live mode, where the view shows the result, so callers must test it.
CDoublePreview2* CFilterDialog2::GetPreview() { return impl_->ownPreview ? &impl_->preview : nullptr; }

// With its own preview the dialog follows the selection in every case. In live mode a chain asks
// its elements, and a single filter does so for three page ids.
BOOL CFilterDialog2::FollowsSelection() {
  if (impl_->ownPreview) return TRUE;
  if (!IsSingleMode()) return queue_.AnyUsesSelection() != 0;
  return pageId_ == 3108 || pageId_ == 3118 || pageId_ == 3143;
}

// The touched flag records that the user's choice differs in origin from the loaded one: OnDestroy
// stores the value only when it is set, and it also changes what the view gets back.
void CFilterDialog2::SetHistogram(BOOL on) {
  impl_->histogram = on;
  impl_->histogramTouched = TRUE;
}

void CFilterDialog2::SetBlowout(BOOL on) {
  impl_->blowout = on;
  impl_->blowoutTouched = TRUE;
}

// ---- Pages ----

int CFilterDialog2::GetPageIndex(const CFilterPage2* page) const {
  // Finds the page by address. The position is also what callers hand to the queue as the element
  // index; -1 means the page is not in this dialog.
  for (size_t i = 0; i < impl_->pages.size(); ++i) {
    if (impl_->pages[i].get() == page) return static_cast<int>(i);
  }
  return -1;
}

void CFilterDialog2::OnElementChanged(BOOL quick) { OnPageChanged(quick); }

void CFilterDialog2::OnPageChanged(int immediate) {
  // In live mode this flag makes StartPreview request a new run instead of showing the last final
  // result again.
  impl_->settingsChanged = TRUE;
  // With a target image already on show, the queue is asked to update its targets and a full run
  // is left pending. Without one there is nothing to update, so the normal refresh runs.
  if (immediate && impl_->ownPreview && impl_->preview.GetTargetImage() != 0) {
    queue_.RequestUpdateTargets(0);
    queue_.SetNeedsFullRun(1);
    return;
  }
  RefreshPreview();
}

// This and the three functions below act on the dialog's own preview and do nothing in live mode.
void CFilterDialog2::BeginPreviewPick() {
  if (impl_->ownPreview) impl_->preview.EnablePicking();
}

void CFilterDialog2::EndPreviewPick() {
  if (impl_->ownPreview) impl_->preview.DisablePicking();
}

void CFilterDialog2::SetPreviewPickAveraging(int on) {
  if (impl_->ownPreview) impl_->preview.SetPickAverage(on);
}

void CFilterDialog2::SetPreviewPickRawPoint(int on) {
  if (impl_->ownPreview) impl_->preview.SetPickRawPoint(on);
}

CFilterPage2* CFilterDialog2::GetActivePage() const {
  // Before the sheet has a window the first page counts as active. The range test below turns both
  // an index of -1 and an empty page list into null.
  const int index = impl_->sheet->m_hWnd != nullptr ? impl_->sheet->GetActiveIndex() : 0;
  return index >= 0 && index < static_cast<int>(impl_->pages.size()) ? impl_->pages[index].get() : nullptr;
}

int CFilterDialog2::GetPageCount() const { return static_cast<int>(impl_->pages.size()); }

// Affects pages made after the call; existing pages stay.
void CFilterDialog2::SetPageMaker(PageMaker maker) { g_pageMaker = maker; }

// Makes the page for one chain element and passes ownership to the caller. Null means that the
// index is past the end or its row has no registry entry.
CFilterPage2* CFilterDialog2::MakePage(int index) {
  const int* rows = nullptr;
  int count = 0;
  rows = queue_.GetRegistryRows(&count);
  const sFilterRegistryEntry* entry = index < count ? GetFilterRegistryEntry(rows[index]) : nullptr;
  // The row array belongs to the caller. The entry was looked up by value from it and stays usable
  // afterwards.
  delete[] rows;
  if (entry == nullptr) return nullptr;
  // An installed maker takes precedence over the registry's own factory.
  CFilterPage2* page = g_pageMaker != nullptr       ? g_pageMaker(entry->pageId)
                       : entry->createPage != nullptr ? entry->createPage()
                                                      : nullptr;
  // Either source may yield null; an empty page then stands in, so the element still has a page.
  if (page == nullptr) page = CFilterPage2::CreateEmpty(entry->pageId);
  // The flags are set before BuildPages adds the page to the sheet, so they are ready when its
  // window is created.
  page->singleMode = IsSingleMode();
  page->singleFile = !severalFiles_;
  page->inMemoryImages = inMemory_;
  return page;
}

void CFilterDialog2::BuildPages() {
  for (int i = 0; i < queue_.GetCount(); ++i) {
    CFilterPage2* page = MakePage(i);
    if (page == nullptr) continue;
    // The list owns the page, while the sheet gets the bare pointer. The sheet must therefore be
    // taken down before the list is cleared, as RemovePages does.
    impl_->pages.emplace_back(page);
    AddPageEx(impl_->sheet.get(), page);
  }
}

// Creates the sheet's window once: an existing window or an empty page list leaves everything as
// it is.
void CFilterDialog2::CreateSheet() {
  if (impl_->sheet->m_hWnd != nullptr || impl_->pages.empty()) return;
  CreatePropertySheetEx(impl_->sheet.get(), this, WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_CONTROLPARENT);
  RECT a = impl_->pageArea;
  // A rebuilt sheet returns to where the last one stood, shifted by what the placeholder has moved
  // since. If the placeholder was at 10,300 and is now at 30,340, the old place shifts by 20,40.
  if (impl_->sheetPlaced) {
    const RECT placeholder = ChildRect(m_hWnd, kPageArea);
    a = impl_->sheetPlace;
    OffsetRect(&a, placeholder.left - impl_->placeholderAtPlace.x, placeholder.top - impl_->placeholderAtPlace.y);
  }
  // The chain list chooses the page: the sheet shows no tabs.
  if (CTabCtrl* tabs = impl_->sheet->GetTabControl(); tabs != nullptr) tabs->ShowWindow(SW_HIDE);
  if (impl_->sheet->m_hWnd != nullptr) {
    ::SetWindowPos(impl_->sheet->m_hWnd, nullptr, a.left, a.top, a.right - a.left, a.bottom - a.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    // The first sheet is registered by AnchorChildren. A later one must be added here, after the
    // entry of the destroyed window is dropped, or it would not follow resizing.
    if (impl_->anchored) {
      resizeStack.RemoveDeadWindows();
      resizeStack.AddWindow(impl_->sheet->m_hWnd, RS_CENTER, RS_BOTTOM, RS_CENTER, RS_BOTTOM);
    }
  }
}

void CFilterDialog2::AnchorChildren() {
  // Each row names the dialog side that each edge follows. The same side for left and right moves
  // a control unchanged; different sides, as in the progress bar's row, stretch it.
  const struct {
    std::initializer_list<int> ids;
    int left, top, right, bottom;
  } anchors[] = {
      {{21143, 21140, 21142, 21141, 20958}, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM},
      {{kAutoPreviewId, kPreviewId, kSwitchId}, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM},
      {{kPageArea}, RS_CENTER, RS_BOTTOM, RS_CENTER, RS_BOTTOM},
      {{20967, 20966, kProgressId}, RS_LEFT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM},
      {{kApplyId, kApplyAllId, IDCANCEL}, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM},
  };
  for (const auto& anchor : anchors) {
    for (const int id : anchor.ids) resizeStack.AddDlgItem(m_hWnd, id, anchor.left, anchor.top, anchor.right, anchor.bottom);
  }
  if (impl_->preview.m_hWnd != nullptr) resizeStack.AddWindow(impl_->preview.m_hWnd, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  if (impl_->sheet->m_hWnd != nullptr) {
    resizeStack.AddWindow(impl_->sheet->m_hWnd, RS_CENTER, RS_BOTTOM, RS_CENTER, RS_BOTTOM);
  }
  // These controls are hidden for a single filter, so they are anchored for a chain alone. The
  // list stretches downwards, the row above it keeps to the top and the row below it to the
  // bottom.
  if (!IsSingleMode()) {
    for (const int id : {21050, 20855, 21147, 21175, 20969}) resizeStack.AddDlgItem(m_hWnd, id, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
    if (impl_->chainList.m_hWnd != nullptr) {
      resizeStack.AddWindow(impl_->chainList.m_hWnd, RS_RIGHT, RS_TOP, RS_RIGHT, RS_BOTTOM);
    }
    for (const int id : {21066, 21065, 21064, 21062, 21063}) {
      resizeStack.AddDlgItem(m_hWnd, id, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
    }
  }
  if (impl_->fileList.m_hWnd != nullptr) resizeStack.AddWindow(impl_->fileList.m_hWnd, RS_LEFT, RS_TOP, RS_LEFT, RS_BOTTOM);
  // From now on CreateSheet registers each new sheet itself.
  impl_->anchored = TRUE;
}

// Replaces the whole chain. The old pages go first because they stand for elements of the old
// chain; the new pages need the loaded rows, and LoadPages needs the sheet.
void CFilterDialog2::ReloadChain(const CString& key, BOOL defaults) {
  RemovePages();
  queue_.LoadChain(key.GetString(), defaults);
  BuildPages();
  CreateSheet();
  LoadPages();
  // Defaults start at the first element. A stored index beyond the pages falls back in the list: 5
  // with three pages selects row 0.
  const int selected = defaults ? 0 : KbaLoadRegIntW(key.GetString(), L"selectedFilterIndex", 0, 0, 1000, 0);
  if (impl_->sheet->m_hWnd != nullptr && selected < GetPageCount()) impl_->sheet->SetActivePage(selected);
  FillChainList(selected < GetPageCount() ? selected : 0);
  FillPagePresets(TRUE);
}

void CFilterDialog2::RemovePages() {
  if (impl_->sheet->m_hWnd != nullptr) {
    ::GetWindowRect(impl_->sheet->m_hWnd, &impl_->sheetPlace);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&impl_->sheetPlace), 2);
    // The placeholder's position is noted together with the sheet's, so that CreateSheet can tell
    // how far the layout has moved in between.
    const RECT placeholder = ChildRect(m_hWnd, kPageArea);
    impl_->placeholderAtPlace = POINT{placeholder.left, placeholder.top};
    impl_->sheetPlaced = TRUE;
    impl_->sheet->DestroyWindow();
  }
  // A fresh sheet object replaces the old one, whose page list still names the old pages.
  // impl_->sheet thus stays valid to dereference, and the pages are freed after the sheet's window
  // is gone.
  impl_->sheet = std::make_unique<CModelessPropertySheet>();
  impl_->pages.clear();
}

void CFilterDialog2::LoadPages() {
  for (size_t i = 0; i < impl_->pages.size(); ++i) {
    // A property page gets its window when it is first activated, and loading needs the controls.
    // The loop leaves the last page active, so ReloadChain selects the wanted one afterwards.
    impl_->sheet->SetActivePage(static_cast<int>(i));
    CFilterPage2* page = impl_->pages[i].get();
    page->LoadFromElement(&queue_, static_cast<int>(i), 0, 0);
    // The page of a switched-off element shows its controls disabled.
    page->EnableAllControls(queue_.IsElementEnabled(static_cast<int>(i)));
  }
  NotifyPagesSource();
}

// Tells each page about the queue's current images. Without a current file the path is null, so
// pages must accept that.
void CFilterDialog2::NotifyPagesSource() {
  CFilterFileObject* current = queue_.GetCurrentFile();
  const wchar_t* path = current != nullptr ? current->GetSourcePath() : nullptr;
  for (auto& page : impl_->pages) {
    page->OnSourceImage(queue_.GetSourceImage(), queue_.GetSourceMask(), queue_.GetSelectionMask(), path);
  }
}

// Loads the active page's element from the stored settings (an empty key with defaults set
// resets it), lets the page complete them and writes it back when asked.
void CFilterDialog2::ApplyPagePreset(const CString& key, BOOL defaults, BOOL exception) {
  CFilterPage2* page = GetActivePage();
  if (page == nullptr) return;
  const int index = GetPageIndex(page);
  // The queue's element is loaded first because the page reads its values from there. Whatever the
  // element's former state, loading a preset switches it on.
  queue_.LoadElement(index, key.GetString(), defaults);
  queue_.SetElementEnabled(index, 1);
  page->LoadFromElement(&queue_, index, defaults, exception);
  // The element is written back when the page reports a change, and in any case after defaults or
  // an exception, where the page may have chosen values that the stored settings lack.
  if (page->ValidateAndApply(&queue_, index) != 0 || defaults || exception) page->SaveToElement(&queue_, index);
  UpdatePreviewButton();
  RefreshPreview();
}

// ---- Initialisation ----

BOOL CFilterDialog2::Create(CWnd* view) { return CDialog::Create(kTemplate, view) && ShowWindow(SW_SHOW) >= 0; }

void CFilterDialog2::PreSubclassWindow() {
  if (live_) {
    // Removes the sizing frame and clips children. The base class is skipped on this path, as the
    // live window is not resizable.
    ModifyStyle(WS_THICKFRAME, WS_CLIPCHILDREN);
    return;
  }
  CExtDialog::PreSubclassWindow();
}

BOOL CFilterDialog2::OnInitDialog() {
  CExtDialog::OnInitDialog();
  // Holds the template's caption until InitSingleMode replaces it with the filter's own;
  // SetCaption adds the file name to it.
  GetWindowText(title_);
  queue_.StartWorker(m_hWnd, GetAppMediaContext());

  if (live_) {
    ::ShowWindow(::GetDlgItem(m_hWnd, kAutoPreviewId), SW_HIDE);
    ::ShowWindow(::GetDlgItem(m_hWnd, kPreviewArea), SW_HIDE);
    // In live mode the preview push button becomes a check box with the same id, place, text and
    // font. All of these are read before the button is destroyed, and code using kPreviewId works
    // with either control.
    const HWND preview = ::GetDlgItem(m_hWnd, kPreviewId);
    const RECT r = ChildRect(m_hWnd, kPreviewId);
    wchar_t text[64]{};
    ::GetWindowTextW(preview, text, 64);
    const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(preview, WM_GETFONT, 0, 0));
    ::DestroyWindow(preview);
    const HWND box = ::CreateWindowExW(0, L"Button", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                                       r.left, r.top, r.right - r.left, r.bottom - r.top, m_hWnd,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPreviewId)), nullptr, nullptr);
    ::SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  } else {
    ::ShowWindow(::GetDlgItem(m_hWnd, kOptionsId), SW_HIDE);
  }
  // Switching ends the dialog for images in memory, so files on disk get no such button.
  if (!inMemory_) ::ShowWindow(::GetDlgItem(m_hWnd, kSwitchId), SW_HIDE);
  if (IsSingleMode()) {
    for (const int id : kChainControls) ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
    // No chain list takes the place of its placeholder, which would cover the rows moved
    // beside it.
    ::ShowWindow(::GetDlgItem(m_hWnd, kChainArea), SW_HIDE);
  }

  // Must be measured before the modes are initialised: CreateSheet places the first sheet in it,
  // and AdaptLayout keeps it current as things move.
  impl_->pageArea = ChildRect(m_hWnd, kPageArea);
  ::ShowWindow(::GetDlgItem(m_hWnd, kPageArea), SW_HIDE);
  if (IsSingleMode()) {
    InitSingleMode();
  } else {
    InitChainMode();
  }

  // Read after the mode is initialised, since that step sets settingsKey_ to the filter's key or
  // the base key. The default is on.
  impl_->autoPreview = KbaLoadRegBOOLW(settingsKey_.GetString(), L"AutoPreview", 1, 0);
  ::CheckDlgButton(m_hWnd, kAutoPreviewId, impl_->autoPreview ? BST_CHECKED : BST_UNCHECKED);
  if (live_) {
    ::CheckDlgButton(m_hWnd, kPreviewId, impl_->autoPreview ? BST_CHECKED : BST_UNCHECKED);
    impl_->histogram = KbaLoadRegBOOLW(settingsKey_.GetString(), L"histogram", impl_->histogram, 0);
    impl_->blowout = KbaLoadRegBOOLW(settingsKey_.GetString(), L"blowout", impl_->blowout, 0);
    // Transparency lies under the base key and is thus shared by the filters, while histogram and
    // blowout above use the current settings key.
    impl_->transparent = KbaLoadRegBOOLW(kBaseKey, L"transparent", impl_->transparent, 0);
    impl_->transparency = KbaLoadRegIntW(kBaseKey, L"transparency", impl_->transparency, 0, 100, 0);
  }
  if (impl_->ownPreview) {
    const RECT r = ChildRect(m_hWnd, kPreviewArea);
    ::ShowWindow(::GetDlgItem(m_hWnd, kPreviewArea), SW_HIDE);
    impl_->preview.Create(this, r, settingsKey_.GetString(), FALSE);
    if (pageId_ == kPathPage) impl_->preview.SetKeepInfoBar(TRUE);
  }
  queue_.SetNotifyWindow(m_hWnd);
  UpdateFileInfo();

  // With several files both apply buttons stay and the first gets another caption. Otherwise the
  // second is hidden and the progress bar takes its width and a gap of 10: a button 75 wide adds
  // 85.
  if (severalFiles_) {
    ::SetDlgItemTextW(m_hWnd, kApplyId, LoadText(kApplyCaption).c_str());
  } else {
    const RECT all = ChildRect(m_hWnd, kApplyAllId);
    ::ShowWindow(::GetDlgItem(m_hWnd, kApplyAllId), SW_HIDE);
    SizeDlgItemBy(m_hWnd, kProgressId, all.right - all.left + 10, 0);
  }
  // The layout must be final before the anchors are set, and the anchors must be set before the
  // stored window size is restored, so that the children follow that change.
  AdaptLayout();
  if (impl_->ownPreview) {
    AnchorChildren();
    RestoreWindowPlacement();
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  } else {
    RestoreLivePlace();
  }
  SetDefID(kApplyId);
  UpdatePreviewButton();
  if (live_ && view_ != nullptr) {
    // The view's own state is noted before the dialog changes it, because OnDestroy works out from
    // it what to give back. An overlay is shown if either the view or the dialog wants it.
    impl_->viewBlowout = view_->IsBlowoutShown();
    impl_->viewHistogram = view_->IsHistogramShown();
    view_->ShowBlowout(impl_->viewBlowout || impl_->blowout);
    view_->ShowHistogram(impl_->viewHistogram || impl_->histogram);
    if (impl_->transparent) ApplyTransparency();
  }
  if (impl_->autoPreview) StartPreview();
  // Until now WM_SIZE messages, such as those from the layout above, did not start the fast
  // drawing.
  impl_->initialised = TRUE;
  return TRUE;
}

void CFilterDialog2::InitSingleMode() {
  // An unknown page id gives a negative row: no element or page is made, and the function stops
  // after setting the caption.
  const int row = FindRowByPageId(static_cast<unsigned>(pageId_));
  if (row >= 0) queue_.AddElement(row, -1);
  BuildPages();
  CreateSheet();
  if (impl_->sheet->m_hWnd != nullptr) impl_->sheet->SetActivePage(0);
  CFilterPage2* page = GetActivePage();
  if (page != nullptr) {
    wchar_t* caption = GetDialogCaption(static_cast<unsigned>(page->GetPageId()));
    if (caption != nullptr) title_ = caption;
    delete[] caption;
    // Saving a selection keeps its settings apart by adding Sel to the page's key. This has to
    // precede the next line, which takes the key over for the dialog.
    if (formatSave_ && selectionSave_) page->SetKey((page->GetKey() + L"Sel").GetString());
    settingsKey_ = page->GetKey();
  }
  SetCaption(firstFile_);
  if (page == nullptr) return;
  FillPagePresets(TRUE);
  // The settings come from the dialog that was just switched away from, so the exceptions below do
  // not apply.
  if (modalChange_) {
    ApplyPagePreset(Joined(settingsKey_, settingsSubkey_), FALSE, FALSE);
    return;
  }
  // Two pages start as an exception for any number of files, three more just for one file. The
  // registry value NoLastUsedEx turns this off.
  BOOL exception = pageId_ == 3143 || pageId_ == 3118 ||
                   (!severalFiles_ && (pageId_ == 3110 || pageId_ == 3117 || pageId_ == 3059));
  if (KbaLoadRegBOOLW(kBaseKey, L"NoLastUsedEx", 0, 0)) exception = FALSE;
  ApplyPagePreset(Joined(settingsKey_, settingsSubkey_), FALSE, exception);
  // The page may differ from the stored preset now, so no preset is shown as chosen.
  if (exception) impl_->pageCombo.SetCurSel(-1);
  // Runs after the stored settings are applied, so that the given format wins over them.
  if (formatSave_ && pageId_ == kFormatPage && format_.format_id != 0) {
    if (!formatChoice_) return HandFormatToPage(page);
    // The page starts from the format given, and the user chooses another.
    queue_.SetIntParam(0, L"PFPalette", static_cast<int>(format_.format_id));
    page->LoadFromElement(&queue_, 0, 0, 0);
  }
}

// The target's format and the depth the save keeps go to the Format page over whatever the
// stored settings chose, and the format list is locked: the save dialog chose the format.
void CFilterDialog2::HandFormatToPage(CFilterPage2* page) {
  // A page of another type, as an installed maker may supply, is left with its stored settings.
  auto* formatPage = dynamic_cast<CFormatFilterPage*>(page);
  if (formatPage == nullptr) return;
  // Stays -1 unless a selection is saved or the 24-bit save option is on. With that option a
  // 48-bit source keeps 48, and any other depth, such as 8, gives 24.
  int depth = -1;
  const CKluCoordinator* options = GetCoordinator();
  if (selectionSave_) {
    depth = 35;
  } else if (options != nullptr && options->GetEditorSave24()) {
    // The depth noted when the image came: the worker may be reading the item by now.
    depth = saveSourceBits_ == 48 ? 48 : 24;
  }
  // The pending output is set before the page loads, and the result is then validated and written
  // to element 0, the one element of a single filter.
  formatPage->SetPendingOutput(static_cast<int>(format_.format_id), depth, -1, -1);
  formatPage->EnableFormatList(FALSE);
  formatPage->LoadFromElement(&queue_, 0, 0, 0);
  formatPage->ValidateAndApply(&queue_, 0);
  formatPage->SaveToElement(&queue_, 0);
}

void CFilterDialog2::InitChainMode() {
  SetCaption(firstFile_);
  // The list must exist before ReloadChain, which fills it.
  CreateChainList();
  ReloadChain(Joined(kBaseKey, settingsSubkey_), FALSE);
  FillChainPresets();
  settingsKey_ = kBaseKey;
}

// In live mode the title stands alone. Otherwise title Blur and file C:\a\b.png give "Blur -
// b.png", or the full path if the coordinator asks for it.
void CFilterDialog2::SetCaption(const std::wstring& file) {
  CString caption = title_;
  if (!file.empty() && !live_) {
    CKluCoordinator* coordinator = GetCoordinator();
    const BOOL full = coordinator != nullptr && coordinator->GetFilterShowFullPath();
    caption = title_ + L" - " + (full ? file : FileNameOf(file)).c_str();
  }
  ::SetWindowTextW(m_hWnd, caption.GetString());
}

// The template holds every area; the modes take away what they do not show.
void CFilterDialog2::AdaptLayout() {
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  // The steps below move the children and add up the new size; the window itself is resized once
  // at the end.
  int width = window.right - window.left, height = window.bottom - window.top;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (IsSingleMode()) {
    const RECT chain = ChildRect(m_hWnd, kChainArea);
    // The chain column runs from its placeholder to the right client edge. With a client width of
    // 900 and the placeholder at 700, the window narrows by 200 and whatever lies right of the
    // page area moves left by as much.
    const int column = client.right - chain.left;
    MoveItems(m_hWnd, -column, 0, impl_->pageArea.right, 0);
    width -= column;
    // Notes the width taken off the template, as nExtraHeight does below for the height.
    nExtraWidth = column;
    CFilterPage2* page = GetActivePage();
    RECT own{};
    if (page != nullptr && page->m_hWnd != nullptr) ::GetWindowRect(page->m_hWnd, &own);
    // An area 300 high with a page of 220 leaves 80 spare. The rows below move up by that much,
    // and the sheet, which starts above them, is shortened separately.
    const int spare = (impl_->pageArea.bottom - impl_->pageArea.top) - (own.bottom - own.top);
    if (page != nullptr && spare > 0) {
      MoveItems(m_hWnd, 0, -spare, 0, impl_->pageArea.bottom);
      if (impl_->sheet->m_hWnd != nullptr) SizeChildBy(m_hWnd, impl_->sheet->m_hWnd, 0, -spare);
      impl_->pageArea.bottom -= spare;
      height -= spare;
      nExtraHeight = spare;
    }
  }
  // A page taller than the area would lose its lowest rows: the area grows to the tallest page
  // and the rows below it move down. The grown size is the one remembered, so the height
  // correction stays.
  if (const int overflow = PageOverflow(); overflow > 0) {
    MoveItems(m_hWnd, 0, overflow, 0, impl_->pageArea.bottom);
    SizeChildBy(m_hWnd, impl_->sheet->m_hWnd, 0, overflow);
    impl_->pageArea.bottom += overflow;
    height += overflow;
  }
  if (live_) {
    const RECT preview = ChildRect(m_hWnd, kPreviewArea);
    // Without its own preview the window loses the strip above the pages: with the page area at
    // 260 and the preview at 10, all from 260 down moves up by 250.
    const int drop = impl_->pageArea.top - preview.top;
    // The sheet below the preview moves with the other children.
    MoveItems(m_hWnd, 0, -drop, 0, impl_->pageArea.top);
    OffsetRect(&impl_->pageArea, 0, -drop);
    height -= drop;
  }
  if (severalFiles_) {
    const int column = impl_->fileList.GetPreferredWidth();
    // Every child, the sheet and the preview among them, makes room for the file column.
    MoveItems(m_hWnd, column, 0, 0, 0);
    OffsetRect(&impl_->pageArea, column, 0);
    width += column;
  }
  // The hidden switch button leaves a gap, and the preview controls move right by its width to
  // fill it.
  if (!inMemory_) {
    const RECT gap = ChildRect(m_hWnd, kSwitchId);
    const int room = gap.right - gap.left;
    MoveDlgItemBy(m_hWnd, kPreviewId, room, 0);
    MoveDlgItemBy(m_hWnd, kAutoPreviewId, room, 0);
  }
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Created last: its height comes from the final client area, and MoveItems would have shifted it
  // with the other children.
  if (severalFiles_) CreateFileList();
}

// The sheet shows its pages below its own top edge; each page is as tall as its template.
int CFilterDialog2::PageOverflow() {
  CFilterPage2* active = GetActivePage();
  if (impl_->sheet->m_hWnd == nullptr || active == nullptr || active->m_hWnd == nullptr) return 0;
  RECT sheet{}, shown{};
  ::GetWindowRect(impl_->sheet->m_hWnd, &sheet);
  ::GetWindowRect(active->m_hWnd, &shown);
  int tallest = 0;
  for (const auto& page : impl_->pages) {
    // Other pages may not have a window yet, so heights come from their templates. These are in
    // dialog units, converted with the font of the active page.
    const SIZE size = GetDialogTemplateSize(static_cast<unsigned>(page->GetPageId()));
    RECT units{0, 0, size.cx, size.cy};
    ::MapDialogRect(active->m_hWnd, &units);
    tallest = std::max(tallest, static_cast<int>(units.bottom));
  }
  // If the page starts 5 below the sheet's top, the tallest is 320 and the sheet is 300 high, the
  // result is 25.
  return shown.top - sheet.top + tallest - (sheet.bottom - sheet.top);
}

// The column of the files at the left edge over the full height, its current file the queue's.
void CFilterDialog2::CreateFileList() {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const RECT column{0, 0, impl_->fileList.GetPreferredWidth(), client.bottom};
  if (!impl_->fileList.Create(this, column, kFileListId)) return;
  std::vector<const wchar_t*> paths;
  // A file without a path still gets an empty entry, which keeps the list's rows equal to the
  // indexes in files_.
  for (const auto& file : files_) paths.push_back(file->GetSourcePath() != nullptr ? file->GetSourcePath() : L"");
  impl_->fileList.GetList().AddFiles(GetAppMediaContext(), paths.data(), static_cast<int>(paths.size()));
  const int current = CurrentIndex();
  if (current >= 0) impl_->fileList.GetList().SetCurrent(current, FALSE, TRUE, TRUE);
}

LRESULT CFilterDialog2::OnFileListNotify(int code, LPARAM lParam) {
  if (code == kExtListCurrentChanged) {
    WaitCursor wait;
    const int current = impl_->fileList.GetList().GetCurSel();
    // The row number serves as the queue's file index. The file is selected first, because the
    // updates that follow read the queue's current file.
    if (current >= 0) queue_.SelectFile(current);
    UpdateFileInfo();
    UpdatePreviewButton();
    RefreshPreview();
  } else if (code == kExtListDeleting) {
    // For this notification lParam carries the row being deleted, and the queue drops the same
    // file.
    queue_.RemoveFile(static_cast<int>(lParam));
    if (severalFiles_) ::SetFocus(impl_->fileList.GetList().m_hWnd);
  }
  return 0;
}

// ---- Preview ----

void CFilterDialog2::UpdatePreviewButton() {
  // While previews run by themselves the button has no use and is disabled. In live mode the id
  // belongs to the check box, which must stay usable.
  if (!live_) ::EnableWindow(::GetDlgItem(m_hWnd, kPreviewId), impl_->autoPreview ? FALSE : TRUE);
}

void CFilterDialog2::RefreshPreview() {
  if (m_hWnd == nullptr) return;
  // Lets pending paint messages through first, so that changed controls are drawn before the
  // preview work begins.
  PumpMessages(m_hWnd, WM_PAINT, WM_PAINT);
  if (impl_->ownPreview) impl_->preview.SetTargetBusy(TRUE);
  if (impl_->autoPreview) {
    impl_->settingsChanged = TRUE;
    StartPreview();
    return;
  }
  // Without automatic preview the running job is outdated and is stopped; the next one must run in
  // full.
  queue_.AbortJob();
  queue_.SetNeedsFullRun(1);
}

void CFilterDialog2::StartPreview() {
  if (impl_->ownPreview) {
    ::EnableWindow(::GetDlgItem(m_hWnd, kPreviewId), FALSE);
    impl_->preview.MakeOwnCopies(FALSE, TRUE);
    queue_.RequestProcess(0, kFilterJobPreview);
    return;
  }
  if (view_ == nullptr) return;
  // In live mode the check box is the automatic preview setting, so the field is read back from it
  // on each start.
  impl_->autoPreview = ::IsDlgButtonChecked(m_hWnd, kPreviewId) == BST_CHECKED;
  if (!impl_->autoPreview) {
    // Switching the box off removes the preview from the view. Switching it on again with
    // unchanged settings shows the finished result without a new run.
    view_->SetFilterPreview(FALSE);
  } else if (!impl_->settingsChanged && queue_.HasFinalResult()) {
    view_->UpdateFilterPreview();
  } else {
    queue_.RequestProcess(0, kFilterJobPreview);
  }
}

void CFilterDialog2::OnPreviewResult(sFilterResult* result) {
  impl_->settingsChanged = FALSE;
  HIMAGE image = 0, mask = 0;
  if (result != nullptr) {
    image = result->target;
    mask = result->targetMask;
    // Clearing the fields takes the images out of the result, so that releasing it cannot free
    // them. From here each path below must delete them or pass them on.
    result->target = result->targetMask = 0;
  }
  // The pages see the images first, while they are still valid in every mode.
  for (auto& page : impl_->pages) page->OnPreviewResult(image, mask, queue_.GetSelectionMask());
  if (live_ && view_ != nullptr) {
    if (impl_->autoPreview) view_->UpdateFilterPreview();
    KIMDeleteImage(image);
    KIMDeleteImage(mask);
  } else if (impl_->ownPreview && impl_->preview.m_hWnd != nullptr) {
    impl_->preview.SetTargetBusy(FALSE);
    impl_->preview.SetMask(queue_.GetSelectionMask());
    // The preview takes the images over, so no delete follows here. A null result arrives as 0 and
    // clears the target.
    impl_->preview.SetTarget(image, mask, TRUE, TRUE);
  } else {
    KIMDeleteImage(image);
    KIMDeleteImage(mask);
  }
  if (result != nullptr) {
    if (impl_->ownPreview) {
      const std::wstring source = SizeText(result->sourceSize), output = SizeText(result->outputSize);
      impl_->preview.SetSizeTexts(source.empty() ? nullptr : source.c_str(), output.empty() ? nullptr : output.c_str());
      impl_->preview.SetPaths(FileNameOf(result->sourcePath).c_str(), FileNameOf(result->outputPath).c_str());
    }
    result->Release();
  } else if (impl_->ownPreview) {
    impl_->preview.SetSizeTexts(nullptr, nullptr);
  }
}

void CFilterDialog2::UpdateFileInfo() {
  HIMAGE source = queue_.GetSourceImage(), sourceMask = queue_.GetSourceMask(), selection = queue_.GetSelectionMask();
  CFilterFileObject* current = queue_.GetCurrentFile();
  if (impl_->ownPreview) {
    impl_->preview.SetMask(selection);
    impl_->preview.SetSource(source, sourceMask);
    int size = current != nullptr ? current->GetSourceSize() : 0;
    // An image in memory may have no file size, so its pixel data counts instead: 300 bytes a line
    // and 50 lines give 15000.
    if (size == 0 && source != 0) size = KIMGetScanBytes(source) * KIMHeight(source);
    const std::wstring text = SizeText(size);
    impl_->preview.SetSizeTexts(text.empty() ? nullptr : text.c_str(), nullptr);
    const wchar_t* path = current != nullptr ? current->GetSourcePath() : nullptr;
    // The temporary file name lives until the end of this statement, so its pointer is valid for
    // this call alone.
    impl_->preview.SetPaths(path != nullptr ? FileNameOf(path).c_str() : nullptr, nullptr);
  }
  SetCaption(current != nullptr && current->GetSourcePath() != nullptr ? current->GetSourcePath() : firstFile_);
  NotifyPagesSource();
}

void CFilterDialog2::ChangeSelectionMask(HIMAGE mask, int owned) {
  // The preview drops its mask and source before the queue replaces the mask, so it cannot draw
  // from a replaced image. UpdateFileInfo then hands it the new ones.
  if (impl_->ownPreview) {
    impl_->preview.SetMask(0);
    impl_->preview.SetSource(0, 0);
  }
  queue_.SetSelectionMask(mask, owned);
  UpdateFileInfo();
  UpdatePreviewButton();
  // Starts directly instead of through RefreshPreview, so with its own preview the dialog shows
  // the new selection even when automatic preview is off.
  StartPreview();
}

// ---- Ending ----

void CFilterDialog2::End(int code) {
  WaitCursor wait;
  // Posting is cut off first, then the worker finishes, and what was already posted is taken last.
  // In another order a result could arrive after the drain.
  queue_.SetNotifyWindow(nullptr);
  queue_.WaitIdle();
  // Results posted before the worker went idle are taken (and freed) while the window exists.
  PumpMessages(m_hWnd, WM_FILTER_PROGRESS, WM_FILTER_DONE);
  // Must be set before the window is destroyed: SaveLastUsed reads it from OnDestroy to decide
  // what to store.
  endCode_ = code;
  // The combo boxes may lose their entries before the window's end is reported.
  impl_->chainPresets.FreeItemData();
  impl_->pagePresets.FreeItemData();
  // The live window is modeless, so it does not end itself; it posts the code to its parent and
  // returns.
  if (live_) {
    // To the view itself: a child view's window is not the owner of the dialog's window.
    if (view_ != nullptr) ::PostMessageW(m_pParentWnd->GetSafeHwnd(), kClosedMessage, static_cast<WPARAM>(code), 0);
    return;
  }
  // Calls the base class directly, since this class's own OnOK would come back here.
  if (code == kEndOk) CDialog::OnOK();
  if (code == kEndCancel) CDialog::OnCancel();
  if (code == kEndSwitch) EndDialog(static_cast<int>(kSwitchResult));
}

void CFilterDialog2::OnOK() { End(kEndOk); }

void CFilterDialog2::OnCancel() { End(kEndCancel); }

// Picks the subkey by the way the dialog ended: OK stores LastUsed, cancel does so if the
// coordinator allows it, and a switch stores ModalChange, which a dialog constructed with
// modalChange reads. Any other code stores nothing.
void CFilterDialog2::SaveLastUsed() {
  CString word;
  CKluCoordinator* coordinator = GetCoordinator();
  if (endCode_ == kEndOk) word = L"LastUsed";
  if (endCode_ == kEndCancel && coordinator != nullptr && coordinator->GetSaveLastUsedPreset()) word = L"LastUsed";
  if (endCode_ == kEndSwitch) word = L"ModalChange";
  if (word.IsEmpty()) return;
  if (!IsSingleMode()) {
    SaveChainTo(Joined(kBaseKey, word));
    return;
  }
  CFilterPage2* page = GetActivePage();
  // Uses the page's key, which already carries the Sel suffix for a selection save.
  if (page != nullptr) queue_.SaveElement(GetPageIndex(page), Joined(page->GetKey(), word).GetString());
}

void CFilterDialog2::OnDestroy() {
  KbaSaveRegBOOLW(settingsKey_.GetString(), L"AutoPreview", impl_->autoPreview, 0);
  // Has to run before RemovePages, because it reads the active page and its element.
  SaveLastUsed();
  if (live_ && view_ != nullptr) {
    // An untouched overlay returns to the view's former state. A touched one stays on only if it
    // is on in the dialog and was on in the view before, so the dialog can turn it off for good
    // but not on.
    view_->ShowBlowout(impl_->blowoutTouched ? (impl_->blowout && impl_->viewBlowout) : impl_->viewBlowout);
    view_->ShowHistogram(impl_->histogramTouched ? (impl_->histogram && impl_->viewHistogram) : impl_->viewHistogram);
    if (impl_->histogramTouched) KbaSaveRegBOOLW(settingsKey_.GetString(), L"histogram", impl_->histogram, 0);
    if (impl_->blowoutTouched) KbaSaveRegBOOLW(settingsKey_.GetString(), L"blowout", impl_->blowout, 0);
    KbaSaveRegBOOLW(kBaseKey, L"transparent", impl_->transparent, 0);
    KbaSaveRegIntW(kBaseKey, L"transparency", impl_->transparency, 0);
  }
  if (live_) SaveLivePlace();
  ::EnableWindow(m_hWnd, FALSE);
  // Repeated from End, for a window that is destroyed without passing through it.
  impl_->chainPresets.FreeItemData();
  impl_->pagePresets.FreeItemData();
  RemovePages();
}

// ---- Messages ----

LRESULT CFilterDialog2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_USER:
      // Answers WM_USER with a fixed value by which other code can recognise this window.
      return kIdentification;
    case WM_FILTER_PROGRESS:
      ::SendDlgItemMessageW(m_hWnd, kProgressId, PBM_SETRANGE32, 0, lParam);
      ::SendDlgItemMessageW(m_hWnd, kProgressId, PBM_SETSTEP, 1, 0);
      ::SendDlgItemMessageW(m_hWnd, kProgressId, PBM_SETPOS, wParam + 1, 0);
      ::SendDlgItemMessageW(m_hWnd, kProgressId, PBM_SETPOS, wParam, 0);
      return 0;
    case WM_FILTER_RESULT:
      OnPreviewResult(reinterpret_cast<sFilterResult*>(lParam));
      return 0;
    case WM_FILTER_NAMES: {
      // The message hands the result over, so this handler releases it after reading the names.
      auto* result = reinterpret_cast<sFilterResult*>(lParam);
      if (result == nullptr) return 0;
      if (impl_->ownPreview) {
        impl_->preview.SetPaths(FileNameOf(result->sourcePath).c_str(), FileNameOf(result->outputPath).c_str());
      }
      result->Release();
      return 0;
    }
    case WM_FILTER_DONE:
      // Signals the completion event, if one was created, so that code waiting on it can go on.
      if (impl_->completion != nullptr) SetEvent(impl_->completion);
      return 0;
    case kPickedColourMessage:
    case kPickedPointMessage:
      // Picks made in the preview are passed to the active page, unchanged.
      if (CFilterPage2* page = GetActivePage(); page != nullptr && page->m_hWnd != nullptr) {
        ::SendMessageW(page->m_hWnd, message, wParam, lParam);
      }
      return 0;
    case WM_COMMAND:
      // The dialog's own commands are tried first, then the presets, then the chain buttons; what
      // none of them takes goes to the base class.
      if (OnCommand(LOWORD(wParam), HIWORD(wParam)) || OnPresetCommand(LOWORD(wParam), HIWORD(wParam))) return 0;
      if (HIWORD(wParam) == BN_CLICKED && OnChainCommand(LOWORD(wParam))) return 0;
      break;
    case WM_EXTLIST_NOTIFY:
      if (LOWORD(wParam) == kChainArea) return OnChainListNotify(HIWORD(wParam), lParam);
      if (LOWORD(wParam) == kFileListId) return OnFileListNotify(HIWORD(wParam), lParam);
      break;
    case WM_SIZE:
      // The first size change starts the timer and fast drawing, and further ones are ignored
      // until it fires. The timer then restores full drawing and allows the next round.
      if (impl_->initialised && !impl_->sizing && impl_->ownPreview) {
        impl_->sizing = TRUE;
        ::SetTimer(m_hWnd, kSizingTimer, kSizingDelay, nullptr);
        impl_->preview.SetFastDraw(TRUE);
      }
      break;
    case WM_HELP:
      OpenHelp();
      return TRUE;
    case WM_TIMER:
      if (wParam != kSizingTimer) break;
      ::KillTimer(m_hWnd, kSizingTimer);
      impl_->preview.SetFastDraw(FALSE);
      impl_->sizing = FALSE;
      return 0;
    // The child windows still exist when the dialog gets this message, so OnDestroy can still read
    // the sheet and its pages.
    case WM_DESTROY:
      ::KillTimer(m_hWnd, kSizingTimer);
      OnDestroy();
      break;
    default:
      break;
  }
  return CExtDialog::WindowProc(message, wParam, lParam);
}

// The help of the one filter, or in a chain that of the active page's filter (the contents
// without pages). A request from a page's own control is the page's.
void CFilterDialog2::OpenHelp() {
  int topic = 0;
  if (IsSingleMode()) {
    topic = GetNameIdByPageId(static_cast<unsigned>(pageId_));
  } else if (const CFilterPage2* page = GetActivePage()) {
    topic = GetNameIdByPageId(static_cast<unsigned>(page->GetPageId()));
  }
  OpenHelpTopic(this, static_cast<UINT>(topic), m_hWnd);
}

BOOL CFilterDialog2::OnCommand(int id, int code) {
  // FALSE lets WindowProc offer the command to the next handler.
  if (code != BN_CLICKED) return FALSE;
  switch (id) {
    case kPreviewId:
      StartPreview();
      // StartPreview has just disabled the clicked button, so the focus moves on to the apply
      // button instead of staying on a disabled control.
      if (!live_) ::SetFocus(::GetDlgItem(m_hWnd, kApplyId));
      return TRUE;
    case kAutoPreviewId: {
      // The field leads and the check box is set from it. Switching on starts a preview at once;
      // switching off starts nothing.
      impl_->autoPreview = !impl_->autoPreview;
      ::CheckDlgButton(m_hWnd, kAutoPreviewId, impl_->autoPreview ? BST_CHECKED : BST_UNCHECKED);
      UpdatePreviewButton();
      if (impl_->autoPreview) RefreshPreview();
      return TRUE;
    }
    case kApplyId:
      ApplyToCurrent();
      return TRUE;
    case kApplyAllId:
      ApplyToAll();
      return TRUE;
    case kSwitchId:
      if (inMemory_) End(kEndSwitch);
      return TRUE;
    case kOptionsId:
      if (live_) ShowOptionsMenu();
      return TRUE;
    default:
      return FALSE;
  }
}
