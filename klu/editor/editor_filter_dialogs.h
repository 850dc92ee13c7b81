// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's filter commands: each opens the filter dialog on its filter's page, modal (the
// result is applied when the dialog closes) or live beside the image (the result shows in the
// document while the dialog is open); the stored filter presets and the two quick actions run
// through the small filter dialog. Each applied result is one undo step.
#pragma once

#include <memory>
#include <string>

#include "kba/kim_image_ref.h"
#include "klu/editor/editor_commands.h"
#include "klu/editor/image_document.h"
#include "klu/filters/filter_dialog.h"
#include "platform/win/types.h"

enum : UINT {
  IDM_GLOBAL_NEGATIVE = 10414,
  IDM_GLOBAL_QUICKFIX = 10425,
  IDM_GLOBAL_BLUR = 10374,
  IDM_GLOBAL_CANVASSIZE = 10376,
  IDM_EDITOR_LAYER_APPLY = 10209,
  IDM_EDITOR_LAYER_CANCEL = 10211,
  // The preset commands: the last used settings, then the stored presets in their order.
  kFilterLastUsedCommand = 3224,
  kFirstFilterPresetCommand = 3225,
  kLastFilterPresetCommand = 3323,
};

// The view's own message that runs the filter of page wParam: the dialog reopened after a switch
// between its modal and live forms.
constexpr UINT WM_KLU_RUNFILTER = 0x8096;
// What the live dialog's page shows in the document: no result yet, the result as the
// filter-result layer over the image, the result in place of the image (it has another size or
// type), no edit open.
enum EKluFilterPreview { kFilterPreviewNone = 0, kFilterPreviewLayer = 1, kFilterPreviewReplaced = 2,
                         kFilterPreviewNoEdit = 3 };

// The filter page (dialog template) the command opens in the filter dialog, 0 for the dialog's
// own chain page; -1 for a command that is none of the editor's filter commands.
int FilterPageOfCommand(UINT id);
// The rows of the filter commands, the preset commands and the quick actions in the view's
// command table; null for other commands.
const SEditorCommand* FindFilterCommand(UINT id, int code);

// What the view keeps while the live dialog is open.
struct SKluLiveFilter {
  std::unique_ptr<CFilterDialog2> dialog;
  CKluImageDocument::EditTransaction* edit = nullptr;
  int pageId = 0;
  int preview = kFilterPreviewNoEdit;
  // The document's size and type when the dialog opened.
  SIZE size{};
  TIEImageBufferType type{};
  int hasAlpha = 0;
  // The image and the selection's mask handed to the dialog, kept while it runs.
  KimImageRef input, mask;
  // The tool that gave way to the Pan tool, 0 when none did.
  int returnTool = 0;
};
