// SPDX-License-Identifier: GPL-3.0-or-later
// The coordinator's option block: one field per preference of Preferences\General, Formats,
// Thumbnails, Cache, Viewer, FileTypes, Folders, Editor, ICM, Info, Certificate, Filter,
// Blowouts and RAW, with accessors whose setters record what changed in the change masks. The
// colour and metadata options start from the bitmap core's settings. The coordinator also keeps
// the registry of module windows and what the options reach in the media context.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kba/folder_items.h"
#include "kba/kim_info.h"
#include "kba/walk_list.h"
#include "klu/shell/messages/message_centre_list.h"
#include "klu/shell/options/user_apps.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/win/types.h"

struct IDataObject;
struct IKluPath;
class CKluPreviewImageCache;

// Bits of ChangeMask.
enum : uint32_t {
  OC_CACHE = 0x1,
  OC_HILITE = 0x2,
  OC_FORMATS = 0x4,
  OC_LOOK = 0x8,
  OC_THUMB_TEXT = 0x10,
  OC_IMAGE_QUALITY = 0x20,
  OC_EDITOR_BKCOLOR = 0x40,
  OC_MYPICTURES = 0x80,
  OC_DATA_FOLDER = 0x100,
  OC_SHELL = 0x200,
  OC_FOLDER_PREVIEWS = 0x400,
  OC_PROFILES = 0x800,
  OC_USE_ICM = 0x1000,
  OC_STATUSBAR = 0x2000,
  OC_FILE_ICON = 0x4000,
  OC_TOOLTIP = 0x8000,
  OC_TOOLTIP_DELAY = 0x10000,
  OC_TOOLTIP_FADE = 0x20000,
  OC_ROTATION = 0x40000,
  OC_RAW = 0x80000,
  OC_LARGE_PREVIEW = 0x100000,
  OC_INFO_SOURCE = 0x200000,
  OC_INFO_REINDEX = 0x400000,
  OC_THUMB_REBUILD = 0x800000,
  OC_CACHE_SIZE = 0x1000000,
  OC_CACHE_FORMAT = 0x2000000,
  OC_INDEX_EXCLUDE = 0x4000000,
  OC_INDEX_INCLUDE = 0x8000000,
  OC_INDEX_TOKENIZER = 0x10000000,
  OC_CROP = 0x20000000,
  OC_BLOWOUTS = 0x40000000,
  OC_LABELS = 0x80000000,
};
// Sent to every module window when options changed; it reads the coordinator's masks.
constexpr UINT WM_KLU_OPTIONSCHANGED = 0x8077;
// Sent when the large-icons option changes, to the task lists and to the editors' rebars;
// wParam nonzero for large icons.
constexpr UINT WM_KLU_LARGEICONS = 0x80A5;
// What a refresh marks: every option but the cache, the look and the index settings.
constexpr uint32_t OC_FULL_REFRESH = 0xE23FFFF6;
constexpr uint32_t OC2_FULL_REFRESH = 0xFFFFFFFF;

// Bits of ChangeMask2.
enum : uint32_t { OC2_VIEWER = 0x2 };

// The web map template of the GPS mark, written without a scheme.
extern const wchar_t kDefaultGPSLink[];
// The token templates of the information under a thumbnail, of the tile view and of the
// thumbnail's tool tip.
extern const wchar_t kDefaultInfoString[];
extern const wchar_t kDefaultTilesFormatString[];
extern const wchar_t kDefaultToolTipString[];

struct tagKdaContext;
struct KdaNotify;
struct IKluCacheManager;

class CKluCoordinator {
 public:
  CKluCoordinator();
  // Lets the media context go and releases the shared OpenGL context when held.
  ~CKluCoordinator();
  CKluCoordinator(const CKluCoordinator&) = delete;
  CKluCoordinator& operator=(const CKluCoordinator&) = delete;

  // Fills the record from the registry (a value not stored keeps the default the record was
  // made with, or the bitmap core's setting where that is the default), hands the settings of
  // the bitmap core over to it, and clears both masks.
  void Load();
  // Writes every option back.
  void Save() const;
  // The thumbnail cache's store: "KLUCache.dat" in CachePathEx, or the path that "klu.ini"
  // beside the program forces (as it stands, or below the program's folder) when it exists.
  // Empty without a cache folder.
  void GetCacheStorePath(wchar_t* out, int length) const;

  // ---- The media context, the disk cache and the catalogue ----
  // Once the user-interface thread's media context exists: keeps it (the caller closes it
  // after DetachMediaContext), makes the notification object, hands the cache format and the
  // thumbnail settings over, makes the shared preview and builds the format list, every format
  // enabled.
  void AttachMediaContext(tagKdaContext* context);
  // Releases the shared preview, closes the cache and the notification object, frees the
  // listener list, the format list and the folder frame, and forgets the context.
  void DetachMediaContext();
  tagKdaContext* GetMediaContext() const { return pMediaContext; }
  // The notification object through which media items are asked to be available: a request
  // for an archived medium that is away asks the user for it over the main window.
  KdaNotify* GetMediaNotify() const { return pNotify; }
  // Opens the disk cache at the store path with the stored capacity: 1 when the cache is off or
  // has no folder, else the cache manager's failure or the open's result (a failed open shows
  // message 30149).
  HRESULT OpenCache();
  // Empties the catalogue and deletes the cache's store, then opens it anew: E_UNEXPECTED
  // without a media context, 0xE0000483 when the cache is not open, read-only, or its store
  // cannot be deleted.
  HRESULT ResetCache();
  // Closes the cache and empties the store path.
  void CloseCache();
  bool IsCacheOpen() const;
  // The number of cached entries of the open cache; 0 when it is closed.
  int GetCacheEntryCount() const;
  // What the files below the cache folder take on disk, counted recursively, in megabytes.
  double GetCacheFolderMegabytes() const;
  // No cache manager, or one that cannot be written (closed or read-only).
  bool IsCacheUnusable() const;
  const wchar_t* GetOpenCacheStorePath() const { return cacheStorePath; }
  // The cache format and compression to the cache manager.
  void ApplyCacheFormat();
  // The thumbnail size and the folder and video previews to the media context, with new
  // folder pictures.
  void ApplyThumbnailSettings();
  // Drops the cache entries of a kind: 0 or the failure.
  HRESULT InvalidateCacheKind(const GUID& kind);
  // The folder picture at thumbnail size that browser items draw, drawn at the first call after
  // the thumbnail settings were applied; null before.
  HIMAGE GetFolderPreviewFrame() const;
  // The shared 10-bit OpenGL context, held while both OpenGL options are on.
  void* GetOpenGLLock() const { return openGLLock; }
  // Drawing with OpenGL: the two options, and whether the support library found OpenGL and
  // 10-bit colour output usable.
  BOOL GetOpenGlSupport() const { return bOpenGlSupport; }
  BOOL GetOpenGl10BitColorSupport() const { return bOpenGl10BitColorSupport; }
  BOOL IsOpenGLAvailable() const;
  BOOL Is10BitColorAvailable() const;

