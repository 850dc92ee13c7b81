// SPDX-License-Identifier: GPL-3.0-or-later
// The image layer tool: a picture from the clipboard placed over the photo as a floating layer,
// at a click or centred in the visible part of the image, and moved and shaped by the floating
// layer tool until it is committed.
#pragma once

#include <functional>
#include <string>

#include "kba/kim.h"
#include "kba/tie_references.h"
#include "klu/editor/floating_layer_tool.h"

struct IDataObject;

class CKluEditorTool_PasteLayerImage : public CKluEditorTool_PasteLayerSelecting {
 public:
  CKluEditorTool_PasteLayerImage();

  int GetToolId() override { return kToolPasteImage; }
  bool HasOwnLayer() override { return LayerIs(TIETemporaryLayer_FloatingImage); }
  // The tool's handling first; without a layer of its own a click pastes at the point.
  void OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) override;

  // The clipboard's picture as a new layer, at the document point or centred; false when the
  // clipboard offered nothing (after asking whether to open a file instead).
  bool PasteAsLayer(const POINT* at);
  // The first picture of the data object as a new layer; false when it offers none.
  bool PasteDataAsLayer(IDataObject* data, const POINT* at);
  // A picture file the user picks as a new layer, replacing a layer of this tool; false when
  // the dialog was cancelled or the file did not load.
  bool OpenAsLayer(const POINT* at);
  // Answers in place of the open dialog (false: cancelled).
  void SetOpenAnswer(std::function<bool(std::wstring&)> answer) { openAnswer_ = std::move(answer); }
  // The picture (8-bit grey or any colour depth, which goes to 24 bits) and its alpha as a
  // new layer.
  HRESULT CreateLayerFromImage(HIMAGE image, HIMAGE alpha, const POINT* at);
  // The buffers as a new layer in one step; the alpha's size serves without an image.
  HRESULT CreateLayer(STIEImageDataBufferEx* image, STIEImageDataBufferEx* alpha, const POINT* at);
  // The document (with no temporary layer) on the clipboard in the editor's blocks, only the
  // selection's bounding rectangle with the selection as alpha, beside a bitmap of it over
  // white; the result of closing the clipboard, 0 when it could not be opened or a layer exists.
  int CopyToClipboard();

 private:
  bool AskLayerFile(std::wstring& path);

  std::function<bool(std::wstring&)> openAnswer_;
};
