// SPDX-License-Identifier: GPL-3.0-or-later
// The one-line summary of the RAW develop settings stored with an image.
#pragma once

#include "kba/kim_info.h"

// The item holding the develop settings package.
constexpr uint32_t kKimDevelopSettingsItem = 108;

// Formats the develop settings package (a zip archive with "settings.xml", `details->size`
// bytes at `data`) as "Exposure: 0.5, White balance: 5200K 3, HDR: on" with the main
// application's texts. The number of characters written; 0 when the texts, the archive, the
// XML file or its "kdv:develop" element are missing. Numbers are read with a dot whatever the
// process's locale, and the locale is never touched.
int KimFormatDevelopSummary(const InfoItemDetails* details, const void* data, wchar_t* buffer, int length);
