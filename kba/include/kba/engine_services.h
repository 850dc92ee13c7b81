// SPDX-License-Identifier: GPL-3.0-or-later
// Services of the page engine around documents and its hosts: the process's list of open page
// documents and the active one, the redraw quality, resource texts and message boxes, the
// platform version test, auto-scroll detection near a window's edge, the empty-file test for new
// documents, the clipboard options record, and threads that act for the engine's main thread.
// The list and the active document belong to the engine's main thread.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

struct IOrvVirtualLayers;
struct tagCOLORDATALITE;

// Documents register themselves for their lifetime, in order: 0, E_INVALIDARG for null,
// E_OUTOFMEMORY. Unregistering answers E_FAIL for a document not in the list.
extern "C" KBA_API HRESULT KvdRegisterDocument(IUnknown* document);
extern "C" KBA_API HRESULT KvdUnregisterDocument(IUnknown* document);
// The first registered document, and the one after `document` (null at the end, for null and
// for a document not registered).
extern "C" KBA_API IUnknown* KvdDocGetFirst();
extern "C" KBA_API IUnknown* KvdDocGetNext(IUnknown* document);
// The registered documents less the engine's own transport document; all ones when none is
// registered at all.
extern "C" KBA_API uint32_t KvdOpenDocumentCount();

// The active document holds one reference; setting another (or null) lets the old one go.
extern "C" KBA_API HRESULT KvdSetActiveDocument(IUnknown* document);
// 0 when `document` was the active one and is no longer, else 1.
extern "C" KBA_API HRESULT KvdDeactivateDocument(IUnknown* document);
// The active document with a reference: 0, or 1 and null without one; E_INVALIDARG for null.
extern "C" KBA_API HRESULT KvdGetHostUnknown(IUnknown** out);
// The active document asked for the interface: E_INVALIDARG for null; 1 (out cleared) without an
// active document, else 0 whatever the document answered.
extern "C" KBA_API HRESULT KvdGetActiveDocument2(void** out, REFIID iid);
// The engine's hidden transport document, without a reference.
extern "C" KBA_API IUnknown* KvdGetTransportDocumentNR();
// 1 when both are null or both are the same object, else 0.
extern "C" KBA_API int KvdCompareCOMObject(IUnknown* a, IUnknown* b);
// 1 when the path names an existing empty file ending in ".kvd" or ".kwg" (any case), else 0.
extern "C" KBA_API int KvdIsEmptyDocumentFile(const wchar_t* path);
// Whether the current layer takes new objects: 1 when it is visible and not locked, 0 when it is
// hidden or locked, or the error of the layers' answer (E_INVALIDARG for null).
extern "C" KBA_API HRESULT KvdIsActiveLayerAccessible(IOrvVirtualLayers* layers);

// The redraw quality of every view, 6 after the engine's start. A new quality reaches every
// registered document's views, which redraw; the same one again reaches none.
extern "C" KBA_API uint32_t KvdGetRedrawQuality();
extern "C" KBA_API void KvdSetRedrawQuality(uint32_t quality);
// Every registered document's views draw text as curves (non-zero) or as text.
extern "C" KBA_API void KvdSetView_TextAsCurves(int as_curves);

// What KvdApplyColor colours: the selected objects' outlines or their fills.
constexpr uint32_t kKvdColorToOutline = 1;
constexpr uint32_t kKvdColorToFill = 2;
// Gives every selected object of the document the colour (null: no colour, the outline or fill
// taken away) as one undo step, and redraws what changed. 0 with nothing selected (no step),
// else the apply's answer or the first failing step's error; E_INVALIDARG for a null document.
extern "C" KBA_API HRESULT KvdApplyColor(IUnknown* document, const tagCOLORDATALITE* color, uint32_t target);

// Resource texts of a module (null: the engine's language module) as new texts, whatever their
// length up to 16383 characters; null for a missing text. Freed with the functions below, which
// take null.
extern "C" KBA_API char* KvdLoadString(HINSTANCE module, uint32_t id);
extern "C" KBA_API wchar_t* KvdLoadStringW(HINSTANCE module, uint32_t id);
extern "C" KBA_API void KvdFreeLoadedString(char* text);
extern "C" KBA_API void KvdFreeLoadedStringW(wchar_t* text);
// A message box owned by the host's main window with the module's text and the engine's caption;
// the button pressed.
extern "C" KBA_API int KvdMessageBox(HINSTANCE module, uint16_t text_id, uint32_t style, uint32_t help_id);
extern "C" KBA_API void KvdMessageBeep();

// Platform classes and version codes of the version tests: the class in bits 16 to 19.
constexpr uint32_t kKvdPlatformWin32s = 0x10000;
constexpr uint32_t kKvdPlatformWindows = 0x20000;
constexpr uint32_t kKvdPlatformNT = 0x30000;
// 1 when the platform is of the class and at least (or, for the Equal form, exactly) at the
// version the code names, else 0.
extern "C" KBA_API int KvdVerifyVersion(uint32_t kind);
extern "C" KBA_API int KvdVerifyVersionEqual(uint32_t kind);

// Auto-scroll steps for a point within 25 pixels of an edge of a rectangle (its left and top
// edges inside, its right and bottom ones not): 20 pixels toward that edge. 1 with the steps in
// `steps` (when given), 0 when there is none. The window form takes the cursor over the
// window's client area and clears `steps` first.
extern "C" KBA_API int KvdDetectAutoScrolling(HWND window, SIZE* steps);
extern "C" KBA_API int KvdDetectAutoScrollingDirect(const RECT* area, const POINT* point, SIZE* steps);

// The clipboard options the transport core's copies take, 36 bytes.
struct tagKVDCLIPBOARDOPTIONS {
  uint32_t size;  // 36
  uint32_t from_dialog;
  uint32_t values[7];
};
static_assert(sizeof(tagKVDCLIPBOARDOPTIONS) == 36);
// The defaults, or the values of the options dialog's data when the UI manager holds it: 0, or
// E_INVALIDARG for null or a wrong size.
extern "C" KBA_API HRESULT KvdGetClipboardOptions(tagKVDCLIPBOARDOPTIONS* options);

// Lets the calling thread act for the engine's main thread: its floating-point set-up, its
// attachment to the cross-thread call service and its registration with the global object (made
// when absent), so that listeners it adds hear the events fired on it. A token, nonzero when the
// registration succeeded, for the revert; the revert of a token of 0 does nothing, any other
// leaves the global object and detaches the thread.
extern "C" KBA_API int KvdImpersonateMainThread();
extern "C" KBA_API void KvdRevertImpersonation(int token);

// The host's help request: application event 443 with the record {16, 0, a, b} fired through the
// global object without a source, to the listeners of the calling thread. The global object's
// answer, or E_FAIL when it cannot be had.
extern "C" KBA_API HRESULT KvdInvokeAppHelp(uint32_t a, uint32_t b);
