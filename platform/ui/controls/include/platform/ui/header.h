// SPDX-License-Identifier: GPL-3.0-or-later
// The header class ("SysHeader32") with its Windows styles, messages, item structure and
// notifications.
#pragma once

#include "platform/ui/messages.h"
#include "platform/ui/user.h"
#include "platform/win/types.h"


inline constexpr wchar_t WC_HEADERW[] = L"SysHeader32";

// Styles. HDS_BUTTONS makes the items clickable; HDS_DRAGDROP lets them be reordered by
// dragging; HDS_FULLDRAG resizes an item while its divider is dragged (else at the release).
// HDS_OVERFLOW shows a button at the right end while the items are wider than the header.
constexpr DWORD HDS_HORZ = 0x0000;
constexpr DWORD HDS_BUTTONS = 0x0002;
constexpr DWORD HDS_HOTTRACK = 0x0004;
constexpr DWORD HDS_HIDDEN = 0x0008;
constexpr DWORD HDS_DRAGDROP = 0x0040;
constexpr DWORD HDS_FULLDRAG = 0x0080;
constexpr DWORD HDS_NOSIZING = 0x0800;
constexpr DWORD HDS_OVERFLOW = 0x1000;

// HDITEMW::mask.
constexpr UINT HDI_WIDTH = 0x0001;
constexpr UINT HDI_HEIGHT = HDI_WIDTH;
constexpr UINT HDI_TEXT = 0x0002;
constexpr UINT HDI_FORMAT = 0x0004;
constexpr UINT HDI_LPARAM = 0x0008;
constexpr UINT HDI_ORDER = 0x0080;

// HDITEMW::fmt.
constexpr int HDF_LEFT = 0x0000;
constexpr int HDF_RIGHT = 0x0001;
constexpr int HDF_CENTER = 0x0002;
constexpr int HDF_JUSTIFYMASK = 0x0003;
constexpr int HDF_SORTDOWN = 0x0200;
constexpr int HDF_SORTUP = 0x0400;
constexpr int HDF_STRING = 0x4000;
constexpr int HDF_OWNERDRAW = 0x8000;

constexpr UINT HDM_FIRST = 0x1200;
constexpr UINT HDM_GETITEMCOUNT = HDM_FIRST + 0;
constexpr UINT HDM_DELETEITEM = HDM_FIRST + 2;
constexpr UINT HDM_LAYOUT = HDM_FIRST + 5;       // lParam: HDLAYOUT*
constexpr UINT HDM_HITTEST = HDM_FIRST + 6;      // lParam: HDHITTESTINFO*; answers the item or -1
constexpr UINT HDM_GETITEMRECT = HDM_FIRST + 7;  // wParam: item; lParam: RECT*
constexpr UINT HDM_INSERTITEMW = HDM_FIRST + 10;  // wParam: index; answers the new item's index or -1
constexpr UINT HDM_GETITEMW = HDM_FIRST + 11;
constexpr UINT HDM_SETITEMW = HDM_FIRST + 12;
constexpr UINT HDM_ORDERTOINDEX = HDM_FIRST + 15;
constexpr UINT HDM_GETORDERARRAY = HDM_FIRST + 17;  // wParam: count; lParam: int[count]
constexpr UINT HDM_SETORDERARRAY = HDM_FIRST + 18;

// HDHITTESTINFO::flags.
constexpr UINT HHT_NOWHERE = 0x0001;
constexpr UINT HHT_ONHEADER = 0x0002;
constexpr UINT HHT_ONDIVIDER = 0x0004;
constexpr UINT HHT_ONDIVOPEN = 0x0008;
constexpr UINT HHT_TORIGHT = 0x0400;
constexpr UINT HHT_TOLEFT = 0x0800;
constexpr UINT HHT_ONOVERFLOW = 0x4000;  // the overflow button of an HDS_OVERFLOW header

constexpr UINT HDN_FIRST = 0u - 300u;
constexpr UINT HDN_BEGINDRAG = HDN_FIRST - 10;
constexpr UINT HDN_ENDDRAG = HDN_FIRST - 11;  // pitem->iOrder: where it was dropped; non-zero refuses
constexpr UINT HDN_OVERFLOWCLICK = HDN_FIRST - 19;  // iItem: the first item the button hides
constexpr UINT HDN_ITEMCHANGINGW = HDN_FIRST - 20;  // non-zero refuses the change
constexpr UINT HDN_ITEMCHANGEDW = HDN_FIRST - 21;
constexpr UINT HDN_ITEMCLICKW = HDN_FIRST - 22;
constexpr UINT HDN_DIVIDERDBLCLICKW = HDN_FIRST - 25;
constexpr UINT HDN_BEGINTRACKW = HDN_FIRST - 26;  // non-zero refuses the resizing
constexpr UINT HDN_ENDTRACKW = HDN_FIRST - 27;
constexpr UINT HDN_TRACKW = HDN_FIRST - 28;  // non-zero ends the resizing

// The owner-draw type of header items in DRAWITEMSTRUCT::CtlType.
constexpr UINT ODT_HEADER = 100;

struct HDITEMW {
  UINT mask;
  int cxy;
  LPWSTR pszText;
  HBITMAP hbm;
  int cchTextMax;
  int fmt;
  LPARAM lParam;
  int iImage;
  int iOrder;
  UINT type;
  void* pvFilter;
  UINT state;
};
using LPHDITEMW = HDITEMW*;
using HDITEM = HDITEMW;

// HDM_LAYOUT: the header takes its strip from the top of *prc and says where it goes.
struct HDLAYOUT {
  RECT* prc;
  WINDOWPOS* pwpos;
};
using LPHDLAYOUT = HDLAYOUT*;

struct HDHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
};
using LPHDHITTESTINFO = HDHITTESTINFO*;

struct NMHEADERW {
  NMHDR hdr;
  int iItem;
  int iButton;
  HDITEMW* pitem;
};
using LPNMHEADERW = NMHEADERW*;
using NMHEADER = NMHEADERW;
