// SPDX-License-Identifier: GPL-3.0-or-later
// Settings below the application's registry root.
//
// The root is a key path relative to the hive, chosen by each program at start. Settings live
// in settings keys below it ("Preferences", "Preferences\\Editor"). Members with a trailing
// `machine` argument use the machine hive when it is not 0 and the current user's hive
// otherwise; the others always use the current user's hive. Narrow names and texts are UTF-8.
//
// Load functions answer the caller's default when nothing is stored; integer, pointer-sized
// and float loaders clamp to [min, max] unless min equals max. Nothing here reports registry
// errors except the deletion and move functions: saves silently do nothing and loads answer
// the default. Strings and lists that loaders return are new[] arrays, freed with delete[]
// (KbaFreeLoadedString, KbaFreeLoadedStringW); item identifier lists come from the shell
// allocator.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kba/export.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/gdi/font.h"
#include "platform/shell/idlist.h"
#include "platform/win/types.h"

// ---- The root ----

// Keeps the caller's pointer without copying the text: the caller keeps it alive.
extern "C" KBA_API void KbaSetRegRoot(const char* root);
extern "C" KBA_API const char* KbaGetRegRoot();
extern "C" KBA_API int KbaIsRegRootSet();
// Answers the length of the root in narrow characters (0 when none is set). A buffer, when
// given, is emptied and then receives the root as wide text, cut to `size` characters with
// the terminator.
extern "C" KBA_API size_t KbaGetRegRootW(wchar_t* buffer, size_t size);
// The root opened for enumerating subkeys and querying values (read_only != 0), or created
// when missing and opened with full access; null when no root is set or it cannot be opened.
// The caller closes the key.
extern "C" KBA_API HKEY KbaGetRegRootKey(int machine, int read_only);

// ---- Integers, booleans, pointer-sized values (REG_DWORD, REG_QWORD) ----

extern "C" KBA_API void KbaSaveRegInt(const char* key, const char* name, int value, int machine);
extern "C" KBA_API void KbaSaveRegIntW(const wchar_t* key, const wchar_t* name, int value, int machine);
// The default comes back unclamped when no root is set or the root cannot be opened.
extern "C" KBA_API int KbaLoadRegInt(const char* key, const char* name, int def, int min, int max, int machine);
extern "C" KBA_API int KbaLoadRegIntW(const wchar_t* key, const wchar_t* name, int def, int min, int max,
                                      int machine);
extern "C" KBA_API void KbaSaveRegBOOL(const char* key, const char* name, int value, int machine);
extern "C" KBA_API void KbaSaveRegBOOLW(const wchar_t* key, const wchar_t* name, int value, int machine);
// Never clamped: the stored integer comes back as it is.
extern "C" KBA_API int KbaLoadRegBOOL(const char* key, const char* name, int def, int machine);
extern "C" KBA_API int KbaLoadRegBOOLW(const wchar_t* key, const wchar_t* name, int def, int machine);
extern "C" KBA_API void KbaSaveRegPtrW(const wchar_t* key, const wchar_t* name, uint64_t value, int machine);
// Clamped with unsigned comparisons.
extern "C" KBA_API uint64_t KbaLoadRegPtrW(const wchar_t* key, const wchar_t* name, uint64_t def, uint64_t min,
                                           uint64_t max, int machine);

// ---- Floats (REG_SZ text of "%16.6f") ----

extern "C" KBA_API void KbaSaveRegFloat(const char* key, const char* name, float value, int machine);
extern "C" KBA_API void KbaSaveRegFloatW(const wchar_t* key, const wchar_t* name, float value, int machine);
// The default comes back unclamped when no text is stored; a stored REG_DWORD reads as its
// decimal text.
extern "C" KBA_API float KbaLoadRegFloat(const char* key, const char* name, float def, float min, float max,
                                         int machine);
extern "C" KBA_API float KbaLoadRegFloatW(const wchar_t* key, const wchar_t* name, float def, float min, float max,
                                          int machine);

// ---- Strings (REG_SZ) ----

// A null text deletes the value. The wide member writes into the root itself for a null key.
extern "C" KBA_API void KbaSaveRegString(const char* key, const char* name, const char* text, int machine);
extern "C" KBA_API void KbaSaveRegStringW(const wchar_t* key, const wchar_t* name, const wchar_t* text,
                                          int machine);
