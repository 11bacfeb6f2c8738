// Where a font puts its marks, read from its own layout tables as text shaping reads them: the
// glyphs its 'ccmp' feature puts in place of others (an i losing its dot under a mark above), and
// the anchors of its 'mark' and 'mkmk' features that attach each mark to its letter or to the mark
// under it. Only the kinds of lookup these features use for Latin letters typed whole are read
// (single and contextual substitutions, mark-to-base and mark-to-mark attachments); any other is
// passed over, leaving its glyphs as they are.

const markClass = 3;
const ignoreBases = 0x2;
const ignoreLigatures = 0x4;
const ignoreMarks = 0x8;
const useFilteringSet = 0x10;

// The glyphs a coverage table covers: glyph -> coverage index.
function readCoverage(view, at) {
  const covered = new Map();
  const format = view.getUint16(at);
  const count = view.getUint16(at + 2);
  if (format === 1) {
    for (let i = 0; i < count; i += 1) covered.set(view.getUint16(at + 4 + 2 * i), i);
  } else if (format === 2) {
    for (let i = 0; i < count; i += 1) {
      const record = at + 4 + 6 * i;
      const first = view.getUint16(record);
      const last = view.getUint16(record + 2);
      const index = view.getUint16(record + 4);
      for (let glyph = first; glyph <= last; glyph += 1) covered.set(glyph, index + glyph - first);
    }
  }
  return covered;
}

// The classes of a class definition table: glyph -> class (class 0 is left out).
function readClasses(view, at) {
  const classes = new Map();
  const format = view.getUint16(at);
  if (format === 1) {
    const first = view.getUint16(at + 2);
    const count = view.getUint16(at + 4);
    for (let i = 0; i < count; i += 1) classes.set(first + i, view.getUint16(at + 6 + 2 * i));
  } else if (format === 2) {
    const count = view.getUint16(at + 2);
    for (let i = 0; i < count; i += 1) {
      const record = at + 4 + 6 * i;
      const value = view.getUint16(record + 4);
      for (let glyph = view.getUint16(record); glyph <= view.getUint16(record + 2); glyph += 1)
        classes.set(glyph, value);
    }
  }
  return classes;
}

const readAnchor = (view, at) => ({ x: view.getInt16(at + 2), y: view.getInt16(at + 4) });

// An array of anchor records, rows of `columns` anchors each (null where a row has none).
function readAnchorRows(view, at, columns) {
  const rows = [];
  const count = view.getUint16(at);
  for (let row = 0; row < count; row += 1) {
    const anchors = [];
    for (let column = 0; column < columns; column += 1) {
      const offset = view.getUint16(at + 2 + 2 * (row * columns + column));
      anchors.push(offset === 0 ? null : readAnchor(view, at + offset));
    }
    rows.push(anchors);
  }
  return rows;
}

// The marks of a mark array: [{ markClass, anchor }] by coverage index.
function readMarks(view, at) {
  const marks = [];
  const count = view.getUint16(at);
  for (let i = 0; i < count; i += 1) {
    const record = at + 2 + 4 * i;
    marks.push({ markClass: view.getUint16(record), anchor: readAnchor(view, at + view.getUint16(record + 2)) });
  }
  return marks;
}

const tagAt = (view, at) => String.fromCharCode(view.getUint8(at), view.getUint8(at + 1),
                                                view.getUint8(at + 2), view.getUint8(at + 3));

// A GSUB or GPOS table: the lookups of the features named, for Latin text (the default language of
// the 'latn' script, else of the default script), in the order the font lists them, each as
// { type, flag, filteringSet, subtables: [offset] } with extension subtables followed.
function featureLookups(view, table, features, extensionType) {
  const scripts = table + view.getUint16(table + 4);
  const featureList = table + view.getUint16(table + 6);
  const lookupList = table + view.getUint16(table + 8);
  let script = 0;
  for (let i = 0; i < view.getUint16(scripts); i += 1) {
    const record = scripts + 2 + 6 * i;
    const tag = tagAt(view, record);
    if (tag === 'latn' || (tag === 'DFLT' && script === 0)) script = scripts + view.getUint16(record + 4);
  }
  const indices = new Set();
  const defaultLanguage = script === 0 ? 0 : view.getUint16(script);
  if (defaultLanguage !== 0) {
    const language = script + defaultLanguage;
    for (let i = 0; i < view.getUint16(language + 4); i += 1) {
      const feature = view.getUint16(language + 6 + 2 * i);
      const record = featureList + 2 + 6 * feature;
      if (!features.includes(tagAt(view, record))) continue;
      const at = featureList + view.getUint16(record + 4);
      for (let k = 0; k < view.getUint16(at + 2); k += 1) indices.add(view.getUint16(at + 4 + 2 * k));
    }
  }
  return [...indices].sort((a, b) => a - b).map((index) => readLookup(view, lookupList, index, extensionType));
}