  // ---- Module windows and listeners ----
  // What the shell's windows hear: batch operations, and the browsers' notices that the
  // navigator, the preview and the information panels follow. Each has an empty default.
  class Events {
   public:
    virtual ~Events() = default;
    // The first batch operation starts (true), the last one ends (false).
    virtual void OnBatchOperation(bool /*begin*/) {}
    // The browser became the active one, with its folder (null when that folder's path is gone).
    virtual void OnBrowserActivated(CWnd* /*browser*/, IUnknown* /*folder*/) {}
    // The browser opened the location.
    virtual void OnBrowserFolderOpened(CWnd* /*browser*/, IKluPath* /*location*/) {}
    // The item of the browser's folder that has its focus; null: none.
    virtual void OnBrowserFocusChanged(CWnd* /*browser*/, IUnknown* /*folder*/, KDAITEM /*item*/) {}
    // The item went away from the browser's folder.
    virtual void OnBrowserItemRemoved(CWnd* /*browser*/, IUnknown* /*folder*/, KDAITEM /*item*/) {}
  };
  // A browser answers which item of its folder has the focus (the first file panel shows it).
  class FocusedItemSource {
   public:
    // The item, null when none, and its folder object (not referenced).
    virtual KDAITEM GetFocusedItem(IUnknown** folder) = 0;

   protected:
    ~FocusedItemSource() = default;
  };
  using WindowList = KdaWalkList<CWnd*>;
  using ListenerList = KdaWalkList<Events*>;
  // Null is ignored; the first browser and editor become the main ones.
  void AddBrowser(CWnd* browser);
  void AddEditor(CWnd* editor);
  void AddVectorEditor(CWnd* editor) { AddTo(vectorEditors, editor); }
  void AddViewer(CWnd* viewer) { AddTo(viewers, viewer); }
  // The first holder has the shared preview show the focused item of the main browser (or
  // else of the first browser).
  void AddFilePanelHolder(CWnd* holder);
  // A listener added while a batch operation runs is told so at once.
  void AddListener(Events* listener);
  // The first live entry goes (only marked while its list is walked). A removed main browser or
  // editor is replaced by the last live one of its list.
  void RemoveBrowser(CWnd* browser);
  void RemoveEditor(CWnd* editor);
  void RemoveWindow(CWnd* editor) { RemoveFrom(vectorEditors, editor); }
  void RemoveViewer(CWnd* viewer) { RemoveFrom(viewers, viewer); }
  // The last holder going drops the shared preview's current photo.
  void RemoveFilePanelHolder(CWnd* holder);
  void RemoveListener(Events* listener);
  void SetNavigator(CWnd* navigator) { pNavigator = navigator; }
  // Only the registered navigator is cleared.
  void ClearNavigator(CWnd* navigator) {
    if (navigator == pNavigator) pNavigator = nullptr;
  }
  CWnd* GetNavigator() const { return pNavigator; }
  CWnd* GetMainBrowser() const { return pMainBrowser; }
  void SetMainBrowser(CWnd* browser) { pMainBrowser = browser; }
  HWND GetMainBrowserWindow() const { return pMainBrowser ? pMainBrowser->GetSafeHwnd() : nullptr; }
  // The main browser, or else the first registered one; null without any.
  CWnd* GetMainOrFirstBrowser() const;
  CWnd* GetMainEditor() const { return pMainEditor; }
  // A registered browser becomes the main one; without any, the last live browser does.
  void ActivateBrowser(CWnd* browser);
  CWnd* GetLastVectorEditor() const;
  WindowList& Browsers() { return browsers; }
  WindowList& Editors() { return editors; }
  WindowList& VectorEditors() { return vectorEditors; }
  WindowList& FilePanelHolders() { return filePanelHolders; }
  WindowList& Viewers() { return viewers; }
  // Set while a customize sheet exists (the sheet sets it for its lifetime); the rebars' menus
  // grey their customize item meanwhile. Not stored.
  BOOL IsCustomizing() const { return customizing; }
  void SetCustomizing(BOOL on) { customizing = on; }
  // Counts batch operations; the listeners hear the first begin and the last end.
  void NotifyBatchOperation(bool begin);
  // The browsers' notices, handed on to every listener in list order; an activated browser
  // also becomes the main one.
  void SetActiveBrowser(CWnd* browser, IUnknown* folder);
  void BrowserFolderOpened(CWnd* browser, IKluPath* location);
  // The shared preview follows the focused item first, then the listeners hear it.
  void BrowserFocusChanged(CWnd* browser, IUnknown* folder, KDAITEM item);
  void BrowserItemRemoved(CWnd* browser, IUnknown* folder, KDAITEM item);

  // ---- Module services (built with the main frame, which opens the modules) ----
  // What an editor window offers for an image made elsewhere (a paste, a drop, a wizard's
  // result): it becomes the editor's document, with the path proposed for saving (none: a new
  // document). TRUE when taken; the editor then owns the image, else the caller still does.
  class ImageTaker {
   public:
    virtual BOOL TakeImage(HIMAGE image, const wchar_t* path) = 0;

   protected:
    ~ImageTaker() = default;
  };
  // The main editor, the main browser or the navigator is at work.
  bool IsAnyModuleBusy() const;
  // The editor or the vector editor loads the file; CanOpenItem asks it for the item's file.
  static BOOL CanOpenPath(const wchar_t* path);
  static BOOL CanOpenItem(IUnknown* folder, KDAITEM item);
  // The picture of a paste or a drop in an editor: an idle one with `reuse`, else a new tab. The
  // data is read before any editor opens; FALSE (with the cannot-paste message when the data
  // holds no picture) when nothing opened.
  BOOL OpenDataObject(IDataObject* data, BOOL reuse);
  // The image in an editor likewise; FALSE when refused (16 editor tabs open, or no editor took
  // it), and the caller keeps the image.
  BOOL OpenImageInEditor(HIMAGE image, const wchar_t* path, BOOL reuse);
  // The browser's item in the module of its type. An archived item whose medium is away opens
  // its catalogue picture in an editor while Shift is held; FALSE when nothing opened.
  BOOL OpenViewItem(IUnknown* folder, KDAITEM item, BOOL reuse);
  // The main browser opens the location; FALSE without one.
  BOOL OpenInMainBrowser(IKluPath* location);
  // The active browser of the current Manager tab opens it; FALSE without a Manager tab.
  BOOL OpenInBrowserPane(IKluPath* location);
  // The navigator shows the browser's folder (nothing without a navigator).
  void SyncNavigator(CWnd* browser);
  // The window, or a window it lies in, takes no input (a modal window runs over it, or it is
  // gone).
  static bool IsWindowDisabled(HWND window);

