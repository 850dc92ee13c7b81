// SPDX-License-Identifier: GPL-3.0-or-later
// Resource ids of the image properties dialog, shared by its resource script, its code and its
// tests.
#pragma once

#define IDD_IMAGE_PROPERTIES 1471

#define IDC_IP_PAGE_SELECTOR 42400
// The file-information block and the map button have their ids in file_information_ids.h.
// The six page jump buttons, one per page in page order.
#define IDC_IP_JUMP_FIRST 42401
#define IDC_IP_JUMP_LAST 42406
#define IDC_IP_COPY_INFORMATION 42408
#define IDC_IP_PREVIEW 42409
// Where the page sheet goes: its top-left corner and its size.
#define IDC_IP_SHEET_PLACE 42410

#define IDS_IP_NEXT_PHOTO 42420
#define IDS_IP_BUSY 42421
#define IDS_IP_SAVE_QUESTION 42422
#define IDS_IP_SAVE_FAILED 42423
