// Where a font puts its marks, as text shaping places them by the font's own layout tables: the
// site-making step (tools/card_font_tables.py) writes what the card needs of them into the font's
// 'Mrks' table, the anchors of the 'mark' and 'mkmk' features that attach each mark to its letter
// or to the mark of its kind under it, and the glyphs the 'ccmp' feature puts in place of others
// before marks (an i losing its dot under a mark above). A font without the table sets no mark.

const none = -32768;

const anchorAt = (view, at) => {
  const x = view.getInt16(at);
  return x === none ? null : { x, y: view.getInt16(at + 2) };
};

// A glyph of a line as it is set: the glyph, the text it stands for, its advance and the offset
// of its drawing from where the pen stands (font units).
const item = (glyph, text, advance) => ({ glyph, text, advance, dx: 0, dy: 0 });

export class FontLayout {
  constructor(font) {
    this.marks = new Map(); // glyph -> { kind, base, onto, after }
    this.bases = new Map(); // glyph -> [anchor of each kind of mark, or null]
    this.swaps = new Map();
    this.patterns = [];
    const table = font.tables.get('Mrks');
    if (!table) return;
    const { view } = font;
    let at = table.offset;
    const [markCount, baseCount, kinds, swapCount, patternCount] =
      [0, 2, 4, 6, 8].map((k) => view.getUint16(at + k));
    at += 10;
    for (let i = 0; i < markCount; i += 1, at += 16) {
      this.marks.set(view.getUint16(at), { kind: view.getUint16(at + 2), base: anchorAt(view, at + 4),
                                           onto: anchorAt(view, at + 8), after: anchorAt(view, at + 12) });
    }
    const glyphs = [];
    for (let i = 0, glyph = 0; i < baseCount; i += 1, at += 2) glyphs.push(glyph += view.getUint16(at));
    for (const glyph of glyphs) this.bases.set(glyph, []);
    for (let kind = 0; kind < kinds; kind += 1, at += 4 * baseCount) {
      glyphs.forEach((glyph, i) => {
        const x = view.getInt16(at + 2 * i);
        this.bases.get(glyph).push(x === none ? null
          : { x: x + (font.advanceOf(glyph) >> 1), y: view.getInt16(at + 2 * (baseCount + i)) });
      });
    }
    for (let i = 0; i < swapCount; i += 1, at += 4) this.swaps.set(view.getUint16(at), view.getUint16(at + 2));
    for (let i = 0; i < patternCount; i += 1) {
      const length = view.getUint16(at);
      this.patterns.push(Array.from({ length }, (_, k) => view.getUint16(at + 2 + 2 * k)));
      at += 2 + 2 * length;
    }
  }

  isMark(glyph) {
    return this.marks.has(glyph);
  }

  // The glyphs of the text (one per character, as `glyphOf` and `advanceOf` give them) after the
  // font's substitutions, each placed by the font's anchors.
  shape(text, glyphOf, advanceOf) {
    const items = [...text].map((character) => item(glyphOf(character.codePointAt(0)), character, 0));
    items.forEach((one, index) => {
      const swap = this.swaps.get(one.glyph);
      if (swap !== undefined && this.patterns.some((pattern) => pattern.every((kind, k) =>
        this.marks.get(items[index + 1 + k]?.glyph)?.kind === kind))) one.glyph = swap;
    });
    for (const one of items) one.advance = advanceOf(one.glyph);
    this.place(items);
    return items;
  }

  // Attaches each mark to the mark of its kind before it, with nothing but marks of other kinds
  // between them, else to the letter before it, by the font's anchors.
  place(items) {
    const attached = items.map((one, index) => {
      const mark = this.marks.get(one.glyph);
      if (!mark) return null;
      const markAt = (at) => (at >= 0 ? this.marks.get(items[at].glyph) : undefined);
      let target = index - 1;
      while (markAt(target) && markAt(target).kind !== mark.kind) target -= 1;
      const before = markAt(target);
      if (before && mark.onto && before.after) return { target, onto: before.after, anchor: mark.onto };
      for (target = index - 1; target >= 0 && this.isMark(items[target].glyph);) target -= 1;
      const onto = target >= 0 ? this.bases.get(items[target].glyph)?.[mark.kind] : null;
      return onto && mark.base ? { target, onto, anchor: mark.base } : null;
    });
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
