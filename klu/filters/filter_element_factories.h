// SPDX-License-Identifier: GPL-3.0-or-later
// One factory per kind of filter element: each makes one element object with its defaults (the
// registry sets its row and UID). Each is defined beside its element class.
#pragma once

#include "klu/filters/filter_base.h"

// Rows of the filter registry, in order.
CFilterBaseClass* CreateFE_QuickFix();
CFilterBaseClass* CreateFE_Levels();
CFilterBaseClass* CreateFE_Curves();
CFilterBaseClass* CreateFE_Color();
CFilterBaseClass* CreateFE_Temperature();
CFilterBaseClass* CreateFE_Exposure();
CFilterBaseClass* CreateFE_Enhancement();
CFilterBaseClass* CreateFE_Unsharp();
CFilterBaseClass* CreateFE_Blur();
CFilterBaseClass* CreateFE_ContrastMask();
CFilterBaseClass* CreateFE_Noise();
CFilterBaseClass* CreateFE_ChromAberr();
CFilterBaseClass* CreateFE_Distort();
CFilterBaseClass* CreateFE_Threshold();
CFilterBaseClass* CreateFE_Vignetting();
CFilterBaseClass* CreateFE_Deinterlace();
CFilterBaseClass* CreateFE_Decolorize();
CFilterBaseClass* CreateFE_MixChannels();
CFilterBaseClass* CreateFE_ColorShift();
CFilterBaseClass* CreateFE_Gradient();
CFilterBaseClass* CreateFE_Sepia();
CFilterBaseClass* CreateFE_AddGrain();
CFilterBaseClass* CreateFE_Explosion();
CFilterBaseClass* CreateFE_Oilify();
CFilterBaseClass* CreateFE_Waves();
CFilterBaseClass* CreateFE_Pencil();
CFilterBaseClass* CreateFE_Pixelize();
CFilterBaseClass* CreateFE_Emboss();
CFilterBaseClass* CreateFE_Edge();
CFilterBaseClass* CreateFE_Negative();
CFilterBaseClass* CreateFE_Equalize();
CFilterBaseClass* CreateFE_Convolve();
CFilterBaseClass* CreateFE_SoftFocus();
CFilterBaseClass* CreateFE_HLSL();
CFilterBaseClass* CreateFE_Text();
CFilterBaseClass* CreateFE_Overlay();
CFilterBaseClass* CreateFE_Envelope();
CFilterBaseClass* CreateFE_FadeBorder();
CFilterBaseClass* CreateFE_SoftShadow();
CFilterBaseClass* CreateFE_3DButton();
CFilterBaseClass* CreateFE_Crop();
CFilterBaseClass* CreateFE_Rotate();
CFilterBaseClass* CreateFE_Size2();
CFilterBaseClass* CreateFE_Size();
CFilterBaseClass* CreateFE_Canvas();
CFilterBaseClass* CreateFE_Border();
CFilterBaseClass* CreateFE_BPP();
CFilterBaseClass* CreateFE_ICCProfile();
CFilterBaseClass* CreateFE_Format();
CFilterBaseClass* CreateFE_FormatWeb();
CFilterBaseClass* CreateFE_Path();

// The retired kinds, made only by the legacy conversion.
CFilterBaseClass* CreateFE_Sharpen();
CFilterBaseClass* CreateWienerFilterElement();