  // ---- The shared preview ----
  // The preview image cache the coordinator owns while it has a media context: the file
  // panels show its entries and it follows the browser's focused item. The cache belongs to
  // the viewer, which builds on this library, so the viewer hands in how it is made.
  class SharedPreview {
   public:
    // Releases the cache (it stops listening).
    virtual ~SharedPreview() = default;
    // The focused item of the browser's folder is made current while a window watches the
    // cache; without an item, or one whose location cannot be had, the current one is dropped.
    virtual void ShowItem(IUnknown* folder, KDAITEM item) = 0;
    // No photo is current any more.
    virtual void DropCurrent() = 0;
    virtual CKluPreviewImageCache* GetCache() = 0;
    // The item of the current photo (not referenced); null when none is current.
    virtual IKdaItem* GetCurrentItem() = 0;
  };
  using SharedPreviewMaker = std::unique_ptr<SharedPreview> (*)(CKluCoordinator& coordinator, tagKdaContext* context);
  // How AttachMediaContext makes the shared preview; null: it makes none.
  static void SetSharedPreviewMaker(SharedPreviewMaker maker);
  // Null while there is no shared preview.
  CKluPreviewImageCache* GetPreviewImageCache() const { return sharedPreview ? sharedPreview->GetCache() : nullptr; }

  // ---- Template previews ----
  // A photo to fill token templates with, one reference for the caller: of the main browser
  // (else the first live one) the focused item when it has all the information templates
  // show (camera data, texts, GPS), else the selected items' (all items' without a
  // selection) first such item found within a quarter of a second, else the one with the
  // most of it, else the first item; without a browser or item, the shared preview's
  // current photo. False when there is none.
  bool GetSampleMediaItem(IKdaItem** item);

  // ---- Applying changes ----
  // Saves (unless told not to) and, when a mask holds a bit, carries the changes into the
  // cache, the catalogue and the folder previews, keeps the shared OpenGL context in step,
  // repaints and sends WM_KLU_OPTIONSCHANGED to the main window, every registered window and
  // the navigator; then clears both masks.
  void ApplyChanges(bool noSave = false);
  // Every option counts as changed (no cache, index or look change), applied without saving.
  void RefreshAll();
  // The same for one new window only, without saving or service steps.
  void RefreshWindow(CWnd* window);

  uint32_t ChangeMask = 0;
  uint32_t ChangeMask2 = 0;
  void ClearChanges() { ChangeMask = ChangeMask2 = 0; }
  void MarkViewerChanged() { ChangeMask2 |= OC2_VIEWER; }

  // ---- Preferences\General ----
  BOOL GetShowTimelineIndexingMessage() const { return nNavigatorShowTimelineIndexingMessage != 13; }
  void SetShowTimelineIndexingMessage(BOOL show) { nNavigatorShowTimelineIndexingMessage = show ? 0 : 13; }
  BOOL GetHideGalButtons() const { return bHideGalButtons; }
  void SetHideGalButtons(BOOL value) { Always(bHideGalButtons, value, OC_LOOK); }
  BOOL GetLargeIcons() const { return bLargeIcons; }
  void SetLargeIcons(BOOL value) { bLargeIcons = value; }
  int GetToolBarSaturation() const { return nToolBarSaturation; }
  void SetToolBarSaturation(int value) { Always(nToolBarSaturation, value, OC_LOOK); }
  int GetToolBarContrast() const { return nToolBarContrast; }
  void SetToolBarContrast(int value) { Always(nToolBarContrast, value, OC_LOOK); }
  int GetToolBarBGTheme() const { return nToolBarBGTheme; }
  void SetToolBarBGTheme(int value) { Always(nToolBarBGTheme, value, OC_LOOK); }
  int GetUIColorTheme() const { return nUIColorTheme; }
  void SetUIColorTheme(int value) { Always(nUIColorTheme, value, OC_LOOK); }
  int GetBrowseViewerType() const { return nBrowseViewerType; }
  void SetBrowseViewerType(int value) { nBrowseViewerType = value; }
  int GetImageQuality() const { return nImageQuality; }
  void SetImageQuality(int value) { OnChange(nImageQuality, value, OC_IMAGE_QUALITY); }
  const wchar_t* GetAudioEditorPath() const { return strAudioEditorPathName.c_str(); }
  void SetAudioEditorPath(const wchar_t* value) { strAudioEditorPathName = value ? value : L""; }
  int GetFilterPreviewTimer() const { return nFilterPreviewTimer; }
  void SetFilterPreviewTimer(int value) { nFilterPreviewTimer = value; }
  BOOL GetAutoRotate() const { return bAutoRotate; }
  void SetAutoRotate(BOOL value) { Always(bAutoRotate, value, OC_ROTATION | OC_THUMB_REBUILD); }
  BOOL GetLargePreview() const { return bLargePreview; }
  void SetLargePreview(BOOL value) { Always(bLargePreview, value, OC_LARGE_PREVIEW); }
  BOOL GetFixCanonExp() const { return bFixCanonExp; }
  void SetFixCanonExp(BOOL value) { Always(bFixCanonExp, value, OC_THUMB_TEXT); }
  const wchar_t* GetBrowseStatusBarString() const { return strBrowseStatusBarString.c_str(); }
  void SetBrowseStatusBarString(const wchar_t* value) { AlwaysText(strBrowseStatusBarString, value, OC_STATUSBAR); }
  BOOL GetBrowseFileIconVisible() const { return bBrowseFileIconVisible; }
  void SetBrowseFileIconVisible(BOOL value) { OnChangeFlag(bBrowseFileIconVisible, value, OC_FILE_ICON); }
  // The bitmap core's use of the previews stored in EXIF data.
  BOOL GetExifPreviews() const { return bExifPreviews; }
  void SetExifPreviews(BOOL value) { bExifPreviews = value; }
  // The web map's address template, the second one, and what the GPS mark of an item opens
  // (0 the map dialog, 1 the web map).
  const wchar_t* GetGPSLink() const { return strGPSLink.c_str(); }
  void SetGPSLink(const wchar_t* value) { strGPSLink = value ? value : L""; }
  const wchar_t* GetMisysLink() const { return strMisysLink.c_str(); }
  void SetMisysLink(const wchar_t* value) { strMisysLink = value ? value : L""; }
  int GetGPSViewer() const { return nGPSViewer; }
  void SetGPSViewer(int value) { nGPSViewer = value; }
  BOOL GetBrowserPreviewToolTipEnabled() const { return bBrowserPreviewToolTipEnabled; }
  int GetBrowserToolTipDelay() const { return nBrowserToolTipDelay; }
  BOOL GetBrowserToolTipNoFade() const { return bBrowserToolTipNoFade; }

