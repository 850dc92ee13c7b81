// SPDX-License-Identifier: GPL-3.0-or-later
// Side files that travel with an image file: the XMP side-car of a camera RAW file.
#include <memory>

#include "kba/kim/load_context.h"
#include "kba/kim_formats.h"
#include "kba/kim_settings.h"
#include "kba/metadata/side_files.h"
#include "kba/metadata/xmp_packet.h"

namespace {

void LoadXmpSideCar(const wchar_t* name, tagKimLoadContext* context) {
  std::unique_ptr<KimXMPData> side_car = KimReadXMPSideFile(name);
  if (!side_car) return;
  delete context->xmp;
  context->xmp = side_car.release();
}

}  // namespace

void KimLoadSideFiles(const wchar_t* name, UINT format_id, tagKimLoadContext* context) {
  if (!name || !context) return;
  if ((context->flags & KIMLOAD_XMP) && KimGetReadFromAdobeXMP() && IsDigitalCameraRaw(format_id)) {
    LoadXmpSideCar(name, context);
  }
}
