// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/shell_helpers.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cwchar>
#include <thread>
#include <utility>
#include <vector>

#include "kba/folder_items.h"
#include "kba/kim_depth.h"
#include "kba/kim_drawing.h"
#include "kba/kim_formats.h"
#include "kba/shell_links.h"
#include "kba/text_templates.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/dialogs/exif_replace/exif_replace_dialog.h"
#include "klu/utils/control_messages.h"
#include "klu/utils/path_helpers.h"
#include "klu/utils/text_helpers.h"
#include "platform/com/unknown.h"
#include "platform/gdi/text.h"
#include "platform/shell/namespace.h"
#include "platform/shell/special_folders.h"
#include "platform/ui/bell.h"
#include "platform/ui/afx/afxapp.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/folder_browser.h"
#include "platform/ui/menu.h"
#include "platform/ui/user.h"
#include "platform/win/clock.h"
#include "platform/win/format.h"
#include "platform/win/resource.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kAppTitleText = 57344;
constexpr UINT kByteUnitText = 31626;

KluShellObjects g_objects;
// The thread that last called SetShellObjects; GetMainFrame answers with the window on that thread
// alone.
std::thread::id g_objects_thread;
std::function<void()> g_startVolumeImport;

// Takes every waiting message of the window in the range; pre-translates on the application's
// thread when asked.
void Pump(HWND window, UINT first, UINT last, bool preTranslate) {
  // Pre-translation needs the caller's wish, a registered application and the application's own
  // thread. If one of them is missing, `thread` is null and messages go straight to dispatch.
  CWinThread* thread = preTranslate && GetTheApp() && AfxGetThread() == AfxGetApp() ? AfxGetThread() : nullptr;
  MSG msg{};
  while (TakeQueuedMessage(window, first, last, &msg)) {
    // A message handled here is finished; dispatching it as well would carry out a shortcut key
    // twice.
    if (thread && thread->PreTranslateMessage(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The folder above the program's folder, or "..".
std::wstring InstallationFolder(BOOL relative) {
  wchar_t program[MAX_PATH];
  GetProgramFolder(program);
  const wchar_t* slash = relative ? nullptr : FindLastSlash(program);
  // "/opt/suite/bin" gives "/opt/suite". A program folder directly below the root would leave an
  // empty text, so it gets ".." like the relative form.
  return slash && slash != program ? std::wstring(program, static_cast<size_t>(slash - program)) : L"..";
}

// The list entry of a writable format.
bool FindExportFormat(UINT formatId, KimFormatEnumRecord& record) {
  const int count = KIMCountExportFormats();
  for (int i = 0; i < count; ++i) {
    // An entry that fails to enumerate is skipped. When nothing matches, the record may still hold
    // the last format looked at, so callers must go by the answer and not by its contents.
    if (KIMEnumerateExportFormatsW(i, &record) && record.format_id == formatId) return true;
  }
  return false;
}

// The index of the first entry of the combo box with the item data, or CB_ERR.
LRESULT FindItemData(HWND combo, DWORD_PTR value) {
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  // For a window that is not a combo box or fails the count, a negative count skips the loop and
  // the answer is CB_ERR.
  for (LRESULT i = 0; i < count; ++i) {
    if (static_cast<DWORD_PTR>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == value) return i;
  }
  return CB_ERR;
}

void ExchangeItemData(CDataExchange* pDX, HWND combo, DWORD_PTR& value) {
  if (pDX->m_bSaveAndValidate) {
    const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // Without a selection the value becomes CB_ERR widened to DWORD_PTR, all bits set, so callers
    // must be ready for it and should not use it as real item data.
    value = selected == CB_ERR
                ? static_cast<DWORD_PTR>(CB_ERR)
                : static_cast<DWORD_PTR>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
    return;
  }
  const LRESULT index = FindItemData(combo, value);
  // A value that no entry carries leaves the current selection as it is.
  if (index != CB_ERR) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// The two-digit (or counter) field for a template name, or -1 for text that names none.
int TemplateField(wchar_t name, const SYSTEMTIME& t) {
  // Case matters: M is the month and m the minute. Y and C give -1 here because the caller formats
  // them itself with other widths.
  switch (name) {
    case L'M':
      return t.wMonth;
    case L'D':
      return t.wDay;
    case L'h':
      return t.wHour;
    case L'm':
      return t.wMinute;
    case L's':
      return t.wSecond;
    default:
      return -1;
  }
}

// Whether the vertex's neighbours let a ray through the vertex count once more.
bool VertexCounts(const POINT* p, int count, int j, POINT point) {
  // Adding count before the remainder keeps the index from going negative: with four vertices and
  // j = 0, the one before is 3.
  const POINT& before = p[(j - 1 + count) % count];
  const POINT& after = p[(j + 1) % count];
  // The caller asks only for a vertex at the point's own height, so "lower" means a neighbour with
  // a smaller y.
  const bool lower = before.y < point.y || after.y < point.y;
  const bool level = before.y == point.y && after.y == point.y;
  return lower || level;
}

}  // namespace

std::wstring LoadText(UINT id) {
  CString text;
  text.LoadStringW(id);
  return std::wstring(text.GetString());
}

std::wstring TextFilled(std::wstring text, std::initializer_list<std::wstring> values) {
  size_t at = 0;
  for (const std::wstring& value : values) {
    at = text.find(L"%s", at);
    if (at == std::wstring::npos) break;
    // The search goes on behind the inserted value, so a "%s" inside a value is not filled itself:
    // "%s of %s" with "%s" and "9" gives "%s of 9". Spare values are dropped and spare places stay
    // in the text.
    text.replace(at, 2, value);
    at += value.size();
  }
  return text;
}

std::wstring LoadTextFilled(UINT id, std::initializer_list<std::wstring> values) {
  return TextFilled(LoadText(id), values);
}

std::wstring ExpandItemTemplate(IKdaItem* item, const wchar_t* source, size_t length, const wchar_t* prologue) {
  // `length` limits the template as well as the result. The source must not be null, and it must
  // be terminated, since its length is measured first.
  const std::wstring clipped(source, std::min(std::wcslen(source), length));
  const wchar_t* sources[] = {clipped.c_str()};
  // One extra character for the terminator, which the return statement relies on to find the end.
  std::vector<wchar_t> text(length + 1, L'\0');
  wchar_t* outputs[] = {text.data()};
  const size_t capacities[] = {text.size()};
  Kda::ReplaceExifInStringsW(item, 1, sources, outputs, capacities, 0, nullptr, 0, 0, prologue);
  return text.data();
}

void SetShellObjects(const KluShellObjects& objects) {
  g_objects = objects;
  // Call this on the thread that owns the main window, since the calling thread is the one
  // GetMainFrame will answer on.
  g_objects_thread = std::this_thread::get_id();
  // Without an application the media context is taken back too, even if the caller passed one.
  SetAppMediaContext(objects.app ? objects.mediaContext : nullptr);
}

CKluApp* GetTheApp() { return g_objects.app; }

CKluCoordinator* GetCoordinator() { return g_objects.coordinator; }

CMainFrame* GetMainFrame() { return std::this_thread::get_id() == g_objects_thread ? g_objects.mainFrame : nullptr; }

void SetStartVolumeImport(std::function<void()> import) { g_startVolumeImport = std::move(import); }

void RunStartVolumeImport() {
  // The function is taken out before it runs, so a nested call during the import finds nothing and
  // cannot start it a second time.
  const std::function<void()> import = std::exchange(g_startVolumeImport, nullptr);
  if (import) import();
}

UINT AppMessageBoxType(UINT type) {
  // An icon the caller chose is kept. The types with OK or Yes and No buttons get the warning icon
  // otherwise, and others, such as MB_RETRYCANCEL, stay without one.
  if (type & MB_ICONMASK) return type;
  switch (type & MB_TYPEMASK) {
    case MB_OK:
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_YESNO:
      return type | MB_ICONWARNING;
    default:
      return type;
  }
}

int AppMessageBox(HWND owner, const wchar_t* text, UINT type, const wchar_t* caption) {
  const std::wstring title = caption ? std::wstring(caption) : LoadText(kAppTitleText);
  return MessageBoxW(owner, text, title.c_str(), AppMessageBoxType(type));
}

int AppMessageBoxStr(HWND owner, const wchar_t* text, UINT type, const wchar_t* caption) {
  return AppMessageBox(owner, text, type, caption);
}

int AppMessageBoxId(HWND owner, UINT textId, UINT type, int captionId) {
  // The value -1 stands for the application's title; any other number, 0 included, is loaded as a
  // text of its own.
  const std::wstring caption = LoadText(captionId == -1 ? kAppTitleText : static_cast<UINT>(captionId));
  return AppMessageBox(owner, LoadText(textId).c_str(), type, caption.c_str());
}

namespace {

// Starts the browser at the folder passed as its value and shows each selected folder's path.
int BrowseForFolderCallback(HWND browser, UINT message, LPARAM lParam, LPARAM data) {
  if (message == BFFM_INITIALIZED) {
    // TRUE tells the browser that the data is a path and not an item ID list.
    SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, data);
  } else if (message == BFFM_SELCHANGED) {
    wchar_t path[MAX_PATH] = {};
    // A folder with no place in the file system has no path; the status line then keeps its
    // earlier text.
    if (SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path)) {
      SendMessageW(browser, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(path));
    }
  }
  return 0;
}

// The shell from version 5 on has the new-style browser with its edit box.
UINT BrowserStyleFlags() { return KdaGetDllVersionW(L"shell32.dll") > 0x4FFFF ? BIF_NEWDIALOGSTYLE | BIF_EDITBOX : 0; }

LPITEMIDLIST RunFolderBrowser(HWND owner, UINT titleId, UINT flags, BFFCALLBACK callback, LPARAM data) {
  // The title must live until the browser closes, because the structure holds just a pointer to
  // it. A titleId of 0 gives an empty title.
  const std::wstring title = titleId != 0 ? LoadText(titleId) : std::wstring();
  BROWSEINFOW info{owner, nullptr, nullptr, title.c_str(), flags | BIF_STATUSTEXT | BrowserStyleFlags(), callback, data, 0};
  return SHBrowseForFolderW(&info);
}

}  // namespace

// The buffer works both ways: it must hold a terminated start folder on entry and have room for
// MAX_PATH characters for the choice.
BOOL BrowseForFolder(HWND owner, UINT titleId, wchar_t* path) {
  if (!path) return FALSE;
  LPITEMIDLIST chosen =
      RunFolderBrowser(owner, titleId, BIF_RETURNONLYFSDIRS, BrowseForFolderCallback, reinterpret_cast<LPARAM>(path));
  // Cancelling leaves the start folder in the buffer untouched, whereas a choice without a path
  // empties it below.
  if (!chosen) return FALSE;
  const BOOL converted = SHGetPathFromIDListW(chosen, path);
  if (!converted) path[0] = L'\0';
  ILFree(chosen);
  return converted;
}

// Passes the item ID list on to the caller, who must release it with ILFree; null means nothing
// was chosen. No callback is set, so there is no start folder and no path in the status line.
LPITEMIDLIST BrowseForFolderIdList(HWND owner, UINT titleId, UINT extraFlags) {
  return RunFolderBrowser(owner, titleId, extraFlags, nullptr, 0);
}

LPITEMIDLIST BrowseForFolderFrom(HWND owner, UINT titleId, const wchar_t* start) {
  return RunFolderBrowser(owner, titleId, BIF_RETURNONLYFSDIRS, BrowseForFolderCallback,
                          reinterpret_cast<LPARAM>(start ? start : L""));
}

void PumpMessages(HWND window, UINT first, UINT last) { Pump(window, first, last, true); }

void PumpThreadMessages(HWND window, UINT first, UINT last) { Pump(window, first, last, false); }

int FormatString(wchar_t* buffer, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  // The buffer must hold MAX_PATH characters. A text that fills the limit is written without a
  // terminator, so the line after va_end sets one in the last place.
  const int result = _vsnwprintf(buffer, MAX_PATH - 1, format, args);
  va_end(args);
  buffer[MAX_PATH - 1] = L'\0';
  return result;
}

void ReplaceFileExtension(wchar_t* path, size_t size, const wchar_t* extension) {
  if (!path || !extension) return;
  // The old extension goes together with its dot, so the new one has to bring its own: "a.jpg"
  // with ".png" gives "a.png". A path without an extension is simply added to.
  if (wchar_t* dot = const_cast<wchar_t*>(FindExtension(path))) *dot = L'\0';
  SafeWcsNCat(path, extension, size);
}

void SetPathExtension(std::wstring& path, const wchar_t* extension) {
  const wchar_t* dot = FindExtension(path.c_str());
  if (dot) path.resize(static_cast<size_t>(dot - path.c_str()));
  // A null extension just removes the old one.
  if (extension) path += extension;
}

std::wstring MakeNumberedFileName(const std::wstring& path) {
  const wchar_t* dot = FindExtension(path.c_str());
  const size_t name_end = dot ? static_cast<size_t>(dot - path.c_str()) : path.size();
  const std::wstring stem = path.substr(0, name_end), extension = path.substr(name_end);
  // Numbering starts at 1 without testing the path itself, so "photo.jpg" gives "photo (1).jpg"
  // even when "photo.jpg" is free.
  for (int n = 1;; ++n) {
    const std::wstring candidate = stem + L" (" + std::to_wstring(n) + L")" + extension;
    // At the largest number the candidate is returned even if it exists, which keeps the counter
    // from overflowing.
    if (!FileExists(candidate.c_str()) || n == INT32_MAX) return candidate;
  }
}

BOOL SplitExistingFilePath(const std::wstring& path, std::wstring& folder, std::wstring& name) {
  if (!FileExists(path.c_str())) return FALSE;
  const wchar_t* slash = FindLastSlash(path.c_str());
  // The folder keeps its closing slash, so folder and name joined give the path again: "/a/b.jpg"
  // becomes "/a/" and "b.jpg". For a file that does not exist, both outputs stay unchanged.
  const size_t name_start = slash ? static_cast<size_t>(slash - path.c_str()) + 1 : 0;
  folder = path.substr(0, name_start);
  name = path.substr(name_start);
  return !name.empty();
}

void CopyStringArray(std::wstring* destination, const std::wstring* source, int count) {
  for (int i = 0; destination && source && i < count; ++i) destination[i] = source[i];
}

void GetLocalDataFolder(wchar_t* path, BOOL printProduct) {
  const std::wstring folder = kp::shell::DataHomeFolder() + (printProduct ? L"/Kelvo/KLP 2/" : L"/Kelvo/KLU 13/");
  SafeWcsNCpy(path, folder.c_str(), MAX_PATH);
  CreateFolderPath(path, FALSE, FALSE);
}

std::wstring GetResourcesFolder(BOOL relative, BOOL noLanguage, BOOL addSlash) {
  wchar_t folder[MAX_PATH];
  // Calls the overload that fills a buffer, not this function again.
  GetResourcesFolder(folder, MAX_PATH, relative, noLanguage, addSlash);
  return folder;
}

std::wstring GetEnvelopesFolder(BOOL relative, BOOL addSlash) {
  return InstallationFolder(relative) + (addSlash ? L"/Envelopes/" : L"/Envelopes");
}

void ExpandNameTemplate(const wchar_t* nameTemplate, int counter, int digits, wchar_t* out) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // The time is read once for the whole template, so its fields cannot come from two different
  // moments.
  ExpandNameTemplateAt(nameTemplate, counter, digits, now, out);
}

void ExpandNameTemplateAt(const wchar_t* nameTemplate, int counter, int digits, const SYSTEMTIME& time, wchar_t* out) {
  std::wstring result;
  for (const wchar_t* p = nameTemplate; p && *p; ++p) {
    wchar_t field[32] = {};
    // The middle character is tested before the third is read, so a template ending in "{" is not
    // read past its terminator.
    const bool braced = p[0] == L'{' && p[1] && p[2] == L'}';
    const int value = braced ? TemplateField(p[1], time) : -1;
    if (braced && p[1] == L'Y') {
      SafeFormatW(field, 32, L"%04d", time.wYear);
    } else if (braced && p[1] == L'C') {
      wchar_t format[16];
      // Builds the format first: with 4 digits it is "%04d", and counter 7 becomes "0007". The cap
      // of 20 keeps the result within the 32 characters of the field.
      SafeFormatW(format, 16, L"%%0%dd", std::clamp(digits, 0, 20));
      SafeFormatW(field, 32, format, counter);
    } else if (value >= 0) {
      SafeFormatW(field, 32, L"%02d", value);
    } else {
      // Unknown names are copied character by character, so "{x}" stays as it is, and in "{{Y}"
      // the first brace is kept while the year still gets filled in.
      result += *p;
      continue;
    }
    result += field;
    // Together with the loop's own step this passes the three characters of the placeholder.
    p += 2;
  }
  SafeWcsNCpy(out, result.c_str(), MAX_PATH);
}

int FormatByteCount(long long value, wchar_t* buffer, int size) {
  return FormatGroupedCount(value, LoadText(kByteUnitText).c_str(), buffer, size);
}

std::wstring ExactByteCountText(uint64_t bytes) {
  wchar_t text[64] = {};
  FormatByteCount(static_cast<long long>(bytes), text, 64);
  return text;
}

void FitTextWithEllipsis(HDC dc, std::wstring& text, int width) {
  const auto extent = [dc](const std::wstring& s) {
    SIZE size{};
    GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &size);
    return static_cast<int>(size.cx);
  };
  // The text must be narrower than the width; one of exactly that width is shortened.
  if (extent(text) < width) return;
  size_t fitting = 0;
  // A wide character is a whole character here (UTF-32).
  for (size_t length = 1; length <= text.size(); ++length) {
    // The dots are measured with every prefix, so the result fits including them. If not even one
    // character fits beside them, the text becomes empty.
    if (extent(text.substr(0, length) + L"...") >= width) break;
    fitting = length;
  }
  text = fitting ? text.substr(0, fitting) + L"..." : std::wstring();
}

