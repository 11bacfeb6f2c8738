// Where the report card's fonts themselves put each glyph of a letter with its marks, as text
// shaping (HarfBuzz's hb-shape, Debian's libharfbuzz-bin) places them by the fonts' own tables:
// the oracle the cards' marks are compared with.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gunzipSync } from 'node:zlib';

const folder = mkdtempSync(join(tmpdir(), 'velmora-shaping-'));

// The whole Noto Sans face ('Regular' or 'Bold') the website's fonts are cut from, as a file.
export function fontFile(face) {
  const path = join(folder, `NotoSans-${face}.ttf`);
  const packed = readFileSync(new URL(`../../../web/fonts/NotoSans-${face}.ttf.gz`, import.meta.url));
  writeFileSync(path, gunzipSync(packed));
  return path;
}

// The glyphs that set the text in the font, neither kerned nor joined into ligatures: for each,
// where its drawing's origin stands from the first glyph's (x, y up, font units) and the box of its
// outline ({ xMin, yMin, xMax, yMax }, font units).
export function shaped(fontPath, text) {
  const glyphs = JSON.parse(execFileSync('hb-shape', ['--output-format=json', '--show-extents',
    '--features=-kern,-liga', fontPath, text], { encoding: 'utf8' }));
  let pen = 0;
  return glyphs.map((glyph) => {
    const placed = { x: pen + glyph.dx, y: glyph.dy,
                     box: { xMin: glyph.xb, yMin: glyph.yb + glyph.h, xMax: glyph.xb + glyph.w, yMax: glyph.yb } };
    pen += glyph.ax;
    return placed;
  });
}
