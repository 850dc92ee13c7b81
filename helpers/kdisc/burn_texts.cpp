// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/kdisc/burn_texts.h"

const char* BurnText(int id) {
  switch (id) {
    case kTextNameChanged: return "%s name \"%s\" was changed to \"%s\"";
    case kTextOperationFailed: return "The operation failed:";
    default: return "";
  }
}
