// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue of postcard templates, postcards.xml: a "postcards" root holding "card"
// elements (name, type "compact" or "loose") with "rect" children (left, top, right, bottom).
// The file may be UTF-8 (with or without a byte-order mark) or UTF-16 in either byte order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "klu/wizards/postcards/postcard_template.h"

// The catalogue's place: "postcards.xml" in the installation's resources folder.
std::wstring PostcardCatalogueFile();
// The file's text by its start: "<?" or the UTF-8 mark is UTF-8, FE FF or FF FE UTF-16 in that
// byte order, anything else UTF-16LE from the first byte.
std::wstring DecodeCatalogueText(std::string_view bytes);
// Appends one template per card of the file's bytes; false when the text is not well-formed
// XML (nothing is appended then). Numbers are read with a decimal point whatever the locale.
bool ReadTemplates(std::string_view bytes, std::vector<PostcardTemplate>* templates);
// Reads the file (opened with writes by others refused) into the templates; false when it
// cannot be opened, true also when its content does not parse.
bool LoadTemplateFile(const std::wstring& path, std::vector<PostcardTemplate>* templates);
// The first template with exactly `count` rectangles.
std::optional<size_t> FindTemplateByCount(const std::vector<PostcardTemplate>& templates, size_t count);
