// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/jxr_pixel_formats.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

using C = JxrColour;
using D = JxrDepth;
using R = JxrRule;

// Rows of a colour format: 8-bit colour rows are asked for red first, like every wider one.
constexpr JxrRowLayout Rows(C colour, D depth, int bits) { return {colour, depth, bits, true, false}; }
constexpr JxrRowLayout Packed(D depth, int bits) { return {C::kRgb, depth, bits, false, false}; }

// id, name, bits, rows, channels, alpha, main depth and rule, alpha depth and rules, blue first,
// premultiplied. A main depth of 0 marks the formats that the JPEG XR reader refuses.
constexpr JxrPixelFormat kFormats[] = {
    {0x05, "BlackWhite", 1, Rows(C::kGrey, D::kBilevel, 1), 1, false, 8, R::kBilevel, 0, R::kNone, R::kNone, false, false},
    {0x08, "8bppGray", 8, Rows(C::kGrey, D::k8, 8), 1, false, 8, R::kLowByte, 0, R::kNone, R::kNone, false, false},
    {0x09, "16bppBGR555", 16, Packed(D::k555, 16), 3, false, 24, R::k5To8, 0, R::kNone, R::kNone, true, false},
    {0x0A, "16bppBGR565", 16, Packed(D::k565, 16), 3, false, 24, R::k5To8, 0, R::kNone, R::kNone, true, false},
    {0x0B, "16bppGray", 16, Rows(C::kGrey, D::k16, 16), 1, false, 16, R::kLowWord, 0, R::kNone, R::kNone, false, false},
    {0x0C, "24bppBGR", 24, Rows(C::kRgb, D::k8, 24), 3, false, 24, R::kLowByte, 0, R::kNone, R::kNone, false, false},
    {0x0D, "24bppRGB", 24, Rows(C::kRgb, D::k8, 24), 3, false, 24, R::kLowByte, 0, R::kNone, R::kNone, false, false},
    {0x0E, "32bppBGR", 32, Rows(C::kRgb, D::k8, 32), 3, false, 24, R::kLowByte, 0, R::kNone, R::kNone, false, false},
    {0x0F, "32bppBGRA", 32, Rows(C::kRgb, D::k8, 32), 4, true, 24, R::kLowByte, 8, R::kLowByte, R::kClamp8, false, false},
    {0x10, "32bppPBGRA", 32, Rows(C::kRgb, D::k8, 32), 4, true, 24, R::kPremultiplied8, 8, R::kLowByte, R::kClamp8, false,
     true},
    {0x11, "32bppGrayFloat", 32, Rows(C::kGrey, D::k32Float, 32), 1, false, 16, R::kFloat, 0, R::kNone, R::kNone, false,
     false},
    {0x12, "48bppRGBFixedPoint", 48, Rows(C::kRgb, D::k16Fixed, 48), 3, false, 48, R::kFixed16, 0, R::kNone, R::kNone,
     false, false},
    {0x13, "16bppGrayFixedPoint", 16, Rows(C::kGrey, D::k16Fixed, 16), 1, false, 16, R::kFixed16, 0, R::kNone, R::kNone,
     false, false},
    {0x14, "32bppBGR101010", 32, Packed(D::k101010, 32), 3, false, 48, R::k10To16, 0, R::kNone, R::kNone, true, false},
    {0x15, "48bppRGB", 48, Rows(C::kRgb, D::k16, 48), 3, false, 48, R::kLowWord, 0, R::kNone, R::kNone, false, false},
    {0x16, "64bppRGBA", 64, Rows(C::kRgb, D::k16, 64), 4, true, 48, R::kLowWord, 16, R::kLowWord, R::kClamp16, false,
     false},
    {0x17, "64bppPRGBA", 64, Rows(C::kRgb, D::k16, 64), 4, true, 48, R::kPremultiplied16, 16, R::kLowWord, R::kClamp16,
     false, true},
    {0x18, "96bppRGBFixedPoint", 96, Rows(C::kRgb, D::k32Fixed, 96), 3, false, 48, R::kFixed32, 0, R::kNone, R::kNone,
     false, false},
    {0x19, "128bppRGBAFloat", 128, Rows(C::kRgb, D::k32Float, 128), 4, true, 48, R::kFloat, 16, R::kFloat, R::kFloat,
     false, false},
    {0x1A, "128bppPRGBAFloat", 128, Rows(C::kRgb, D::k32Float, 128), 4, true, 48, R::kPremultipliedFloat, 16, R::kFloat,
     R::kFloat, false, true},
    {0x1B, "128bppRGBFloat", 128, Rows(C::kRgb, D::k32Float, 128), 3, false, 48, R::kFloat, 0, R::kNone, R::kNone, false,
     false},
    {0x1C, "32bppCMYK", 32, Rows(C::kCmyk, D::k8, 32), 4, false, 32, R::kLowByte, 0, R::kNone, R::kNone, false, false},
    {0x1D, "64bppRGBAFixedPoint", 64, Rows(C::kRgb, D::k16Fixed, 64), 4, true, 48, R::kFixed16, 16, R::kFixed16,
     R::kFixed16, false, false},
    {0x1E, "128bppRGBAFixedPoint", 128, Rows(C::kRgb, D::k32Fixed, 128), 4, true, 48, R::kFixed32, 16, R::kFixed32,
     R::kFixed32, false, false},
    {0x1F, "64bppCMYK", 64, Rows(C::kCmyk, D::k16, 64), 4, false, 32, R::k16To8, 0, R::kNone, R::kNone, false, false},
    {0x20, "24bpp3Channels", 24, Rows(C::kChannels, D::k8, 24), 3, false, 24, R::kLowByte, 0, R::kNone, R::kNone, false,
     false},
    {0x21, "32bpp4Channels", 32, Rows(C::kChannels, D::k8, 32), 4, false, 32, R::kLowByte, 0, R::kNone, R::kNone, false,
     false},
    {0x22, "40bpp5Channels", 40, Rows(C::kChannels, D::k8, 40), 5, false, 32, R::kLowByte, 0, R::kNone, R::kNone, false,
     false},
    {0x23, "48bpp6Channels", 48, Rows(C::kChannels, D::k8, 48), 6, false, 32, R::kLowByte, 0, R::kNone, R::kNone, false,
     false},
    {0x24, "56bpp7Channels", 56, Rows(C::kChannels, D::k8, 56), 7, false, 32, R::kLowByte, 0, R::kNone, R::kNone, false,
     false},
    {0x25, "64bpp8Channels", 64, Rows(C::kChannels, D::k8, 64), 8, false, 32, R::kLowByte, 0, R::kNone, R::kNone, false,
     false},
    {0x26, "48bpp3Channels", 48, Rows(C::kChannels, D::k16, 48), 3, false, 48, R::kLowWord, 0, R::kNone, R::kNone, false,
     false},
    {0x27, "64bpp4Channels", 64, Rows(C::kChannels, D::k16, 64), 4, false, 32, R::k16To8, 0, R::kNone, R::kNone, false,
     false},
    {0x28, "80bpp5Channels", 80, Rows(C::kChannels, D::k16, 80), 5, false, 32, R::k16To8, 0, R::kNone, R::kNone, false,
     false},
    {0x29, "96bpp6Channels", 96, Rows(C::kChannels, D::k16, 96), 6, false, 32, R::k16To8, 0, R::kNone, R::kNone, false,
     false},
    {0x2A, "112bpp7Channels", 112, Rows(C::kChannels, D::k16, 112), 7, false, 32, R::k16To8, 0, R::kNone, R::kNone, false,
     false},
    {0x2B, "128bpp8Channels", 128, Rows(C::kChannels, D::k16, 128), 8, false, 32, R::k16To8, 0, R::kNone, R::kNone, false,
     false},
    {0x2C, "40bppCMYKAlpha", 40, Rows(C::kCmyk, D::k8, 40), 5, true, 32, R::kLowByte, 8, R::kLowByte, R::kClamp8, false,
     false},
    {0x2D, "80bppCMYKAlpha", 80, Rows(C::kCmyk, D::k16, 80), 5, true, 32, R::k16To8, 16, R::kLowWord, R::kClamp16, false,
     false},
    {0x2E, "32bpp3ChannelsAlpha", 32, Rows(C::kChannels, D::k8, 32), 4, true, 24, R::kLowByte, 8, R::kLowByte, R::kClamp8,
     false, false},
    {0x2F, "40bpp4ChannelsAlpha", 40, Rows(C::kChannels, D::k8, 40), 5, true, 0, R::kNone, 0, R::kNone, R::kNone, false,
     false},
    {0x30, "48bpp5ChannelsAlpha", 48, Rows(C::kChannels, D::k8, 48), 6, true, 0, R::kNone, 0, R::kNone, R::kNone, false,
     false},
    {0x31, "56bpp6ChannelsAlpha", 56, Rows(C::kChannels, D::k8, 56), 7, true, 0, R::kNone, 0, R::kNone, R::kNone, false,
     false},
    {0x32, "64bpp7ChannelsAlpha", 64, Rows(C::kChannels, D::k8, 64), 8, true, 0, R::kNone, 0, R::kNone, R::kNone, false,
     false},
    {0x33, "72bpp8ChannelsAlpha", 72, Rows(C::kChannels, D::k8, 72), 9, true, 0, R::kNone, 0, R::kNone, R::kNone, false,
     false},
    {0x34, "64bpp3ChannelsAlpha", 64, Rows(C::kChannels, D::k16, 64), 4, true, 48, R::kLowWord, 16, R::kLowWord,
     R::kClamp16, false, false},
    {0x35, "80bpp4ChannelsAlpha", 80, Rows(C::kChannels, D::k16, 80), 5, true, 0, R::kNone, 0, R::kNone, R::kNone, false,
     false},
    {0x36, "96bpp5ChannelsAlpha", 96, Rows(C::kChannels, D::k16, 96), 6, true, 0, R::kNone, 0, R::kNone, R::kNone, false,
     false},
    {0x37, "112bpp6ChannelsAlpha", 112, Rows(C::kChannels, D::k16, 112), 7, true, 0, R::kNone, 0, R::kNone, R::kNone,
     false, false},
    {0x38, "128bpp7ChannelsAlpha", 128, Rows(C::kChannels, D::k16, 128), 8, true, 0, R::kNone, 0, R::kNone, R::kNone,
     false, false},
    {0x39, "144bpp8ChannelsAlpha", 144, Rows(C::kChannels, D::k16, 144), 9, true, 0, R::kNone, 0, R::kNone, R::kNone,
     false, false},
    {0x3A, "64bppRGBAHalf", 64, Rows(C::kRgb, D::k16Half, 64), 4, true, 48, R::kHalf, 16, R::kHalf, R::kHalf, false,
     false},
    {0x3B, "48bppRGBHalf", 48, Rows(C::kRgb, D::k16Half, 48), 3, false, 48, R::kHalf, 0, R::kNone, R::kNone, false,
     false},
    {0x3D, "32bppRGBE", 32, Rows(C::kRgbe, D::k8, 32), 4, false, 48, R::kRgbe, 0, R::kNone, R::kNone, false, false},
    {0x3E, "16bppGrayHalf", 16, Rows(C::kGrey, D::k16Half, 16), 1, false, 16, R::kHalf, 0, R::kNone, R::kNone, false,
     false},
    {0x3F, "32bppGrayFixedPoint", 32, Rows(C::kGrey, D::k32Fixed, 32), 1, false, 16, R::kFixed32, 0, R::kNone, R::kNone,
     false, false},
    {0x40, "64bppRGBFixedPoint", 64, Rows(C::kRgb, D::k16Fixed, 64), 3, false, 48, R::kFixed16, 0, R::kNone, R::kNone,
     false, false},
    {0x41, "128bppRGBFixedPoint", 128, Rows(C::kRgb, D::k32Fixed, 128), 3, false, 48, R::kFixed32, 0, R::kNone, R::kNone,
     false, false},
    {0x42, "64bppRGBHalf", 64, Rows(C::kRgb, D::k16Half, 64), 3, false, 48, R::kHalf, 0, R::kNone, R::kNone, false,
     false},
    // Separately coded CMYK planes and the YCC formats have no converter.
    {0x43, "80bppCMYKDIRECTAlpha", 80, Rows(C::kCmyk, D::k16, 80), 5, true, 0, R::kNone, 0, R::kNone, R::kNone, false,
     false},
    {0x44, "12bppYCC420", 12, Rows(C::kYuv420, D::k8, 48), 3, false, 0, R::kNone, 0, R::kNone, R::kNone, false, false},
    {0x45, "16bppYCC422", 16, Rows(C::kYuv422, D::k8, 32), 3, false, 0, R::kNone, 0, R::kNone, R::kNone, false, false},
    {0x46, "20bppYCC422", 20, Rows(C::kYuv422, D::k101010, 40), 3, false, 0, R::kNone, 0, R::kNone, R::kNone, false, false},
    {0x47, "32bppYCC422", 32, Rows(C::kYuv422, D::k16, 64), 3, false, 0, R::kNone, 0, R::kNone, R::kNone, false, false},
    {0x48, "24bppYCC444", 24, Rows(C::kYuv444, D::k8, 24), 3, false, 0, R::kNone, 0, R::kNone, R::kNone, false, false},
    {0x49, "30bppYCC444", 30, Rows(C::kYuv444, D::k101010, 32), 3, false, 0, R::kNone, 0, R::kNone, R::kNone, false, false},
    {0x4A, "48bppYCC444", 48, Rows(C::kYuv444, D::k16, 48), 3, false, 0, R::kNone, 0, R::kNone, R::kNone, false, false},
    {0x4B, "48bppYCC444FixedPoint", 48, Rows(C::kYuv444, D::k16Fixed, 48), 3, false, 0, R::kNone, 0, R::kNone, R::kNone,
     false, false},
    {0x4C, "20bppYCC420Alpha", 20, Rows(C::kYuv420, D::k8, 64), 4, true, 0, R::kNone, 0, R::kNone, R::kNone, false, false},
    {0x4D, "24bppYCC422Alpha", 24, Rows(C::kYuv422, D::k8, 40), 4, true, 0, R::kNone, 0, R::kNone, R::kNone, false, false},
    {0x4E, "30bppYCC422Alpha", 30, Rows(C::kYuv422, D::k101010, 48), 4, true, 0, R::kNone, 0, R::kNone, R::kNone, false,
     false},
    {0x4F, "48bppYCC422Alpha", 48, Rows(C::kYuv422, D::k16, 80), 4, true, 0, R::kNone, 0, R::kNone, R::kNone, false,
     false},
    {0x50, "32bppYCC444Alpha", 32, Rows(C::kYuv444, D::k8, 32), 4, true, 0, R::kNone, 0, R::kNone, R::kNone, false, false},
    {0x51, "40bppYCC444Alpha", 40, Rows(C::kYuv444, D::k101010, 40), 4, true, 0, R::kNone, 0, R::kNone, R::kNone, false,
     false},
    {0x52, "64bppYCC444Alpha", 64, Rows(C::kYuv444, D::k16, 64), 4, true, 0, R::kNone, 0, R::kNone, R::kNone, false,
     false},
    {0x53, "64bppYCC444AlphaFixedPoint", 64, Rows(C::kYuv444, D::k16Fixed, 64), 4, true, 0, R::kNone, 0, R::kNone,
     R::kNone, false, false},
    {0x54, "32bppCMYKDIRECT", 32, Rows(C::kCmyk, D::k8, 32), 4, false, 0, R::kNone, 0, R::kNone, R::kNone, false, false},
    {0x55, "64bppCMYKDIRECT", 64, Rows(C::kCmyk, D::k16, 64), 4, false, 0, R::kNone, 0, R::kNone, R::kNone, false, false},
    {0x56, "40bppCMYKDIRECTAlpha", 40, Rows(C::kCmyk, D::k8, 40), 5, true, 0, R::kNone, 0, R::kNone, R::kNone, false,
     false},
};

}  // namespace

const uint8_t kJxrPixelFormatPrefix[15] = {0x24, 0xC3, 0xDD, 0x6F, 0x03, 0x4E, 0xFE, 0x4B,
                                           0xB1, 0x85, 0x3D, 0x77, 0x76, 0x8D, 0xC9};

const JxrPixelFormat* JxrFindPixelFormat(uint8_t id) {
  const auto found =
      std::find_if(std::begin(kFormats), std::end(kFormats), [id](const JxrPixelFormat& format) { return format.id == id; });
  return found == std::end(kFormats) ? nullptr : found;
}

const JxrPixelFormat* JxrFindPixelFormat(const uint8_t (&guid)[16]) {
  if (std::memcmp(guid, kJxrPixelFormatPrefix, sizeof kJxrPixelFormatPrefix) != 0) return nullptr;
  return JxrFindPixelFormat(guid[15]);
}