function readLookup(view, lookupList, index, extensionType) {
  const at = lookupList + view.getUint16(lookupList + 2 + 2 * index);
  let type = view.getUint16(at);
  const flag = view.getUint16(at + 2);
  const count = view.getUint16(at + 4);
  const subtables = [];
  for (let i = 0; i < count; i += 1) {
    let subtable = at + view.getUint16(at + 6 + 2 * i);
    if (type === extensionType) {
      type = view.getUint16(subtable + 2);
      subtable += view.getUint32(subtable + 4);
    }
    subtables.push(subtable);
  }
  if (type === extensionType) type = 0;
  const filteringSet = flag & useFilteringSet ? view.getUint16(at + 6 + 2 * count) : -1;
  return { type, flag, filteringSet, subtables };
}

// A glyph of a line as it is set: the glyph, the text it stands for, its advance and the offset
// of its drawing from where the pen stands (font units).
const item = (glyph, text, advance) => ({ glyph, text, advance, dx: 0, dy: 0 });

export class FontLayout {
  constructor(font) {
    const { view, tables } = font;
    this.view = view;
    this.glyphClasses = new Map();
    this.attachClasses = new Map();
    this.filteringSets = [];
    const gdef = tables.get('GDEF');
    if (gdef) {
      const at = gdef.offset;
      const classes = view.getUint16(at + 4);
      if (classes) this.glyphClasses = readClasses(view, at + classes);
      const attach = view.getUint16(at + 10);
      if (attach) this.attachClasses = readClasses(view, at + attach);
      if (view.getUint16(at + 2) >= 2 && view.getUint16(at + 12)) {
        const sets = at + view.getUint16(at + 12);
        for (let i = 0; i < view.getUint16(sets + 2); i += 1)
          this.filteringSets.push(readCoverage(view, sets + view.getUint32(sets + 4 + 4 * i)));
      }
    }
    const gsub = tables.get('GSUB');
    this.substitutions = gsub ? featureLookups(view, gsub.offset, ['ccmp'], 7) : [];
    this.substitutionList = gsub ? gsub.offset + view.getUint16(gsub.offset + 8) : 0;
    const gpos = tables.get('GPOS');
    this.placements = gpos ? featureLookups(view, gpos.offset, ['mark', 'mkmk'], 9) : [];
    this.read = new Map(); // subtable offset -> what it holds, read once
  }

  isMark(glyph) {
    return this.glyphClasses.get(glyph) === markClass;
  }

  // Whether a lookup of the flag passes over the glyph, as if it were not there.
  skips(lookup, glyph) {
    const kind = this.glyphClasses.get(glyph);
    if (kind === 1) return (lookup.flag & ignoreBases) !== 0;
    if (kind === 2) return (lookup.flag & ignoreLigatures) !== 0;
    if (kind !== markClass) return false;
    if (lookup.flag & ignoreMarks) return true;
    if (lookup.filteringSet >= 0) return !this.filteringSets[lookup.filteringSet]?.has(glyph);
    const attachType = lookup.flag >> 8;
    return attachType !== 0 && this.attachClasses.get(glyph) !== attachType;
  }

  // The next glyph the lookup sees after (step 1) or before (step -1) index, or -1.
  next(lookup, items, index, step) {
    for (let at = index + step; at >= 0 && at < items.length; at += step)
      if (!this.skips(lookup, items[at].glyph)) return at;
    return -1;
  }

  subtable(at, read) {
    let held = this.read.get(at);
    if (!held) {
      held = read(this.view, at);
      this.read.set(at, held);
    }
    return held;
  }

  // The glyphs of the text (one per character, as `glyphOf` and `advanceOf` give them) after the
  // font's substitutions, each placed by the font's anchors.
  shape(text, glyphOf, advanceOf) {
    let items = [...text].map((character) => item(glyphOf(character.codePointAt(0)), character, 0));
    for (const lookup of this.substitutions) items = this.substitute(lookup, items);
    for (const one of items) one.advance = advanceOf(one.glyph);
    this.place(items);
    return items;
  }

  substitute(lookup, items) {
    for (let index = 0; index < items.length; index += 1) {
      if (this.skips(lookup, items[index].glyph)) continue;
      for (const at of lookup.subtables)
        if (this.substituteAt(lookup, at, items, index)) break;
    }
    return items;
  }

