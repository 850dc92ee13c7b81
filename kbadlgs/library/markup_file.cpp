// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/library/markup_file.h"

#include <string>

#include "kba/xml_document.h"

bool LoadMarkupFile(CMarkup& document, const wchar_t* path) {
  std::wstring text;
  // A failed read returns before SetDoc, so the document keeps its earlier content.
  return KbaReadXmlFileText(path, &text) && document.SetDoc(text);
}
