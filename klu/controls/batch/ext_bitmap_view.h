// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail column of a batch of photos: a list of files or of folder-model items, each
// shown as its preview fitted into an 80 x 60 box. Previews are asked of the media services
// while their items are in view and arrive on the user-interface thread; the view tells its
// parent (files) or owner (items) which item became current with message 0x8070.
#pragma once

#include <list>
#include <string>

#include "kba/kim.h"
#include "kba/media_events.h"
#include "klu/controls/batch/ext_list_view.h"

struct IKdaItem;

constexpr UINT kBitmapViewMessage = 0x8070;
// The codes in wParam of the view's message.
constexpr WPARAM kBitmapViewFileCurrent = 0;      // sent to the parent, lParam the file item
constexpr WPARAM kBitmapViewApplyDeferred = 2;    // received: select the deferred click
constexpr WPARAM kBitmapViewMediaCurrent = 3;     // sent to the owner, lParam the media item
constexpr WPARAM kBitmapViewPreviewArrived = 4;   // posted to the owner, lParam the media item
constexpr WPARAM kBitmapViewMayChange = 5;        // sent to the owner; non-zero refuses

class CExtBitmapView : public CExtListView {
 public:
  struct FileItem {
    CString path;
    CString text;
    HIMAGE preview = 0;
    BOOL previewExpected = TRUE;
    KdaOperation* pendingRequest = nullptr;
  };
  struct MediaItem {
    std::wstring path;  // the file path, or the display name
    HIMAGE preview = 0;
    IKdaItem* item = nullptr;
    KdaOperation* pendingRequest = nullptr;
    BOOL previewOwned = FALSE;
    BOOL previewExpected = TRUE;
  };

  // What sets the column of a batch dialog apart from the photo strip of the dialogs library.
  struct Variant {
    int spacing;
    UINT loadingText, noPreviewText;
    // The owner's answer to kBitmapViewMayChange that lets the change happen: 0 (any other
    // answer refuses), or 1 (any other answer refuses).
    LRESULT consent;
    // A click on another item waits for kBitmapViewApplyDeferred, or makes it current at once.
    BOOL deferredClick;
    // Media items are named by their display name, or by their file path.
    BOOL displayNames;
    // Items show tooltips; a new list of media items has a current item (the first) or none.
    BOOL itemToolTips;
    BOOL firstCurrent;
    // Previews come in the background only on the application's thread with a media context;
    // otherwise (FALSE: always in the background) they are loaded when needed.
    BOOL backgroundOnAppThread;
    // Media items' previews with transparency are shown composed over white.
    BOOL composeTransparent;
  };
  // The column of the application's batch dialogs.
  static constexpr Variant kBatchVariant{5, 31121, 31127, 0, TRUE, FALSE, TRUE, TRUE, FALSE, FALSE};

  CExtBitmapView();
  explicit CExtBitmapView(const Variant& variant);
  ~CExtBitmapView() override;
  CExtBitmapView(const CExtBitmapView&) = delete;
  CExtBitmapView& operator=(const CExtBitmapView&) = delete;

  void SetOwnerWnd(CWnd* wnd) { owner = wnd; }
  void SetAskBeforeChange(BOOL ask) { askBeforeChange = ask; }
  void SetLoadPreviews(BOOL load) { loadPreviews = load; }
  void SetFiles(const void* ignored, const wchar_t* const* paths, const wchar_t* const* texts, int count);
  // Every entry must be a valid item; each keeps one reference while it is listed. E_POINTER,
  // and nothing listed, when one is null.
  HRESULT SetItems(tagKdaContext* context, IKdaItem* const* items, int count);
  int GetItemCount() const { return static_cast<int>(files.size() + mediaItems.size()); }
  int GetCurSel() const { return current; }
  FileItem* GetFileItem(int index, FileItem* out = nullptr);
  MediaItem* GetMediaItem(int index, MediaItem* out = nullptr);
  BOOL SelectItem(int index, BOOL silent);
  void RemoveCurrentItem(BOOL silent);

  void PrepareItems(int first, int end) override;
  void DrawItem(HDC dc, int index, BOOL selected, BOOL removeMark) override;
  void ReleaseItems(int first, int end) override;
  CString GetItemText(int index) override;
  BOOL PreTranslateMessage(MSG* msg) override;

  // The rectangle a preview of that size takes in the box: fitted, centred.
  static RECT FitPreview(const RECT& box, int width, int height);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  static HRESULT OnPreviewEvent(void* user, tagKdaContext* context, int32_t code, KdaOperation* operation, void* data);
  void StorePreview(KdaOperation* operation, HIMAGE image);
  void RequestPreview(int index);
  void LoadPreview(int index);
  // The preview a media item keeps of an image it owns (the image itself, or its composed copy).
  HIMAGE MediaPreview(HIMAGE image) const;
  BOOL OwnerRefuses();
  void Announce(int index);
  void OnKeyDown(UINT key, MSG* msg, BOOL* consumed);
  void OnLButtonDown(WPARAM wParam, LPARAM lParam);
  void DrawCaption(HDC dc, const RECT& box, BOOL expected);

  KdaNotify* notify = nullptr;
  tagKdaContext* mediaContext;
  BOOL dispatching = FALSE;
  std::list<FileItem> files;
  std::list<MediaItem> mediaItems;
  CWnd* owner = nullptr;
  BOOL askBeforeChange = FALSE;
  int deferred = -1;
  BOOL loadPreviews = TRUE;
  const Variant variant;
  BOOL background = TRUE;
};