  // Switches of the general, miscellaneous and advanced preference pages that mark nothing.
  int GetDefaultJPEGQuality() const { return nDefaultJPEGQuality; }
  void SetDefaultJPEGQuality(int value) { nDefaultJPEGQuality = std::clamp(value, 1, 100); }
  BOOL GetTransformTrim() const { return bTransformTrim; }
  void SetTransformTrim(BOOL value) { bTransformTrim = value; }
  BOOL GetDeviceChangeNotify() const { return bDeviceChangeNotify; }
  void SetDeviceChangeNotify(BOOL value) { bDeviceChangeNotify = value; }
  BOOL GetFileOperationClearRO() const { return bFileOperationClearRO; }
  void SetFileOperationClearRO(BOOL value) { bFileOperationClearRO = value; }
  BOOL GetFileOperationBeep() const { return bFileOperationBeep; }
  void SetFileOperationBeep(BOOL value) { bFileOperationBeep = value; }
  BOOL GetTransferAuxFiles() const { return bTransferAuxFiles; }
  void SetTransferAuxFiles(BOOL value) { bTransferAuxFiles = value; }
  BOOL GetIgnoreSymbolicLinks() const { return bIgnoreSymbolicLinks; }
  void SetIgnoreSymbolicLinks(BOOL value) { bIgnoreSymbolicLinks = value; }
  BOOL GetFSPreview() const { return bFSPreview; }
  void SetFSPreview(BOOL value) { bFSPreview = value; }
  BOOL GetFixAsymRes() const { return bFixAsymRes; }
  void SetFixAsymRes(BOOL value) { bFixAsymRes = value; }
  BOOL GetRenameQuickHint() const { return bRenameQuickHint; }
  void SetRenameQuickHint(BOOL value) { bRenameQuickHint = value; }
  void SetOpenGlSupport(BOOL value) { bOpenGlSupport = value ? 1 : 0; }
  void SetOpenGl10BitColorSupport(BOOL value) { bOpenGl10BitColorSupport = value ? 1 : 0; }

  // ---- Preferences\Formats ----
  BOOL GetEnableHilite() const { return bEnableHilite; }
  void SetEnableHilite(BOOL value) { OnChangeFlag(bEnableHilite, value, OC_HILITE); }
  int GetDisplayAllFiles() const { return nDisplayAllFiles; }
  void SetDisplayAllFiles(int value) { OnChange(nDisplayAllFiles, value, OC_FORMATS); }
  BOOL GetDisplayFolders() const { return bDisplayFolders; }
  void SetDisplayFolders(BOOL value) { OnChangeFlag(bDisplayFolders, value, OC_FORMATS); }
  // The format list: names compare exactly; -1 before the list is built.
  void SetFormatNames(const std::vector<std::wstring>& names);
  int GetFormatCount() const { return static_cast<int>(formats.size()); }
  int GetFormatEnabled(const wchar_t* name) const;
  int SetFormatEnabled(const wchar_t* name, int value);

  // ---- Preferences\Thumbnails ----
  int GetThumbSkin() const { return nThumbSkin; }
  void SetThumbSkin(int value) { OnChange(nThumbSkin, value, OC_THUMB_TEXT); }
  BOOL GetShowFileName() const { return bShowFileName; }
  void SetShowFileName(BOOL value) { Always(bShowFileName, value, OC_THUMB_TEXT); }
  BOOL GetShowInfo() const { return bShowInfo; }
  void SetShowInfo(BOOL value) { Always(bShowInfo, value, OC_THUMB_TEXT); }
  const wchar_t* GetInfoString() const { return strInfoString.c_str(); }
  void SetInfoString(const wchar_t* value) { AlwaysText(strInfoString, value, OC_THUMB_TEXT); }
  const wchar_t* GetToolTipString() const { return strToolTipString.c_str(); }
  void SetToolTipString(const wchar_t* value) { strToolTipString = value ? value : L""; }
  int GetThumbSizeX() const { return nSizeX; }
  int GetThumbSizeY() const { return nSizeY; }
  // Both clamped to 48..320 before comparing.
  void SetThumbSize(int width, int height);
  BOOL GetFolderPreviews() const { return bFolderPreviews; }
  void SetFolderPreviews(BOOL value) { OnChangeFlag(bFolderPreviews, value, OC_FOLDER_PREVIEWS); }
  int GetFolderPreviewsMaxRecursion() const { return nFolderPreviewsMaxRecursion; }
  void SetFolderPreviewsMaxRecursion(int value) { OnChange(nFolderPreviewsMaxRecursion, value, OC_FOLDER_PREVIEWS); }
  BOOL GetVideoPreviews() const { return bVideoPreviews; }
  void SetVideoPreviews(BOOL value) { OnChangeFlag(bVideoPreviews, value, OC_FOLDER_PREVIEWS); }
  BOOL GetShowPreviewInDragDrop() const { return bShowPreviewInDragDrop; }
  void SetShowPreviewInDragDrop(BOOL value) { bShowPreviewInDragDrop = value; }
  // With a zero flag the stored value counts only while the cache is on.
  BOOL GetPrefetching(BOOL raw) const { return raw || bCacheEnabled ? bPrefetching : FALSE; }
  void SetPrefetching(BOOL value) { bPrefetching = value; }
  const wchar_t* GetTilesFormatString() const { return strTilesFormatString.c_str(); }
  void SetTilesFormatString(const wchar_t* value) { AlwaysText(strTilesFormatString, value, OC_THUMB_TEXT); }
  BOOL GetTilesShowFileNameSeparator() const { return bTilesShowFileNameSeparator; }
  void SetTilesShowFileNameSeparator(BOOL value) { Always(bTilesShowFileNameSeparator, value, OC_THUMB_TEXT); }

  // ---- Preferences\Cache ----
  BOOL GetCacheEnabled() const { return bCacheEnabled; }
  void SetCacheEnabled(BOOL value) { OnChangeFlag(bCacheEnabled, value, OC_CACHE); }
  const wchar_t* GetCachePathEx() const { return strCachePathEx.c_str(); }
  // Compared without regard to case.
  void SetCachePathEx(const wchar_t* value);
  // The stored capacity; without an open cache it is also the current one.
  int GetCacheSize(BOOL /*stored*/) const { return nCacheSize; }
  void SetCacheSize(int value);
  int GetCacheFormat() const { return nCacheFormat; }
  int GetCacheCompression() const { return nCacheCompression; }
  // Taken only for the formats 0 and 90 (JPEG).
  void SetCacheFormat(int format, int compression);
  const std::vector<std::wstring>& GetIndexExclusionList() const { return indexExclusionList; }
  void SetIndexExclusionList(std::vector<std::wstring> list) { AlwaysList(indexExclusionList, std::move(list), OC_INDEX_EXCLUDE); }
  const std::vector<std::wstring>& GetIndexInclusionList() const { return indexInclusionList; }
  void SetIndexInclusionList(std::vector<std::wstring> list) { AlwaysList(indexInclusionList, std::move(list), OC_INDEX_INCLUDE); }
  const std::string& GetCacheTokenizer() const { return strCacheTokenizer; }
  void SetCacheTokenizer(const char* name) {
    strCacheTokenizer = name ? name : "";
    ChangeMask |= OC_INDEX_TOKENIZER | OC_CACHE;
  }

