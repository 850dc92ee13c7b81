// SPDX-License-Identifier: GPL-3.0-or-later
// Resource ids of the image properties dialog's information and custom information pages,
// shared by their resource script and their code.
#pragma once

#define IDD_INFORMATION_PAGE 1483
#define IDD_CUSTOM_INFO_PAGE 1469

#define IDC_INFORMATION_LIST 1272
#define IDC_CUSTOM_INFO_LIST 1313

#define IDB_INFORMATION_MARKERS 3148

#define IDS_INFO_EMPTY_VALUE 1844
#define IDS_INFO_COLUMN_VALUE 1973
#define IDS_INFO_COLUMN_NAME 1974
#define IDS_INFO_GROUP_DATES 1779
#define IDS_INFO_GROUP_POSITION 1780
#define IDS_INFO_GROUP_CAMERA_FILE 1781
#define IDS_INFO_GROUP_EXPOSURE 1782
#define IDS_INFO_GROUP_MEDIUM 2201
