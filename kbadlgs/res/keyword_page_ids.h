// SPDX-License-Identifier: GPL-3.0-or-later
// Resource ids of the image properties dialog's keywords page.
#pragma once

#define IDD_KEYWORD_PAGE 1470

// The label before the tree in the tab order, and the placeholders that the tree, the photo's
// keyword list and the new-keyword field take the places of.
#define IDC_KP_TREE_LABEL 1370
#define IDC_KP_TREE 1236
#define IDC_KP_LIST 1237
#define IDC_KP_NEW_NAME 1323

#define IDC_KP_ASSIGN 42430
#define IDC_KP_REMOVE 42431
#define IDC_KP_NEW 42432
#define IDC_KP_DELETE 42433
#define IDC_KP_LIST_LABEL 42434

// The tree already holds a keyword of the name typed.
#define IDS_KP_KEYWORD_EXISTS 1778