// A new[] copy of the stored text, or of the default when nothing is stored (null for a null
// default). The wide member turns every U+2028 into CR LF.
extern "C" KBA_API char* KbaLoadRegString(const char* key, const char* name, const char* def, int machine);
extern "C" KBA_API wchar_t* KbaLoadRegStringW(const wchar_t* key, const wchar_t* name, const wchar_t* def,
                                              int machine);
// The same below an open key, which the call takes over and closes (null reads nothing). The
// narrow member answers a 4-byte REG_DWORD as its decimal text. `unused` has no effect.
extern "C" KBA_API char* KbaLoadRootRegString(HKEY root, const char* key, const char* name, const char* def);
extern "C" KBA_API wchar_t* KbaLoadRootRegStringW(HKEY root, const wchar_t* key, const wchar_t* name,
                                                  const wchar_t* def, int unused);

// Free what the string and list loaders answered; null is allowed.
extern "C" KBA_API void KbaFreeLoadedString(char* text);
extern "C" KBA_API void KbaFreeLoadedStringW(wchar_t* text);

// ---- Item identifier lists (REG_BINARY; shell allocator) ----

// A null list deletes the value.
extern "C" KBA_API void KbaSaveRegITEMIDLIST(const char* key, const char* name, LPCITEMIDLIST list, int machine);
extern "C" KBA_API void KbaSaveRegITEMIDLISTW(const wchar_t* key, const wchar_t* name, LPCITEMIDLIST list,
                                              int machine);
// Null when nothing is stored or the data is not a whole list.
extern "C" KBA_API LPITEMIDLIST KbaLoadRegITEMIDLIST(const char* key, const char* name, int machine);
extern "C" KBA_API LPITEMIDLIST KbaLoadRegITEMIDLISTW(const wchar_t* key, const wchar_t* name, int machine);

// Frees *list (when not null) and sets it to null.
extern "C" KBA_API void KbaFreeITEMIDLIST(LPITEMIDLIST* list);
// A copy in a new block of the shell allocator; null for null or when memory is short.
extern "C" KBA_API LPITEMIDLIST KbaCloneITEMIDLIST(LPCITEMIDLIST list);
// Frees *slot and takes over `list`.
extern "C" KBA_API void KbaAttachITEMIDLIST(LPITEMIDLIST* slot, LPITEMIDLIST list);
// Frees *slot and stores a copy of `list` (null for null); 0 when the copy fails, else 1.
extern "C" KBA_API int KbaCopyITEMIDLIST(LPITEMIDLIST* slot, LPCITEMIDLIST list);

// ---- Byte arrays (REG_BINARY) ----

// Null data or a size of 0 deletes the value. Answers 1 when the settings key could be opened
// or created, else 0.
extern "C" KBA_API int KbaSaveRegBYTEArray(const char* key, const char* name, const BYTE* data, DWORD size,
                                           int machine);
extern "C" KBA_API int KbaSaveRegBYTEArrayW(const wchar_t* key, const wchar_t* name, const BYTE* data, DWORD size,
                                            int machine);
// *size holds the capacity of `buffer` and receives the stored size. A null buffer only asks
// for the size. Answers 1 when the value exists (and, with a buffer, was read into it);
// 0 with *size 0 when it is missing, does not fit or cannot be read.
extern "C" KBA_API int KbaLoadRegBYTEArray(const char* key, const char* name, BYTE* buffer, DWORD* size,
                                           int machine);
extern "C" KBA_API int KbaLoadRegBYTEArrayW(const wchar_t* key, const wchar_t* name, BYTE* buffer, DWORD* size,
                                            int machine);

// ---- File times (two REG_DWORD values, "<name>_low" and "<name>_high") ----

extern "C" KBA_API void KbaSaveRegFILETIME(const char* key, const char* name, FILETIME time, int machine);
extern "C" KBA_API FILETIME KbaLoadRegFILETIME(const char* key, const char* name, int machine);

// ---- Lists of strings (REG_BINARY of UTF-16LE strings, each terminated, and a final terminator) ----