  // ---- Preferences\Viewer (every setter marks OC2_VIEWER) ----
  COLORREF GetViewerBackgroundColor() const { return crBackgroundColor; }
  void SetViewerBackgroundColor(COLORREF value) { Viewer(crBackgroundColor, value); }
  BOOL GetViewerLoop() const { return bLoop; }
  void SetViewerLoop(BOOL value) { Viewer(bLoop, value); }
  BOOL GetViewerZoomByMouse() const { return bZoomByMouse; }
  void SetViewerZoomByMouse(BOOL value) { Viewer(bZoomByMouse, value); }
  BOOL GetViewerRightMousePrev() const { return bRightMousePrev; }
  void SetViewerRightMousePrev(BOOL value) { Viewer(bRightMousePrev, value); }
  BOOL GetViewerPlayAudio() const { return bPlayAudio; }
  void SetViewerPlayAudio(BOOL value) { Viewer(bPlayAudio, value); }

  // ---- Preferences\FileTypes ----
  int GetShellViewerType() const { return nShellViewerType; }
  void SetShellViewerType(int value) { nShellViewerType = value; }

  // ---- Preferences\Folders ----
  void SetMyPicturesFolder(const wchar_t* value) { AlwaysText(strMyPicturesFolder, value, OC_MYPICTURES); }
  // Stores the data folder (null empties it; null with an empty folder does nothing), marks
  // OC_DATA_FOLDER and derives the folders inside it; when there was a data folder before,
  // missing folders are made at once.
  void SetDataFolder(const wchar_t* value);
  // Makes the photo, data, derived and keywords folders that are missing, falling back once
  // to the defaults where a folder cannot be made; each derived folder made is filled from the
  // previous data folder, else with what the user chose to carry over from an older version.
  // True when the keyword storage was there.
  bool EnsureDataFolders(const wchar_t* previous);
  // Fills the empty photo and data folders (all with `force`) with their defaults.
  void EnsureDefaultFolders(bool force);
  // With `check`, a folder that does not exist (the keywords folder: or lacks its keyword
  // storage) is made first. The derived and keywords folders answer null when unknown.
  const wchar_t* GetMyPicturesFolder(bool check);
  const wchar_t* GetDataFolder(bool check);
  const wchar_t* GetDerivedFolder1(bool check) { return DerivedFolder(0, check); }
  const wchar_t* GetDerivedFolder2(bool check) { return DerivedFolder(1, check); }
  const wchar_t* GetDerivedFolder3(bool check) { return DerivedFolder(2, check); }
  const wchar_t* GetDerivedFolder4(bool check) { return DerivedFolder(3, check); }
  const wchar_t* GetKeywordsDataFolder(bool check);
  // The folders in which the browser makes new albums, disc albums and web sites (the first
  // three derived folders).
  const wchar_t* GetAlbumsFolder(bool check) { return DerivedFolder(0, check); }
  const wchar_t* GetCDBurnFolder(bool check) { return DerivedFolder(1, check); }
  const wchar_t* GetHtmlSitesFolder(bool check) { return DerivedFolder(2, check); }
  // The offline archive's folder (the fourth derived folder); with `check` a missing one is
  // made again as an archive folder.
  const wchar_t* GetOfflineArchiveFolder(bool check) { return DerivedFolder(3, check); }
  // The folders as paths of the folder model; false for an empty folder or a failure.
  bool GetMyPicturesShellPath(kp::ComPtr<IKluPath>& out, bool check) { return ShellPath(GetMyPicturesFolder(check), out); }
  bool GetDataShellPath(kp::ComPtr<IKluPath>& out, bool check) { return ShellPath(GetDataFolder(check), out); }
  bool GetDerivedShellPath1(kp::ComPtr<IKluPath>& out, bool check) { return ShellPath(GetDerivedFolder1(check), out); }
  bool GetDerivedShellPath2(kp::ComPtr<IKluPath>& out, bool check) { return ShellPath(GetDerivedFolder2(check), out); }
  bool GetDerivedShellPath3(kp::ComPtr<IKluPath>& out, bool check) { return ShellPath(GetDerivedFolder3(check), out); }
  bool GetDerivedShellPath4(kp::ComPtr<IKluPath>& out, bool check) { return ShellPath(GetDerivedFolder4(check), out); }
  const wchar_t* GetBrowserStartupFolder() const { return strBrowserStartupFolder.c_str(); }
  void SetBrowserStartupFolder(const wchar_t* value) { strBrowserStartupFolder = value ? value : L""; }

  // ---- Preferences\Editor ----
  const wchar_t* GetEditorScratchPath() const { return strEditorScratchPath.c_str(); }
  // Null or empty: the temporary folder in its long form.
  void SetEditorScratchPath(const wchar_t* value);
  BOOL GetEditorAnimateSelection() const { return bEditorAnimateSelection; }
  void SetEditorAnimateSelection(BOOL value) { bEditorAnimateSelection = value; }
  int GetUndoMinSteps() const { return nUndoMinSteps; }
  void SetUndoMinSteps(int value) { nUndoMinSteps = std::clamp(value, 0, 100); }
  int GetScratchMaxUsageForUndoInMB() const { return nScratchMaxUsageForUndoInMB; }
  void SetScratchMaxUsageForUndoInMB(int value) { nScratchMaxUsageForUndoInMB = value; }
  // 0x808080 is kept as 0x7B7B7B.
  COLORREF GetEditorBkColor() const { return crEditorBkColor; }
  void SetEditorBkColor(COLORREF value);
  int GetEditorZoomType() const { return nEditorZoomType; }
  void SetEditorZoomType(int value) { nEditorZoomType = value; }
  BOOL GetEditorSaveAsPreferRegPath() const { return bEditorSaveAsPreferRegPath; }
  void SetEditorSaveAsPreferRegPath(BOOL value) { bEditorSaveAsPreferRegPath = value; }
  BOOL GetEditorContextMenu() const { return bEditorContextMenu; }
  BOOL GetEditorMouseWheel() const { return bEditorMouseWheel; }
  void SetEditorContextMenu(BOOL value) { bEditorContextMenu = value; }
  void SetEditorMouseWheel(BOOL value) { bEditorMouseWheel = value; }
  int GetEditorCropDarkenAlpha() const { return nEditorCropDarkenAlpha; }
  void SetEditorCropDarkenAlpha(int value) { nEditorCropDarkenAlpha = std::clamp(value, 0, 255); }
  int GetTranspGrid() const { return nTranspGrid; }
  void GetTranspColors(COLORREF* first, COLORREF* second) const {
    if (first) *first = crTranspCol1;
    if (second) *second = crTranspCol2;
  }
  // Crop lists as text: pairs joined by ";", the two numbers by "x" (";" is the empty list).
  // A text that cannot be read, or an empty one, parses the built-in list instead.
  BOOL SetCropFixedSize(const wchar_t* text);
  BOOL SetCropFixedAspect(const wchar_t* text);
  void GetCropFixedSizeText(std::wstring& out) const;
  void GetCropFixedAspectText(std::wstring& out) const;
  const std::vector<std::pair<int, int>>& GetCropFixedSizes() const { return cropSizes; }
  const std::vector<std::pair<float, float>>& GetCropFixedAspects() const { return cropAspects; }