int MaxOfInts(const int* values, int count) {
  if (!values) return 0;
  // The first element is read before the count is looked at, so a non-null array needs at least
  // one element.
  int largest = values[0];
  for (int i = 1; i < count; ++i) largest = std::max(largest, values[i]);
  return largest;
}

// Counts the edges that a ray from the point towards larger x meets; an odd number means inside.
// In the square (0,0) to (10,10), the point (5,5) meets the right edge alone. On the horizontal
// borders (5,0) counts as inside and (5,10) as outside.
BOOL PointInPolygon(const POINT* p, int count, POINT point) {
  if (!p || count <= 0) return FALSE;
  int crossings = 0;
  // Worked out in 64 bits because the product of two coordinate differences soon passes 32 bits:
  // 50,000 times 50,000 is 2.5 billion.
  const long long x = point.x, y = point.y;
  for (int j = 1; j <= count; ++j) {
    const POINT& a = p[j - 1];
    const POINT& b = p[j % count];
    const long long x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
    // Both ends of an edge belong to it, so a ray through a vertex can meet two edges there. Level
    // edges are left out, having no single meeting point.
    if (y1 != y2 && y >= std::min(y1, y2) && y <= std::max(y1, y2)) {
      const long long side = (x2 - x1) * (y - y1) + (y2 - y1) * (x1 - x);
      // `side` is the height of the edge times the distance from the point to the meeting point,
      // so equal signs mean that the edge lies at larger x. Zero means the point is on the edge,
      // which counts too.
      if (side == 0 || (side > 0) == (y2 > y1)) ++crossings;
    }
    // Corrects the double count at a vertex. In the diamond (0,5), (5,0), (10,5), (5,10), the ray
    // from (5,5) meets two edges at (10,5); the neighbour (5,0) has a smaller y, so the vertex
    // adds a third and the point is inside.
    if (y == y1 && x1 >= x && VertexCounts(p, count, j - 1, point)) ++crossings;
  }
  return crossings % 2 == 1;
}

