// SPDX-License-Identifier: GPL-3.0-or-later
// Bounded copies and formatting of C strings, code-page conversions, searches, a tokenizer for
// writable texts and double-zero text lists ("a\0bc\0\0"). Sizes count the elements of the
// destination with its terminator. The copies, conversions and lists are the support library's
// own (kba/media_util.h): one implementation serves both. No state; any thread.
#pragma once

#include <cstddef>
#include <string>

#include "platform/ui/afx/afxdd.h"
#include "platform/win/types.h"

// Copies at most size - 1 characters, fills the rest of the size with zeros.
wchar_t* SafeWcsNCpy(wchar_t* dst, const wchar_t* src, size_t size);
char* SafeStrNCpy(char* dst, const char* src, size_t size);
// Appends what fits of src; the result holds at most size - 1 characters.
wchar_t* SafeWcsNCat(wchar_t* dst, const wchar_t* src, size_t size);
// printf-style formatting into at most size - 1 characters; the count, negative when cut.
int SafeFormatW(wchar_t* dst, size_t size, const wchar_t* format, ...);
// "1 234 567 <unit>": the count's digits in groups of three separated by blanks, a blank and the
// unit; cut to size - 1 characters and terminated. The length written.
int FormatGroupedCount(long long value, const wchar_t* unit, wchar_t* buffer, int size);

// The system conversions of the whole terminated src into size elements, the last one zero;
// the count written with the terminator, 0 on failure or when dst is too small.
int MultiByteToWideSafe(const char* src, wchar_t* dst, size_t size, UINT codePage, DWORD flags);
int WideToMultiByteSafe(const wchar_t* src, char* dst, size_t size, UINT codePage, DWORD flags, const char* defaultChar,
                        BOOL* usedDefault);
// Into a string object (null or empty src: empty); FALSE only when memory runs out.
BOOL MultiByteToWString(const char* src, std::wstring& out, UINT codePage, DWORD flags);
BOOL WideToMultiByteString(const wchar_t* src, std::string& out, UINT codePage, DWORD flags, const char* defaultChar,
                           BOOL* usedDefault);

// The index of the list's closing zero (1 for an empty list, 0 for null).
size_t MultiStringLength(const wchar_t* list);
// The text after the one at p.
const wchar_t* NextMultiString(const wchar_t* p);
wchar_t* NextMultiString(wchar_t* p);
// The number of texts before the first empty one; 0 for null.
int CountMultiStrings(const wchar_t* list);
// Copies the first text (all: every text) of list into size characters, each cut to the
// space left and terminated, and closes the list; size 2 or less gives the empty list.
wchar_t* CopyMultiString(wchar_t* dst, const wchar_t* list, size_t size, BOOL all);
// CopyMultiString at the closing zero of list with the size left there.
wchar_t* AppendMultiString(wchar_t* list, const wchar_t* src, size_t size, BOOL all);
// Narrow list to wide list; with a null dst the characters to reserve (the narrow list's bytes
// with its closing zero).
size_t MultiStringToWide(const char* src, wchar_t* dst, size_t size, UINT codePage, DWORD flags);
// Wide list to narrow list; with a null dst the bytes needed. The default character is not
// used for UTF-7 and UTF-8.
size_t MultiStringToMultiByte(const wchar_t* src, char* dst, size_t size, UINT codePage, DWORD flags,
                              const char* defaultChar, BOOL* usedDefault);

// The first and the last byte ch of a narrow (UTF-8) text that starts a character, never a
// byte inside one; null when absent or text is null.
const char* FindCharA(const char* text, char ch);
const char* FindLastCharA(const char* text, char ch);
const char* FindLastBackslashA(const char* path);
// The first place of sub in text, compared without regard to case; an empty sub gives text.
const wchar_t* FindTextNoCase(const wchar_t* text, const wchar_t* sub);
const char* FindTextNoCaseA(const char* text, const char* sub);
// Replaces every from by to; a null text is ignored.
void ReplaceCharW(wchar_t* text, wchar_t from, wchar_t to);
wchar_t CharToLowerW(wchar_t ch);
// The shell's logical order: runs of digits compare as numbers.
int CompareNatural(const wchar_t* a, const wchar_t* b);

// The whole text of a window (empty for none or a null window).
std::wstring WindowTextOf(HWND window);

// Exchanges the text of the edit control id with the string.
void DDX_WString(CDataExchange* pDX, int id, std::wstring& str);

// Splits a writable text owned by the caller into tokens, writing a zero over the delimiter
// that ends each one. A double quote starts a run, ended by the next one, in which
// delimiters do not split; the quotes stay in the token.
class TextTokenizer {
 public:
  explicit TextTokenizer(wchar_t* text) : m_pCursor(text) {}
  // The next token, or null (for good) at the end of the text.
  wchar_t* Next(const wchar_t* delimiters);

 private:
  wchar_t* m_pCursor;
};
