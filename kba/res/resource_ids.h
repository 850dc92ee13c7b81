// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers of the support library's string resources, shared by KBARes.rc and the code.
#pragma once

// File-size unit names, set 0.
#define IDS_SIZE_UNIT_BYTES 2088
#define IDS_SIZE_UNIT_GIGABYTES 2089
#define IDS_SIZE_UNIT_KILOBYTES 2090
#define IDS_SIZE_UNIT_MEGABYTES 2091
// File-size unit names, set 1.
#define IDS_SIZE_UNIT_BYTES_LONG 2755
#define IDS_SIZE_UNIT_GIGABYTES_LONG 2756
#define IDS_SIZE_UNIT_KILOBYTES_LONG 2757
#define IDS_SIZE_UNIT_MEGABYTES_LONG 2758
