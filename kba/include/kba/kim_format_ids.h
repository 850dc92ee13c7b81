// SPDX-License-Identifier: GPL-3.0-or-later
// The ids of the image formats, shared by the format table, the loaders, the writers and the
// codecs (0 = unknown).
#pragma once

#include "platform/win/types.h"

constexpr UINT kKimFormatPCX = 10;
constexpr UINT kKimFormatGIF = 20;
constexpr UINT kKimFormatTIFF = 30;
constexpr UINT kKimFormatBMP = 40;
constexpr UINT kKimFormatWPG = 50;
constexpr UINT kKimFormatICO = 60;
constexpr UINT kKimFormatMacPaint = 70;
constexpr UINT kKimFormatTGA = 80;
constexpr UINT kKimFormatJPEG = 90;
constexpr UINT kKimFormatPNG = 100;
constexpr UINT kKimFormatBMI = 110;
constexpr UINT kKimFormatPCD = 120;
constexpr UINT kKimFormatPSD = 130;
constexpr UINT kKimFormatMDM = 140;
constexpr UINT kKimFormatRAW = 150;
constexpr UINT kKimFormatPSP = 160;
constexpr UINT kKimFormatJP2 = 170;
constexpr UINT kKimFormatDNG = 180;
constexpr UINT kKimFormatCRW = 190;
constexpr UINT kKimFormatRAF = 200;
constexpr UINT kKimFormatHDP = 210;
constexpr UINT kKimFormatPNM = 220;
constexpr UINT kKimFormatWBMP = 230;
constexpr UINT kKimFormatDICOM = 240;
constexpr UINT kKimFormatX3F = 250;
constexpr UINT kKimFormatRWZ = 260;
constexpr UINT kKimFormatMPO = 270;
constexpr UINT kKimFormatCS1 = 280;
constexpr UINT kKimFormatJXR = 290;
