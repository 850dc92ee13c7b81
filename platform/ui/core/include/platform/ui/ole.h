// SPDX-License-Identifier: GPL-3.0-or-later
// OLE data transfer and drag and drop with the Windows slot orders and values: data objects
// (IDataObject with FORMATETC and STGMEDIUM), format enumerators, drop sources and drop
// targets, DoDragDrop and the drop-target registry of windows, and the drag-image helper.
//
// DoDragDrop hands the drag to the window host when it runs drags on the desktop (the Qt
// host: other programs see the data in their own formats, and the process's windows get it
// back through their registered targets). Without such a host it runs the drag itself over
// the process's windows: a nested loop that reads the mouse and keys from the thread's queue
// (with the mouse captured), asks the drop source whether to go on after every input, and
// calls the registered target under the cursor.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/storage.h"
#include "platform/com/stream.h"
#include "platform/com/unknown.h"
#include "platform/ui/clipboard.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

struct POINTL {
  LONG x;
  LONG y;
};
struct IAdviseSink;
struct IEnumSTATDATA;

using CLIPFORMAT = WORD;

constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD DVASPECT_THUMBNAIL = 2;
constexpr DWORD DVASPECT_ICON = 4;
constexpr DWORD DVASPECT_DOCPRINT = 8;

constexpr DWORD TYMED_HGLOBAL = 1;
constexpr DWORD TYMED_FILE = 2;
constexpr DWORD TYMED_ISTREAM = 4;
constexpr DWORD TYMED_ISTORAGE = 8;
constexpr DWORD TYMED_GDI = 16;
constexpr DWORD TYMED_MFPICT = 32;
constexpr DWORD TYMED_ENHMF = 64;
constexpr DWORD TYMED_NULL = 0;

constexpr DWORD DATADIR_GET = 1;
constexpr DWORD DATADIR_SET = 2;

constexpr DWORD DROPEFFECT_NONE = 0;
constexpr DWORD DROPEFFECT_COPY = 1;
constexpr DWORD DROPEFFECT_MOVE = 2;
constexpr DWORD DROPEFFECT_LINK = 4;
constexpr DWORD DROPEFFECT_SCROLL = 0x80000000;

// The Alt key in the key state of drop sources and targets (the others are the MK_ flags).
constexpr DWORD MK_ALT = 0x20;

constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101);
constexpr HRESULT DRAGDROP_E_INVALIDHWND = static_cast<HRESULT>(0x80040102);
constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064);
constexpr HRESULT DV_E_TYMED = static_cast<HRESULT>(0x80040069);
constexpr HRESULT DATA_S_SAMEFORMATETC = 0x00040130;
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003);
constexpr HRESULT CLIPBRD_E_CANT_OPEN = static_cast<HRESULT>(0x800401D0);

struct DVTARGETDEVICE {
  DWORD tdSize;
  WORD tdDriverNameOffset;
  WORD tdDeviceNameOffset;
  WORD tdPortNameOffset;
  WORD tdExtDevmodeOffset;
  BYTE tdData[1];
};

struct FORMATETC {
  CLIPFORMAT cfFormat;
  DVTARGETDEVICE* ptd;
  DWORD dwAspect;
  LONG lindex;
  DWORD tymed;
};

struct STGMEDIUM {
  DWORD tymed;
  union {
    HBITMAP hBitmap;
    HGLOBAL hGlobal;
    wchar_t* lpszFileName;
    IStream* pstm;
    IStorage* pstg;
  };
  IUnknown* pUnkForRelease;
};

// The header of a CF_HDROP block: the offset of the file list, the drop point, whether that
// point lies in the non-client area, and whether the names are wide.
struct DROPFILES {
  DWORD pFiles;
  POINT pt;
  BOOL fNC;
  BOOL fWide;
};
static_assert(sizeof(DROPFILES) == 20);

