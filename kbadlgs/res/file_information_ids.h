// SPDX-License-Identifier: GPL-3.0-or-later
// Resource ids of the image properties dialog's file-information block: the static labels and
// the static values beside them, the map button, and the block's texts. The dialog's template
// places these controls; the block's functions find them in the dialog by these ids, and the
// information report reads each label's text from the template.
#pragma once

// Labels (static texts of the template, a '&' allowed) and their values (static texts the
// block fills), in the report's order.
#define IDC_FI_NAME_LABEL 42200
#define IDC_FI_NAME 42201
#define IDC_FI_SIZE_LABEL 42202
#define IDC_FI_SIZE 42203
#define IDC_FI_DIMENSIONS_LABEL 42204
#define IDC_FI_DIMENSIONS 42205
#define IDC_FI_BIT_DEPTH_LABEL 42206
#define IDC_FI_BIT_DEPTH 42207
#define IDC_FI_CREATED_LABEL 42208
#define IDC_FI_CREATED 42209
#define IDC_FI_MODIFIED_LABEL 42210
#define IDC_FI_MODIFIED 42211

// The map button: enabled when the photo has a position and there is a GPS link template.
#define IDC_FI_MAP 42212

// The text shown for a value that is missing or cannot be read.
#define IDS_FI_MISSING_VALUE 42240
// The information report's three headings: the file, the photo's description, the rest.
#define IDS_FI_REPORT_FILE 42241
#define IDS_FI_REPORT_DESCRIPTION 42242
#define IDS_FI_REPORT_OTHER 42243
