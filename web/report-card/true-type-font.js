// A TrueType font read for a PDF: which glyph draws a character, how far each glyph advances, the
// figures a PDF's font descriptor names, and a copy of the font that keeps only the outlines a
// document uses. Glyph numbers stay as they are in the copy, so text written with the font's own
// glyph numbers draws the same with either.

const tableTag = (view, at) => String.fromCharCode(view.getUint8(at), view.getUint8(at + 1),
                                                   view.getUint8(at + 2), view.getUint8(at + 3));

// The sum of the big-endian 32-bit words of the bytes, zero-padded to a whole word.
function checksum(bytes) {
  let sum = 0;
  const whole = bytes.length - (bytes.length % 4);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  for (let at = 0; at < whole; at += 4) sum = (sum + view.getUint32(at)) >>> 0;
  if (whole < bytes.length) {
    let last = 0;
    for (let at = whole; at < whole + 4; at += 1) last = (last << 8) | (at < bytes.length ? bytes[at] : 0);
    sum = (sum + (last >>> 0)) >>> 0;
  }
  return sum;
}

const padded = (length) => (length + 3) & ~3;

export class TrueTypeFont {
  constructor(bytes) {
    this.bytes = bytes;
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const version = this.view.getUint32(0);
    if (version !== 0x00010000 && version !== 0x74727565)
      throw new Error('not a TrueType font');
    this.tables = new Map();
    const count = this.view.getUint16(4);
    for (let i = 0; i < count; i += 1) {
      const at = 12 + 16 * i;
      this.tables.set(tableTag(this.view, at),
                      { offset: this.view.getUint32(at + 8), length: this.view.getUint32(at + 12) });
    }
    for (const tag of ['head', 'hhea', 'maxp', 'hmtx', 'glyf'])
      if (!this.tables.has(tag)) throw new Error(`the font has no ${tag} table`);
    if (!this.tables.has('loca') && !this.tables.has('Glen')) throw new Error('the font has no loca table');

    const head = this.table('head');
    this.unitsPerEm = this.view.getUint16(head + 18);
    this.boundingBox = [0, 2, 4, 6].map((at) => this.view.getInt16(head + 36 + at));
    this.longOffsets = this.view.getInt16(head + 50) === 1;
    const hhea = this.table('hhea');
    this.ascender = this.view.getInt16(hhea + 4);
    this.descender = this.view.getInt16(hhea + 6);
    this.metricCount = this.view.getUint16(hhea + 34);
    this.glyphCount = this.view.getUint16(this.table('maxp') + 4);
    // The site's fonts give each outline's length (tools/card_font_tables.py) rather than where
    // each starts.
    this.starts = null;
    if (!this.tables.has('loca')) {
      const lengths = this.table('Glen');
      this.starts = new Uint32Array(this.glyphCount + 1);
      for (let glyph = 0; glyph < this.glyphCount; glyph += 1)
        this.starts[glyph + 1] = this.starts[glyph] + this.view.getUint16(lengths + 2 * glyph);
    }
    const os2 = this.tables.get('OS/2');
    this.capHeight = os2 && os2.length >= 90 ? this.view.getInt16(os2.offset + 88) : this.ascender;
    this.weight = os2 ? this.view.getUint16(os2.offset + 4) : 400;
    const post = this.tables.get('post');
    this.italicAngle = post ? this.view.getInt32(post.offset + 4) / 65536 : 0;
    this.postScriptName = this.nameRecord(6) || 'Font';
    this.characterMap = null;
  }

  table(tag) {
    return this.tables.get(tag).offset;
  }

  // The glyph that draws the code point; 0 (the font's "missing" glyph) when it has none.
  glyphOf(codePoint) {
    this.characterMap ??= this.readCharacterMap();
    return this.characterMap.get(codePoint) ?? 0;
  }

  // The glyph's advance in font units.
  advanceOf(glyph) {
    const hmtx = this.table('hmtx');
    const index = Math.min(glyph, this.metricCount - 1);
    return this.view.getUint16(hmtx + 4 * index);
  }

