// PDF files read back as a person's reader would: their words through pdftotext, their document
// information through pdfinfo, their pictures through pdfimages, and which glyph of which embedded
// font draws a character.
import { execFileSync, spawnSync } from 'node:child_process';
import { inflateSync } from 'node:zlib';
import { TrueTypeFont } from '../../../web/report-card/true-type-font.js';

// The words of the pages as pdftotext lays them out, in reading order.
export function pdfWords(path) {
  return execFileSync('pdftotext', ['-layout', path, '-'], { encoding: 'utf8' })
    .split(/\s+/u).filter((word) => word !== '');
}

// The words of the first page with the box each takes (points, from the page's top left), as
// pdftotext places them: { text, xMin, yMin, xMax, yMax }, in reading order.
export function pdfWordBoxes(path) {
  const page = execFileSync('pdftotext', ['-bbox', '-f', '1', '-l', '1', path, '-'], { encoding: 'utf8' });
  const unescaped = (text) => text.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"')
    .replace(/&apos;/g, "'").replace(/&amp;/g, '&');
  return [...page.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)]
    .map(([, xMin, yMin, xMax, yMax, text]) => ({ text: unescaped(text), xMin: Number(xMin), yMin: Number(yMin),
                                                 xMax: Number(xMax), yMax: Number(yMax) }));
}

// The fields pdfinfo reports ("Title", "Pages", "Page size", ...).
export function pdfInfo(path) {
  const fields = {};
  for (const line of execFileSync('pdfinfo', [path], { encoding: 'utf8' }).split('\n')) {
    const colon = line.indexOf(':');
    if (colon > 0) fields[line.slice(0, colon)] = line.slice(colon + 1).trim();
  }
  return fields;
}

// What the readers say is wrong with the file as they read its text, fonts and cross-reference
// table (they mend much of it silently otherwise); empty for a sound file.
export function pdfComplaints(path) {
  return ['pdftotext', 'pdffonts', 'pdfinfo'].map((tool) => {
    const args = tool === 'pdftotext' ? [path, '-'] : [path];
    return spawnSync(tool, args, { encoding: 'utf8' }).stderr;
  }).join('');
}

// The kinds of the pictures pdfimages lists: "image" for each picture, "smask" for a picture's
// transparency.
export function pdfImageKinds(path) {
  return execFileSync('pdfimages', ['-list', path], { encoding: 'utf8' })
    .split('\n').slice(2).filter((line) => line.trim() !== '')
    .map((line) => line.trim().split(/\s+/)[2]);
}

// The objects of an uncompressed-layout PDF (every object written out, as both cards write them):
// number -> { dictionary (text), stream (bytes, unpacked) }.
function objectsOf(bytes) {
  const text = bytes.toString('latin1');
  const objects = new Map();
  for (const match of text.matchAll(/(?:^|[\r\n])(\d+) 0 obj\b/g)) {
    const start = match.index + match[0].length;
    const end = text.indexOf('endobj', start);
    const body = text.slice(start, end);
    const streamAt = body.search(/stream\r?\n/);
    let dictionary = body;
    let stream = null;
    if (streamAt >= 0 && /^\s*<</.test(body)) {
      dictionary = body.slice(0, streamAt);
      const dataStart = start + streamAt + body.slice(streamAt).indexOf('\n') + 1;
      const length = /\/Length (\d+)\b(?!\s+\d+\s+R)/.exec(dictionary);
      const dataEnd = length ? dataStart + Number(length[1]) : text.lastIndexOf('endstream', end);
      stream = bytes.subarray(dataStart, dataEnd);
      if (/\/FlateDecode/.test(dictionary)) stream = inflateSync(stream);
    }
    objects.set(Number(match[1]), { dictionary, stream });
  }
  return objects;
}

const referenceOf = (dictionary, key) => {
  const found = new RegExp(`/${key}\\s*\\[?\\s*(\\d+) 0 R`).exec(dictionary);
  return found ? Number(found[1]) : null;
};

const hexText = (hex) => {
  let text = '';
  for (let i = 0; i < hex.length; i += 4) text += String.fromCharCode(parseInt(hex.slice(i, i + 4), 16));
  return text;
};

// Code -> text of a ToUnicode map, from its bfchar and bfrange entries.
function unicodeMapOf(cmap) {
  const map = new Map();
  for (const [, block] of cmap.matchAll(/beginbfchar([\s\S]*?)endbfchar/g))
    for (const [, code, target] of block.matchAll(/<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>/g))
      map.set(parseInt(code, 16), hexText(target));
  for (const [, block] of cmap.matchAll(/beginbfrange([\s\S]*?)endbfrange/g)) {
    for (const [, first, last, target] of block.matchAll(/<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>\s*(\[[^\]]*\]|<[0-9A-Fa-f]+>)/g)) {
      const from = parseInt(first, 16);
      const to = parseInt(last, 16);
      if (target.startsWith('[')) {
        [...target.matchAll(/<([0-9A-Fa-f]+)>/g)].forEach(([, hex], i) => map.set(from + i, hexText(hex)));
      } else {
        const start = parseInt(target.slice(1, -1), 16);
        for (let code = from; code <= to; code += 1) map.set(code, String.fromCharCode(start + code - from));
      }
    }
  }
  return map;
}

// For each character of the text (of every text the file writes, when none is given): how each
// embedded font of the file draws it, as { font, glyph, outlined } (outlined: the embedded font
// program holds a drawing for that glyph, which is not the font's "missing" glyph 0).
export function glyphsDrawing(bytes, characters = null) {
  const objects = objectsOf(bytes);
  const found = new Map([...(characters ?? '')].map((character) => [character, []]));
  for (const { dictionary } of objects.values()) {
    if (!/\/Subtype\s*\/Type0/.test(dictionary)) continue;
    const descendant = objects.get(referenceOf(dictionary, 'DescendantFonts'))?.dictionary ?? '';
    const toUnicode = objects.get(referenceOf(dictionary, 'ToUnicode'))?.stream;
    const descriptor = objects.get(referenceOf(descendant, 'FontDescriptor'))?.dictionary ?? '';
    const program = objects.get(referenceOf(descriptor, 'FontFile2'))?.stream;
    if (!toUnicode || !program) continue;
    const font = new TrueTypeFont(new Uint8Array(program));
    const gidMap = referenceOf(descendant, 'CIDToGIDMap');
    const gids = gidMap === null ? null : objects.get(gidMap).stream;
    const name = /\/BaseFont\s*\/(\S+)/.exec(dictionary)[1];
    for (const [code, target] of unicodeMapOf(toUnicode.toString('latin1'))) {
      if (!found.has(target)) {
        if (characters !== null) continue;
        found.set(target, []);
      }
      const glyph = gids ? (gids[2 * code] << 8) | gids[2 * code + 1] : code;
      const [start, end] = glyph < font.glyphCount ? font.glyphRange(glyph) : [0, 0];
      found.get(target).push({ font: name, glyph, outlined: glyph !== 0 && end > start });
    }
  }
  return found;
}
