#!/usr/bin/python3
"""Writes two tables of a report card's font in the plainer forms the card reads, which travel in
fewer bytes.

Its layout tables (GDEF, GSUB, GPOS) become 'Mrks': the anchors of the font's 'mark' and 'mkmk'
features and the glyphs its 'ccmp' feature puts in place of others before a mark, written as plain
arrays rather than as OpenType lookups, which take twice the bytes. The font must place its marks
as Noto Sans does: one mark-to-base lookup, and mark-to-mark lookups each for the marks of one
class, filtered to them.

The table, big-endian:
  uint16 markCount, baseCount, classCount, swapCount, patternCount
  markCount rows: uint16 glyph, uint16 class, int16 x, y (to a letter), x, y (onto the mark
    before), x, y (for the mark after); -32768 for a missing anchor
  baseCount glyphs (uint16, each as the step from the one before, the first from 0), then for
    each class a column of x (from the middle of the glyph's advance, rounded down) and one of y
    (int16, -32768 for none)
  swapCount pairs of uint16: a glyph and the glyph that takes its place before the marks of a
    pattern
  patternCount patterns: uint16 length, then that many mark classes: the marks that follow

Its index of outlines ('loca', where each glyph's outline starts) becomes 'Glen': the length of each
glyph's outline in bytes (uint16), in glyph order, which packs to half the bytes of the offsets.

Usage: card_font_tables.py FONT (rewritten in place)
"""
import struct
import sys

from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables.DefaultTable import DefaultTable

NONE = -32768


def fail(message):
    sys.exit(f'card_font_tables.py: {sys.argv[1]}: {message}')


def lookups(table, features, extension):
    indices = sorted({index for record in table.FeatureList.FeatureRecord
                      if record.FeatureTag in features for index in record.Feature.LookupListIndex})
    found = []
    for index in indices:
        lookup = table.LookupList.Lookup[index]
        subtables = [s.ExtSubTable if lookup.LookupType == extension else s for s in lookup.SubTable]
        kind = subtables[0].LookupType if lookup.LookupType == extension else lookup.LookupType
        found.append((index, kind, lookup, subtables))
    return found


def anchor(value):
    return (value.XCoordinate, value.YCoordinate) if value is not None else (NONE, NONE)


