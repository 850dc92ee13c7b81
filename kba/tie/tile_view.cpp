// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/tile_view.h"

#include "kba/tie/buffer_operations.h"
#include "kba/tie/color.h"

// Lets a pass work on one tile in a chosen format without caring how the object stores it. When
// the format matches and, for reading, the rectangle is one full tile, the view points into the
// locked tile; otherwise it points to the caller's scratch memory and CopyRect converts in or out.
// A source view ends with TIEReleaseTileView, an output view with TIEFinishOutputView, and the
// scratch must last until then.
void TIEPrepareTileView(ITIETiled* source, const RECT& rect, TIEImageBufferType type, uint8_t* scratch, int row,
                        STIETileView& view) {
  view = STIETileView{};
  int tx = 0, ty = 0;
  if (source->GetBufferType() == type && source->IsSingleTileRect(rect, &tx, &ty) &&
      SUCCEEDED(source->LockTileBuffer(tx, ty, view.lock, TIEAccess_Read))) {
    view.pData = static_cast<uint8_t*>(view.lock.pData);
    view.nStride = view.lock.nStride;
    view.bLocked = true;
    view.pOwner = source;
    return;
  }
  const int width = rect.right - rect.left + 1, height = rect.bottom - rect.top + 1;
  view.pData = scratch;
  view.nStride = row;
  // CopyRect fills just the part inside the source; without this the rest would show what the
  // scratch held before.
  if (source->ClassifyRect(rect) != TIERect_Inside) {
    BufferOp_SetC(STIEColor(0.0f, 0.0f), scratch, row, width, height, type);
  }
  STIEImageDataBufferEx buffer = TIEDescribeBuffer(scratch, row, width, height, type, POINT{rect.left, rect.top});
  source->CopyRect(&buffer, 0);
}

void TIEReleaseTileView(STIETileView& view) {
  if (view.bLocked) view.pOwner->ReleaseTileBuffer(view.lock);
  view.bLocked = false;
}

bool TIEPrepareOutputView(ITIETiled* target, int tx, int ty, TIEImageBufferType type, uint8_t* scratch, int row,
                          STIETileView& view) {
  view = STIETileView{};
  view.pOwner = target;
  view.pData = scratch;
  view.nStride = row;
  // Returning true with bLocked false tells TIEFinishOutputView to convert the scratch into the
  // object.
  if (target->GetBufferType() != type) return true;
  if (FAILED(target->LockTileBuffer(tx, ty, view.lock, TIEAccess_Overwrite))) return false;
  view.pData = static_cast<uint8_t*>(view.lock.pData);
  view.nStride = view.lock.nStride;
  view.bLocked = true;
  return true;
}

// Takes views from TIEPrepareOutputView: a scratch view made for reading has no owner to copy to.
void TIEFinishOutputView(STIETileView& view, const RECT& tile, TIEImageBufferType type) {
  if (view.bLocked) {
    TIEReleaseTileView(view);
    return;
  }
  STIEImageDataBufferEx buffer = TIEDescribeBuffer(view.pData, view.nStride, tile.right - tile.left + 1,
                                                   tile.bottom - tile.top + 1, type, POINT{tile.left, tile.top});
  view.pOwner->CopyRect(&buffer, 1);
}