  // One name of the name table (Windows Unicode, else Macintosh Roman), or empty.
  nameRecord(id) {
    const name = this.tables.get('name');
    if (!name) return '';
    const count = this.view.getUint16(name.offset + 2);
    const strings = name.offset + this.view.getUint16(name.offset + 4);
    let found = '';
    for (let i = 0; i < count; i += 1) {
      const at = name.offset + 6 + 12 * i;
      const platform = this.view.getUint16(at);
      if (this.view.getUint16(at + 6) !== id) continue;
      const length = this.view.getUint16(at + 8);
      const start = strings + this.view.getUint16(at + 10);
      if (platform === 3) {
        let text = '';
        for (let k = 0; k + 1 < length; k += 2) text += String.fromCharCode(this.view.getUint16(start + k));
        return text;
      }
      if (platform === 1 && !found)
        found = String.fromCharCode(...this.bytes.subarray(start, start + length));
    }
    return found;
  }

  // Code point -> glyph, from the Unicode subtable (format 12 when there is one, else format 4).
  readCharacterMap() {
    if (!this.tables.has('cmap')) throw new Error('the font has no character map');
    const cmap = this.table('cmap');
    const count = this.view.getUint16(cmap + 2);
    let full = -1;
    let basic = -1;
    for (let i = 0; i < count; i += 1) {
      const at = cmap + 4 + 8 * i;
      const platform = this.view.getUint16(at);
      const encoding = this.view.getUint16(at + 2);
      const offset = cmap + this.view.getUint32(at + 4);
      const format = this.view.getUint16(offset);
      if (format === 12 && (platform === 3 && encoding === 10 || platform === 0)) full = offset;
      if (format === 4 && (platform === 3 && encoding === 1 || platform === 0)) basic = offset;
    }
    const map = new Map();
    if (full >= 0) {
      const groups = this.view.getUint32(full + 12);
      for (let i = 0; i < groups; i += 1) {
        const at = full + 16 + 12 * i;
        const first = this.view.getUint32(at);
        const last = this.view.getUint32(at + 4);
        const glyph = this.view.getUint32(at + 8);
        for (let c = first; c <= last; c += 1) map.set(c, glyph + (c - first));
      }
      return map;
    }
    if (basic < 0) throw new Error('the font has no Unicode character map');
    const segments = this.view.getUint16(basic + 6) / 2;
    const ends = basic + 14;
    const starts = ends + 2 * segments + 2;
    const deltas = starts + 2 * segments;
    const rangeOffsets = deltas + 2 * segments;
    for (let i = 0; i < segments; i += 1) {
      const start = this.view.getUint16(starts + 2 * i);
      const end = this.view.getUint16(ends + 2 * i);
      const delta = this.view.getInt16(deltas + 2 * i);
      const rangeOffset = this.view.getUint16(rangeOffsets + 2 * i);
      for (let c = start; c <= end && c !== 0xffff; c += 1) {
        let glyph;
        if (rangeOffset === 0) {
          glyph = (c + delta) & 0xffff;
        } else {
          const at = rangeOffsets + 2 * i + rangeOffset + 2 * (c - start);
          glyph = this.view.getUint16(at);
          if (glyph !== 0) glyph = (glyph + delta) & 0xffff;
        }
        if (glyph !== 0) map.set(c, glyph);
      }
    }
    return map;
  }

  glyphRange(glyph) {
    if (this.starts) return [this.starts[glyph], this.starts[glyph + 1]];
    const loca = this.table('loca');
    if (this.longOffsets)
      return [this.view.getUint32(loca + 4 * glyph), this.view.getUint32(loca + 4 * glyph + 4)];
    return [2 * this.view.getUint16(loca + 2 * glyph), 2 * this.view.getUint16(loca + 2 * glyph + 2)];
  }