  // ---- Preferences\Certificate ----
  BOOL GetCheckRevoked() const { return bCheckRevoked; }
  void SetCheckRevoked(BOOL value) { bCheckRevoked = value; }
  BOOL GetCheckSignerOnly() const { return bCheckSignerOnly; }
  void SetCheckSignerOnly(BOOL value) { bCheckSignerOnly = value; }
  // The serial keeps at most 20 bytes.
  void SetCertificateInfo(const BYTE* serial, DWORD length, const char* issuer);
  // The caller's serial buffer holds 24 bytes; it is zeroed before the copy.
  void GetCertificateInfo(BYTE* serial, DWORD* length, std::string* issuer) const;

  // ---- Preferences\Filter ----
  BOOL GetResetCounter() const { return bResetCounter; }
  void SetResetCounter(BOOL value) { bResetCounter = value; }
  BOOL GetResetCounterChange() const { return bResetCounterChange; }
  void SetResetCounterChange(BOOL value) { bResetCounterChange = value; }
  BOOL GetEditorSave24() const { return bEditorSave24; }
  void SetEditorSave24(BOOL value) { bEditorSave24 = value; }
  BOOL GetApplyOnAllPages() const { return bApplyOnAllPages; }
  void SetApplyOnAllPages(BOOL value) { bApplyOnAllPages = value; }
  BOOL GetSaveLastUsedPreset() const { return bSaveLastUsedPreset; }
  void SetSaveLastUsedPreset(BOOL value) { bSaveLastUsedPreset = value; }
  BOOL GetFilterShowFullPath() const { return bShowFullPath; }
  void SetFilterShowFullPath(BOOL value) { bShowFullPath = value; }
  BOOL GetAllowNameCollision() const { return bAllowNameCollision; }
  void SetAllowNameCollision(BOOL value) { bAllowNameCollision = value; }
  BOOL GetAllowMassRenameAll() const { return bAllowMassRenameAll; }
  void SetAllowMassRenameAll(BOOL value) { bAllowMassRenameAll = value; }

  // ---- Preferences\Blowouts (every setter marks OC_BLOWOUTS) ----
  BOOL GetBlowoutsDecolorize() const { return bBlowoutsDecolorize; }
  void SetBlowoutsDecolorize(BOOL value) { Always(bBlowoutsDecolorize, value, OC_BLOWOUTS); }
  BOOL GetBlowoutsShowInChannels() const { return bBlowoutsShowInChannels; }
  void SetBlowoutsShowInChannels(BOOL value) { Always(bBlowoutsShowInChannels, value, OC_BLOWOUTS); }
  BOOL GetBlowoutsShowUnderExposure() const { return bBlowoutsShowUnderExposure; }
  void SetBlowoutsShowUnderExposure(BOOL value) { Always(bBlowoutsShowUnderExposure, value, OC_BLOWOUTS); }

  // ---- Preferences\RAW ----
  BOOL GetUseLargeThumb() const { return bUseLargeThumb; }
  void SetUseLargeThumb(BOOL value) { Always(bUseLargeThumb, value, OC_RAW); }
  int GetInterpolation() const { return nInterpolation; }
  void SetInterpolation(int value) { Always(nInterpolation, value, OC_RAW); }
  BOOL GetUseAutoWB() const { return bUseAutoWB; }
  // The RAW converter also opens JPEG files ("JPGinKdrk").
  BOOL GetJpgInKdrk() const { return bJPGinKdrk; }
  void SetUseAutoWB(BOOL value) { Always(bUseAutoWB, value, OC_RAW); }
  const wchar_t* GetDngConverterPath() const { return strDNGConverter.c_str(); }
  void SetDngConverterPath(const wchar_t* value) { strDNGConverter = value ? value : L""; }
  void SetJpgInKdrk(BOOL value) { bJPGinKdrk = value; }
  BOOL GetAutoCloseRAW() const { return bAutoCloseRAW; }
  void SetAutoCloseRAW(BOOL value) { bAutoCloseRAW = value; }
  BOOL GetUseDNGDemosaic() const { return bUseDNGDemosaic; }
  void SetUseDNGDemosaic(BOOL value) { bUseDNGDemosaic = value; }

  // ---- Preferences\ICM (profiles are paths of ICC profile files; setters answer 1) ----
  const wchar_t* GetCMYKInProfile() const { return strCMYKIn.c_str(); }
  int SetCMYKInProfile(const wchar_t* value) { return Profile(strCMYKIn, value, OC_PROFILES); }
  const wchar_t* GetCMYKOutProfile() const { return strCMYKOut.c_str(); }
  int SetCMYKOutProfile(const wchar_t* value) { return Profile(strCMYKOut, value, OC_PROFILES); }
  const wchar_t* GetMonitorProfile() const { return strMonitor.c_str(); }
  int SetMonitorProfile(const wchar_t* value) { return Profile(strMonitor, value, OC_PROFILES); }
  const wchar_t* GetCameraProfile() const { return strCamera.c_str(); }
  int SetCameraProfile(const wchar_t* value) { return Profile(strCamera, value, OC_PROFILES); }
  const wchar_t* GetScannerProfile() const { return strScanner.c_str(); }
  int SetScannerProfile(const wchar_t* value) { return Profile(strScanner, value, OC_PROFILES); }
  const wchar_t* GetPrinterProfile() const { return strPrinter.c_str(); }
  int SetPrinterProfile(const wchar_t* value) { return Profile(strPrinter, value, OC_PROFILES); }
  const wchar_t* GetWorkingSpaceProfile() const { return strWS.c_str(); }
  int SetWorkingSpaceProfile(const wchar_t* value) { return Profile(strWS, value, OC_PROFILES | OC_USE_ICM); }
  BOOL GetUseICM() const { return bICM; }
  int SetUseICM(BOOL value) {
    Always(bICM, value, OC_USE_ICM);
    return 1;
  }
  BOOL GetConvertToWorkingSpace() const { return bC2WL; }
  int SetConvertToWorkingSpace(BOOL value) {
    Always(bC2WL, value, OC_PROFILES | OC_USE_ICM);
    return 1;
  }
  int GetIntent() const { return nIntent; }
  void SetIntent(int value) { Always(nIntent, value, OC_PROFILES); }
  int GetAutoAssign() const { return nAutoAssign; }
  void SetAutoAssign(int value) { nAutoAssign = value; }
  int GetPrintMode() const { return nPrintMode; }
  void SetPrintMode(int value) { nPrintMode = value; }

