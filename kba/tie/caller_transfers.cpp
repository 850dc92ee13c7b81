// SPDX-License-Identifier: GPL-3.0-or-later
// Transfers between a caller's buffer and a tiled object.
#include <algorithm>

#include "kba/kim_formats.h"
#include "kba/tie/aligned_memory.h"
#include "kba/tie/buffer_operations.h"
#include "kba/tie/buffer_types.h"
#include "kba/tie/color.h"
#include "kba/tie/tiled.h"
#include "platform/ipp/ippi_border.h"

HRESULT STIEImageDataBufferEx::CopyToTiled(ITIETiled* destination) {
  return destination ? destination->CopyRect(this, 1) : E_INVALIDARG;
}

HRESULT STIEImageDataBufferEx::InitFromTiled_ReplicateBorder(ITIETiled* source, RECT rect, TIEImageBufferType type) {
  if (!source || rect.right < rect.left || rect.bottom < rect.top || TIEBytesPerPixel(type) == 0) return E_INVALIDARG;
  const RECT clipped{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0),
                     std::min<LONG>(rect.right, source->GetWidth() - 1),
                     std::min<LONG>(rect.bottom, source->GetHeight() - 1)};
  const int left = clipped.left - rect.left, top = clipped.top - rect.top;
  const int right = rect.right - clipped.right, bottom = rect.bottom - clipped.bottom;
  const int clipped_width = clipped.right - clipped.left + 1, clipped_height = clipped.bottom - clipped.top + 1;
  nWidth = rect.right - rect.left + 1;
  nHeight = rect.bottom - rect.top + 1;
  eType = type;
  nStride = KIMCalcScanBytes(nWidth, TIEBytesPerPixel(type) * 8);
  rcROI = RECT{left, top, left + clipped_width - 1, top + clipped_height - 1};
  ptPosition = POINT{clipped.left, clipped.top};
  pData = TIEAlignedAlloc(static_cast<size_t>(nHeight) * static_cast<size_t>(nStride));
  if (!pData) return E_OUTOFMEMORY;
  const bool margins = left || top || right || bottom;
  if (margins) BufferOp_SetC(STIEColor(0.0f, 1.0f), pData, nStride, nWidth, nHeight, type);
  const HRESULT status = source->CopyRect(this, 0);
  if (status != S_OK || !margins) return status;
  void* first = GetROIPtr();
  const IppiSize inner{clipped_width, clipped_height}, whole{nWidth, nHeight};
  switch (type) {
    case TIEImageBufferType_Gray8:
      ippiCopyReplicateBorder_8u_C1IR(static_cast<Ipp8u*>(first), nStride, inner, whole, top, left);
      break;
    case TIEImageBufferType_BGR8:
      ippiCopyReplicateBorder_8u_C3IR(static_cast<Ipp8u*>(first), nStride, inner, whole, top, left);
      break;
    case TIEImageBufferType_Gray16:
      ippiCopyReplicateBorder_16u_C1IR(static_cast<Ipp16u*>(first), nStride, inner, whole, top, left);
      break;
    case TIEImageBufferType_BGR16:
      ippiCopyReplicateBorder_16u_C3IR(static_cast<Ipp16u*>(first), nStride, inner, whole, top, left);
      break;
    default: break;
  }
  return status;
}
