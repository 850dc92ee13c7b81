// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/engine_services.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "kba/orv_document.h"
#include "kba/orv_global.h"
#include "kba/orv_tool_host.h"
#include "kba/thread_calls.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/engine_state.h"
#include "kba/vector/engine/resource_strings.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/engine/ui_manager.h"
#include "platform/com/hresult.h"
#include "platform/ui/bell.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"
#include "platform/win/resource.h"
#include "platform/win/text.h"

namespace {

// Keeps the engine's list of open documents and its one active document in the shared
// g_kvd_engine, and answers smaller requests about strings, message boxes, scrolling and clipboard
// options. Registration only stores a pointer, while activation takes a reference and tells the
// document's tools. A change of active document lets the old one go before the new one comes in.
// The thread calls at the end work as a pair: the token of KvdImpersonateMainThread decides what
// KvdRevertImpersonation undoes.
constexpr uint32_t kCaptionText = 2296;
constexpr uint32_t kAppHelpEvent = 443;
// The version the platform layer stands for: the NT family at 10.0.
constexpr uint32_t kPlatformClass = kKvdPlatformNT;
constexpr uint32_t kMajorVersion = 10, kMinorVersion = 0;
constexpr LONG kScrollBand = 25, kScrollStep = 20;
// Paired by position with kClipboardDefaults and the options' values: item 46 fills values[5],
// whose default is 96. A change of order must be made in both arrays.
constexpr uint32_t kClipboardItems[7] = {40, 43, 41, 42, 44, 46, 45};
constexpr uint32_t kClipboardDefaults[7] = {0, 1, 1, 0, 0, 96, 0};

std::vector<IUnknown*>& Documents() { return g_kvd_engine.documents; }

// The engine's global object with a reference for the caller, made when absent if `create`.
IOrvGlobal* StockGlobal(int create) {
  // The cast from an untyped pointer holds because the interface asked for is IOrvGlobal itself.
  return static_cast<IOrvGlobal*>(KvdGetStockClassObject(CLSID_OrvGlobal, IID_IOrvGlobal, create));
}

HINSTANCE ModuleOrLanguage(HINSTANCE module) { return module ? module : g_kvd_engine.resource_module; }

// Only the path's characters are lowered, so the extension must be given in lower case. For
// "A.KVD" and ".kvd" the last four characters are compared, from index 1 on.
bool HasExtension(const std::wstring& path, const wchar_t* extension) {
  const size_t n = std::char_traits<wchar_t>::length(extension);
  if (path.size() < n) return false;
  return std::equal(path.end() - static_cast<std::ptrdiff_t>(n), path.end(), extension,
                    [](wchar_t a, wchar_t b) { return std::towlower(static_cast<wint_t>(a)) == static_cast<wint_t>(b); });
}

// One axis of the auto-scroll step.
LONG ScrollStep(LONG v, LONG low, LONG high) {
  // Both bands include their inner edge: between 0 and 200, 25 gives -20, 26 to 174 give 0, and
  // 175 gives 20. In an area so narrow that the bands overlap, the low side wins.
  if (v <= low + kScrollBand) return -kScrollStep;
  if (v >= high - kScrollBand) return kScrollStep;
  return 0;
}

// Whether the process's UI manager holds the dialog data, whose items hold the clipboard options.
bool HaveDialogData() {
  IOrvUIManager* manager = KvdGetGlobalUIManager(0);
  if (!manager) return false;
  int32_t group = -1;
  const bool found = manager->FindGroup(&GUID_UIDialogData, &group) == S_OK;
  manager->Release();
  return found;
}

}  // namespace

// Sends no deactivation event, unlike LetActiveDocumentGo. The listed documents are not released,
// because registering them took no reference.
void KvdForgetDocuments() {
  if (IUnknown* active = g_kvd_engine.active_document) active->Release();
  g_kvd_engine.active_document = nullptr;
  g_kvd_engine.documents.clear();
}

