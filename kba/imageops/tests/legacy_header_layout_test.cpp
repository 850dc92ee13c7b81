// SPDX-License-Identifier: GPL-3.0-or-later
// The field offsets of the image header in the legacy C header of OpenCV, compiled apart from
// the layer's own header (both name their type IplImage).
#include <opencv2/core/types_c.h>

#include <array>
#include <cstddef>

std::array<size_t, 22> LegacyIplImageOffsets() {
  return {offsetof(IplImage, nSize),     offsetof(IplImage, ID),           offsetof(IplImage, nChannels),
          offsetof(IplImage, alphaChannel), offsetof(IplImage, depth),     offsetof(IplImage, colorModel),
          offsetof(IplImage, channelSeq), offsetof(IplImage, dataOrder),   offsetof(IplImage, origin),
          offsetof(IplImage, align),     offsetof(IplImage, width),        offsetof(IplImage, height),
          offsetof(IplImage, roi),       offsetof(IplImage, maskROI),      offsetof(IplImage, imageId),
          offsetof(IplImage, tileInfo),  offsetof(IplImage, imageSize),    offsetof(IplImage, imageData),
          offsetof(IplImage, widthStep), offsetof(IplImage, BorderMode),   offsetof(IplImage, BorderConst),
          offsetof(IplImage, imageDataOrigin)};
}
