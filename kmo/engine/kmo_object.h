// SPDX-License-Identifier: GPL-3.0-or-later
// The slideshow engine's reference-counted base and the text object that a text notification
// carries to its receivers.
#pragma once

#include <memory>

#include "platform/win/types.h"

// Counted with interlocked operations; one reference after construction. The last Release
// deletes the object through its virtual destructor.
class CKmoObject {
 public:
  CKmoObject() = default;
  virtual ~CKmoObject() = default;
  CKmoObject(const CKmoObject&) = delete;
  CKmoObject& operator=(const CKmoObject&) = delete;

  // The new count; 0 when the object deleted itself.
  virtual LONG Release();
  // The new count.
  virtual LONG AddRef();

 private:
  LONG m_nRefCount = 1;
};

// A copy of a text handed to the receivers of a text notification; an empty text is kept as
// none.
class CKmoCallbackString : public CKmoObject {
 public:
  explicit CKmoCallbackString(const wchar_t* text);

  const wchar_t* GetText() const { return m_pszText.get(); }

 private:
  std::unique_ptr<wchar_t[]> m_pszText;
};
