// SPDX-License-Identifier: GPL-3.0-or-later
// The least of the pack's reference-counted object base and its notification chains that the
// drawing layer needs: a count that starts at 1 and deletes at 0, an owner pointer, and the
// singly linked chain through which a notification forwards each call to the next one.
#pragma once

#include <atomic>
#include <cstdint>

namespace vexport::view {

class CObjBase {
 public:
  CObjBase() = default;
  CObjBase(const CObjBase&) = delete;
  CObjBase& operator=(const CObjBase&) = delete;
  virtual ~CObjBase() = default;

  virtual int32_t AddRef() { return ++ref_count_; }
  virtual int32_t Release() {
    const int32_t count = --ref_count_;
    if (count == 0) delete this;
    return count;
  }
  virtual void SetParent(CObjBase* owner) { parent_ = owner; }
  virtual int32_t GetVersion() const { return 0; }
  virtual int32_t GetType() const { return 1; }

  CObjBase* Parent() const { return parent_; }

 private:
  std::atomic<int32_t> ref_count_{1};
  CObjBase* parent_ = nullptr;
};

// A link of a notification chain; the base of every notification only forwards to the next.
class CNotify : public CObjBase {
 public:
  CNotify* Next() const { return next_; }
  void SetNext(CNotify* next) { next_ = next; }

 private:
  CNotify* next_ = nullptr;
};

}  // namespace vexport::view
