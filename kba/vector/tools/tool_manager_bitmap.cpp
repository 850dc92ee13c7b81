// SPDX-License-Identifier: GPL-3.0-or-later
// The tool manager's commands on one selected bitmap object: an effect of the bitmap core on its
// image, or an edit of the image in one of the bitmap dialogs of the process's dialog-data set.
// A linked bitmap that holds no pixels is read from its file for it. A new image becomes a new
// bitmap style that takes the old one's place in the object's style list, in one undo step; a
// cancelled effect or dialog changes nothing.
#include <cstring>
#include <vector>

#include "kba/kim_bitmap_effects.h"
#include "kba/orv_undo.h"
#include "kba/style_create.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/styles/linked_bitmap.h"
#include "kba/vector/styles/style_kinds.h"
#include "kba/vector/tools/command_group.h"
#include "kba/vector/tools/tool_manager.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/ui/user.h"

namespace {

// Tool-panel items 97 to 107 run these effect codes of the bitmap core.
constexpr uint32_t kFirstEffectItem = 97;
constexpr int kEffectCodes[] = {10, 12, 13, 20, 21, 22, 23, 24, 1, 0, 2};
constexpr uint32_t kLastEffectItem = kFirstEffectItem + std::size(kEffectCodes) - 1;
// Tool-panel items that edit the bitmap in a dialog, and the dialog each runs.
constexpr uint32_t kEditDialogItem = 129, kSecondDialogItem = 138;
constexpr uint32_t kEditDialog = 57, kSecondDialog = 64;
// The dialog-data items: the image handed in, and the edited image.
constexpr uint32_t kDialogImageIn = 58, kDialogImageOut = 59;
// Undo step names (string ids of the library).
constexpr uint32_t kUndoBitmapEffect = 2408, kUndoEditDialog = 2409, kUndoSecondDialog = 2764;

// The image of a bitmap style: its own, or for a linked style that holds none the image read from
// its file; a copy the caller owns, or 0 when there is neither.
HIMAGE StyleImage(IOrvDocument* document, uint32_t id) {
  IOrvStyleManager* styles = nullptr;
  if (FAILED(document->GetStyleManager(&styles)) || !styles) return 0;
  IOrvBmpStyle* bitmap = nullptr;
  HIMAGE image = 0;
  if (SUCCEEDED(styles->GetStyle(id, reinterpret_cast<void**>(&bitmap), IID_IOrvBmpStyle)) && bitmap) {
    const auto held = static_cast<HIMAGE>(bitmap->GetImage());
    image = held ? KIMCreateImageFrom(held, 1) : LoadLinkedBitmap(styles, bitmap->GetPath());
    bitmap->Release();
  }
  styles->Release();
  return image;
}

// The dialog's edited image: a copy the caller owns, or 0 when the dialog was not confirmed.
HIMAGE RunBitmapDialog(uint32_t dialog, HIMAGE image) {
  IOrvUIManager* global = KvdGetGlobalUIManager(1);
  if (!global) return 0;
  const CommandGroup dialogs(global, GUID_UIDialogData);
  global->Release();
  dialogs.Pass(kDialogImageIn, static_cast<intptr_t>(image));
  dialogs.Pass(dialog, 0);
  if (dialogs.Query<int32_t>(dialog, 0) != 1) return 0;
  const auto edited = dialogs.Query<HIMAGE>(kDialogImageOut, 0);
  return edited ? KIMCreateImageFrom(edited, 0) : 0;
}

}  // namespace

HRESULT CToolManager::BitmapCommand(uint32_t command) {
  const bool effect = command >= kFirstEffectItem && command <= kLastEffectItem;
  if (!effect && command != kEditDialogItem && command != kSecondDialogItem) return S_FALSE;
  IOrvSelection* selection = nullptr;
  if (FAILED(document_->GetSelection(&selection)) || !selection) return S_OK;
  const tagSELECTIONINFO* info = nullptr;
  IOrvObject* object = nullptr;
  if (selection->GetInfo(&info) == S_OK && info && info->top_level == 1 && info->type_totals[kObjectBitmap] == 1) {
    object = tool_manager::ObjectAt(selection, selection->GetFirst());
  }
  selection->Release();
  uint32_t style = kNoStyle;
  const HIMAGE image = object && object->GetType() == kObjectBitmap &&
                               SUCCEEDED(object->GetStyle(kStyleKindBitmap, &style))
                           ? StyleImage(document_, style)
                           : 0;
  if (image) {
    HIMAGE changed = 0;
    uint32_t undo_text = kUndoBitmapEffect;
    if (effect) {
      changed = KIMBitmapEffect(KvdGetMainframeHwndExt(), image, kEffectCodes[command - kFirstEffectItem], 0, nullptr);
    } else {
      undo_text = command == kEditDialogItem ? kUndoEditDialog : kUndoSecondDialog;
      changed = RunBitmapDialog(command == kEditDialogItem ? kEditDialog : kSecondDialog, image);
    }
    if (changed) ReplaceBitmap(object, style, changed, undo_text);
    KIMDeleteImage(image);
  }
  if (object) object->Release();
  return S_OK;
}

HRESULT CToolManager::ReplaceBitmap(IOrvObject* object, uint32_t old_style, HIMAGE image, uint32_t undo_text) {
  uint32_t made = kNoStyle;
  HRESULT result = styleCreateBitmap(&made, document_, reinterpret_cast<void*>(image));
  KIMDeleteImage(image);
  if (FAILED(result)) return result;
  std::vector<uint64_t> record = tool_manager::RecordOf(object, kRecordBitmapObject);
  auto* header = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data());
  result = E_FAIL;
  for (uint32_t i = 0; !record.empty() && i < header->count; ++i) {
    uint32_t id = 0, kind = 0;
    auto* bytes = reinterpret_cast<uint8_t*>(record.data());
    std::memcpy(&id, bytes + header->ids + 4 * i, 4);
    std::memcpy(&kind, bytes + header->slots + 4 * i, 4);
    if (kind != kStyleKindBitmap || id != old_style) continue;
    std::memcpy(bytes + header->ids + 4 * i, &made, 4);
    result = S_OK;
    break;
  }
  RECT before{}, after{};
  object->GetBounds(&before, 0);
  if (SUCCEEDED(result)) {
    KvdUndoStartTracking(document_, nullptr, reinterpret_cast<const char*>(uintptr_t{undo_text}));
    result = object->ApplyRecord(header);
    KvdUndoStopTracking(document_);
  }
  object->GetBounds(&after, 0);
  // The object holds its own use of the new style.
  if (IOrvStyleManager* styles = nullptr; SUCCEEDED(document_->GetStyleManager(&styles)) && styles) {
    styles->ReleaseUse(made);
    styles->Release();
  }
  if (SUCCEEDED(result) && active_view_) {
    RECT area{};
    UnionRect(&area, &before, &after);
    active_view_->DrawDocument(&area);
  }
  return result;
}
