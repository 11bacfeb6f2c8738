// Sets text in a face at a size as the desktop's card sets it, so that both cards break and place
// their lines alike: whole sizes (a size of 7.35 is set at 7), advances cut to 1/64 of a point,
// ascent and descent raised to 1/64, each line as high as both raised to a whole point, lines
// broken between words (and inside a word only when it is longer than a whole line).

import { FontLayout } from './font-layout.js';

const sixtyFourths = 64;
const marks = /\p{M}/u;

// A font of the card with its font in the PDF file.
export class Face {
  constructor(font, pdfFont) {
    this.font = font;
    this.pdfFont = pdfFont;
    this.layout = new FontLayout(font);
  }

  // The glyphs that set the text (as drawable() gives it), each mark placed on its letter by the
  // font's anchors.
  glyphs(text) {
    return this.layout.shape(text, (point) => this.font.glyphOf(point), (glyph) => this.font.advanceOf(glyph));
  }

  // The text as the card sets it in this face: a letter typed as its base and marks is set as the
  // letter typed whole (composed), so that a name prints the same whichever way it was typed; a
  // composed letter the face has no glyph of its own for is set as its base and marks, where the
  // face draws those.
  drawable(text) {
    const drawn = (character) => this.font.glyphOf(character.codePointAt(0)) !== 0;
    let out = '';
    for (const character of text.normalize('NFC')) {
      const parts = character.normalize('NFD');
      out += drawn(character) || !Array.from(parts).every(drawn) ? character : parts;
    }
    return out;
  }
}

// A face at one of the card's sizes.
export class SetFace {
  constructor(face, size) {
    this.face = face;
    this.size = Math.round(size);
    const { font } = face;
    const scale = this.size / font.unitsPerEm;
    const raised = (units) => Math.ceil(units * scale * sixtyFourths - 1e-9) / sixtyFourths;
    this.ascent = raised(font.ascender);
    this.descent = raised(-font.descender);
    this.lineHeight = Math.ceil(this.ascent + this.descent);
    this.advances = new Map();
  }

  advance(character) {
    let width = this.advances.get(character);
    if (width === undefined) {
      const { font } = this.face;
      const units = font.advanceOf(font.glyphOf(character.codePointAt(0)));
      width = Math.floor(units * this.size * sixtyFourths / font.unitsPerEm + 1e-9) / sixtyFourths;
      this.advances.set(character, width);
    }
    return width;
  }

  width(text) {
    let sum = 0;
    for (const character of text) sum += this.advance(character);
    return sum;
  }
}

// Spaces a line may break after; a no-break space keeps its words together.
const breaking = '[ \\t\\u1680\\u2000-\\u2006\\u2008-\\u200a\\u205f\\u3000]';
const pieceOfParagraph = new RegExp(`(?:(?!${breaking}).)+${breaking}*|${breaking}+`, 'gu');
const breakingSpace = new RegExp(`^${breaking}$`, 'u');
const isSpace = (character) => breakingSpace.test(character);

// Pieces of a paragraph after which a line may break: a word with the spaces that follow it, and a
// word split after each hyphen that a letter follows.
function breakablePieces(paragraph) {
  const pieces = [];
  for (const [piece] of paragraph.matchAll(pieceOfParagraph)) {
    let rest = piece;
    for (;;) {
      const hyphen = /^(\S*?[\-\u2010])(?=[^\d\s\-\u2010])/u.exec(rest);
      if (!hyphen || hyphen[1].length === 0) break;
      pieces.push(hyphen[1]);
      rest = rest.slice(hyphen[1].length);
    }
    pieces.push(rest);
  }
  return pieces;
}

// The characters of a word with the marks that belong to each.
function clusters(word) {
  const out = [];
  for (const character of word) {
    if (out.length > 0 && marks.test(character)) out[out.length - 1] += character;
    else out.push(character);
  }
  return out;
}

// The lines of one paragraph at most `room` wide (every line when room is null), at most
// maxLines of them: each line's text and the width its text takes without trailing spaces.
function breakParagraph(set, paragraph, room, maxLines) {
  const line = (text) => ({ text, width: set.width(text.replace(/\s+$/u, '')) });
  if (room === null) return [line(paragraph)];
  const lines = [];
  let current = '';
  const finish = () => {
    lines.push(line(current));
    current = '';
  };
  for (const piece of breakablePieces(paragraph)) {
    const candidate = current + piece;
    if (set.width(candidate.replace(/\s+$/u, '')) <= room || current === '' && isSpace(piece[0])) {
      current = candidate;
      continue;
    }
    if (current !== '') finish();
    // A piece longer than a whole line breaks between its characters.
    if (set.width(piece.replace(/\s+$/u, '')) > room) {
      for (const cluster of clusters(piece)) {
        const longer = current + cluster;
        if (current !== '' && !isSpace(cluster) && set.width(longer) > room) finish();
        current += cluster;
      }
    } else {
      current = piece;
    }
  }
  if (current !== '' || lines.length === 0) finish();
  return lines.slice(0, maxLines);
}

// The lines of the text ("\n" begins a paragraph), at most maxLines, in a box `width` wide; one
// line holds a whole paragraph when maxLines is 1.
export function layOut(set, text, width, maxLines) {
  const lines = [];
  for (const paragraph of set.face.drawable(text).split('\n')) {
    if (lines.length >= maxLines) break;
    const room = maxLines === 1 ? null : width;
    lines.push(...breakParagraph(set, paragraph, room, maxLines - lines.length));
  }
  return { lines, height: lines.length * set.lineHeight };
}