// One file of a "FileGroupDescriptorW" block whose contents travel as "FileContents" (a file
// that exists only in the data object): which fields are valid, then the file's facts and name.
constexpr DWORD FD_ATTRIBUTES = 0x0004;
constexpr DWORD FD_WRITESTIME = 0x0020;
constexpr DWORD FD_FILESIZE = 0x0040;
struct FILEDESCRIPTORW {
  DWORD dwFlags;
  CLSID clsid;
  SIZE sizel;
  POINTL pointl;
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  wchar_t cFileName[MAX_PATH];
};
// The count, then that many descriptors.
struct FILEGROUPDESCRIPTORW {
  UINT cItems;
  FILEDESCRIPTORW fgd[1];
};

inline constexpr IID IID_IDataObject = {0x0000010e, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IEnumFORMATETC = {0x00000103, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDropSource = {0x00000121, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDropTarget = {0x00000122, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDragSourceHelper = {
    0xDE5BF786, 0x477A, 0x11D2, {0x83, 0x9D, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};

struct IEnumFORMATETC : IUnknown {
  virtual HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumFORMATETC** clone) = 0;

 protected:
  ~IEnumFORMATETC() = default;
};

struct IDataObject : IUnknown {
  virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT QueryGetData(FORMATETC* format) = 0;
  virtual HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) = 0;
  virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
  virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) = 0;
  virtual HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) = 0;
  virtual HRESULT DUnadvise(DWORD connection) = 0;
  virtual HRESULT EnumDAdvise(IEnumSTATDATA** enumerator) = 0;

 protected:
  ~IDataObject() = default;
};

struct IDropSource : IUnknown {
  // S_OK to go on, DRAGDROP_S_DROP to drop, DRAGDROP_S_CANCEL to give up.
  virtual HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) = 0;
  // DRAGDROP_S_USEDEFAULTCURSORS, or S_OK when the source set the cursor itself.
  virtual HRESULT GiveFeedback(DWORD effect) = 0;

 protected:
  ~IDropSource() = default;
};

// The point is in screen coordinates; the effect is in: what the source allows, out: what the
// target would do.
struct IDropTarget : IUnknown {
  virtual HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) = 0;
  virtual HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) = 0;
  virtual HRESULT DragLeave() = 0;
  virtual HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) = 0;

 protected:
  ~IDropTarget() = default;
};

// A drag image: a 32-bit bitmap with its alpha in the fourth byte, its size, where the cursor lies in
// it and a colour key (CLR_NONE: none).
struct SHDRAGIMAGE {
  SIZE sizeDragImage;
  POINT ptOffset;
  HBITMAP hbmpDragImage;
  COLORREF crColorKey;
};

// Gives a data object its drag image, which the drag shows under the cursor.
struct IDragSourceHelper : IUnknown {
  // Copies the bitmap's pixels into the data object (the bitmap stays the caller's).
  virtual HRESULT InitializeFromBitmap(SHDRAGIMAGE* image, IDataObject* data) = 0;
  // Not offered here (E_NOTIMPL): windows do not draw their own drag images.
  virtual HRESULT InitializeFromWindow(HWND window, POINT* point, IDataObject* data) = 0;

 protected:
  ~IDragSourceHelper() = default;
};

// Frees a medium: its release object when it has one, else the medium itself (GlobalFree,
// DeleteObject, Release of a stream or storage); the medium is emptied.
extern "C" KPLATFORM_API void ReleaseStgMedium(STGMEDIUM* medium);

// A format enumerator over a copy of the records (Next, Skip, Reset, Clone of the Windows
// contract; a Skip past the end answers S_FALSE and leaves the position) with one reference;
// E_INVALIDARG, E_OUTOFMEMORY.
extern "C" KPLATFORM_API HRESULT SHCreateStdEnumFmtEtc(UINT count, const FORMATETC* formats,
                                                       IEnumFORMATETC** enumerator);