BOOL IsGreyRampPalette(const RGBQUAD* palette) {
  if (!palette) return FALSE;
  // The palette must have 256 entries. The reserved byte is not compared.
  for (int i = 0; i < 256; ++i) {
    const RGBQUAD& c = palette[i];
    if (c.rgbRed != i || c.rgbGreen != i || c.rgbBlue != i) return FALSE;
  }
  return TRUE;
}

BOOL GetExportFormatName(std::wstring& out, UINT formatId) {
  KimFormatEnumRecord record{};
  const bool found = FindExportFormat(formatId, record);
  // The output is emptied when the format is not found, so no older name remains in it.
  out = found ? std::wstring(record.name) : std::wstring();
  return found;
}

BOOL GetExportFormatExtension(wchar_t* buffer, int size, UINT formatId) {
  if (!buffer || size <= 0) return FALSE;
  KimFormatEnumRecord record{};
  const bool found = FindExportFormat(formatId, record);
  SafeWcsNCpy(buffer, found ? record.extension : L"", static_cast<size_t>(size));
  return found;
}

void PlaySignalBeeps(int kind) {
  struct Tone {
    DWORD frequency, duration;
  };
  static constexpr Tone kFalling[] = {{1000, 50}, {500, 50}, {100, 80}};
  static constexpr Tone kRising[] = {{1000, 50}, {1500, 50}, {2000, 80}};
  // Other kinds play nothing.
  const Tone* tones = kind == 0 ? kFalling : (kind == 1 || kind == -1) ? kRising : nullptr;
  for (int i = 0; tones && i < 3; ++i) Beep(tones[i].frequency, tones[i].duration);
}

