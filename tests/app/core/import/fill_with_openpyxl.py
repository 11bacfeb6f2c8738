"""Fills cells of a workbook's active sheet with openpyxl (an independent writer) and saves it.

Usage: fill_with_openpyxl.py BOOK OUT REF=VALUE...; a value that reads as a number is stored as one.
"""
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheet = book.active
for assignment in sys.argv[3:]:
    ref, value = assignment.split("=", 1)
    try:
        sheet[ref] = float(value)
    except ValueError:
        sheet[ref] = value
book.save(sys.argv[2])
