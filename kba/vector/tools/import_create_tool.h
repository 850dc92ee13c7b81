// SPDX-License-Identifier: GPL-3.0-or-later
// The import placement tool: on attach it asks for a file with the open dialog and imports it
// as one undo step far outside every page, where the imported objects wait in a list;
// one drag that keeps their proportions then moves and scales them into the dragged rectangle
// (a click puts their left-top corner there). Cancelling reverts the import. A one-shot tool.
#pragma once

#include "kba/vector/tools/proportional_create_tool.h"

struct tagOBJECTLIST;
struct IOrvSelection;

class CImportCreateTool : public CProportionalCreateTool {
 protected:
  ~CImportCreateTool() override;

  HRESULT OnAttach(HWND mainframe) override;
  void TrackDrag(POINT* current) override;
  HRESULT Finish(IOrvMapper* mapper, POINT start, POINT end) override;
  HRESULT Cancel() override;
  void OnRangeEvent(IOrvTool* sender, uint32_t code, void* data) override;

 private:
  // S_OK when a file was chosen and imported; S_FALSE when the dialog was cancelled.
  HRESULT Import(HWND owner);
  HRESULT ImportFile(const wchar_t* path);
  // The import filters' descriptions for the open dialog; empty when there is none.
  static std::wstring FilterDescriptions();
  // Selects the imported objects again and forgets their list.
  void RestoreImported(IOrvSelection* selection);
  RECT SelectionBounds(IOrvSelection* selection) const;

  tagOBJECTLIST* imported_ = nullptr;  // the imported objects while they wait to be placed
};
