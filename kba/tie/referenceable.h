// SPDX-License-Identifier: GPL-3.0-or-later
// The reference-counted root of every engine object: one count per object however many
// engine interfaces it implements, a debug name and a tag given at construction.
#pragma once

#include <atomic>
#include <cstdint>

#include "kba/export.h"

// Every engine interface derives from this one as a virtual base, so an object that
// implements several of them still has exactly one count.
class ITIEReferenceable {
 public:
  virtual uint32_t AddRef() = 0;
  // At 0 the object destroys itself; the call that destroys it answers 0.
  virtual uint32_t Release() = 0;
  virtual const wchar_t* GetObjectName() = 0;
  virtual int GetObjectTag() = 0;

 protected:
  ~ITIEReferenceable() = default;
};

// The implementation of the root. The creator owns the first reference. A named object is
// listed in the debug registry for its lifetime; the name is a string constant that is
// neither copied nor freed.
class KBA_API CTIEReferenceable : public virtual ITIEReferenceable {
 public:
  CTIEReferenceable(const wchar_t* name, int tag);
  CTIEReferenceable(const CTIEReferenceable&) = delete;
  CTIEReferenceable& operator=(const CTIEReferenceable&) = delete;
  virtual ~CTIEReferenceable();

  uint32_t AddRef() override;
  uint32_t Release() override;
  const wchar_t* GetObjectName() override { return name_; }
  int GetObjectTag() override { return tag_; }

 private:
  std::atomic<int32_t> count_{1};
  const wchar_t* const name_;
  const int tag_;
};
