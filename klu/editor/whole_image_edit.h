// SPDX-License-Identifier: GPL-3.0-or-later
// How the whole-image commands end their edit: committed under the step's name when everything
// before succeeded, else put back so that the document is as it was.
#pragma once

#include "klu/editor/image_document.h"

inline void EndWholeImageEdit(CKluImageDocument& document, CKluImageDocument::EditTransaction** edit, HRESULT status,
                              unsigned titleId) {
  if (SUCCEEDED(status)) status = document.CommitEdit(edit, titleId);
  if (FAILED(status) && *edit) document.AbortEdit(edit);
}
