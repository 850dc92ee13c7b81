// SPDX-License-Identifier: GPL-3.0-or-later
// `CKString`, the suite's narrow string (UTF-8, the ANSI code page here) with copy-on-write,
// reference-counted buffers. Copying shares the buffer; the first write through a copy gives
// that copy a private one. Buffers are one block of the array form of new (header, then the
// characters with their terminator) and are freed the same way, in whichever library, as all
// share one heap. Only the count is atomic: one object is not for two threads at once.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "kba/export.h"
#include "platform/win/types.h"

// The buffer's header; the characters follow it directly.
struct CKStringData {
  int32_t references;    // 1 one owner, above 1 shared, -1 locked or the shared empty buffer
  int32_t length;        // characters, without the terminator
  int32_t alloc_length;  // room for characters, without the terminator
  char* chars() { return reinterpret_cast<char*>(this + 1); }
};

class KBA_API CKString {
 public:
  CKString();
  CKString(const CKString& source);
  // A pointer value below 65536 is the id of a string of the engine's language module; null
  // gives the empty string.
  CKString(const char* text);
  CKString(const unsigned char* text);
  // Converted to the ANSI code page.
  CKString(const wchar_t* text);
  // The first `count` characters.
  CKString(const char* text, int count);
  // `count` copies of the character (none for 0 or less).
  CKString(char c, int count);
  ~CKString();

  operator const char*() const { return data_; }

  const CKString& operator=(const CKString& source);
  const CKString& operator=(const char* text);
  const CKString& operator=(const unsigned char* text);
  const CKString& operator=(const wchar_t* text);
  const CKString& operator=(char c);

  const CKString& operator+=(const char* text);
  const CKString& operator+=(const CKString& text);
  const CKString& operator+=(char c);
  friend KBA_API CKString operator+(const CKString& first, const CKString& second);
  friend KBA_API CKString operator+(const CKString& first, char c);

  // -1, 0 or 1, the bytes compared as unsigned values.
  int Compare(const char* text) const;
  int CompareNoCase(const char* text) const;
  // The locale's collation.
  int Collate(const char* text) const;

  // Positions of the first match (the last for ReverseFind), or -1. The terminator is found
  // at the length.
  int Find(char c) const;
  int Find(const char* text) const;
  int FindOneOf(const char* set) const;
  int ReverseFind(char c) const;

  int GetLength() const { return GetData()->length; }
  int GetAllocLength() const { return GetData()->alloc_length; }
  int IsEmpty() const { return GetData()->length == 0; }
  char GetAt(int index) const { return data_[index]; }
  char operator[](int index) const { return data_[index]; }
  void SetAt(int index, char c);

  // Room for at least `min` characters in a private buffer; the characters stay.
  char* GetBuffer(int min);
  // Takes the length (the characters' own for -1) after a write through GetBuffer.
  void ReleaseBuffer(int length = -1);
  char* GetBufferSetLength(int length);
  // Gives back the room beyond the length.
  void FreeExtra();
  // A private buffer that is copied rather than shared until unlocked.
  char* LockBuffer();
  void UnlockBuffer();

  // In place; the length stays.
  void MakeUpper();
  void MakeLower();
  // Reverses the characters (whole UTF-8 sequences, not their bytes).
  void MakeReverse();
  // The OEM code page is the ANSI one here: both keep the text.
  void CharToOemA();
  void OemToCharA();

  // Whitespace of the characters 1 to 127; bytes from 0x80 on never are.
  void TrimRight();
  void TrimLeft();

  // Negative arguments count as 0; what runs past the end is cut there.
  CKString Mid(int first, int count) const;
  CKString Mid(int first) const;
  CKString Left(int count) const;
  CKString Right(int count) const;
  CKString SpanIncluding(const char* set) const;
  CKString SpanExcluding(const char* set) const;

  // printf-style formatting with the suite's rules (platform/win/format.h), sized exactly.
  void Format(const char* format, ...);
  void Format(unsigned id, ...);
  // The message formatter's numbered inserts ("%1", "%2!d!", platform/win/format.h), from a
  // format or from a text of the language module; the empty string when the formatter fails.
  void FormatMessageW(const char* format, ...);
  void FormatMessageW(unsigned id, ...);

  // The text of a string of the engine's language module: nonzero when one was loaded.
  int LoadStringW(unsigned id);
  // A locked string keeps its buffer with length 0; any other lets it go.
  void Empty();

  static int SafeStrlen(const char* text);

 protected:
  void Init();
  CKStringData* GetData() const { return reinterpret_cast<CKStringData*>(data_) - 1; }
  void Release();
  static void Release(CKStringData* data);
  void AllocBuffer(int length);
  void AllocBeforeWrite(int length);
  void CopyBeforeWrite();
  void AllocCopy(CKString& target, int count, int start, int extra) const;
  void AssignCopy(int length, const char* text);
  void ConcatCopy(int length1, const char* text1, int length2, const char* text2);
  void ConcatInPlace(int length, const char* text);
  void FormatV(const char* format, va_list args);
  void FormatMessageV(const char* format, va_list args);

 private:
  char* data_;
};

KBA_API bool operator==(const CKString& first, const CKString& second);
KBA_API bool operator==(const CKString& first, const char* second);

// The module whose string table the class's resource ids name. Each library that builds the
// class gives its own, unexported: the support library answers the page engine's language
// module.
HMODULE KStringTextModule();
