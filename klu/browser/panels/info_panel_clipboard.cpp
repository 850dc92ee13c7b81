// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/panels/info_panel_clipboard.h"

#include "klu/browser/info/info_panel_fields.h"
#include "klu/browser/panels/info_panel.h"
#include "klu/utils/clipboard_text.h"

namespace {

// Builds the rows' text copy and hands it to the clipboard. CopyText walks the field table up to
// the category's end, shapes each line through the two line builders, which pad with FilledUp, and
// joins them with AppendInfoCopyLine, which holds the size limit; CopyToClipboard passes the
// result on.
std::wstring FilledUp(std::wstring text, size_t width, wchar_t fill) {
  if (text.size() < width) text.append(width - text.size(), fill);
  return text;
}

}  // namespace

std::wstring InfoCopyGroupLine(const std::wstring& caption) {
  return FilledUp(L"---- " + caption + L" ", kInfoCopyGroupWidth, L'-');
}

std::wstring InfoCopyRowLine(const std::wstring& caption, const std::wstring& value) {
  return FilledUp(caption, kInfoCopyCaptionWidth, L' ') + value;
}

void AppendInfoCopyLine(std::wstring& text, const std::wstring& line) {
  text += line;
  text += L"\r\n";
  // Cut after the line break went in, so at 65535 characters the last line can lose its end or its
  // CR LF, and later lines are cut off again.
  if (text.size() > kInfoCopyCapacity - 1) text.resize(kInfoCopyCapacity - 1);
}

std::wstring CKluFileInformationPanelNew::CopyText() const {
  std::wstring text;
  if (category == kInfoCategoryNone || !container) return text;
  const InfoPanelField* fields = InfoPanelFields();
  const int end = InfoPanelCategoryEnd(category);
  for (int i = 0; i < end; ++i) {
    if (fields[i].kind == kInfoFieldGroup) {
      if (!text.empty()) AppendInfoCopyLine(text, L"");
      AppendInfoCopyLine(text, InfoCopyGroupLine(RowCaption(i)));
    } else if (fields[i].panelItemId) {
      AppendInfoCopyLine(text, InfoCopyRowLine(RowCaption(i), RowValue(i)));
    }
  }
  return text;
}

BOOL CKluFileInformationPanelNew::CopyToClipboard() {
  const std::wstring text = CopyText();
  return !text.empty() && PutTextOnClipboard(m_hWnd, text);
}