  // Applies one subtable at index; whether it did.
  substituteAt(lookup, at, items, index) {
    const { view } = this;
    const format = view.getUint16(at);
    const glyph = items[index].glyph;
    if (lookup.type === 1) {
      const covered = this.subtable(at, (v, a) => readCoverage(v, a + v.getUint16(a + 2)));
      const position = covered.get(glyph);
      if (position === undefined) return false;
      items[index].glyph = format === 1 ? (glyph + view.getInt16(at + 4)) & 0xffff
        : view.getUint16(at + 6 + 2 * position);
      return true;
    }
    if (lookup.type === 6 && format === 3) {
      const tables = this.subtable(at, readChainContext);
      const matched = [index];
      if (!tables.input[0].has(glyph)) return false;
      for (const coverage of tables.input.slice(1)) {
        const next = this.next(lookup, items, matched[matched.length - 1], 1);
        if (next < 0 || !coverage.has(items[next].glyph)) return false;
        matched.push(next);
      }
      let before = index;
      for (const coverage of tables.backtrack) {
        before = this.next(lookup, items, before, -1);
        if (before < 0 || !coverage.has(items[before].glyph)) return false;
      }
      let after = matched[matched.length - 1];
      for (const coverage of tables.lookahead) {
        after = this.next(lookup, items, after, 1);
        if (after < 0 || !coverage.has(items[after].glyph)) return false;
      }
      for (const { sequence, lookupIndex } of tables.actions) {
        const nested = this.nested(lookupIndex);
        const target = matched[sequence];
        if (!nested || target === undefined || nested.type !== 1) continue;
        for (const subtable of nested.subtables)
          if (this.substituteAt(nested, subtable, items, target)) break;
      }
      return true;
    }
    return false;
  }

  // A lookup of the GSUB table by its index, which a contextual lookup names.
  nested(index) {
    if (!this.substitutionList || index >= this.view.getUint16(this.substitutionList)) return null;
    return readLookup(this.view, this.substitutionList, index, 7);
  }

  // Attaches each mark to the letter before it, or to the mark before it, by the font's anchors:
  // a later lookup's attachment replaces an earlier one, as in text shaping.
  place(items) {
    const attached = new Array(items.length).fill(null);
    for (const lookup of this.placements) {
      for (const at of lookup.subtables) {
        if (lookup.type !== 4 && lookup.type !== 6) continue;
        const tables = this.subtable(at, (v, a) => readMarkAttachment(v, a));
        items.forEach((one, index) => {
          const mark = tables.marks.get(one.glyph);
          if (mark === undefined || this.skips(lookup, one.glyph)) return;
          let target = -1;
          if (lookup.type === 4) {
            for (target = index - 1; target >= 0 && this.isMark(items[target].glyph);) target -= 1;
          } else {
            target = this.next(lookup, items, index, -1);
            if (target >= 0 && !this.isMark(items[target].glyph)) target = -1;
          }
          if (target < 0) return;
          const row = tables.targets.get(items[target].glyph);
          const { markClass: kind, anchor } = tables.markRecords[mark];
          const onto = row === undefined ? null : tables.anchors[row][kind];
          if (onto) attached[index] = { target, onto, anchor };
        });
      }
    }
    // Where each glyph is drawn: at its pen position, or where its anchor meets the one it is
    // attached to.
    const drawnAt = [];
    let pen = 0;
    items.forEach((one, index) => {
      const link = attached[index];
      if (link) {
        const base = drawnAt[link.target];
        const x = base.x + link.onto.x - link.anchor.x;
        const y = base.y + link.onto.y - link.anchor.y;
        one.dx = x - pen;
        one.dy = y;
        drawnAt.push({ x, y });
      } else {
        drawnAt.push({ x: pen, y: 0 });
      }
      pen += one.advance;
    });
  }
}

function readChainContext(view, at) {
  const coverages = (start) => {
    const count = view.getUint16(start);
    const list = [];
    for (let i = 0; i < count; i += 1) list.push(readCoverage(view, at + view.getUint16(start + 2 + 2 * i)));
    return { list, end: start + 2 + 2 * count };
  };
  const backtrack = coverages(at + 2);
  const input = coverages(backtrack.end);
  const lookahead = coverages(input.end);
  const actions = [];
  for (let i = 0; i < view.getUint16(lookahead.end); i += 1) {
    const record = lookahead.end + 2 + 4 * i;
    actions.push({ sequence: view.getUint16(record), lookupIndex: view.getUint16(record + 2) });
  }
  return { backtrack: backtrack.list, input: input.list, lookahead: lookahead.list, actions };
}

// A mark-to-base or mark-to-mark subtable: the marks it places, the glyphs they attach to, and
// the anchors of both.
function readMarkAttachment(view, at) {
  const marks = readCoverage(view, at + view.getUint16(at + 2));
  const targets = readCoverage(view, at + view.getUint16(at + 4));
  const columns = view.getUint16(at + 6);
  return {
    marks, targets,
    markRecords: readMarks(view, at + view.getUint16(at + 8)),
    anchors: readAnchorRows(view, at + view.getUint16(at + 10), columns),
  };
}
