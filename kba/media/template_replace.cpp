// SPDX-License-Identifier: GPL-3.0-or-later
// The calls that fill texts from templates: for an item, or for a file.
#include <new>

#include "kba/media/media_context.h"
#include "kba/media/template_controls.h"
#include "kba/media/template_engine.h"
#include "kba/media/template_keywords.h"
#include "platform/com/unknown.h"

namespace Kda {

namespace {

constexpr size_t kPrologueCapacity = 512;
// The creation flags of the items the engine makes for a path.
constexpr int32_t kItemCreationFlags = 5;

void EmptyOutputs(int count, wchar_t* const* outputs, const size_t* capacities) {
  for (int i = 0; i < count; ++i) {
    if (outputs[i] && capacities[i] > 0) outputs[i][0] = L'\0';
  }
}

}  // namespace

int ReplaceExifInStringsW(IKdaItem* item, int count, const wchar_t* const* sources, wchar_t* const* outputs,
                          const size_t* capacities, int caseRule, ReplaceKeywordTable* table, int tableLength,
                          unsigned long flags, const wchar_t* prologue) {
  if (count <= 0 || !sources || !outputs || !capacities) return 1;
  try {
    EmptyOutputs(count, outputs, capacities);
    templates::EvaluationState state;
    const kp::ComPtr<IKdaItem> held(item);
    state.item = item;
    state.flags = flags;
    if (flags & kReplaceWebAddressValues) state.mode |= templates::kModeWebAddress;
    state.caseRule = caseRule;
    if (table && tableLength > 0) state.table.assign(table, table + tableLength);
    if (item) {
      templates::AddControlKeywords(state);
      templates::AddItemKeywords(state, *item);
    }
    if (prologue) {
      std::wstring scratch(kPrologueCapacity, L'\0');
      templates::ScanText(state, prologue, scratch.data(), scratch.size());
    }
    for (int i = 0; i < count; ++i) {
      if (sources[i] && outputs[i]) templates::ScanText(state, sources[i], outputs[i], capacities[i]);
    }
  } catch (const std::bad_alloc&) {
    // Memory ran out: the texts not evaluated yet stay empty.
  }
  return 1;
}

int ReplaceExifInStringsW(tagKdaContext* context, IKluPath* path, int count, const wchar_t* const* sources,
                          wchar_t* const* outputs, const size_t* capacities, int caseRule, ReplaceKeywordTable* table,
                          int tableLength, unsigned long flags, const wchar_t* prologue) {
  if (count > 0 && outputs && capacities) EmptyOutputs(count, outputs, capacities);
  kp::ComPtr<IKdaItem> item;
  if (path) {
    if (KdaContextCheckThread(context) != S_OK) return 0;
    if (FAILED(path->CreateItem(context, item.Put(), kItemCreationFlags, nullptr)) || !item) return 0;
  }
  return ReplaceExifInStringsW(item.Get(), count, sources, outputs, capacities, caseRule, table, tableLength, flags,
                               prologue);
}

int ReplaceExifInStringsW(tagKdaContext* context, const wchar_t* path, int count, const wchar_t* const* sources,
                          wchar_t* const* outputs, const size_t* capacities, int caseRule, ReplaceKeywordTable* table,
                          int tableLength, unsigned long flags, const wchar_t* prologue) {
  if (count > 0 && outputs && capacities) EmptyOutputs(count, outputs, capacities);
  kp::ComPtr<IKluPath> shellPath;
  if (path && FAILED(KluCreateShellPathFromPath(path, shellPath.Put()))) return 0;
  return ReplaceExifInStringsW(context, shellPath.Get(), count, sources, outputs, capacities, caseRule, table,
                               tableLength, flags, prologue);
}

}  // namespace Kda
