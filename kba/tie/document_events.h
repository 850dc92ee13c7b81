// SPDX-License-Identifier: GPL-3.0-or-later
// What the layers and the blender ask of their document: the reports of changed rectangles
// into its update pipeline and the notifications it raises to the editor.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

// The first argument of the editor's callback; the data is valid during the call only.
enum ETIECallbackReason : int32_t {
  TIECallback_SizeChanged = 0,
  TIECallback_Closed = 1,
  TIECallback_ZoomedCreated = 2,
  TIECallback_LayersUpdating = 3,
  TIECallback_ZoomedTileDone = 4,
  TIECallback_LayersUpdated = 5,
  TIECallback_BlendDone = 6,
  TIECallback_SelectionUpdated = 7,
};

class ITIEDocumentEvents {
 public:
  // A changed rectangle of the layers (null: the whole document).
  virtual HRESULT Document_Layers_MarkRectUpdated(const RECT* rect, int flag) = 0;
  // Hands the reason and its data to the editor's callback, when one is set.
  virtual void RaiseCallback(ETIECallbackReason reason, void* data) = 0;

 protected:
  ~ITIEDocumentEvents() = default;
};