  // The glyphs a composite glyph is built of (none for a simple one).
  componentsOf(glyph) {
    const [start, end] = this.glyphRange(glyph);
    if (end <= start) return [];
    const glyf = this.table('glyf') + start;
    if (this.view.getInt16(glyf) >= 0) return [];
    const components = [];
    let at = glyf + 10;
    for (;;) {
      const flags = this.view.getUint16(at);
      components.push(this.view.getUint16(at + 2));
      at += 4 + (flags & 0x0001 ? 4 : 2);
      if (flags & 0x0008) at += 2;
      else if (flags & 0x0040) at += 4;
      else if (flags & 0x0080) at += 8;
      if (!(flags & 0x0020)) return components;
    }
  }

  // A TrueType font of the same glyphs, numbered as here, in which only the glyphs given (with
  // the glyphs they are built of, and the missing glyph) keep their outlines.
  subset(glyphs) {
    const kept = new Set();
    const pending = [0, ...glyphs];
    while (pending.length > 0) {
      const glyph = pending.pop();
      if (glyph >= this.glyphCount || kept.has(glyph)) continue;
      kept.add(glyph);
      pending.push(...this.componentsOf(glyph));
    }

    const pieces = [];
    let glyfLength = 0;
    const loca = new DataView(new ArrayBuffer(4 * (this.glyphCount + 1)));
    for (let glyph = 0; glyph < this.glyphCount; glyph += 1) {
      loca.setUint32(4 * glyph, glyfLength);
      if (!kept.has(glyph)) continue;
      const [start, end] = this.glyphRange(glyph);
      if (end <= start) continue;
      const base = this.table('glyf');
      pieces.push({ at: glyfLength, bytes: this.bytes.subarray(base + start, base + end) });
      glyfLength += padded(end - start);
    }
    loca.setUint32(4 * this.glyphCount, glyfLength);
    const glyf = new Uint8Array(glyfLength);
    for (const piece of pieces) glyf.set(piece.bytes, piece.at);

    const copy = (tag) => {
      const { offset, length } = this.tables.get(tag);
      return this.bytes.slice(offset, offset + length);
    };
    const head = copy('head');
    const headView = new DataView(head.buffer);
    headView.setUint32(8, 0); // checkSumAdjustment, set below
    headView.setInt16(50, 1); // long offsets in loca
    const tables = new Map([['head', head], ['hhea', copy('hhea')], ['maxp', copy('maxp')],
                            ['hmtx', copy('hmtx')], ['loca', new Uint8Array(loca.buffer)],
                            ['glyf', glyf]]);
    for (const tag of ['cvt ', 'fpgm', 'prep', 'OS/2'])
      if (this.tables.has(tag)) tables.set(tag, copy(tag));
    // Version 3 of the post table: the figures without glyph names.
    if (this.tables.has('post')) {
      const post = copy('post').slice(0, 32);
      new DataView(post.buffer).setUint32(0, 0x00030000);
      tables.set('post', post);
    }
    return writeFont(tables);
  }
}

function writeFont(tables) {
  const tags = [...tables.keys()].sort();
  const count = tags.length;
  let search = 1;
  let selector = 0;
  while (search * 2 <= count) {
    search *= 2;
    selector += 1;
  }
  let size = 12 + 16 * count;
  for (const tag of tags) size += padded(tables.get(tag).length);
  const out = new Uint8Array(size);
  const view = new DataView(out.buffer);
  view.setUint32(0, 0x00010000);
  view.setUint16(4, count);
  view.setUint16(6, search * 16);
  view.setUint16(8, selector);
  view.setUint16(10, count * 16 - search * 16);
  let offset = 12 + 16 * count;
  let headAt = 0;
  tags.forEach((tag, i) => {
    const bytes = tables.get(tag);
    const at = 12 + 16 * i;
    for (let k = 0; k < 4; k += 1) view.setUint8(at + k, tag.charCodeAt(k));
    view.setUint32(at + 4, checksum(bytes));
    view.setUint32(at + 8, offset);
    view.setUint32(at + 12, bytes.length);
    out.set(bytes, offset);
    if (tag === 'head') headAt = offset;
    offset += padded(bytes.length);
  });
  view.setUint32(headAt + 8, (0xb1b0afba - checksum(out)) >>> 0);
  return out;
}