// Runs a drag of the data: E_INVALIDARG for a null data object, source or effect pointer;
// else DRAGDROP_S_DROP (the effect: what the target did, DROPEFFECT_NONE when nothing took
// it), DRAGDROP_S_CANCEL (effect none), or the source's error.
extern "C" KPLATFORM_API HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD allowed, DWORD* effect);
// The window's drop target (one reference held until RevokeDragDrop or the window's end):
// DRAGDROP_E_INVALIDHWND for no window, E_INVALIDARG for a null target,
// DRAGDROP_E_ALREADYREGISTERED when the window has one.
extern "C" KPLATFORM_API HRESULT RegisterDragDrop(HWND window, IDropTarget* target);
extern "C" KPLATFORM_API HRESULT RevokeDragDrop(HWND window);

// The OLE clipboard, over the clipboard of the process (and so the desktop's). OleSetClipboard
// empties the clipboard and puts there every global-memory format the data object offers (a
// null object just empties it); the object is held until the clipboard changes or is set
// again. OleGetClipboard answers that same object while the clipboard still holds what it put
// (so a paste can tell a cut source what it did), else a new data object over a copy of the
// clipboard's formats. CLIPBRD_E_CANT_OPEN while another thread has the clipboard open.
extern "C" KPLATFORM_API HRESULT OleSetClipboard(IDataObject* data);
extern "C" KPLATFORM_API HRESULT OleGetClipboard(IDataObject** data);
// S_OK when the object is the one the clipboard holds, else S_FALSE.
extern "C" KPLATFORM_API HRESULT OleIsCurrentClipboard(IDataObject* data);
// Lets go of the held object; the data stays on the clipboard.
extern "C" KPLATFORM_API HRESULT OleFlushClipboard();

// The drag-image helper (the desktop's drag-and-drop helper object) with one reference.
extern "C" KPLATFORM_API HRESULT CreateDragSourceHelper(IDragSourceHelper** helper);

namespace kp::ui {

// The name of the registered format under which a drag image travels in a data object: a
// DragImageHeader followed by width x height 0xAARRGGBB pixels (colour not multiplied by
// alpha), top row first.
inline constexpr wchar_t kDragImageFormat[] = L"DragImageBits";
struct DragImageHeader {
  SIZE size;
  POINT offset;
  COLORREF colorKey;
};

// The drag image a data object carries; false when it has none or it is damaged.
KPLATFORM_API bool ReadDragImage(IDataObject* data, DragImageHeader* header, std::vector<uint32_t>* pixels);
// A data object over clipboard items: each is offered as global memory with the content
// aspect (registered formats by their names' numbers); GetData hands out a copy, SetData
// takes global memory (and frees the block) and refuses other media.
KPLATFORM_API ComPtr<IDataObject> MakeItemsDataObject(std::vector<ClipboardItem> items);
// The data of a data object as clipboard items (the global-memory formats it offers, in its
// order; registered formats by name; the drag image is left out).
KPLATFORM_API std::vector<ClipboardItem> DataObjectItems(IDataObject* data);

// Drags on the desktop, for a host that runs them (the Qt host).
class DragHost {
 public:
  virtual ~DragHost() = default;
  // Runs a drag of the process's data and answers what the drop did (DROPEFFECT_NONE when
  // nothing took it or the user gave up) and whether it was dropped.
  virtual DWORD RunDrag(IDataObject* data, DWORD allowed, bool* dropped) = 0;
};
// Sets the process's drag host (null: the core runs drags) and answers the previous one.
KPLATFORM_API DragHost* SetDragHost(DragHost* host);

// A drag from the host over the process's windows: another program's (its data as items,
// asked once when the drag enters) or the process's own while the host runs it (its data
// object is used). Each call answers the effect the target under the point chose (within
// `allowed`); HostDragLeave ends it without a drop.
KPLATFORM_API DWORD HostDragOver(POINT screen, DWORD keyState, DWORD allowed,
                                 const std::function<std::vector<ClipboardItem>()>& items);
KPLATFORM_API void HostDragLeave();
KPLATFORM_API DWORD HostDrop(POINT screen, DWORD keyState, DWORD allowed,
                             const std::function<std::vector<ClipboardItem>()>& items);

}  // namespace kp::ui