// Answers a new image and leaves the source to the caller; 0 means no source, an unsupported depth
// or a failed conversion.
HIMAGE ConvertImageToBpp(HIMAGE image, int bits, int dither, int paletteKind) {
  if (!image) return 0;
  const int depth = KIMbpp(image);
  // The depth is already right, so the image is copied without a colour conversion. Other depths
  // go through the conversion even when they match.
  if ((bits == 24 || bits == 48) && depth == bits) return KIMCreateImageFrom(image, 1);
  if (bits >= 5 && bits <= 7) bits = 8;
  static constexpr BYTE kBlackAndWhite[] = {0, 0, 0, 0, 255, 255, 255, 0};
  tagKimConvertColorsStruct options{0, static_cast<uint32_t>(dither), 0, nullptr};
  switch (bits) {
    case 1: options = {2, options.method, 2, kBlackAndWhite}; break;
    case 4:
      options.colours = 16;
      // Kind 1 fixes the palette. With any other kind the conversion gets the number of colours
      // and no palette.
      if (paletteKind == 1) options = {16, options.method, 16, KIMGetWindows16Palette()};
      break;
    case 8:
      options.colours = 256;
      if (paletteKind == 1) options = {256, options.method, 256, KIMGetFinePalette()};
      break;
    case 16:
    case 24:
    case 35:
    case 48: break;
    // Unsupported depths leave before the target image exists, so there is nothing to release.
    default: return 0;
  }
  // For 35 the target image has 8 bits per pixel, but the conversion below is still given 35, so
  // the two numbers must not be merged.
  const HIMAGE converted = KIMCreateImage(KIMWidth(image), KIMHeight(image), bits == 35 ? 8 : bits);
  if (!converted) return 0;
  if (KimConvertColors(image, converted, 0, static_cast<unsigned long>(bits), 0, &options, nullptr, 0)) return converted;
  // A failed conversion must release the target here, as the caller never sees its handle.
  KIMDeleteImage(converted);
  return 0;
}

