// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/region_ops.h"

IplChannelCopies<Ipp8u> IplCopies8u() {
  return {ippiCopy_8u_C1R, ippiCopy_8u_C3C1R, ippiCopy_8u_C4C1R, ippiCopy_8u_C1C3R, ippiCopy_8u_C1C4R};
}

// The 16-bit copies move samples as they are, signed or not.
IplChannelCopies<Ipp16u> IplCopies16u() {
  return {IplCopyAs<Ipp16u>(ippiCopy_16s_C1R), IplCopyAs<Ipp16u>(ippiCopy_16s_C3C1R),
          IplCopyAs<Ipp16u>(ippiCopy_16s_C4C1R), IplCopyAs<Ipp16u>(ippiCopy_16s_C1C3R),
          IplCopyAs<Ipp16u>(ippiCopy_16s_C1C4R)};
}