// Nothing for a null or empty key; a null list deletes the value.
extern "C" KBA_API void KbaSaveRegDNTStringW(const wchar_t* key, const wchar_t* name, const wchar_t* list,
                                             int machine);
// A new[] list ending with two terminators, or a copy of the default list (null without one);
// null for a null or empty key or a failed read.
extern "C" KBA_API wchar_t* KbaLoadRegDNTStringW(const wchar_t* key, const wchar_t* name, const wchar_t* def,
                                                 int machine);

// ---- Fonts and rectangles (a subkey "<key>\<name>" of the current user's hive) ----

extern "C" KBA_API void KbaSaveRegFontW(const wchar_t* key, const wchar_t* name, const LOGFONTW* font);
// Reads each field with the structure's current value as default.
extern "C" KBA_API void KbaLoadRegFontW(const wchar_t* key, const wchar_t* name, LOGFONTW* font);
extern "C" KBA_API void KbaSaveRegRECT(const wchar_t* key, const wchar_t* name, RECT rect);
extern "C" KBA_API RECT KbaLoadRegRECT(const wchar_t* key, const wchar_t* name, RECT def);

// ---- Window placements (values "ShowState", "MinPositionX/Y", "MaxPositionX/Y" and
// "NormalPositionLeft/Right/Top/Bottom" in the settings key itself, current user's hive) ----

// Stores the window's placement; nothing for a null window.
extern "C" KBA_API void KbaSaveRegWnd(const wchar_t* key, HWND window);
// Gives the window the stored placement: shown maximised by default and, when it has no
// parent, instead of minimised; the normal rectangle defaults to the primary screen less a
// tenth on every side. Nothing for a null window.
extern "C" KBA_API void KbaLoadRegWnd(const wchar_t* key, HWND window);
// The stored show state (maximised by default; minimised is answered as maximised).
extern "C" KBA_API UINT KbaGetRegWndState(const wchar_t* key);
// The stored normal rectangle, with the defaults of KbaLoadRegWnd.
extern "C" KBA_API RECT KbaGetRegWndNormalRect(const wchar_t* key);

// ---- Deleting and moving ----

// Deletes key\subkey with all its subkeys and values; a null key stands for the root in the
// current user's hive.
extern "C" KBA_API HRESULT KbaDeleteRegKey(HKEY key, const char* subkey);
extern "C" KBA_API HRESULT KbaDeleteRegKeyW(HKEY key, const wchar_t* subkey);
// Deletes every value of key\subkey, keeping the key and its subkeys. Answers ERROR_SUCCESS,
// the error of a failing delete, or E_FAIL when the key cannot be opened.
extern "C" KBA_API LONG KbaDeleteValuesInRegKey(HKEY key, const char* subkey);
extern "C" KBA_API LONG KbaDeleteValuesInRegKeyW(HKEY key, const wchar_t* subkey);
// Deletes a settings key below the root with everything in it.
extern "C" KBA_API LONG KbaDeleteRegKeyRecursiveW(const wchar_t* key, int machine);
// Deletes everything below key\subkey except the key paths of the null-terminated `keep` list,
// whose first `depth` components name keys above key\subkey. Values of key\subkey itself stay.
extern "C" KBA_API HRESULT KbaDeleteRegKeyBut(HKEY key, const wchar_t* subkey, const wchar_t* const* keep,
                                              int depth);
// Moves one value from one settings key to another; S_OK when there is no root.
extern "C" KBA_API HRESULT KbaMoveRegKey(const char* old_key, const char* name, const char* new_key, int machine);

// COM objects kept as binary values: the object's class id and saved state. Saving a null
// object deletes the value; S_OK when the settings key could be opened, else E_FAIL, or the
// save's own error. Loading answers S_FALSE with a null object when nothing is stored.
extern "C" KBA_API HRESULT KbaSaveRegObjectW(const wchar_t* key, const wchar_t* name, IUnknown* object, int machine);
extern "C" KBA_API HRESULT KbaLoadRegObjectW(const wchar_t* key, const wchar_t* name, IUnknown** object, int machine);
extern "C" KBA_API HRESULT KbaLoadRegObjectInterfaceW(const wchar_t* key, const wchar_t* name, REFIID iid, void** out,
                                                      int machine);
