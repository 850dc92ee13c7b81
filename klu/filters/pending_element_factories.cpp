// SPDX-License-Identifier: GPL-3.0-or-later
// Factories of the element kinds whose classes are not built yet: each answers null, so the
// registry row exists and creating its element gives nothing (a stored chain skips it). A
// factory leaves this file when its element class is defined.
#include "klu/filters/filter_element_factories.h"

// Gives a creation function to each element kind named here, with null as its whole result. The
// functions take no arguments, share no state and do not call each other, so their order has no
// effect and one can be removed without touching the rest. A caller must test the pointer before
// it calls a method or stores the element, because null is the normal answer here and not a sign
// of failure. The return type is the common base class, so replacing a stub by a function that
// returns a new derived object changes nothing for callers.
CFilterBaseClass* CreateFE_QuickFix() { return nullptr; }
CFilterBaseClass* CreateFE_Levels() { return nullptr; }
CFilterBaseClass* CreateFE_Curves() { return nullptr; }
CFilterBaseClass* CreateFE_Color() { return nullptr; }
CFilterBaseClass* CreateFE_Temperature() { return nullptr; }
CFilterBaseClass* CreateFE_Exposure() { return nullptr; }
CFilterBaseClass* CreateFE_Enhancement() { return nullptr; }
CFilterBaseClass* CreateFE_Unsharp() { return nullptr; }
CFilterBaseClass* CreateFE_Blur() { return nullptr; }
CFilterBaseClass* CreateFE_ContrastMask() { return nullptr; }
CFilterBaseClass* CreateFE_Noise() { return nullptr; }
CFilterBaseClass* CreateFE_ChromAberr() { return nullptr; }
CFilterBaseClass* CreateFE_Distort() { return nullptr; }
CFilterBaseClass* CreateFE_Threshold() { return nullptr; }
CFilterBaseClass* CreateFE_Vignetting() { return nullptr; }
CFilterBaseClass* CreateFE_Deinterlace() { return nullptr; }
CFilterBaseClass* CreateFE_Decolorize() { return nullptr; }
CFilterBaseClass* CreateFE_MixChannels() { return nullptr; }
CFilterBaseClass* CreateFE_ColorShift() { return nullptr; }
CFilterBaseClass* CreateFE_Gradient() { return nullptr; }
CFilterBaseClass* CreateFE_Sepia() { return nullptr; }
CFilterBaseClass* CreateFE_Explosion() { return nullptr; }
CFilterBaseClass* CreateFE_Oilify() { return nullptr; }
CFilterBaseClass* CreateFE_Waves() { return nullptr; }
CFilterBaseClass* CreateFE_Pencil() { return nullptr; }
CFilterBaseClass* CreateFE_Pixelize() { return nullptr; }
CFilterBaseClass* CreateFE_Emboss() { return nullptr; }
CFilterBaseClass* CreateFE_Edge() { return nullptr; }
CFilterBaseClass* CreateFE_Negative() { return nullptr; }
CFilterBaseClass* CreateFE_Equalize() { return nullptr; }
CFilterBaseClass* CreateFE_Convolve() { return nullptr; }
CFilterBaseClass* CreateFE_SoftFocus() { return nullptr; }
CFilterBaseClass* CreateFE_HLSL() { return nullptr; }
CFilterBaseClass* CreateFE_Text() { return nullptr; }
CFilterBaseClass* CreateFE_Overlay() { return nullptr; }
CFilterBaseClass* CreateFE_Envelope() { return nullptr; }
CFilterBaseClass* CreateFE_FadeBorder() { return nullptr; }
CFilterBaseClass* CreateFE_SoftShadow() { return nullptr; }
CFilterBaseClass* CreateFE_Crop() { return nullptr; }
CFilterBaseClass* CreateFE_Rotate() { return nullptr; }
CFilterBaseClass* CreateFE_Canvas() { return nullptr; }
CFilterBaseClass* CreateFE_Border() { return nullptr; }
CFilterBaseClass* CreateFE_ICCProfile() { return nullptr; }
CFilterBaseClass* CreateFE_Sharpen() { return nullptr; }
// The only function here without the CreateFE_ prefix, so a search or a macro built on that prefix
// passes it by. It answers null like the others.
CFilterBaseClass* CreateWienerFilterElement() { return nullptr; }
