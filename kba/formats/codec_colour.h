// SPDX-License-Identifier: GPL-3.0-or-later
// The colour steps that the readers share: naming a file's profile, the profile that EXIF
// data describe, attaching a profile to the decoded image and converting the loaded image
// into the working colour space.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/formats/codec_contract.h"
#include "kba/kim/image_object.h"

// With all of KIMLOAD_METADATA and a profile: iccProfileName the profile's description.
void KimCodecNameProfile(tagKimLoadContext& context, const std::vector<uint8_t>& profile);
// The profile that the context's EXIF data describe while colour management is on, or none.
std::vector<uint8_t> KimCodecExifProfile(tagKimLoadContext& context);
// Embeds a copy of the profile (code 2) when the image has no other colour space (code 0 or 1).
void KimCodecAttachProfile(HIMAGE image, const std::vector<uint8_t>& profile);
// While colour management is on and the load does not refuse it: an image below 24 bits with
// a profile becomes a 24-bit image in sRGB, the image is converted to sRGB (code 0), and the
// EXIF data say the image was custom rendered.
void KimCodecConvertLoadedImage(tagKimLoadContext& context);
// Unless the load keeps deep images (KIMLOAD_16BIT): a 48-bit image as a 24-bit copy, a 16-bit grey image as an
// 8-bit grey image (made in plain memory with KIMLOAD_PLAIN_MEMORY); other images as they are.
// Raises kKbaOutOfMemory when an image cannot be made, kKbaFailed when the grey conversion fails.
HIMAGE KimReduceDeepImage(KimImageRef& image, uint32_t flags);
