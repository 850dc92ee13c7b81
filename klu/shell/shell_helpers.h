// SPDX-License-Identifier: GPL-3.0-or-later
// Small free functions of the main application that nearly every window and dialog calls:
// the accessors of the application's objects, message boxes with the suite's caption and icon
// rule, message pumping during long work, path, name and number formatting, text fitting,
// geometry, export format names, combo-box data exchange by item data and the placeholder
// menu of edit fields. They keep no state of their own apart from the objects the application
// shell registers.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "kba/kim.h"
#include "klu/utils/app_media_context.h"

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/shell/idlist.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/win/types.h"

class CKluApp;
class CKluCoordinator;
class CMainFrame;
class CComboBox;
struct IKdaItem;
struct tagKdaContext;

// ---- Application accessors ----

// What the application shell registers at start-up (and clears at exit); the media context
// goes to GetAppMediaContext (app_media_context.h), answered only while the application is set.
struct KluShellObjects {
  CKluApp* app = nullptr;
  CKluCoordinator* coordinator = nullptr;
  CMainFrame* mainFrame = nullptr;
  tagKdaContext* mediaContext = nullptr;
};
void SetShellObjects(const KluShellObjects& objects);
// Null until the application shell has registered them. The main frame is answered only on
// the thread that registered it (the user-interface thread).
CKluApp* GetTheApp();
CKluCoordinator* GetCoordinator();
CMainFrame* GetMainFrame();
// The import of a volume announced at start (a start in acquire mode on a volume): the
// application sets it, the first browser runs it once its start folder has opened.
void SetStartVolumeImport(std::function<void()> import);
// Runs the import set (once); nothing when none is set.
void RunStartVolumeImport();

// ---- Texts ----

// The text of the id in the language module (the resource handle); empty when it has none.
std::wstring LoadText(UINT id);
// The text with its "%s" places filled by the values in order (places beyond them stay).
std::wstring TextFilled(std::wstring text, std::initializer_list<std::wstring> values);
// The text of the id, filled as `TextFilled` fills it.
std::wstring LoadTextFilled(UINT id, std::initializer_list<std::wstring> values);
// A status-bar template (its first `length` characters) with its {...} tokens expanded by the
// item's values, at most `length` characters; the prologue (or null) runs first for its effects.
std::wstring ExpandItemTemplate(IKdaItem* item, const wchar_t* source, size_t length, const wchar_t* prologue);

// ---- Message boxes ----

// The type with MB_ICONWARNING added when it names no icon and has the buttons OK, OK and
// Cancel, Yes, No and Cancel, or Yes and No.
UINT AppMessageBoxType(UINT type);
// MessageBoxW with the application's title as the caption when caption is null, and the icon
// rule above; the button chosen.
int AppMessageBox(HWND owner, const wchar_t* text, UINT type, const wchar_t* caption);
int AppMessageBoxStr(HWND owner, const wchar_t* text, UINT type, const wchar_t* caption);
// The same with texts of the language module; caption id -1 is the application's title.
int AppMessageBoxId(HWND owner, UINT textId, UINT type, int captionId);

// ---- Message pumping ----

// Removes and dispatches every waiting message of the window (null: of the thread) in the
// range; on the application's thread each is first offered to its PreTranslateMessage. A
// WM_QUIT ends the loop and is posted again with its exit code.
void PumpMessages(HWND window, UINT first, UINT last);
// The same without PreTranslateMessage, for background threads.
void PumpThreadMessages(HWND window, UINT first, UINT last);

// ---- Folder pickers ----

// The folder browser titled with the language module's text (none for id 0), starting at the
// buffer's folder (MAX_PATH characters) and showing each selected folder's path as its
// status; TRUE with the chosen folder's path in the buffer. FALSE on Cancel, and with an
// empty buffer when the choice has no file-system path. The new-style browser with its edit
// box where the shell is recent enough.
BOOL BrowseForFolder(HWND owner, UINT titleId, wchar_t* path);
// The same browser without a start and without limiting it to file-system folders, with the
// caller's extra flags; the chosen item list, which the caller frees with ILFree, or null.
LPITEMIDLIST BrowseForFolderIdList(HWND owner, UINT titleId, UINT extraFlags);
// The folder browser over disk folders with a status line, starting at the folder given (may be
// empty): the picked folder's item list, for the caller to free with ILFree, or null on Cancel.
LPITEMIDLIST BrowseForFolderFrom(HWND owner, UINT titleId, const wchar_t* start);

// Creates the missing folders of the path and tests that a file can be made in it; when
// either fails, tells the user with the path (stop icon, OK) and answers FALSE.
BOOL CheckFileWritable(const wchar_t* folder, HWND owner);

// ---- Paths and names ----