  // ---- Preferences\Info (flag setters store only a change between off and on) ----
  BOOL GetExifKeepMakerNote() const { return bExifKeepMakerNote; }
  void SetExifKeepMakerNote(BOOL value) { FlagChange(bExifKeepMakerNote, value, 0); }
  int GetReadFrom() const { return nReadFrom; }
  void SetReadFrom(int value) { OnChange(nReadFrom, value, OC_INFO_SOURCE | OC_INFO_REINDEX); }
  BOOL GetAdobeXMP() const { return bAdobeXMP; }
  void SetAdobeXMP(BOOL value) { FlagChange(bAdobeXMP, value, OC_INFO_SOURCE | OC_INFO_REINDEX); }
  BOOL GetDNGSidecarXMP() const { return bDNGSidecarXMP; }
  void SetDNGSidecarXMP(BOOL value) { FlagChange(bDNGSidecarXMP, value, OC_INFO_SOURCE | OC_INFO_REINDEX); }
  BOOL GetWriteKeywsToExif() const { return bWriteKeywsToExif; }
  void SetWriteKeywsToExif(BOOL value) { FlagChange(bWriteKeywsToExif, value, 0); }
  BOOL GetReadKeywsFromIPTC() const { return bReadKeywsFromIPTC; }
  void SetReadKeywsFromIPTC(BOOL value) { FlagChange(bReadKeywsFromIPTC, value, 0); }
  BOOL GetWriteTextToEXIF11() const { return bWriteTextToEXIF11; }
  void SetWriteTextToEXIF11(BOOL value) { FlagChange(bWriteTextToEXIF11, value, 0); }
  BOOL GetWriteTextToIPTC11() const { return bWriteTextToIPTC11; }
  void SetWriteTextToIPTC11(BOOL value) { FlagChange(bWriteTextToIPTC11, value, 0); }
  int GetIPTCCharset() const { return nIPTCCharset; }
  void SetIPTCCharset(int value) { nIPTCCharset = value; }
  const wchar_t* GetCustomInfo() const { return strCustomInfo.c_str(); }
  void SetCustomInfo(const wchar_t* value) { strCustomInfo = value ? value : L""; }
  // The colour-label table, which the bitmap core keeps: count in and out, as
  // KimInfoGetLabelInfo; setting it marks OC_LABELS.
  BOOL GetLabelInfo(int* count, sLabelInfo* table) const;
  BOOL SetLabelInfo(int count, const sLabelInfo* table);

  // ---- Preferences\UserApps: copies in and out of the record's list ----
  void GetUserApps(CUserAppList& out) const { out.CopyFrom(&userApps); }
  void SetUserApps(const CUserAppList& value) { userApps.CopyFrom(&value); }

  // ---- The message centre's news, listed by the main bar ----
  CMsgCenterMessagesInKLU& GetMessages() { return messages; }
  // Reads the news the updater stored for the installed product again, with its product
  // number: at start and whenever the updater announces messages.
  void ReloadMessages();

  // ---- Preferences\General\8bfPluginPathList ----
  // The folders searched for 8bf filter plug-ins, a double-zero list; null when empty.
  const wchar_t* GetPluginPathList() const { return pluginPathList.empty() ? nullptr : pluginPathList.data(); }
  // Copies the list (null or empty clears it) and writes the registry value at once.
  void SetPluginPathList(const wchar_t* list);

  // The fields, loaded and saved by the options loader.
  BOOL bEditorAnimateSelection = 1;
  std::wstring strEditorScratchPath;
  int nScratchMaxUsageForUndoInMB = 2048, nUndoMinSteps = 1;
  COLORREF crEditorBkColor = 0x737373;
  int nEditorZoomType = 0;
  BOOL bEditorSaveAsPreferRegPath = 0, bEditorContextMenu = 1, bEditorMouseWheel = 1;
  int nEditorCropDarkenAlpha = 128;
  std::vector<std::pair<int, int>> cropSizes;
  std::vector<std::pair<float, float>> cropAspects;
  COLORREF crTranspCol1 = 0xC0C0C0, crTranspCol2 = 0xFFFFFF;
  int nTranspGrid = 8;
  BOOL bCheckRevoked = 1, bCheckSignerOnly = 1;
  std::string strIssuer;
  BYTE certificateSerial[20]{};
  DWORD certificateSerialLength = 0;
  BOOL bResetCounter = 0, bResetCounterChange = 1, bEditorSave24 = 0, bApplyOnAllPages = 1, bSaveLastUsedPreset = 1;
  BOOL bShowFullPath = 0, bAllowNameCollision = 0, bAllowMassRenameAll = 0;
  BOOL bBlowoutsDecolorize = 1, bBlowoutsShowInChannels = 1, bBlowoutsShowUnderExposure = 1;
  BOOL bUseLargeThumb = 1;
  int nInterpolation = -1;
  BOOL bUseAutoWB = 0, bJPGinKdrk = 0, bAutoCloseRAW = 1, bUseDNGDemosaic = 1;
  std::wstring strDNGConverter;
  std::wstring strCMYKIn, strCMYKOut, strMonitor, strCamera, strScanner, strPrinter, strWS;
  BOOL bICM = 0, bC2WL = 0;
  int nIntent = 0, nAutoAssign = 0, nPrintMode = 0;
  BOOL bExifKeepMakerNote = 1, bAdobeXMP = 1, bDNGSidecarXMP = 1, bWriteKeywsToExif = 1, bReadKeywsFromIPTC = 1;
  BOOL bWriteTextToEXIF11 = 1, bWriteTextToIPTC11 = 1;
  int nReadFrom = 0, nIPTCCharset = 0;
  std::wstring strCustomInfo;
  CUserAppList userApps;
  CMsgCenterMessagesInKLU messages;
  std::vector<wchar_t> pluginPathList;  // with its closing zeros, empty when there is none
  int nNavigatorShowTimelineIndexingMessage = 0;
  std::wstring strKDASkin;
  BOOL bHideGalButtons = 1, bLargeIcons = 0;
  int nToolBarSaturation = 100, nToolBarContrast = 0, nToolBarBGTheme = 0, nUIColorTheme = 3;
  int nBrowseViewerType = 0, nImageQuality = 3;
  std::wstring strAudioEditorPathName;
  int nDefaultJPEGQuality = 0;
  BOOL bTransformTrim = 0, bDeviceChangeNotify = 0, bExifPreviews = 0;
  int nFilterPreviewTimer = 300;
  BOOL bAutoRotate = 0, bFSPreview = 0, bLargePreview = 0, bFixCanonExp = 0, bFixAsymRes = 0;
  BOOL bFileOperationClearRO = 1, bFileOperationBeep = 1, bTransferAuxFiles = 1, bIgnoreSymbolicLinks = 1;
  BOOL bRenameQuickHint = 1;
  std::wstring strGPSLink, strMisysLink;
  int nGPSViewer = 0;
  uint8_t bOpenGlSupport = 0, bOpenGl10BitColorSupport = 0;
  std::wstring strBrowseStatusBarString;
  BOOL bBrowseFileIconVisible = 1, bBrowserPreviewToolTipEnabled = 1;
  int nBrowserToolTipDelay = 500;
  BOOL bBrowserToolTipNoFade = 0;
  BOOL bEnableHilite = 1;
  int nDisplayAllFiles = 1;
  BOOL bDisplayFolders = 1;
  std::vector<std::pair<std::wstring, int>> formats;
  bool formatsBuilt = false;
  int nThumbSkin = 0;
  BOOL bShowFileName = 1, bShowInfo = 0;
  std::wstring strInfoString, strToolTipString;
  int nSizeX = 160, nSizeY = 120;
  BOOL bFolderPreviews = 1;
  int nFolderPreviewsMaxRecursion = 1;
  BOOL bVideoPreviews = 0, bShowPreviewInDragDrop = 1, bPrefetching = 1;
  std::wstring strTilesFormatString;
  BOOL bTilesShowFileNameSeparator = 1;
  BOOL bCacheEnabled = 1;
  std::wstring strCachePathEx;
  int nCacheSize = 50000, nCacheFormat = 0, nCacheCompression = 75;
  std::vector<std::wstring> indexExclusionList, indexInclusionList;
  std::string strCacheTokenizer;
  COLORREF crBackgroundColor = 0;
  BOOL bLoop = 1, bZoomByMouse = 0, bRightMousePrev = 0, bPlayAudio = 1;
  BOOL bShell = 1;
  int nShellViewerType = 0;
  std::wstring strMyPicturesFolder, strDataFolder, strBrowserStartupFolder;
  std::wstring strDerivedFolders[4], strKeywordsFolder;