HRESULT KvdRegisterDocument(IUnknown* document) {
  if (!document) return E_INVALIDARG;
  try {
    // No reference is taken, so a document must unregister before it is destroyed. Duplicates are
    // not looked for, and KvdUnregisterDocument removes one entry a call.
    Documents().push_back(document);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT KvdUnregisterDocument(IUnknown* document) {
  if (!document) return E_INVALIDARG;
  auto& documents = Documents();
  const auto entry = std::find(documents.begin(), documents.end(), document);
  if (entry == documents.end()) return E_FAIL;
  documents.erase(entry);
  return S_OK;
}

IUnknown* KvdDocGetFirst() { return Documents().empty() ? nullptr : Documents().front(); }

// Finds the position afresh on each call, so the list may change during a walk. A document that
// has left the list yields null and ends the walk; take its successor before closing it. The
// pointer returned carries no added reference.
IUnknown* KvdDocGetNext(IUnknown* document) {
  if (!document) return nullptr;
  auto& documents = Documents();
  const auto entry = std::find(documents.begin(), documents.end(), document);
  return entry == documents.end() || entry + 1 == documents.end() ? nullptr : *(entry + 1);
}

uint32_t KvdOpenDocumentCount() { return static_cast<uint32_t>(Documents().size()) - 1; }

namespace {

// The active document's tools hear when it stops being active, before its reference goes.
void LetActiveDocumentGo() {
  IUnknown* active = g_kvd_engine.active_document;
  if (!active) return;
  KvdToolSendEventToDocument(active, nullptr, kEventDeactivated, nullptr);
  // Cleared before the release, so that code run by the document's destruction no longer finds it
  // as the active one.
  g_kvd_engine.active_document = nullptr;
  active->Release();
}

}  // namespace

// Null just deactivates. The caller needs a reference of its own: if the document is already
// active, the engine's reference is released before a new one is taken, and its tools hear both
// events.
HRESULT KvdSetActiveDocument(IUnknown* document) {
  LetActiveDocumentGo();
  if (document) {
    document->AddRef();
    g_kvd_engine.active_document = document;
    KvdToolSendEventToDocument(document, nullptr, kEventActivated, nullptr);
  }
  return S_OK;
}

HRESULT KvdDeactivateDocument(IUnknown* document) {
  if (!document || document != g_kvd_engine.active_document) return S_FALSE;
  LetActiveDocumentGo();
  return S_OK;
}

HRESULT KvdGetHostUnknown(IUnknown** out) {
  if (!out) return E_INVALIDARG;
  *out = g_kvd_engine.active_document;
  // S_FALSE leaves null in the output; on S_OK the caller owns a reference.
  if (!*out) return S_FALSE;
  (*out)->AddRef();
  return S_OK;
}

HRESULT KvdGetActiveDocument2(void** out, REFIID iid) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  IUnknown* active = g_kvd_engine.active_document;
  if (!active) return S_FALSE;
  active->QueryInterface(iid, out);
  return S_OK;
}

// Adds no reference, so the caller must not release the result.
IUnknown* KvdGetTransportDocumentNR() { return g_kvd_engine.transport_document; }

// Two interface pointers of one object may differ, but COM requires a query for IUnknown to give
// the same pointer each time, so those are compared. Two nulls count as equal, a null and an
// object do not.
int KvdCompareCOMObject(IUnknown* a, IUnknown* b) {
  if (!a || !b) return !a && !b ? 1 : 0;
  IUnknown* identity_a = nullptr;
  IUnknown* identity_b = nullptr;
  a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity_a));
  b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity_b));
  const int same = identity_a && identity_a == identity_b ? 1 : 0;
  if (identity_a) identity_a->Release();
  if (identity_b) identity_b->Release();
  return same;
}

int KvdIsEmptyDocumentFile(const wchar_t* path) {
  if (!path) return 0;
  const std::wstring wide(path);
  // Tested first, so that other names never reach the disk.
  if (!HasExtension(wide, L".kvd") && !HasExtension(wide, L".kwg")) return 0;
  std::error_code error;
  const std::filesystem::path file(kp::WideToUtf8(wide));
  if (!std::filesystem::is_regular_file(file, error)) return 0;
  const auto size = std::filesystem::file_size(file, error);
  return !error && size == 0 ? 1 : 0;
}

// Gives 1 for a layer that is visible and not locked, else 0. Both pass SUCCEEDED, and 1 equals
// S_FALSE, so callers must compare the number.
HRESULT KvdIsActiveLayerAccessible(IOrvVirtualLayers* layers) {
  if (!layers) return E_INVALIDARG;
  int32_t current = -1;
  HRESULT result = layers->GetCurrentLayer(&current);
  if (FAILED(result)) return result;
  const uint32_t ids[] = {kLayerVisible, kLayerLocked};
  int64_t values[] = {0, 0};
  result = layers->Properties(0, current, ids, values, 2);
  if (FAILED(result)) return result;
  // A lock is its value's low word, as the layers' change events read it.
  return values[0] != 0 && static_cast<uint32_t>(values[1]) != 1 ? 1 : 0;
}

// The caller owns the text and returns it through KvdFreeLoadedString, which matches the array
// allocation. A null module means the language module.
char* KvdLoadString(HINSTANCE module, uint32_t id) {
  const HINSTANCE from = ModuleOrLanguage(module);
  return KvdLoadGrowing<char>([&](char* buffer, int size) { return LoadStringA(from, id, buffer, size); });
}

wchar_t* KvdLoadStringW(HINSTANCE module, uint32_t id) {
  const HINSTANCE from = ModuleOrLanguage(module);
  return KvdLoadGrowing<wchar_t>([&](wchar_t* buffer, int size) { return LoadStringW(from, id, buffer, size); });
}

void KvdFreeLoadedString(char* text) { delete[] text; }

void KvdFreeLoadedStringW(wchar_t* text) { delete[] text; }

