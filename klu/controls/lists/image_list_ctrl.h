// SPDX-License-Identifier: GPL-3.0-or-later
// A thumbnail list for dialogs and wizard pages: an icon-view list whose cells the list paints
// itself (a framed thumbnail, an optional check box, a text while the picture is missing).
// Pictures come from the caller, from the media services' background previews of local files,
// or from the web cache for items whose path is an "http://" address. The refresh timer starts
// web workers and repaints items whose download finished. The parent hears of check changes
// by kCheckChangedMessage (item index; lParam 1 for the item the user acted on, sent last).
#pragma once

#include <string>

#include "kba/kim.h"
#include "klu/controls/lists/list_ctrl_custom_draw.h"
#include "klu/controls/lists/web_cache.h"
#include "platform/ui/image_list.h"

struct IUnknown;
struct tagKdaContext;
struct KdaNotify;
struct KdaOperation;

// The record each item carries as its item data.
struct SImageListItem {
  wchar_t caption[260];
  wchar_t path[260];           // a file path or an "http://" address
  HIMAGE image;                // 0 while none
  BOOL imageNotOwned;          // the list never deletes the image
  BOOL checked;
  KdaOperation* pendingRequest;  // a preview on its way
  BOOL loadWanted;             // a picture is still to come
  void* object;                // the caller's, not owned
};

class CImageListCtrl : public CListCtrlWithCustomDraw, public CWebCache {
 public:
  static constexpr UINT kCheckChangedMessage = 5955;
  static constexpr UINT kRefreshMessage = 10900;
  static constexpr UINT_PTR kRefreshTimer = 9876;
  static constexpr UINT kRefreshMilliseconds = 250;

  CImageListCtrl() = default;
  ~CImageListCtrl() override;

  // Layout mode 1: captions under thumbnails centred in the icon cells; 0: no texts, the
  // thumbnail in the item bounds. With a context, local pictures come as background previews.
  void SetThumbnailSize(int width, int height, int topMargin, int layoutMode, BOOL checkBoxes,
                        tagKdaContext* context);
  // The new item's index, or -1.
  int AddImage(const wchar_t* caption, HIMAGE image, const wchar_t* path, BOOL imageNotOwned, BOOL checked,
               void* object, BOOL loadWanted);
  // Loaded at once without a media context, else in the background when painted.
  int AddFile(const wchar_t* caption, const wchar_t* path, BOOL checked, void* object, BOOL loadWanted);
  // Takes the record (allocated with new); -1 for a null record or when the list refuses it.
  int InsertRecord(SImageListItem* record);
  SImageListItem* GetItemRecord(int index) const;
  void* GetItemObject(int index) const;
  int GetSelectedIndex() const;
  int GetCheckedCount() const;
  void SetItemChecked(int index, BOOL checked);
  // TRUE: loading on, repaint, the refresh timer runs; FALSE: the same after the next erase.
  void RequestRedraw(BOOL now);
  // Loading off: previews withdrawn, downloads stopped and the queue emptied.
  void StopLoading();
  void OnHostDeactivate(BOOL) {}

  RECT GetThumbnailRect(int index) const;
  RECT GetImageRect(const RECT& thumbnail, int imageWidth, int imageHeight) const;
  RECT GetCheckBoxRect(const RECT& thumbnail) const;

  void OnDownloadsFinished() override;
  BOOL PreTranslateMessage(MSG* message) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL IsPrePaintDrawn() override { return TRUE; }
  BOOL IsItemNotifyWanted() override { return TRUE; }
  BOOL IsPostPaintDrawn() override { return TRUE; }
  BOOL IsItemDrawn(int, UINT, LPARAM) override { return TRUE; }
  BOOL DrawItem(CDC* dc, int index, UINT state, LPARAM param) override;

 private:
  HIMAGE GetItemImage(SImageListItem& record);
  void EraseBackground(HDC dc);
  void StartRefresh();
  bool OnCheckClick(POINT point);
  void OnSpace();
  // Gives every selected item `checked` (telling the parent, lParam 0), then `index` (lParam 1).
  void SpreadCheck(int index, BOOL checked);
  void ShowHeaderTexts();
  static void FreeRecord(SImageListItem* record);
  // Frees every item's record (the items stay, without records).
  void FreeRecords();
  static HRESULT OnMediaEvent(void* user, tagKdaContext* context, int32_t code, KdaOperation* operation, void* data);

  HIMAGELIST m_imageList = nullptr;
  int m_thumbWidth = 0;
  int m_thumbHeight = 0;
  int m_topMargin = 0;
  int m_layoutMode = 1;
  BOOL m_checkBoxes = FALSE;
  tagKdaContext* m_context = nullptr;
  KdaNotify* m_notify = nullptr;
  BOOL m_loading = FALSE;
  BOOL m_refreshOwed = FALSE;
};

// Told of each picture of a folder: its file path, whether it is selected and whether the
// folder has any selection.
using FolderImageCallback = void (*)(void* user, const wchar_t* path, BOOL selected, BOOL folderHasSelection);
// Walks a browser folder object's items in their current order and tells the callback of each
// file-system item whose image type is 1 (with includeType1) or 2 (with includeType2) and whose
// file path is readable. Nothing happens without a callback or a folder interface.
void EnumFolderImageFiles(IUnknown* folderObject, FolderImageCallback callback, void* user, BOOL includeType1,
                          BOOL includeType2);
// A FolderImageCallback that adds the picture to the CImageListCtrl `list`, captioned with its
// file name, checked as selected when the folder has a selection and checked otherwise, its
// picture to come.
void AddFolderItem(void* list, const wchar_t* path, BOOL selected, BOOL folderHasSelection);