 private:
  template <typename T>
  void Always(T& field, T value, uint32_t bit) {
    field = value;
    ChangeMask |= bit;
  }
  void AlwaysText(std::wstring& field, const wchar_t* value, uint32_t bit) {
    field = value ? value : L"";
    ChangeMask |= bit;
  }
  void AlwaysList(std::vector<std::wstring>& field, std::vector<std::wstring> value, uint32_t bit) {
    field = std::move(value);
    ChangeMask |= bit;
  }
  template <typename T>
  void OnChange(T& field, T value, uint32_t bit) {
    if (field != value) ChangeMask |= bit;
    field = value;
  }
  int Profile(std::wstring& field, const wchar_t* value, uint32_t bit) {
    AlwaysText(field, value, bit);
    return 1;
  }
  // Stores a flag only when it changes between off and on, marking the bits then.
  void FlagChange(BOOL& field, BOOL value, uint32_t bit) {
    if ((field != 0) == (value != 0)) return;
    field = value;
    ChangeMask |= bit;
  }
  void AddTo(WindowList& list, CWnd* window);
  static void RemoveFrom(WindowList& list, CWnd* window);
  // Sends the options message to each live window of the list; removals meanwhile only mark.
  static void TellWindows(WindowList& list);
  // Runs the call on every listener, in list order, while the list is walked.
  template <typename Tell>
  void TellListeners(const Tell& tell);
  void SetFullRefresh();
  // The steps of ApplyChanges that reach the cache, the catalogue and the OpenGL context.
  void ApplyServiceChanges();
  void ApplyIndexConfiguration();
  void UpdateOpenGLLock();
  // Deletes the folder picture; the next one is drawn at `size` (none when it is empty).
  void DropFolderPreviewFrame(SIZE size);
  // The cache manager of the media context, or null.
  kp::ComPtr<IKluCacheManager> CacheManager() const;
  // An index list of the catalogue's configuration when it has one, else the record's.
  std::vector<std::wstring> StoredIndexList(bool excluded) const;
  tagKdaContext* pMediaContext = nullptr;
  KdaNotify* pNotify = nullptr;
  wchar_t cacheStorePath[MAX_PATH] = {};
  mutable HIMAGE folderPreviewFrame = 0;
  SIZE folderPreviewFrameSize{};
  void* openGLLock = nullptr;
  WindowList browsers, editors, vectorEditors, filePanelHolders, viewers;
  ListenerList listeners;
  int batchOperations = 0;
  BOOL customizing = FALSE;
  std::unique_ptr<SharedPreview> sharedPreview;
  CWnd* pNavigator = nullptr;
  CWnd* pMainBrowser = nullptr;
  CWnd* pMainEditor = nullptr;
  const wchar_t* DerivedFolder(int index, bool check);
  static bool ShellPath(const wchar_t* folder, kp::ComPtr<IKluPath>& out);
  void DeriveFolders(const wchar_t* previous);
  // Every option the store holds, read together.
  void LoadStoredOptions();
  // The options that are not read as they stand: paths, lists, pairs and fallbacks.
  void LoadSpecialOptions();
  void HandOverToBitmapCore();
  void LoadLabelTable();
  void SaveLabelTable() const;
  // Takes the colour and metadata settings and the label table of the bitmap core.
  void TakeBitmapCoreSettings();
  // Flags change only between off and on: 1 to 2 is no change.
  void OnChangeFlag(BOOL& field, BOOL value, uint32_t bit) {
    if ((field != 0) != (value != 0)) ChangeMask |= bit;
    field = value;
  }
  template <typename T>
  void Viewer(T& field, T value) {
    field = value;
    ChangeMask2 |= OC2_VIEWER;
  }
};

// "Load Default Settings" chosen for this start (the text of Preferences\LoadSettingsAtStartup):
// deletes everything below the root but the cache and file-panel settings, so that every
// option takes its default. True when the settings were deleted.
bool ApplyLoadDefaultSettings();

// The user's Pictures folder, and "KLU13" in the Documents folder (with a closing separator);
// empty when the desktop cannot tell.
void GetDefaultMyPicturesFolder(wchar_t* out, int length);
// The cache folder "$XDG_CACHE_HOME/kelvo/" (with a closing separator), made when missing.
void GetDefaultCacheFolder(wchar_t* out, int length);
void GetDefaultDataFolder(wchar_t* out, int length);
