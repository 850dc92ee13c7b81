// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/tool_status_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "kba/orv_progress.h"
#include "kba/orv_tool_host.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/model/units.h"
#include "platform/win/resource.h"

namespace {

constexpr uint32_t kAttach = 13;
constexpr uint32_t kViewActivated = 421;
// Item numbers within the progress group of the global UI manager, which Send uses as the target.
constexpr uint32_t kPositionPane = 1, kSizePane = 2, kInformationPane = 3;
// Stands in for a text that can't be formed, for want of a view, a unit or a selection.
constexpr const char* kNone = "---";
// The texts in the order of CToolStatusText's table.
constexpr uint32_t kTextIds[] = {2325, 2324, 2341, 2327, 2336, 2366, 2340, 2342, 2335,
                                 2334, 2343, 2365, 2326, 2364, 2337, 2339};
// The object kinds in the order their texts are tried.
constexpr int kKindOrder[] = {0, 1, 2, 3, 4, 6, 5, 7};

}  // namespace

// Keeps the counted manager until the destructor and loads the label texts once. The assertion
// ties the id table to the Text values that index texts_, so an entry added to one without the
// other does not compile.
CToolStatusText::CToolStatusText() {
  manager_ = KvdGetGlobalUIManager(1);
  if (manager_) manager_->FindGroup(&GUID_UIProgress, &status_row_);
  static_assert(sizeof kTextIds / sizeof kTextIds[0] == kTextCount);
  for (int i = 0; i < kTextCount; ++i) LoadStringA(KvdGetResourceInstExt(), kTextIds[i], texts_[i], kTextLength);
}

CToolStatusText::~CToolStatusText() {
  if (manager_) manager_->Release();
}

// Keeps the view and document that the Show methods work from, both as uncounted pointers. A null
// view in the record is stored too, and the pairs then show dashes. If the document query fails,
// the earlier pointer stays.
void CToolStatusText::OnEvent(uint32_t code, void* record) {
  if (!record) return;
  if (code == kViewActivated) view_ = static_cast<const tagORVEVENT_VIEW*>(record)->view;
  if (code == kAttach) {
    IUnknown* document = static_cast<const tagORVTOOLSTART*>(record)->document;
    void* found = nullptr;
    // Not counted: the tool manager lives inside the document's lifetime.
    if (document && SUCCEEDED(document->QueryInterface(IID_IOrvDocument, &found)) && found) {
      document_ = static_cast<IOrvDocument*>(found);
      document_->Release();
    }
  }
}

// Does nothing without a manager or a found group. Callers often pass a local buffer, so the text
// is good only for the length of this call.
void CToolStatusText::Send(uint32_t pane, const char* text, int notify) {
  if (manager_ && status_row_ >= 0) {
    manager_->Invoke(static_cast<uint32_t>(status_row_), pane, reinterpret_cast<intptr_t>(text), notify);
  }
}

// On true the caller owns a reference to the unit and must release it; on false there is nothing
// to release. Name and decimals are preset so that they can be printed even if the unit fills in
// neither.
bool CToolStatusText::UnitOf(const char** name, int* decimals, IOrvUnit** unit) const {
  *unit = nullptr;
  if (!document_ || FAILED(document_->GetUnit(unit)) || !*unit) return false;
  *name = "";
  (*unit)->GetAbbreviation(name);
  *decimals = 0;
  (*unit)->GetEditStep(1, nullptr, decimals);
  return true;
}

void CToolStatusText::ShowPair(uint32_t pane, const char* label_x, const char* label_y, int32_t x, int32_t y,
                               bool from_origin) {
  const char* name = nullptr;
  int decimals = 0;
  IOrvUnit* unit = nullptr;
  if (!view_ || !UnitOf(&name, &decimals, &unit)) return Send(pane, kNone);
  POINT origin{};
  IOrvVirtualLayers* layers = nullptr;
  // Positions are measured from the sheet origin. Sizes are differences, which an origin would
  // shift, so they skip this.
  if (from_origin && SUCCEEDED(document_->GetVirtualLayers(&layers)) && layers) {
    uint32_t id = kLayerSheetOrigin;
    int64_t value = 0;
    if (SUCCEEDED(layers->Properties(0, kLayerPageSetup, &id, &value, 1)) && value) {
      // The property value is the address of a POINT; it is copied here, before the layers are
      // released. Without one the origin stays (0, 0).
      origin = *reinterpret_cast<const POINT*>(static_cast<intptr_t>(value));
    }
    layers->Release();
  }
  double values[2] = {};
  unit->ToUnits(&x, &values[0], 1, from_origin ? &origin : nullptr, 0);
  // A single value is taken as an x unless the flag says it is a y, which decides the origin
  // coordinate that applies.
  unit->ToUnits(&y, &values[1], 1, from_origin ? &origin : nullptr, kUnitsFirstIsY);
  unit->Release();
  // First the format with the unit's decimals and name, then the numbers in it.
  char format[128], text[160];
  // The doubled percent signs survive this pass as single ones. With 2 decimals and "mm" the
  // format becomes "x: %5.2f mm, y: %5.2f mm", and 12.5 then prints as "12.50".
  std::snprintf(format, sizeof format, "%s: %%5.%if %s, %s: %%5.%if %s", label_x, decimals, name, label_y, decimals,
                name);
  std::snprintf(text, sizeof text, format, values[0], values[1]);
  Send(pane, text);
}

