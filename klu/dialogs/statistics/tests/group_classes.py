#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Groups the rows of `exiftool -csv` by one column as the statistics count them: values equal
# without regard to case form one class under the first row's text; a missing value is the
# empty class. Prints one line per class, in the order of first appearance: the share of all
# rows in 1/10000 (rounded, halves away from zero), a tab and the text.
import csv
import sys
from decimal import ROUND_HALF_UP, Decimal

column = sys.argv[1]
rows = list(csv.DictReader(sys.stdin))
classes = {}
for row in rows:
    text = row.get(column, "")
    key = text.casefold()
    if key not in classes:
        classes[key] = [text, 0]
    classes[key][1] += 1
for text, count in classes.values():
    share = (Decimal(count) / Decimal(len(rows)) * 10000).quantize(Decimal(1), rounding=ROUND_HALF_UP)
    print(f"{share}\t{text}")
