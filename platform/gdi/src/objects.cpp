// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/objects.h"

#include "platform/gdi/src/device_context.h"
#include "platform/gdi/src/gdi_object.h"
#include "platform/win/src/kernel_handles.h"

using kp::kernel::Guarded;

namespace {

// Stock objects stay; a bitmap selected into a DC and a DC itself (DeleteDC) cannot be
// deleted here.
bool Deletable(HGDIOBJ handle) {
  if (kp::gdi::IsStockObject(handle)) return false;
  const auto found = kp::gdi::LookupObject(handle);
  if (!found) return false;
  // The cast gives null for an object that is not a bitmap, so Attached() is asked of bitmaps
  // alone.
  const auto bitmap = std::dynamic_pointer_cast<kp::gdi::DibSection>(found);
  const bool refused = (bitmap && bitmap->Attached()) || found->Type() == OBJ_DC || found->Type() == OBJ_MEMDC;
  // A failed lookup has already set ERROR_INVALID_HANDLE, so this code marks a live object that is
  // refused.
  if (refused) SetLastError(ERROR_INVALID_PARAMETER);
  return !refused;
}

}  // namespace

extern "C" KPLATFORM_API BOOL DeleteObject(HGDIOBJ object) {
  return Guarded<BOOL>(FALSE, [&] {
    // A stock object answers TRUE and stays in place.
    if (kp::gdi::IsStockObject(object)) return TRUE;
    // The handle dies at once, but the object lives until the last shared_ptr to it is dropped.
    return Deletable(object) && kp::gdi::RemoveObject(object) ? TRUE : FALSE;
  });
}

// The object writes its own description. For a palette, a null `out` answers 2, the size of a
// WORD, and a size of 1 answers 0.
extern "C" KPLATFORM_API int GetObjectW(HGDIOBJ object, int size, void* out) {
  return Guarded(0, [&] {
    const auto found = kp::gdi::LookupObject(object);
    return found ? found->Describe(size, out) : 0;
  });
}

extern "C" KPLATFORM_API int GetObjectA(HGDIOBJ object, int size, void* out) {
  return Guarded(0, [&] {
    const auto found = kp::gdi::LookupObject(object);
    return found ? found->DescribeNarrow(size, out) : 0;
  });
}

extern "C" KPLATFORM_API DWORD GetObjectType(HGDIOBJ object) {
  return Guarded<DWORD>(0, [&] {
    const auto found = kp::gdi::LookupObject(object);
    return found ? found->Type() : 0;
  });
}
