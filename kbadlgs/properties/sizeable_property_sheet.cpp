// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/properties/sizeable_property_sheet.h"

IMPLEMENT_DYNCREATE(CKbaDlgsSizeablePropertyPage, CSizeablePropertyPage)
