// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's clipboard formats, registered together on first use.
#pragma once

#include "platform/win/types.h"

struct KdaClipboardFormats {
  UINT dragImageMarker;  // 1 while the drag runs with the shell's drag image
  UINT keywords;
  UINT preferredDropEffect;
  UINT dropDescription;
  UINT pasteSucceeded;
  UINT performedDropEffect;
  UINT logicalPerformedDropEffect;
  UINT fileDescriptor;
  UINT fileContents;
  UINT shellIdList;
  UINT fileNameA;
  UINT fileNameW;
  UINT editorHeader;
  UINT editorImage;
  UINT editorAlpha;
  UINT journalHint;
};

const KdaClipboardFormats& KdaFormats();
