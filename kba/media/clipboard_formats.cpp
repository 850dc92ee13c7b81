// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/clipboard_formats.h"

#include "kba/drag_drop.h"
#include "platform/ui/clipboard.h"

const KdaClipboardFormats& KdaFormats() {
  static const KdaClipboardFormats formats{
      RegisterClipboardFormatW(L"{B7A96F53-2A8A-4d30-A878-C775D85C6BFC}"),
      RegisterClipboardFormatW(L"{439F270A-58E0-4b9f-AE6A-F23884F39356}"),
      RegisterClipboardFormatW(L"Preferred DropEffect"),
      RegisterClipboardFormatW(L"DropDescription"),
      RegisterClipboardFormatW(L"Paste Succeeded"),
      RegisterClipboardFormatW(L"Performed DropEffect"),
      RegisterClipboardFormatW(L"Logical Performed DropEffect"),
      RegisterClipboardFormatW(L"FileGroupDescriptorW"),
      RegisterClipboardFormatW(L"FileContents"),
      RegisterClipboardFormatW(L"Shell IDList Array"),
      RegisterClipboardFormatW(L"FileName"),
      RegisterClipboardFormatW(L"FileNameW"),
      RegisterClipboardFormatW(L"KLU13_EDITOR_HEADER{F9B4F257-AD5D-4B52-A3F1-936F44AC0443}"),
      RegisterClipboardFormatW(L"KLU13_EDITOR_IMAGE{F9B4F257-AD5D-4B52-A3F1-936F44AC0443}"),
      RegisterClipboardFormatW(L"KLU13_EDITOR_ALPHA{F9B4F257-AD5D-4B52-A3F1-936F44AC0443}"),
      RegisterClipboardFormatW(L"KLU12_DUJH{2A4F7070-EF57-4398-9373-22E9D953069E}"),
  };
  return formats;
}

namespace Kda {

UINT GetCF_KEYWORD_DRAGDROP() { return KdaFormats().keywords; }
UINT GetCF_PREFERREDDROPEFFECT() { return KdaFormats().preferredDropEffect; }
UINT GetCF_PASTESUCCEEDED() { return KdaFormats().pasteSucceeded; }
UINT GetCF_PERFORMEDDROPEFFECT() { return KdaFormats().performedDropEffect; }
UINT GetCF_LOGICALPERFORMEDDROPEFFECT() { return KdaFormats().logicalPerformedDropEffect; }
UINT GetCF_FILEDESCRIPTOR() { return KdaFormats().fileDescriptor; }
UINT GetCF_FILECONTENTS() { return KdaFormats().fileContents; }
UINT GetCF_SHELLIDLIST() { return KdaFormats().shellIdList; }
UINT GetCF_FILENAMEA() { return KdaFormats().fileNameA; }
UINT GetCF_FILENAMEW() { return KdaFormats().fileNameW; }
UINT GetCF_KLU_EDITOR_HEADER() { return KdaFormats().editorHeader; }
UINT GetCF_KLU_EDITOR_IMAGE() { return KdaFormats().editorImage; }
UINT GetCF_KLU_EDITOR_ALPHA() { return KdaFormats().editorAlpha; }
UINT GetCF_KLU_DROPUPDATEDJOURNALHINT() { return KdaFormats().journalHint; }

}  // namespace Kda
