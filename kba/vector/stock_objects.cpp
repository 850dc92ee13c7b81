// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/stock_objects.h"

IUnknown* KvdGetStockClassObject(REFCLSID, REFIID, int) { return nullptr; }
