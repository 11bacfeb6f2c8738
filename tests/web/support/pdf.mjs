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

// The tokens of a content stream: numbers, names ("/F1"), strings (as their bytes), arrays,
// dictionaries (skipped) and operators, in order.
function contentTokens(bytes) {
  const text = Buffer.from(bytes).toString('latin1');
  const tokens = [];
  const stack = [tokens];
  const push = (token) => stack[stack.length - 1].push(token);
  let at = 0;
  while (at < text.length) {
    const c = text[at];
    if (/\s/.test(c)) {
      at += 1;
    } else if (c === '%') {
      while (at < text.length && text[at] !== '\n' && text[at] !== '\r') at += 1;
    } else if (c === '[') {
      const array = [];
      push({ array });
      stack.push(array);
      at += 1;
    } else if (c === ']') {
      stack.pop();
      at += 1;
    } else if (text.startsWith('<<', at)) {
      let depth = 0;
      do {
        if (text.startsWith('<<', at)) { depth += 1; at += 2; } else if (text.startsWith('>>', at)) { depth -= 1; at += 2; } else at += 1;
      } while (depth > 0 && at < text.length);
      push({ dictionary: true });
    } else if (c === '<') {
      const end = text.indexOf('>', at);
      const hex = text.slice(at + 1, end).replace(/\s+/g, '');
      push({ string: Buffer.from(hex.length % 2 ? `${hex}0` : hex, 'hex') });
      at = end + 1;
    } else if (c === '(') {
      let depth = 1;
      const out = [];
      at += 1;
      while (at < text.length && depth > 0) {
        const d = text[at];
        if (d === '\\') {
          const next = text[at + 1];
          const escapes = { n: 10, r: 13, t: 9, b: 8, f: 12 };
          if (/[0-7]/.test(next)) {
            const octal = /^[0-7]{1,3}/.exec(text.slice(at + 1))[0];
            out.push(parseInt(octal, 8));
            at += 1 + octal.length;
          } else {
            out.push(escapes[next] ?? next.charCodeAt(0));
            at += 2;
          }
          continue;
        }
        if (d === '(') depth += 1;
        if (d === ')' && --depth === 0) break;
        out.push(d.charCodeAt(0));
        at += 1;
      }
      push({ string: Buffer.from(out) });
      at += 1;
    } else if (c === '/') {
      const name = /^\/[^\s/[\]<>()%{}]*/.exec(text.slice(at))[0];
      push({ name: name.slice(1) });
      at += name.length;
    } else {
      const word = /^[^\s/[\]<>()%{}]+/.exec(text.slice(at))[0];
      at += word.length;
      if (/^[+-]?(\d+\.?\d*|\.\d+)$/.test(word)) push(Number(word));
      else push({ operator: word });
    }
  }
  return tokens;
}

const multiply = (a, b) => [
  a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3],
  a[2] * b[0] + a[3] * b[2], a[2] * b[1] + a[3] * b[3],
  a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5],
];

// The advance widths of a CID font's /W array: code -> width (thousandths of the em).
function widthsOf(descendant) {
  const widths = new Map();
  const found = /\/W\s*\[([\s\S]*?\])\s*\]/.exec(descendant);
  if (!found) return widths;
  const tokens = contentTokens(Buffer.from(`${found[1]}`, 'latin1'));
  for (let i = 0; i < tokens.length;) {
    const first = tokens[i];
    if (tokens[i + 1]?.array) {
      tokens[i + 1].array.forEach((width, k) => widths.set(first + k, width));
      i += 2;
    } else {
      for (let code = first; code <= tokens[i + 1]; code += 1) widths.set(code, tokens[i + 2]);
      i += 3;
    }
  }
  return widths;
}

// The box of the glyph's outline in font units ({ xMin, yMin, xMax, yMax }), or null for none.
function glyphBox(font, glyph) {
  if (glyph >= font.glyphCount) return null;
  const [start, end] = font.glyphRange(glyph);
  if (end <= start) return null;
  const at = font.table('glyf') + start;
  const [xMin, yMin, xMax, yMax] = [2, 4, 6, 8].map((offset) => font.view.getInt16(at + offset));
  return { xMin, yMin, xMax, yMax };
}