void DDX_ComboItemData(CDataExchange* pDX, int id, DWORD_PTR& value) {
  // The exchange is skipped when the control is missing, and the value then stays unchanged.
  if (const HWND combo = pDX->PrepareCtrl(id)) ExchangeItemData(pDX, combo, value);
}

void DDX_ComboBoxItemData(CDataExchange* pDX, CComboBox& combo, DWORD_PTR& value) {
  if (combo.m_hWnd && IsWindow(combo.m_hWnd)) ExchangeItemData(pDX, combo.m_hWnd, value);
}

void ShowPlaceholderMenu(CWnd* dialog, UINT menuId, int buttonId, int editId) {
  if (!dialog || !dialog->m_hWnd) return;
  const HWND button = GetDlgItem(dialog->m_hWnd, buttonId);
  const HWND edit = GetDlgItem(dialog->m_hWnd, editId);
  const HMENU loaded = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(menuId));
  if (!button || !edit || !loaded) {
    if (loaded) DestroyMenu(loaded);
    return;
  }
  // The submenu belongs to the loaded menu and goes with it, so its entries are copied into a
  // popup of their own first.
  const HMENU source = GetSubMenu(loaded, 0);
  const HMENU popup = CreatePopupMenu();
  const int count = source ? GetMenuItemCount(source) : 0;
  std::vector<std::wstring> texts;
  for (int i = 0; i < count; ++i) {
    wchar_t text[512] = {};
    GetMenuStringW(source, static_cast<UINT>(i), text, 512, MF_BYPOSITION);
    // Every position gets a text, even an empty one, so that the chosen number less one is always
    // the right index.
    texts.emplace_back(text);
    const UINT state = GetMenuState(source, static_cast<UINT>(i), MF_BYPOSITION) & (MF_GRAYED | MF_CHECKED);
    // Numbers start at 1 because the menu answers 0 when it is closed without a choice.
    AppendMenuW(popup, MF_STRING | state, static_cast<UINT_PTR>(i + 1), text);
  }
  DestroyMenu(loaded);
  RECT r{};
  GetWindowRect(button, &r);
  const UINT chosen =
      ExtTrackPopupMenu(popup, TPM_RETURNCMD | TPM_NONOTIFY, r.right, r.top - 1, 0, dialog->m_hWnd, nullptr, TRUE);
  DestroyMenu(popup);
  if (chosen == 0) return;
  // The last entry of the menu resource clears the field, so a new placeholder has to be added
  // before it.
  if (static_cast<int>(chosen) == count) {
    SetWindowTextW(edit, L"");
  } else {
    const std::wstring& text = texts[chosen - 1];
    const size_t tab = text.rfind(L'\t');
    // An entry holds a label, a tab and the placeholder: "Year\t{Y}" inserts "{Y}". Without a tab
    // the whole text is inserted.
    const std::wstring placeholder = tab == std::wstring::npos ? text : text.substr(tab + 1);
    // Replaces the selection, or inserts at the caret when nothing is selected; TRUE lets the user
    // undo it.
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(placeholder.c_str()));
  }
  SetFocus(edit);
}

