// SPDX-License-Identifier: GPL-3.0-or-later
// The records re-issued to the reference context when the system did not enumerate the
// metafile onto it: every record that changes what the conversions read back (objects, modes,
// mapping, position, path, saved states) and every drawing that adds to a path. Each becomes
// the call it names through the platform's record player on the reference context; the
// clip, header, palette, region, blit and other text records are not re-issued.
#include <algorithm>
#include <iterator>

#include "kba/vector/metafile/xmf_player.h"

namespace xmf {
namespace {

constexpr uint32_t kReissued[] = {
    2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25, 27,
    31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 54, 55, 56, 57, 58, 59, 60,
    61, 62, 63, 64, 65, 66, 67, 68, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95,
};

}  // namespace

void ReissueRecord(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles) {
  if (std::find(std::begin(kReissued), std::end(kReissued), record->iType) == std::end(kReissued)) return;
  // The call's answer is not looked at: a record the reference context cannot take (one
  // naming an index outside the table among them) changes nothing there.
  PlayEnhMetaFileRecord(dc, table, record, static_cast<UINT>(handles));
}

}  // namespace xmf