// vswprintf into a buffer of MAX_PATH characters or more; the count, negative when cut.
int FormatString(wchar_t* buffer, const wchar_t* format, ...);
// Cuts the path at the dot of its extension (a dot after the last separator) and appends the
// new one (with its dot) within size.
void ReplaceFileExtension(wchar_t* path, size_t size, const wchar_t* extension);
// The path with its extension replaced by the given one (with its dot).
void SetPathExtension(std::wstring& path, const wchar_t* extension);
// The first "name (n).ext" in the path's folder, n from 1, that names no file.
std::wstring MakeNumberedFileName(const std::wstring& path);
// For an existing file: its folder (with the trailing separator) and its name; TRUE when the
// name is not empty. FALSE for a missing path or a folder.
BOOL SplitExistingFilePath(const std::wstring& path, std::wstring& folder, std::wstring& name);
void CopyStringArray(std::wstring* destination, const std::wstring* source, int count);
// The suite's folder of local data, "$XDG_DATA_HOME/Kelvo/KLU 13/" ("KLP 2" for the print
// product), created when missing; MAX_PATH characters.
void GetLocalDataFolder(wchar_t* path, BOOL printProduct);
// The resources folder as a string (see the buffer form in path_helpers.h).
std::wstring GetResourcesFolder(BOOL relative, BOOL noLanguage, BOOL addSlash);
// The installation folder (above the program's folder, or "..") and "/Envelopes".
std::wstring GetEnvelopesFolder(BOOL relative, BOOL addSlash);
// The template with "{Y}" the year, "{M}", "{D}", "{h}", "{m}", "{s}" two-digit month, day,
// hour, minute and second of the local time, and "{C}" the counter with the given digits;
// at most MAX_PATH characters with the terminator.
void ExpandNameTemplate(const wchar_t* nameTemplate, int counter, int digits, wchar_t* out);
// The same for the given local time.
void ExpandNameTemplateAt(const wchar_t* nameTemplate, int counter, int digits, const SYSTEMTIME& time, wchar_t* out);
// "1 234 567 bytes": groups of three digits, a blank and the unit word of the language
// module; cut to size - 1 characters. The length written.
int FormatByteCount(long long value, wchar_t* buffer, int size);
// The same as a string, uncut.
std::wstring ExactByteCountText(uint64_t bytes);

// ---- Text fitting ----

// When the text is at least width wide in the selected font, cuts it to its longest prefix of
// whole characters that, followed by "...", is narrower than width (empty when none is).
void FitTextWithEllipsis(HDC dc, std::wstring& text, int width);

// ---- Numbers and geometry ----

// The largest value; 0 for null, the first value for a count of 1 or less.
int MaxOfInts(const int* values, int count);
// Even-odd test: a point on a right edge is inside, one on a left edge outside.
BOOL PointInPolygon(const POINT* points, int count, POINT point);
// All 256 entries are greys equal to their index.
BOOL IsGreyRampPalette(const RGBQUAD* palette);
// The end of a file operation as three tones: kind 0 falling (1000, 500, 100 Hz), kind 1 or
// -1 rising (1000, 1500, 2000 Hz); 50, 50 and 80 ms. Other kinds sound nothing.
void PlaySignalBeeps(int kind);
// The signal at the end of a long copy or move: the same tones under the name the file
// operations use.
inline void PlayCompletionSignal(int kind) { PlaySignalBeeps(kind); }

// ---- Image formats ----

// The description and the default extension (with its dot) of a writable format; FALSE and
// an empty result when no writable format has the id.
BOOL GetExportFormatName(std::wstring& out, UINT formatId);
BOOL GetExportFormatExtension(wchar_t* buffer, int size, UINT formatId);
// A new image at the target code (1, 4, 8, 24, 48; 5 to 7 mean 8; 35 an 8-bit grey ramp),
// owned by the caller: a 24- or 48-bit image asked for its own depth comes back as one more
// reference. Palette kind 1 takes the fixed 16-colour or fine palette, other kinds let the
// conversion choose its palette; 1 bit is always black and white. 0 for a null image, another
// code, or a pair the bitmap core cannot convert (16 bits, and widening to 48).
HIMAGE ConvertImageToBpp(HIMAGE image, int bits, int dither, int paletteKind);

// ---- Dialog helpers ----

// Exchange of a combo box by item data: saving stores the selected entry's data (CB_ERR
// without a selection); loading selects the first entry with the value, or leaves the
// selection. Nothing for a missing control.
void DDX_ComboItemData(CDataExchange* pDX, int id, DWORD_PTR& value);
void DDX_ComboBoxItemData(CDataExchange* pDX, CComboBox& combo, DWORD_PTR& value);
// Shows the first sub-menu of the language module's menu at the button's right edge; the
// last item empties the edit control, any other inserts the text after its last tab at the
// caret (undoable). The edit control gets the focus either way.
void ShowPlaceholderMenu(CWnd* dialog, UINT menuId, int buttonId, int editId);
// Opens the token template dialog on the text and selection of the dialog's edit or combo box
// control, with the caller kind and single-line flag, the item its preview fills and the
// definitions text (or null); after OK the control holds the dialog's text and has the focus.
// TRUE then; FALSE on Cancel or without the dialog or the control.
BOOL InsertTextAtCaret(CWnd* dialog, int kind, int singleLine, int controlId, IKdaItem* item,
                       const wchar_t* definitions);
// The same with the file at the path as the preview's photo, made in the application's media
// context; without a preview when no item can be made of the path.
BOOL InsertItemTextIntoEdit(CWnd* dialog, int kind, int singleLine, int controlId, const wchar_t* path,
                            const wchar_t* definitions);