namespace {

// The selection of an edit or combo box control (start in the low, end in the high 16 bits);
// -1 for a control of another class.
int ControlSelection(HWND control) {
  wchar_t className[32] = {};
  GetClassNameW(control, className, 32);
  if (lstrcmpiW(className, L"EDIT") == 0) {
    DWORD start = 0, end = 0;
    SendMessageW(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // A selection from 2 to 5 gives 0x00050002. Positions above 65535 do not fit into their half.
    return static_cast<int>(MAKELONG(start, end));
  }
  if (lstrcmpiW(className, L"COMBOBOX") == 0) return static_cast<int>(SendMessageW(control, CB_GETEDITSEL, 0, 0));
  return -1;
}

}  // namespace

BOOL InsertTextAtCaret(CWnd* dialog, int kind, int singleLine, int controlId, IKdaItem* item,
                       const wchar_t* definitions) {
  if (!dialog || !dialog->m_hWnd || !IsWindow(dialog->m_hWnd)) return FALSE;
  const HWND control = GetDlgItem(dialog->m_hWnd, controlId);
  if (!control) return FALSE;
  const std::wstring text = WindowTextOf(control);
  // The editor works on a copy of the text, so the control stays untouched unless the dialog ends
  // with OK. Then the whole text is replaced, not just the selection.
  CExifReplaceDlg editor(dialog, kind, singleLine, text.c_str(), item, ControlSelection(control), definitions);
  if (editor.DoModal() != IDOK) return FALSE;
  SetWindowTextW(control, editor.GetText().c_str());
  SetFocus(control);
  return TRUE;
}

BOOL InsertItemTextIntoEdit(CWnd* dialog, int kind, int singleLine, int controlId, const wchar_t* path,
                            const wchar_t* definitions) {
  kp::ComPtr<IKluPath> shellPath;
  kp::ComPtr<IKdaItem> item;
  // Without a path, or when it cannot be resolved, the editor still opens, but with no item to
  // work on.
  if (path && SUCCEEDED(KluCreateShellPathFromPath(path, shellPath.Put()))) {
    shellPath->CreateItem(GetAppMediaContext(), item.Put(), 0, nullptr);
  }
  // The item is held by this function until the modal editor has closed, so the plain pointer
  // stays valid throughout.
  return InsertTextAtCaret(dialog, kind, singleLine, controlId, item.Get(), definitions);
}

BOOL CheckFileWritable(const wchar_t* folder, HWND owner) {
  constexpr UINT kNotWritableText = 30572;
  const wchar_t* path = folder ? folder : L"";
  // The folder is created if needed before it is tested for writing, so a successful check may
  // leave a new folder behind. A null or empty name goes straight to the message.
  if (path[0] && CreateFolderPathEx(path, FALSE, FALSE) && IsFolderWritable(path)) return TRUE;
  CString format;
  format.LoadStringW(kNotWritableText);
  std::wstring text(format.GetString());
  // The path is put in as plain text and not through a format function, so percent signs in a
  // folder name do no harm.
  if (const size_t at = text.find(L"%1"); at != std::wstring::npos) text.replace(at, 2, path);
  AppMessageBox(owner, text.c_str(), MB_ICONSTOP | MB_OK, nullptr);
  return FALSE;
}