// Every glyph the first page draws, in the order drawn: { font (its name in the file), text (what
// its code maps back to),
// glyph, box (its outline's box in font units), unitsPerEm, x, y (its origin on the page, in
// points, y up), em (the size of its em on the page, in points), advance (its width, in
// thousandths of the em) }. Reads the fonts of Type 0 over TrueType that both cards write.
export function drawnGlyphs(bytes) {
  const objects = objectsOf(bytes);
  const dictionaryOf = (number) => objects.get(number)?.dictionary ?? '';
  const page = [...objects.values()].find(({ dictionary }) => /\/Type\s*\/Page\b/.test(dictionary)).dictionary;
  const contentsRef = /\/Contents\s*(\d+) 0 R/.exec(page);
  const content = objects.get(Number(contentsRef[1])).stream;
  let resources = /\/Resources\s*(\d+) 0 R/.exec(page);
  resources = resources ? dictionaryOf(Number(resources[1])) : page;
  let fontList = /\/Font\s*(\d+) 0 R/.exec(resources);
  fontList = fontList ? dictionaryOf(Number(fontList[1])) : /\/Font\s*<<([\s\S]*?)>>/.exec(resources)[1];
  const fonts = new Map();
  for (const [, name, number] of fontList.matchAll(/\/([^\s/<>[\]]+)\s+(\d+) 0 R/g)) {
    const dictionary = dictionaryOf(Number(number));
    const descendant = dictionaryOf(referenceOf(dictionary, 'DescendantFonts'));
    const descriptor = dictionaryOf(referenceOf(descendant, 'FontDescriptor'));
    const program = new TrueTypeFont(new Uint8Array(objects.get(referenceOf(descriptor, 'FontFile2')).stream));
    const gidMap = referenceOf(descendant, 'CIDToGIDMap');
    const gids = gidMap === null ? null : objects.get(gidMap).stream;
    const toUnicode = objects.get(referenceOf(dictionary, 'ToUnicode'))?.stream;
    fonts.set(name, {
      name: /\/BaseFont\s*\/(\S+)/.exec(dictionary)[1], program, gids, widths: widthsOf(descendant),
      defaultWidth: Number(/\/DW\s+(\d+)/.exec(descendant)?.[1] ?? 1000),
      texts: toUnicode ? unicodeMapOf(toUnicode.toString('latin1')) : new Map(),
    });
  }

  const drawn = [];
  let state = { ctm: [1, 0, 0, 1, 0, 0] };
  const saved = [];
  let text = { tm: [1, 0, 0, 1, 0, 0], lm: [1, 0, 0, 1, 0, 0], font: null, size: 0, rise: 0, leading: 0,
               charSpacing: 0, wordSpacing: 0, scale: 1 };
  const operands = [];
  const show = (string) => {
    const font = fonts.get(text.font);
    for (let i = 0; i + 1 < string.length; i += 2) {
      const code = (string[i] << 8) | string[i + 1];
      const glyph = font.gids ? (font.gids[2 * code] << 8) | font.gids[2 * code + 1] : code;
      const trm = multiply(multiply([text.size * text.scale, 0, 0, text.size, 0, text.rise], text.tm), state.ctm);
      const advance = font.widths.get(code) ?? font.defaultWidth;
      drawn.push({ font: font.name, text: font.texts.get(code) ?? '', glyph, box: glyphBox(font.program, glyph),
                   unitsPerEm: font.program.unitsPerEm, x: trm[4], y: trm[5], em: Math.hypot(trm[2], trm[3]),
                   advance });
      const tx = (advance / 1000 * text.size + text.charSpacing) * text.scale;
      text.tm = multiply([1, 0, 0, 1, tx, 0], text.tm);
    }
  };
  const moveLine = (tx, ty) => {
    text.lm = multiply([1, 0, 0, 1, tx, ty], text.lm);
    text.tm = text.lm;
  };
  for (const token of contentTokens(content)) {
    if (!token?.operator) {
      operands.push(token);
      continue;
    }
    const args = operands.splice(0);
    switch (token.operator) {
      case 'q': saved.push({ ...state }); break;
      case 'Q': state = saved.pop(); break;
      case 'cm': state.ctm = multiply(args, state.ctm); break;
      case 'BT': text.tm = [1, 0, 0, 1, 0, 0]; text.lm = [1, 0, 0, 1, 0, 0]; break;
      case 'Tf': text.font = args[0].name; [, text.size] = args; break;
      case 'Tm': text.tm = args; text.lm = args; break;
      case 'Td': moveLine(args[0], args[1]); break;
      case 'TD': text.leading = -args[1]; moveLine(args[0], args[1]); break;
      case 'TL': [text.leading] = args; break;
      case 'T*': moveLine(0, -text.leading); break;
      case 'Ts': [text.rise] = args; break;
      case 'Tc': [text.charSpacing] = args; break;
      case 'Tw': [text.wordSpacing] = args; break;
      case 'Tz': text.scale = args[0] / 100; break;
      case 'Tj': show(args[0].string); break;
      case "'": moveLine(0, -text.leading); show(args[0].string); break;
      case 'TJ':
        for (const part of args[0].array) {
          if (typeof part === 'number') text.tm = multiply([1, 0, 0, 1, -part / 1000 * text.size * text.scale, 0], text.tm);
          else show(part.string);
        }
        break;
      default: break;
    }
  }
  return drawn;
}