int KvdMessageBox(HINSTANCE module, uint16_t text_id, uint32_t style, uint32_t help_id) {
  wchar_t* caption = KvdLoadStringW(nullptr, kCaptionText);
  // The platform's message box takes its text whole, so the text is loaded here.
  wchar_t* text = KvdLoadStringW(module, text_id);
  MSGBOXPARAMSW params{};
  params.cbSize = sizeof params;
  params.hwndOwner = g_kvd_engine.mainframe;
  params.hInstance = ModuleOrLanguage(module);
  params.lpszText = text ? text : L"";
  params.lpszCaption = caption;
  params.dwStyle = style;
  params.dwContextHelpId = help_id;
  const int button = MessageBoxIndirectW(&params);
  KvdFreeLoadedStringW(text);
  KvdFreeLoadedStringW(caption);
  return button;
}

void KvdMessageBeep() { MessageBeep(0xFFFFFFFF); }

int KvdVerifyVersion(uint32_t kind) {
  const uint32_t platform = kind & 0xF0000, code = kind & 0xFFFF;
  if (platform != kPlatformClass) return 0;
  if (code == 3) return kMajorVersion >= 5 ? 1 : 0;
  if (code == 2) return kMajorVersion >= 4 ? 1 : 0;
  if (code == 1) return kMajorVersion >= 3 ? 1 : 0;
  // Any other code asks for the platform alone. KvdVerifyVersionEqual answers 0 there, so code 0
  // gives 1 here and 0 there.
  return 1;
}

int KvdVerifyVersionEqual(uint32_t kind) {
  const uint32_t platform = kind & 0xF0000, code = kind & 0xFFFF;
  if (platform != kPlatformClass) return 0;
  if (code == 3) return kMajorVersion >= 5 ? 1 : 0;
  if (code == 2 || code == 1) return kMajorVersion >= 4 ? 1 : 0;
  return 0;
}

int KvdDetectAutoScrollingDirect(const RECT* area, const POINT* point, SIZE* steps) {
  if (!area || !point) return 0;
  // The right and bottom edges lie outside the area. The steps are written only when the result is
  // 1.
  if (point->x < area->left || point->x >= area->right || point->y < area->top || point->y >= area->bottom) return 0;
  const SIZE step{ScrollStep(point->x, area->left, area->right), ScrollStep(point->y, area->top, area->bottom)};
  if (step.cx == 0 && step.cy == 0) return 0;
  if (steps) *steps = step;
  return 1;
}

int KvdDetectAutoScrolling(HWND window, SIZE* steps) {
  if (steps) *steps = SIZE{0, 0};
  RECT client{};
  POINT cursor{};
  // The cursor comes in screen coordinates and must be converted before it can be compared with
  // the client rectangle.
  if (!GetClientRect(window, &client) || !GetCursorPos(&cursor) || !ScreenToClient(window, &cursor)) return 0;
  return KvdDetectAutoScrollingDirect(&client, &cursor, steps);
}

HRESULT KvdGetClipboardOptions(tagKVDCLIPBOARDOPTIONS* options) {
  // The caller must fill in the size beforehand; a mismatch leaves the structure untouched.
  if (!options || options->size != sizeof(tagKVDCLIPBOARDOPTIONS)) return E_INVALIDARG;
  options->from_dialog = 1;
  std::copy(std::begin(kClipboardDefaults), std::end(kClipboardDefaults), options->values);
  if (!HaveDialogData()) return S_OK;
  for (size_t i = 0; i < std::size(kClipboardItems); ++i) {
    options->values[i] = static_cast<uint32_t>(KvdGetDialogData(kClipboardItems[i]));
  }
  return S_OK;
}

// A thread that registered with the global object stays attached until its revert; one whose
// registration failed is detached at once, as its token of 0 reverts nothing.
int KvdImpersonateMainThread() {
  // Stays in force even when the attachment below fails and 0 is returned.
  KvdSetFloatingPointControl();
  if (!tcAttachThread()) return 0;
  IOrvGlobal* global = StockGlobal(1);
  const bool entered = global && global->EnterThread() == S_OK;
  if (global) global->Release();
  if (entered) return 1;
  KvdThreadDone();
  return 0;
}

void KvdRevertImpersonation(int token) {
  if (!token) return;
  // Looks the object up without making one, since a new one would have no registration to undo.
  // Leaving comes before the detachment, the reverse of the entry.
  if (IOrvGlobal* global = StockGlobal(0)) {
    global->LeaveThread();
    global->Release();
  }
  KvdThreadDone();
}

HRESULT KvdInvokeAppHelp(uint32_t a, uint32_t b) {
  IOrvGlobal* global = StockGlobal(1);
  if (!global) return E_FAIL;
  // Begins with its own size, 16 bytes, and lives on the stack, so it is valid only until
  // FireEvent returns.
  uint32_t record[4] = {sizeof record, 0, a, b};
  const HRESULT result = global->FireEvent(nullptr, kAppHelpEvent, record);
  global->Release();
  return result;
}
