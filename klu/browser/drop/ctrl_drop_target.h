// SPDX-License-Identifier: GPL-3.0-or-later
// The drop target the browser's controls share. It recognises the dragged data (files, shell
// items, virtual files, keywords and the control's own drags), chooses the effect from the
// keys, what the target allows and whether source and target share a file system, refuses
// drops of folders into themselves, scrolls the control while the cursor rests near an edge,
// offers a menu after a right-button drag and carries the drop out: files are copied, moved or
// linked into the target folder, virtual files written into it, keywords added to the target
// item. A control nests a subclass that answers the hooks about its own items.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kba/drag_drop.h"
#include "kba/folder_items.h"
#include "kba/orv_unknown.h"
#include "klu/browser/drop/drop_effect_rules.h"
#include "klu/browser/drop/own_drag_block.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ole.h"
#include "platform/win/types.h"

// An item of the control (its own handle), or null.
using DropItemHandle = void*;

// What the dragged data is.
enum class DragKind : int32_t { None = 0, Files = 1, ShellItems = 2, VirtualFiles = 3, Keywords = 4 };

// The flags GetDropTargetItem is asked with.
constexpr DWORD kDropTargetHovering = 0x80000000;
constexpr DWORD kDropTargetDropping = 5;
constexpr DWORD kDropTargetKeywords = 0;

// The item's keywords value and the item flag of an album folder.
constexpr uint32_t kKeywordsDetail = 9;
constexpr uint32_t kAlbumFolderFlag = 0x8;

// The right-button drop menu and its commands.
constexpr UINT IDR_DROP_MENU = 2021;
constexpr UINT ID_DROP_COPY = 10359;
constexpr UINT ID_DROP_MOVE = 10360;
constexpr UINT ID_DROP_LINK = 10361;
// Drop descriptions: keywords, an own drag, copy, link, move.
constexpr UINT IDS_DROP_KEYWORDS = 30244;
constexpr UINT IDS_DROP_OWN_MOVE = 30245;
constexpr UINT IDS_DROP_COPY = 30246;
constexpr UINT IDS_DROP_LINK = 30247;
constexpr UINT IDS_DROP_MOVE = 30248;
// The question for a dropped file whose name is taken in the target folder.
constexpr UINT IDS_DROP_OVERWRITE = 45300;

// The answers of the overwrite question: replace this one, replace every further one, skip it,
// or stop the drop.
constexpr int kDropOverwriteThis = IDYES;
constexpr int kDropOverwriteAll = 100;
constexpr int kDropOverwriteSkip = 101;
constexpr int kDropOverwriteCancel = IDCANCEL;

class CKdaCtrlDropTarget : public COrvUnknown<IDropTarget, IID_IDropTarget> {
 public:
  CKdaCtrlDropTarget() = default;
  ~CKdaCtrlDropTarget() override;

  // 1 once the window is registered; 0 when a window is already registered or registering fails.
  BOOL Register(HWND window);
  void Revoke();
  void EnableKeywordDrops() { m_keywordDropsEnabled = TRUE; }
  HWND RegisteredWindow() const { return m_registeredWindow; }

  HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
  HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
  HRESULT DragLeave() override;
  HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

  // What a drag is now (for the controls and the tests).
  DragKind Kind() const { return m_kind; }
  BOOL OwnDragInProgress() const { return m_ownDragInProgress; }
  DWORD OwnDragSource() const { return m_ownDragSource; }
  BOOL InternalMarkShown() const { return m_internalMarkShown; }

