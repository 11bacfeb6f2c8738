"""Prints a workbook as openpyxl (an independent reader) sees it, as JSON."""
import datetime
import json
import sys

import openpyxl


def plain(value):
    if isinstance(value, datetime.datetime):
        return {"date": value.date().isoformat()} if value.time() == datetime.time() else {"datetime": value.isoformat()}
    if isinstance(value, datetime.date):
        return {"date": value.isoformat()}
    if isinstance(value, bool):
        return {"bool": value}
    if isinstance(value, (int, float)):
        return {"number": value}
    return value


def font_colour(font):
    colour = font.color
    return colour.rgb if colour is not None and colour.type == "rgb" else None


book = openpyxl.load_workbook(sys.argv[1])
sheets = []
for sheet in book.worksheets:
    cells = []
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None:
                continue
            fill = cell.fill.fgColor.rgb if cell.fill and cell.fill.fill_type == "solid" else None
            cells.append({"ref": cell.coordinate, "value": plain(cell.value),
                          "format": cell.number_format, "bold": bool(cell.font.b), "fill": fill,
                          "font_colour": font_colour(cell.font),
                          "size": cell.font.sz})
    widths = {key: dim.width for key, dim in sheet.column_dimensions.items() if dim.width}
    sheets.append({"name": sheet.title, "freeze": sheet.freeze_panes, "widths": widths, "cells": cells})
print(json.dumps({"active": book.active.title, "sheets": sheets}))
