// SPDX-License-Identifier: GPL-3.0-or-later
// Resource ids of the image properties dialog's text and origin pages, shared by their resource
// script and their code.
#pragma once

#define IDS_PLACE_NAME_CAPTION 1585
#define IDS_PLACE_NAME_FAILED 4127

#define IDD_ORIGIN_PAGE 1472
#define IDD_TEXT_PAGE 1473

// The text page's picker and rating take the place of these two placeholders.
#define IDC_TP_COLOR_LABEL 7105
#define IDC_TP_RATING 7106

#define IDC_TP_TITLE 42500
#define IDC_TP_AUTHOR 42501
#define IDC_TP_COPYRIGHT 42502
#define IDC_TP_DESCRIPTION 42503
#define IDC_TP_CAPTION_WRITER 42504
#define IDC_TP_LABEL_NAME 42505
#define IDC_TP_CAPTION_WRITER_TEXT 42506
#define IDC_TP_LABEL_NAME_TEXT 42507

#define IDC_OP_CITY 42520
#define IDC_OP_STATE 42521
#define IDC_OP_COUNTRY 42522
#define IDC_OP_CREDIT 42523
#define IDC_OP_SOURCE 42524
#define IDC_OP_HEADLINE 42525
#define IDC_OP_INSTRUCTIONS 42526
#define IDC_OP_TRANSREF 42527
#define IDC_OP_LOCATION 42528
#define IDC_OP_URGENCY 42529
#define IDC_OP_LOOKUP 42530
