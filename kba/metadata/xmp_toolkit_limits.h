// SPDX-License-Identifier: GPL-3.0-or-later
// What the XMP toolkit cannot write back whole after parsing a packet. It cannot hold shared
// RDF nodes (rdf:nodeID); it gives every item of a language alternative that has an
// "x-default" item the default item's text; and it keeps the standard aliases (tiff:Artist,
// exif:DateTimeDigitized, photoshop:Title ...) under their base property (dc:creator,
// xmp:CreateDate, dc:title ...), so that an alias present beside its base is dropped. An alias
// alone keeps its value under the base's name, as the XMP standard defines them as one.
#pragma once

#include <string_view>

// Whether the packet text holds something the toolkit would lose on parsing; such packets are
// kept as they are.
bool KimXmpParsingLoses(std::string_view text);