void CToolStatusText::ShowPosition(int32_t x, int32_t y) { ShowPair(kPositionPane, "x", "y", x, y, true); }

void CToolStatusText::ShowSize(int32_t dx, int32_t dy) {
  ShowPair(kSizePane, "dx", "dy", dx, dy, false);
}

// Unlike the bare dashes, this keeps labels and unit in the pane, as in "x: ----.--- mm, y:
// ----.--- mm".
void CToolStatusText::ShowDashes(uint32_t pane, const char* label_x, const char* label_y) {
  const char* name = nullptr;
  int decimals = 0;
  IOrvUnit* unit = nullptr;
  if (!view_ || !UnitOf(&name, &decimals, &unit)) return Send(pane, kNone);
  char text[128];
  std::snprintf(text, sizeof text, "%s: ----.--- %s, %s: ----.--- %s", label_x, name, label_y, name);
  unit->Release();
  Send(pane, text);
}

void CToolStatusText::ShowNoPosition() { ShowDashes(kPositionPane, "x", "y"); }

void CToolStatusText::ShowNoSize() { ShowDashes(kSizePane, "dx", "dy"); }

// The sign is dropped and one decimal kept: -12.34 shows as 12.3. No document or view is needed.
void CToolStatusText::ShowAngle(float degrees) {
  char text[160];
  std::snprintf(text, sizeof text, "%s %3.1f %s", texts_[kAngleLabel], std::fabs(degrees), texts_[kAngleUnit]);
  Send(kInformationPane, text);
}

// Needs the document's unit but no view, unlike the pairs, and keeps the value's sign.
void CToolStatusText::ShowValue(int32_t value) {
  const char* name = nullptr;
  int decimals = 0;
  IOrvUnit* unit = nullptr;
  if (!UnitOf(&name, &decimals, &unit)) return Send(kInformationPane, kNone);
  double length = 0;
  unit->ToUnits(&value, &length, 1, nullptr, 0);
  unit->Release();
  char format[128], text[160];
  std::snprintf(format, sizeof format, "%s %%5.%if %s", texts_[kValueLabel], decimals, name);
  std::snprintf(text, sizeof text, format, length);
  Send(kInformationPane, text);
}

void CToolStatusText::ShowSelection() {
  IOrvSelection* selection = nullptr;
  const tagSELECTIONINFO* info = nullptr;
  // The info belongs to the selection, so the selection is released only after the summary has
  // used it. On failure info stays null, which the summary treats as an empty selection.
  if (document_ && SUCCEEDED(document_->GetSelection(&selection)) && selection) selection->GetInfo(&info);
  ShowSelectionSummary(info);
  if (selection) selection->Release();
}

void CToolStatusText::ShowSelectionSummary(const tagSELECTIONINFO* info) {
  const int32_t n = info ? info->top_level : 0;
  if (!document_ || n <= 0) {
    ShowNoSize();
    Send(kInformationPane, kNone, 0);
    return;
  }
  // The absolute values keep the size positive whichever way round the bounds' edges lie.
  ShowSize(std::abs(info->bounds.right - info->bounds.left), std::abs(info->bounds.bottom - info->bounds.top));
  constexpr int kGroupKind = 8, kBlendKind = 10;
  char text[256];
  int length = 0;
  const int32_t composites = info->top_groups;
  if (n == composites) {
    // Taking off the grouped ones leaves those selected directly. Three groups, one holding
    // another group, count 4 in total and 1 grouped, so 3 remain and match the composites. One
    // blend beside one group matches neither count and gets the general composite text.
    const int32_t blends = info->type_totals[kBlendKind] - info->grouped_type_totals[kBlendKind];
    const int32_t groups = info->type_totals[kGroupKind] - info->grouped_type_totals[kGroupKind];
    const Text kind = composites == blends ? kBlends : composites == groups ? kGroups : kComposites;
    length = std::snprintf(text, sizeof text, "%ix %s", composites, texts_[kind]);
    // A single composite that is no blend also shows its number of direct members, such as " (5)".
    if (kind != kBlends && composites == 1) {
      length += std::snprintf(text + length, sizeof text - length, " (%i)", info->direct_members);
    }
  } else {
    Text kind = kObjects;
    for (int i = 0; i < 8; ++i) {
      if (info->type_totals[kKindOrder[i]] == n) {
        // The text follows the place in kKindOrder, not the kind itself: kind 6 stands at place 5
        // and takes kKind0 + 5. A mixed selection matches no kind and keeps the general text.
        kind = static_cast<Text>(kKind0 + i);
        break;
      }
    }
    // The general text leaves composites out of its number: 5 selected with 2 composites give
    // "3x".
    length = std::snprintf(text, sizeof text, "%ix %s", kind == kObjects ? n - composites : n, texts_[kind]);
  }
  IOrvVirtualLayers* layers = nullptr;
  // A layer name is added only when the selection lies on one layer. The value is the address of
  // the name, so it is printed before the layers are released.
  if (!info->mixed_layers && SUCCEEDED(document_->GetVirtualLayers(&layers)) && layers) {
    uint32_t id = kLayerName;
    int64_t value = 0;
    if (SUCCEEDED(layers->Properties(0, info->layer, &id, &value, 1)) && value) {
      std::snprintf(text + length, sizeof text - length, " %s %s", texts_[kLayerLabel],
                    reinterpret_cast<const char*>(static_cast<intptr_t>(value)));
    }
    layers->Release();
  }
  Send(kInformationPane, text, 0);
}
