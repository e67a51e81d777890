#!/usr/bin/env python3
"""The folder table of docs/architecture.md holds one row per folder: a second row for a folder
(as a union merge of two branches leaves behind) fails, naming the folder."""
import collections, sys

rows = collections.Counter()
with open(sys.argv[1], encoding="utf-8") as doc:
    for line in doc:
        if line.startswith("| `"):
            rows[line.split("|")[1].strip()] += 1
repeated = sorted(folder for folder, count in rows.items() if count > 1)
if repeated:
    print("folders with more than one row:", ", ".join(repeated))
    sys.exit(1)
print(f"{len(rows)} folder rows, none repeated")