  // The hooks a control answers about its own items.
  virtual DropItemHandle GetDropHilite() = 0;
  virtual void SetDropHilite(DropItemHandle item) = 0;
  virtual DropItemHandle HitTestItem(POINT client) = 0;
  // The item that receives a drop on `item` (null: the control's own folder), with one
  // reference; a negative result: none.
  virtual HRESULT GetDropTargetItem(DropItemHandle item, IKdaItem** target, DWORD flags) = 0;
  virtual DWORD GetAllowedEffects(DropItemHandle item, IKdaItem* target);
  virtual BOOL CanAutoScroll(POINT step);
  virtual void AutoScroll(POINT step);
  virtual void OnNoAutoScroll(POINT /*client*/) {}
  virtual void OnDragEnterHook() {}
  virtual void OnDragLeaveHook() {}
  // Called after a drop put something into the control's folder.
  virtual void NotifySiteBar() {}
  virtual void GetScrollRect(RECT* rect);
  // An own drag's target position under the point; FALSE when there is none.
  virtual BOOL HitTestInternalTarget(POINT /*client*/, uint64_t /*target*/[2], DWORD /*source*/) { return FALSE; }
  virtual void ShowInternalTarget(const uint64_t /*target*/[2], BOOL /*flag*/) {}
  virtual void HideInternalTarget(const uint64_t /*target*/[2], BOOL /*flag*/) {}
  virtual BOOL DropInternal(const uint64_t /*target*/[2], HGLOBAL /*ownDragData*/) { return FALSE; }

  // The drop once its effect is settled; each answers the effect performed (0: nothing).
  DWORD PerformDrop(IDataObject* data, DWORD effect, POINTL point);
  DWORD DropFiles(const DROPFILES* drop, size_t blockSize, DWORD effect, POINTL point);
  DWORD DropShellItems(HGLOBAL idList, DWORD effect, POINTL point);
  DWORD DropVirtualFiles(HGLOBAL descriptors, IDataObject* data, DWORD effect, POINTL point);
  DWORD DropKeywords(const wchar_t* keywords, DWORD effect, POINTL point);

 protected:
  // The right-button menu at the screen point with copy, move and link enabled by the
  // allowed effects; the chosen command or 0.
  virtual UINT TrackDropMenu(DWORD allowed, POINT screen);
  // Asks what to do with a dropped file whose name is taken (the kDropOverwrite answers).
  virtual int AskOverwriteDroppedFile(const std::wstring& path);
  // Readies the item for a change of its metadata, asking over the registered window when its
  // file cannot be read; FALSE when it cannot be written.
  virtual BOOL PrepareItemForWrite(IKdaItem* item);
  // Tells that a dropped keyword list could not be stored on the item; IDRETRY tries again.
  virtual int AskKeywordCommitFailed(const std::wstring& path);

 private:
  void UpdateDragEffect(DWORD keyState, POINTL point, DWORD* effect);
  DWORD FileEffect(DWORD keyState, DWORD allowed, IKdaItem* target);
  // The target under the point with the folder rule of the file kinds; null when none.
  kp::ComPtr<IKdaItem> ResolveTarget(POINT client, DWORD flags, DropItemHandle* item, bool folderRule);
  void AutoScrollAt(POINT client, DWORD* effect);
  void SetDropDescription(DWORD effect);
  bool RecogniseData(IDataObject* data);
  void HideInternalMark(BOOL flag);
  POINT ClientPoint(POINTL point) const;
  int ChooseRightButtonEffect(POINTL point);

  HWND m_registeredWindow = nullptr;
  BOOL m_keywordDropsEnabled = FALSE;

 protected:
  // The drag the control runs from its own items (marker 0: it makes none).
  OwnDrag m_ownDrag;

 private:
  BOOL m_ownDragInProgress = FALSE;
  DWORD m_ownDragSource = 0;
  uint64_t m_internalTarget[2] = {0, 0};
  BOOL m_internalMarkShown = FALSE;
  BOOL m_dragInProgress = FALSE;
  BOOL m_dataAccepted = FALSE;
  BOOL m_rightButtonDrag = FALSE;
  DropItemHandle m_savedDropHilite = nullptr;
  DraggedFiles m_dragFiles;  // a dragged file list, for the kind Files
  // The last target folder a move of the drag was over, and its file system.
  std::wstring m_deviceTarget;
  std::optional<dev_t> m_targetDevice;
  kp::ComPtr<IDataObject> m_data;
  DWORD m_autoScrollStart = 0;
  DragKind m_kind = DragKind::None;
  std::wstring m_targetName;  // the display name for the drop description
};

// Adds the dropped keywords (a multi-string) that the item lacks to its keywords, compared
// without regard to case, and stores them; a failed store asks `askFailed` (retry stores again,
// anything else discards the change). TRUE when stored.
BOOL MergeItemKeywords(const wchar_t* keywords, IKdaItem* item, const std::function<int(const std::wstring&)>& askFailed);
