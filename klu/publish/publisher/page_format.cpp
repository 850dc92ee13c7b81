// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/page_format.h"

#include <cmath>

#include "kba/orv_document.h"
#include "kba/orv_global.h"
#include "kba/orv_selection.h"
#include "kba/orv_undo.h"
#include "kba/orv_unknown.h"
#include "klu/shell/shell_helpers.h"
#include "platform/win/text.h"

namespace {

// The names of the role layers: the texts after this one, in role order.
constexpr UINT kLayerNameTexts = 60502;
constexpr uint32_t kSetupFlags = kDisplayMasterPage | kDisplayMasterPagePrinted;

// Gives an empty pointer for a null document or a failed call, so callers test the result before
// use.
COrvSmartPtr<IOrvVirtualLayers> LayersOf(IOrvDocument* document) {
  COrvSmartPtr<IOrvVirtualLayers> layers;
  if (document) document->GetVirtualLayers(&layers);
  return layers;
}

// The rectangle inside the margins of a setup.
RECT ContentRect(const tagORVPAGESETUP& setup) {
  // Right and bottom margins are stored as negative numbers, which is why they are added: an edge
  // at 210000 with a margin of -10000 gives 200000.
  return {setup.page.left + setup.margins.left, setup.page.top + setup.margins.top,
          setup.page.right + setup.margins.right, setup.page.bottom + setup.margins.bottom};
}

bool SameFormat(const tagORVPAGESETUP& setup, int width, int height, int left, int top, int right, int bottom) {
  return setup.page_width == width && setup.page_height == height && setup.margins.left == left &&
         setup.margins.top == top && setup.margins.right == -right && setup.margins.bottom == -bottom;
}

// Takes the margins as positive distances from each edge and negates right and bottom, matching
// what SameFormat compares. The display flags are added to those already set.
void StoreFormat(tagORVPAGESETUP& setup, int width, int height, int left, int top, int right, int bottom) {
  setup.display |= kSetupFlags;
  setup.page_width = width;
  setup.page_height = height;
  setup.margins = {left, top, -right, -bottom};
}

// Where the old content goes in the new rectangle: scaled by the smaller ratio and centred along
// the other side.
RECT TargetRect(const RECT& from, const RECT& to) {
  const double oldWidth = from.right - from.left, oldHeight = from.bottom - from.top;
  const double newWidth = to.right - to.left, newHeight = to.bottom - to.top;
  RECT target = to;
  // An empty old rectangle has no ratio to scale by; returning here also avoids dividing by zero.
  if (oldWidth <= 0 || oldHeight <= 0) return target;
  // From 100 x 100 to 200 x 100 the ratios are 2 and 1, so the height decides: the slack is (200 -
  // 100) / 2 = 50, and the target runs from 50 to 150 across.
  if (newWidth / oldWidth > newHeight / oldHeight) {
    const LONG slack = static_cast<LONG>(std::lround((newWidth - newHeight / oldHeight * oldWidth) / 2));
    target.left += slack;
    target.right -= slack;
  } else {
    const LONG slack = static_cast<LONG>(std::lround((newHeight - newWidth / oldWidth * oldHeight) / 2));
    target.top += slack;
    target.bottom -= slack;
  }
  return target;
}

// Every layer visible and unlocked, so that the whole page can be selected and moved.
void OpenAllLayers(IOrvVirtualLayers* layers) {
  int32_t lowest = 0, last = -1;
  if (FAILED(layers->GetLayerRange(&lowest, &last))) return;
  // Starts at 0 whatever the lowest index is, so layers with negative indexes keep their state;
  // the last index is included.
  for (int32_t layer = 0; layer <= last; ++layer) {
    const uint32_t ids[] = {kLayerVisible, kLayerLocked};
    int64_t values[] = {1, 0};
    layers->Properties(1, layer, ids, values, 2);
  }
}

HRESULT MoveFirstPage(IOrvDocument* document, const RECT& from, const RECT& to) {
  COrvSmartPtr<IOrvSelection> selection;
  if (FAILED(document->GetSelection(&selection)) || !selection) return E_UNEXPECTED;
  selection->SelectAll(1);
  const tagSELECTIONINFO* info = nullptr;
  // A page with nothing to select counts as moved, so an empty template can change its format.
  if (selection->GetInfo(&info) != S_OK) return S_OK;
  // Source and target corners go clockwise from the top left; both arrays must keep the same
  // order, or the content would be turned or mirrored.
  const POINT s[4] = {
      {from.left, from.top}, {from.right, from.top}, {from.right, from.bottom}, {from.left, from.bottom}};
  const POINT d[4] = {{to.left, to.top}, {to.right, to.top}, {to.right, to.bottom}, {to.left, to.bottom}};
  const HRESULT moved = selection->MapObjects(&s[0], &s[1], &s[2], &s[3], &d[0], &d[1], &d[2], &d[3]);
  // Runs after a failed mapping too, so no selection is left behind in the document.
  selection->DeselectAll();
  return moved;
}

}  // namespace