def main():
    font = TTFont(sys.argv[1])
    order = font.getGlyphOrder()
    glyph = {name: index for index, name in enumerate(order)}
    gpos = font['GPOS'].table
    gdef = font['GDEF'].table
    placing = lookups(gpos, ('mark',), 9)
    stacking = lookups(gpos, ('mkmk',), 9)
    if len(placing) != 1 or placing[0][1] != 4 or len(placing[0][3]) != 1:
        fail('its mark feature is not one mark-to-base lookup')
    to_base = placing[0][3][0]
    classes = to_base.ClassCount
    marks = {}
    for name, record in zip(to_base.MarkCoverage.glyphs, to_base.MarkArray.MarkRecord):
        marks[name] = {'class': record.Class, 'base': anchor(record.MarkAnchor),
                       'onto': (NONE, NONE), 'after': (NONE, NONE)}
    sets = [coverage.glyphs for coverage in gdef.MarkGlyphSetsDef.Coverage] if gdef.MarkGlyphSetsDef else []
    for _, kind, lookup, subtables in stacking:
        if kind != 6 or not lookup.LookupFlag & 0x10:
            fail('a lookup of its mkmk feature is not a filtered mark-to-mark lookup')
        kept = set(sets[lookup.MarkFilteringSet])
        for subtable in subtables:
            if subtable.ClassCount != 1:
                fail('a mark-to-mark subtable has more than one class')
            for name, record in zip(subtable.Mark1Coverage.glyphs, subtable.Mark1Array.MarkRecord):
                marks[name]['onto'] = anchor(record.MarkAnchor)
            for name, record in zip(subtable.Mark2Coverage.glyphs, subtable.Mark2Array.Mark2Record):
                marks[name]['after'] = anchor(record.Mark2Anchor[0])
            covered = set(subtable.Mark1Coverage.glyphs) | set(subtable.Mark2Coverage.glyphs)
            if not covered <= kept or len({marks[name]['class'] for name in kept}) != 1:
                fail('a mark-to-mark lookup joins marks of more than one class')
    for name, kind in gdef.GlyphClassDef.classDefs.items():
        if kind == 3 and name not in marks:
            marks[name] = {'class': 0xffff, 'base': (NONE, NONE), 'onto': (NONE, NONE), 'after': (NONE, NONE)}

    bases = sorted(zip(to_base.BaseCoverage.glyphs, to_base.BaseArray.BaseRecord), key=lambda b: glyph[b[0]])
    class_of = {name: mark['class'] for name, mark in marks.items()}
    swaps = {}
    patterns = []
    for _, kind, lookup, subtables in lookups(font['GSUB'].table, ('ccmp',), 7):
        if kind != 6:
            continue  # the card sets only the contextual substitutions before marks
        for subtable in subtables:
            if subtable.Format != 3 or subtable.BacktrackCoverage or len(subtable.InputCoverage) != 1:
                fail('a contextual substitution of its ccmp feature is not of one glyph before marks')
            pattern = []
            for coverage in subtable.LookAheadCoverage:
                kinds = {class_of.get(name) for name in coverage.glyphs}
                if len(kinds) != 1 or None in kinds:
                    fail('a contextual substitution looks ahead at other than one class of marks')
                pattern.append(kinds.pop())
            patterns.append(pattern)
            for record in subtable.SubstLookupRecord:
                nested = font['GSUB'].table.LookupList.Lookup[record.LookupListIndex]
                for single in nested.SubTable:
                    for name in subtable.InputCoverage[0].glyphs:
                        replacement = single.mapping.get(name)
                        if replacement is None:
                            continue
                        if swaps.get(name, replacement) != replacement:
                            fail(f'{name} has two replacements')
                        swaps[name] = replacement

    out = struct.pack('>5H', len(marks), len(bases), classes, len(swaps), len(patterns))
    for name in sorted(marks, key=glyph.get):
        mark = marks[name]
        out += struct.pack('>2H6h', glyph[name], mark['class'], *mark['base'], *mark['onto'], *mark['after'])
    numbers = [glyph[name] for name, _ in bases]
    out += struct.pack(f'>{len(bases)}H', *(b - a for a, b in zip([0] + numbers, numbers)))
    halves = [font['hmtx'][name][0] // 2 for name, _ in bases]
    for kind in range(classes):
        placed = [anchor(record.BaseAnchor[kind]) for _, record in bases]
        out += struct.pack(f'>{len(bases)}h', *(x if x == NONE else x - half for (x, _), half in zip(placed, halves)))
        out += struct.pack(f'>{len(bases)}h', *(y for _, y in placed))
    for name in sorted(swaps, key=glyph.get):
        out += struct.pack('>2H', glyph[name], glyph[swaps[name]])
    for pattern in patterns:
        out += struct.pack(f'>{len(pattern) + 1}H', len(pattern), *pattern)

    for tag in ('GDEF', 'GSUB', 'GPOS'):
        del font[tag]
    table = DefaultTable('Mrks')
    table.data = out
    font['Mrks'] = table
    font.save(sys.argv[1])

    # The outlines' lengths, read from the file as saved.
    font = TTFont(sys.argv[1])
    index = font.reader['loca']
    short = font['head'].indexToLocFormat == 0
    starts = struct.unpack(f'>{len(index) // 2}H', index) if short else struct.unpack(f'>{len(index) // 4}I', index)
    starts = [2 * start for start in starts] if short else list(starts)
    lengths = DefaultTable('Glen')
    lengths.data = struct.pack(f'>{len(starts) - 1}H', *(b - a for a, b in zip(starts, starts[1:])))
    glyphs = DefaultTable('glyf')
    glyphs.data = font.reader['glyf']
    font.lazy = None
    out = TTFont()
    for tag in font.reader.keys():
        if tag in ('loca', 'glyf'):
            continue
        raw = DefaultTable(tag)
        raw.data = font.reader[tag]
        out[tag] = raw
    out['glyf'] = glyphs
    out['Glen'] = lengths
    out.save(sys.argv[1])


main()