std::wstring PublishLayerName(int role) { return LoadText(kLayerNameTexts + static_cast<UINT>(role)); }

HRESULT AddRoleLayer(IOrvDocument* document, int32_t after, const char* name, int32_t tag, int32_t* index) {
  auto layers = LayersOf(document);
  if (!layers) return E_UNEXPECTED;
  // Ids and values pair up by position, and the count passed below must match them. The name
  // travels as a pointer inside an integer, so its text must stay alive during the call.
  const uint32_t ids[] = {kLayerName, kLayerVisible, kLayerPrintable, kLayerLocked, kLayerValue};
  const int64_t values[] = {reinterpret_cast<intptr_t>(name), 1, 1, 0, tag};
  return layers->AddLayer(after, index, ids, values, 5);
}

HRESULT SetLayerState(IOrvDocument* document, int32_t layer, int visible, int printable, int locked) {
  auto layers = LayersOf(document);
  if (!layers) return E_UNEXPECTED;
  const uint32_t ids[] = {kLayerVisible, kLayerPrintable, kLayerLocked};
  int64_t values[] = {visible, printable, locked};
  return layers->Properties(1, layer, ids, values, 3);
}

bool ReadPageSetup(IOrvDocument* document, tagORVPAGESETUP& setup) {
  auto layers = LayersOf(document);
  setup = {};
  // The structure announces its size before the call fills it in.
  setup.size = sizeof(tagORVPAGESETUP);
  return layers && SUCCEEDED(layers->GetPageSetup(&setup));
}

IOrvDocument* CreateBlankTemplate(IOrvGlobal* global, int width, int height, int left, int top, int right, int bottom) {
  if (!global) return nullptr;
  COrvSmartPtr<IUnknown> made;
  if (FAILED(global->CreateDocument(&made, 0, 0)) || !made) return nullptr;
  COrvSmartPtr<IOrvDocument> document;
  if (FAILED(made->QueryInterface(IID_IOrvDocument, reinterpret_cast<void**>(&document))) || !document) return nullptr;
  auto layers = LayersOf(document.get());
  tagORVPAGESETUP setup{};
  // Reading the setup first keeps the document's own values in the fields that StoreFormat leaves
  // alone.
  if (!layers || !ReadPageSetup(document.get(), setup)) return nullptr;
  StoreFormat(setup, width, height, left, top, right, bottom);
  if (FAILED(layers->SetPageSetup(&setup))) return nullptr;
  // Turned off before the layers are added, so their insertion leaves no undo steps.
  KvdUndoDisableTracking(document.get());
  int32_t after = 0;
  // Each call takes the previous layer's index as its position and replaces it with the new one,
  // so the roles follow one another in tag order.
  for (int32_t tag = 0; tag < kPublishLayerCount; ++tag) {
    // Roles 0 to 8 get a name in the user's language; 9 and 10 get an empty one.
    const std::string name = tag <= kLayerBase ? kp::WideToUtf8(PublishLayerName(tag)) : std::string();
    if (FAILED(AddRoleLayer(document.get(), after, name.c_str(), tag, &after))) return nullptr;
  }
  // The layer the new document came with goes last, because the first role layer was inserted
  // after it. Its removal moves the role layers down to start at index 0.
  if (FAILED(layers->DeleteLayer(0))) return nullptr;
  // Passes the reference to the caller, who must release it.
  return document.Detach();
}

int ApplyPageFormat(IOrvDocument* document, int width, int height, int left, int top, int right, int bottom) {
  auto layers = LayersOf(document);
  if (!layers) return 0;
  for (int value : {width, height, left, top, right, bottom}) {
    if (value == -1) return 1;
  }
  tagORVPAGESETUP setup{};
  if (!ReadPageSetup(document, setup)) return 0;
  if (SameFormat(setup, width, height, left, top, right, bottom)) return 1;
  // Has to be taken before StoreFormat overwrites the margins it is computed from.
  const RECT from = ContentRect(setup);
  StoreFormat(setup, width, height, left, top, right, bottom);
  // Read again because StoreFormat leaves the page rectangle alone, and ContentRect needs the one
  // that belongs to the new size.
  if (FAILED(layers->SetPageSetup(&setup)) || !ReadPageSetup(document, setup)) return 0;
  // Must come before the move, which works through a selection. The layers are still visible and
  // unlocked on return.
  OpenAllLayers(layers.get());
  return SUCCEEDED(MoveFirstPage(document, from, TargetRect(from, ContentRect(setup)))) ? 1 : 0;
}
