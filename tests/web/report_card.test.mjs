// The portal's report card made in the browser, read back beside the desktop's card of the same
// report map: the same words in the same order (pdftotext), every Ghanaian letter drawn by a glyph
// of the embedded font, the same document information, one A4 page; then offered with the share
// sheet or downloaded.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { backendFetch, backendUrl, settings, siteFile, sql, staffToken } from './support/backend.mjs';
import { noScriptErrors, openPage, useBrowser } from './support/browser.mjs';
import { drawnGlyphs, glyphsDrawing, pdfComplaints, pdfImageKinds, pdfInfo, pdfWordBoxes, pdfWords } from './support/pdf.mjs';
import { fontFile, shaped } from './support/shaping.mjs';
import { TrueTypeFont } from '../../web/report-card/true-type-font.js';

const shared = useBrowser();
const folder = mkdtempSync(join(tmpdir(), 'velmora-report-card-'));
after(() => rmSync(folder, { recursive: true, force: true }));
const ghanaianLetters = ['ɛ', 'ɔ', 'ŋ', 'Ɛ', 'Ɔ'];

// The characters a card can hold, as the site's fonts are cut to them: the ranges of
// web/fonts/card-characters.txt.
function cardCharacters() {
  const listed = readFileSync(new URL('../../web/fonts/card-characters.txt', import.meta.url), 'utf8');
  const characters = [];
  for (const line of listed.split('\n')) {
    const range = /^\s*U\+([0-9A-F]+)(?:-([0-9A-F]+))?\s*(?:#|$)/i.exec(line.replace(/#.*/, ''));
    if (!range) continue;
    const last = parseInt(range[2] ?? range[1], 16);
    for (let point = parseInt(range[1], 16); point <= last; point += 1) characters.push(String.fromCodePoint(point));
  }
  return characters;
}

// A page of the website as a parent's phone opens it, under the site's content security policy,
// which records every request the policy refuses.
async function sitePage({ olderBrowser = false } = {}) {
  const page = await openPage(shared.browser);
  await page.addInitScript((older) => {
    window.refused = [];
    document.addEventListener('securitypolicyviolation',
                              (event) => window.refused.push(`${event.violatedDirective} ${event.blockedURI}`));
    if (older) {
      // A browser that can neither deflate nor draw off screen still makes the card.
      delete window.CompressionStream;
      delete window.OffscreenCanvas;
    }
  }, olderBrowser);
  await page.goto(`${backendUrl}/`);
  return page;
}

// The card the page makes of the map, written to a file.
async function webCard(page, map, name) {
  const bytes = await page.evaluate(async ([report, module]) => {
    const { buildReportCard } = await import(module);
    const made = await buildReportCard(report);
    return Array.from(made);
  }, [map, await siteFile('portal-report-card.js')]);
  const path = join(folder, name);
  writeFileSync(path, Buffer.from(bytes));
  assert.deepEqual(await page.evaluate(() => window.refused), []);
  noScriptErrors(page);
  return path;
}

// The desktop's card of the map, written by the desktop's own report-card service.
function desktopCard(map, name) {
  const tool = process.env.VELMORA_DESKTOP_REPORT_CARD;
  assert.ok(tool, 'VELMORA_DESKTOP_REPORT_CARD names the desktop card tool');
  const mapPath = join(folder, `${name}.json`);
  const path = join(folder, name);
  writeFileSync(mapPath, JSON.stringify(map));
  execFileSync(tool, [mapPath, path], { stdio: ['ignore', 'ignore', 'pipe'] });
  return path;
}

// A picture the browser draws: a PNG whose corners are see-through, or an opaque JPEG.
async function picture(page, type) {
  const address = await page.evaluate((kind) => {
    const canvas = document.createElement('canvas');
    canvas.width = 120;
    canvas.height = 160;
    const context = canvas.getContext('2d');
    context.fillStyle = '#2e7d32';
    if (kind === 'image/png') {
      context.beginPath();
      context.arc(60, 80, 55, 0, 2 * Math.PI);
      context.fill();
    } else {
      context.fillRect(0, 0, 120, 160);
      context.fillStyle = '#fbc02d';
      context.fillRect(30, 30, 60, 100);
    }
    return canvas.toDataURL(kind);
  }, type);
  return { address, bytes: Buffer.from(address.slice(address.indexOf(',') + 1), 'base64') };
}

// A school's logo in its public bucket, put there by its administrator: its public address.
async function uploadedLogo(bytes) {
  const school = sql(`insert into public.schools (name, school_code) values ('Card School', :'p1') returning id`,
                     `C${randomUUID().slice(0, 10).toUpperCase()}`);
  const token = staffToken(school, 'school_admin', 'Head Teacher');
  const path = `${school}/logo-${Date.now()}.png`;
  const response = await backendFetch(`${backendUrl}/storage/v1/object/school-logos/${path}`, {
    method: 'POST',
    headers: { apikey: settings.VELMORA_PUBLISHABLE_KEY, Authorization: `Bearer ${token}`, 'Content-Type': 'image/png' },
    body: bytes,
  });
  assert.ok(response.ok, `the logo upload answered ${response.status}`);
  return `${backendUrl}/storage/v1/object/public/school-logos/${path}`;
}

const subject = (name, sba, exam, total, grade, place, remark) => ({
  subject: { name }, internal_score: sba, exam_score: exam, total_score: total, grade, position: place, remark,
});

// Every field of a report map set, with Ghanaian letters in every text; the school's name, its
// address and a remark long enough to take two lines.
function fullMap(logoAddress, photoAddress) {
  return {
    school: {
      name: 'Ɔdɔ Ŋkɔsoɔ Methodist Junior High and Basic School of Ɛjisu', motto: 'Nimdeɛ yɛ hann',
      address: 'P.O. Box 12345, Ɛjisu-Kumasi Road, opposite the Ɔdɔ market, Ashanti Region, Ghana',
      email: 'ɔfese@odo.example', logo_url: logoAddress,
      report_preferences: { palette: 'Burgundy', show_attendance: true, show_arrears: 'false' },
    },
    student: { full_name: 'Ɛfua Ɔpɔku Aŋɔ', gender: 'Female', student_code: 'B7/0012', photo_url: photoAddress },
    class: { name: 'Basic 7 Ɔ' },
    term: { name: 'Term 1 Ɛ', academic_years: { name: '2026/2027 ŋ' } },
    subjects: [
      subject('English Language', 24, 56, 80, '2', 1, 'Very Good'),
      subject('Ghanaian Language (Twi) Ɔkasa', 22.5, 50.46, 72.96, 2, 11,
              'Ɔyɛ adwuma pa paa ara, ɛnnɛ ne ɔkyena ne daa nyinaa ŋ'),
      subject('Mathematics', 20, 45, 65, 'C ɛ', 22, 'Ɛyɛ'),
    ],
    attendance: { present_days: 58, school_days: 62 },
    details: {
      conduct: 'Ɔbrɛ ase', attitude: 'Ɔpɛ adesua', interest: 'Ŋkɔmmɔ', arrears: 'GH₵ 120 ɛ',
      promoted_to: 'Basic 8 Ɔ', class_teacher_remarks: 'Ɔyɛ adwuma den, ɛnnɛ ne ɔkyena.',
      headteacher_remarks: 'Kɔ so yɛ adwuma pa, Ŋmɛ.',
    },
    report_context: {
      no_on_roll: 31, total_score: 217.96, average_score: 72.6533333, position_in_class: 3,
      vacation_date: '2026-04-10', reopening_date: '2026-05-05T08:00:00Z',
    },
  };
}

// Parts missing or not what they should be: a card of dashes and placeholders.
const sparseMap = {
  school: 'not a map',
  student: { student_code: null },
  term: { academic_years: [] },
  subjects: ['not a row', { subject: null, grade: null }],
  details: { conduct: '   ' },
  report_context: { position_in_class: null, total_score: 'n/a' },
};

async function preparedMaps() {
  const page = await sitePage();
  const logo = await picture(page, 'image/png');
  const photo = await picture(page, 'image/jpeg');
  await page.context().close();
  return { full: fullMap(await uploadedLogo(logo.bytes), photo.address), sparse: sparseMap };
}

test('the page\'s card has the desktop card\'s words in their order, every letter drawn', async (t) => {
  const maps = await preparedMaps();
  const pages = { modern: await sitePage(), older: await sitePage({ olderBrowser: true }) };
  for (const [mapName, map] of Object.entries(maps)) {
    const desktop = desktopCard(map, `${mapName}-desktop.pdf`);
    const desktopWords = pdfWords(desktop);
    for (const [browser, page] of Object.entries(pages)) await t.test(`${mapName} map, ${browser} browser`, async () => {
      const card = await webCard(page, map, `${mapName}-${browser}.pdf`);
      assert.equal(pdfComplaints(card), '');
      assert.deepEqual(pdfWords(card), desktopWords);

      const info = pdfInfo(card);
      assert.equal(info.Title, 'Velmora learner reports');
      assert.equal(info.Author, 'Velmora');
      assert.equal(info.Pages, '1');
      assert.match(info['Page size'], /^595\.28 x 841\.89 pts \(A4\)$/);
      assert.equal(info.Title, pdfInfo(desktop).Title);
      assert.equal(info.Author, pdfInfo(desktop).Author);

      if (mapName === 'full') {
        assert.ok(!desktopWords.includes('LOGO') && !desktopWords.includes('PHOTO'));
        // The logo with its see-through corners, and the photo.
        assert.deepEqual(pdfImageKinds(card).sort(), ['image', 'image', 'smask']);
        const drawn = glyphsDrawing(readFileSync(card), ghanaianLetters.join(''));
        for (const letter of ghanaianLetters) {
          assert.ok(drawn.get(letter).length > 0, `${letter} is written on the card`);
          for (const use of drawn.get(letter)) assert.ok(use.outlined, `${letter} in ${use.font}: glyph ${use.glyph}`);
        }
      } else {
        assert.deepEqual(pdfImageKinds(card), []);
      }
    });
  }
});

// What is wrong with where the class's name stands on the card: each of its words, once, in
// order, right of "CLASS:", left of the second column's labels and between the rows above and
// below it.
function classNameFaults(path, className) {
  const words = pdfWordBoxes(path);
  const find = (text) => words.find((word) => word.text === text);
  const [label, secondColumn, above, below] = ['CLASS:', 'NO.', 'LEARNER:', 'GENDER:'].map(find);
  const expected = className.split(' ');
  const found = words.filter((word) => expected.includes(word.text))
    .sort((a, b) => (Math.abs(a.yMin - b.yMin) < 1 ? a.xMin - b.xMin : a.yMin - b.yMin));
  const faults = [];
  if (found.map((word) => word.text).join(' ') !== className) faults.push(`reads "${found.map((word) => word.text).join(' ')}"`);
  for (const word of found) {
    if (word.xMin < label.xMax || word.xMax > secondColumn.xMin) faults.push(`"${word.text}" is out of its column`);
    if (word.yMin < above.yMax || word.yMax > below.yMin) faults.push(`"${word.text}" is out of its row`);
  }
  return faults;
}

test('a long class name stands whole in its box, on the page\'s card as on the desktop\'s', async (t) => {
  const page = await sitePage();
  for (const className of ['Basic 7',
                           'Basic 7 Gold Stream, Morning Session of Adenta Annex',
                           'Junior High School Form Two Gold Stream, Afternoon Session of the Adenta-Madina Annex Campus'])
    await t.test(className, async () => {
      const map = { school: { name: 'Hill School' }, student: { full_name: 'Ama Mensah', gender: 'Female' },
                    class: { name: className }, term: { name: 'Term 1' } };
      const web = await webCard(page, map, 'class-web.pdf');
      const desktop = desktopCard(map, 'class-desktop.pdf');
      assert.deepEqual({ web: classNameFaults(web, className), desktop: classNameFaults(desktop, className) },
                       { web: [], desktop: [] });
      assert.deepEqual(pdfWords(web), pdfWords(desktop));
    });
});

test('every character a card can hold is drawn in both of its faces, in capitals too', async () => {
  const characters = cardCharacters();
  assert.ok(characters.length > 600, 'the list of characters is read');
  for (const letter of [...ghanaianLetters, '₵', '—', '…', '’', 'é', 'ß', 'ǒ', 'ɖ', 'ʋ'])
    assert.ok(characters.includes(letter), `${letter} is among the characters a card can hold`);
  const page = await sitePage();
  // On one line each: as they are, the class teacher's remark in the regular face and the motto in
  // the bold one; in capitals, the headteacher's remark in the regular face and the subjects (which
  // the card writes in capitals) in the bold one.
  const all = `A${characters.join('')}Z`;
  const subjects = [];
  for (let at = 0; at < characters.length; at += 20)
    subjects.push({ subject: { name: `A${characters.slice(at, at + 20).join('')}Z` } });
  const card = await webCard(page, { school: { name: 'Every Letter School', motto: all },
                                     details: { class_teacher_remarks: all, headteacher_remarks: all.toUpperCase() },
                                     subjects },
                             'every-character.pdf');
  const drawn = glyphsDrawing(readFileSync(card));
  const faults = [];
  const named = (character) => `U+${character.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}`;
  // A character is written as its composed form (U+2000, the en quad, as U+2002, the en space).
  for (const character of characters.map((listed) => listed.normalize('NFC'))) {
    if (new Set((drawn.get(character) ?? []).map((use) => use.font)).size !== 2)
      faults.push(`${named(character)} is not set in both faces`);
  }
  for (const [character, uses] of drawn) {
    for (const use of uses) {
      // A space has no outline; every other character has one of its own, not the missing glyph's.
      if (use.glyph === 0 || (!use.outlined && !/\p{White_Space}/u.test(character)))
        faults.push(`${named(character)} in ${use.font}: glyph ${use.glyph}`);
    }
  }
  assert.deepEqual(faults, []);
});

// Names written in the alphabets of Ghana and its neighbours, with the tone marks of the languages
// that write them: the card is tested against these, not against its own list of characters.
const westAfricanNames = [
  ['Akan (Twi)', 'Ɔkɔmfo Anɔkye'], ['Akan (Twi)', 'Adwoa Sɛrwaa Ɔpɔku'], ['Fante', 'Esi Nyamekyɛ'],
  ['Ewe', 'Dzidzɔ Agbɛnyɛga'], ['Ewe', 'Sena Ŋutifafa Aƒetɔ'], ['Ewe', 'Kɔku Ɖoe'], ['Ewe', 'Mawuli Ʋovor Ɣeyiɣi'],
  ['Ga', 'Nii Ayikɔi Otoo'], ['Dangme', 'Tɛtɛ Kwao'], ['Dagbani', 'Naa Gbewaa Dagbaŋ'],
  ['Gonja', 'Ndewura Jakpa'], ['Nzema', 'Kwame Nkrumah'], ['Kabiyè', 'Gnassingbé Ɛyadɛma'],
  ['Hausa', 'Ɗanjuma Ƙaura'], ['Hausa', "Umaru Ƴar'Adua"],
  ['Yoruba', 'Olúṣẹ́gun Ọbásanjọ́'], ['Yoruba', 'Wọlé Ṣóyínká'], ['Yoruba', 'Ayọ̀dèjì Fọláṣadé'],
  ['Igbo', 'Chinụa Achebe'], ['Igbo', 'Chimamanda Ngọzi Adichie'], ['Igbo', 'Ńnàmdị Azịkịwe'],
  ['Igbo', 'Aṅụlị Ụzọamaka Ọbịọma'], ['Igbo', 'Ḿmadụabụchi Ọkọnkwọ'],
  ['Mooré', 'Wẽndkũuni Sawadogo'], ['Mooré', 'Wẽndyam Ouédraogo'], ['Baoulé', 'Kɔfi Yao'],
  ['Dioula', 'Ɲɛlɛni Kulibali'],
].map(([, name]) => name);

test('names in the alphabets of Ghana and its neighbours print letter by letter, typed either way', async () => {
  const page = await sitePage();
  // On one line each, in both faces, as they are and in capitals (see the test above).
  const card = async (form) => {
    const written = westAfricanNames.join(' ').normalize(form);
    const path = await webCard(page, {
      school: { name: 'Alphabet School', motto: written },
      details: { class_teacher_remarks: written, headteacher_remarks: written.toUpperCase() },
      subjects: westAfricanNames.map((name) => ({ subject: { name: name.normalize(form) } })),
    }, `names-${form}.pdf`);
    return readFileSync(path);
  };
  const composed = await card('NFC');
  const decomposed = await card('NFD');
  // The same card whichever way the names were typed: the same glyphs at the same places.
  const undated = (bytes) => bytes.toString('latin1').replace(/\/CreationDate \(D:\d+Z\)/, '');
  assert.ok(undated(composed) === undated(decomposed), 'a name typed as letters and marks prints as typed whole');

  // Every letter of every name, as the card sets it (composed), is drawn by a glyph of its own in
  // both faces.
  const letters = new Set();
  for (const name of westAfricanNames)
    for (const form of [name, name.toUpperCase()]) for (const letter of form.normalize('NFC')) letters.add(letter);
  const drawn = glyphsDrawing(composed, [...letters].join(''));
  const named = (letter) => `${letter} U+${letter.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}`;
  const faults = [];
  for (const letter of letters) {
    const uses = drawn.get(letter) ?? [];
    if (new Set(uses.map((use) => use.font)).size !== 2) faults.push(`${named(letter)} is not set in both faces`);
    for (const use of uses) {
      if (use.glyph === 0 || (!use.outlined && letter !== ' ')) faults.push(`${named(letter)} in ${use.font}: glyph ${use.glyph}`);
    }
  }
  assert.deepEqual(faults, []);

  // A letter with marks that the fonts were not cut to as one character (ḗ, ệ) is set as its letter
  // and marks, each drawn, rather than as a box.
  const rare = readFileSync(await webCard(page, { school: { name: 'Alphabet School', motto: 'Ḗ ḗ ệ' } }, 'rare.pdf'));
  const rareFaults = [];
  for (const [letter, uses] of glyphsDrawing(rare)) {
    for (const use of uses) {
      if (use.glyph === 0 || (!use.outlined && letter !== ' ')) rareFaults.push(`${named(letter)}: glyph ${use.glyph}`);
    }
  }
  assert.deepEqual(rareFaults, []);
  assert.ok(['e', '\u0304', '\u0301', '\u0323', '\u0302'].every((part) => glyphsDrawing(rare, part).get(part).length > 0));
});

// Capitals and letters whose marks have no glyph of their own with them (Yoruba, Igbo, Akan, Ewe,
// Dagbani), and names holding them.
const markedText = 'Ẹ̀ Ọ̀ Ọ́ Ẹ́ Ụ́ Ɛ̃ Ɔ̃ Ɛ́ Ɔ̀ Ŋ́ M̀ ị̀ Ẹ̀kọ́ Ńnàmdị̀';

// The letters of the text that the face ('Regular' or 'Bold') sets as more than one glyph (a letter
// and its marks), each with its glyphs as the font places them.
function shapedLetters(face, text) {
  const font = fontFile(face);
  const letters = [];
  for (const [letter] of text.normalize('NFC').matchAll(/\P{M}\p{M}*/gu)) {
    const glyphs = shaped(font, letter);
    if (glyphs.length > 1) letters.push({ letter, glyphs });
  }
  return letters;
}

// The letters a card draws in the face as a letter's glyph followed by marks' glyphs (glyphs
// that do not advance the pen), in the order drawn: each glyph's origin from the letter's, and
// its outline's box, in thousandths of the em (the units of Noto Sans; a PDF writer may embed the
// font in units of its own).
function drawnLetters(bytes, face) {
  const letters = [];
  let letter = null;
  const boxIn = (box, unitsPerEm) => Object.fromEntries(Object.entries(box ?? {})
    .map(([side, value]) => [side, value * 1000 / unitsPerEm]));
  for (const glyph of drawnGlyphs(bytes)) {
    if (/Bold/.test(glyph.font) !== (face === 'Bold')) continue;
    const perMille = 1000 / glyph.em;
    const box = glyph.box && boxIn(glyph.box, glyph.unitsPerEm);
    if (glyph.advance === 0 && glyph.box && letter) {
      const [first] = letter.drawn;
      if (letter.glyphs.length === 1) letters.push(letter);
      letter.glyphs.push({ x: (glyph.x - first.x) * perMille, y: (glyph.y - first.y) * perMille, box });
    } else {
      letter = { drawn: [glyph], glyphs: [{ x: 0, y: 0, box }] };
    }
  }
  return letters.map(({ glyphs }) => glyphs);
}

// What differs between the glyphs a card draws for the letters and where the font puts them: a
// glyph more or less, a glyph placed more than 3 thousandths of the em away, or another glyph
// than the font's (its outline's box differs by more than a thousandth: an i that kept its dot).
function misplacedMarks(expected, drawn, where) {
  const faults = [];
  if (drawn.length !== expected.length) faults.push(`${where}: ${drawn.length} letters with marks, not ${expected.length}`);
  expected.forEach(({ letter, glyphs }, index) => {
    const found = drawn[index] ?? [];
    if (found.length !== glyphs.length) {
      faults.push(`${where}: ${letter} is drawn with ${found.length} glyphs, not ${glyphs.length}`);
      return;
    }
    glyphs.forEach((glyph, k) => {
      const at = found[k];
      if (Math.abs(at.x - glyph.x) > 3 || Math.abs(at.y - glyph.y) > 3)
        faults.push(`${where}: ${letter}, glyph ${k}, at (${Math.round(at.x)}, ${Math.round(at.y)}) where the font ` +
                    `puts it at (${glyph.x}, ${glyph.y})`);
      if (['xMin', 'yMin', 'xMax', 'yMax'].some((side) => Math.abs((at.box?.[side] ?? NaN) - glyph.box[side]) > 1))
        faults.push(`${where}: ${letter}, glyph ${k}, is not the font's glyph: ${JSON.stringify(at.box)} where the ` +
                    `font's is ${JSON.stringify(glyph.box)}`);
    });
  });
  return faults;
}

test('each mark stands where the font puts it, on the page\'s card and the desktop\'s, typed either way', async (t) => {
  const page = await sitePage();
  const expected = { Regular: shapedLetters('Regular', markedText), Bold: shapedLetters('Bold', markedText) };
  assert.equal(expected.Regular.length, 15, 'the letters with marks are found');
  for (const form of ['NFC', 'NFD']) await t.test(form, async () => {
    // In the bold face the school's motto, in the regular one the class teacher's remarks.
    const map = { school: { name: 'Mark School', motto: markedText.normalize(form) },
                  student: { full_name: 'Ama Mensah' },
                  details: { class_teacher_remarks: markedText.normalize(form) } };
    const cards = { web: readFileSync(await webCard(page, map, `marks-${form}.pdf`)),
                    desktop: readFileSync(desktopCard(map, `marks-${form}-desktop.pdf`)) };
    const faults = [];
    for (const [card, bytes] of Object.entries(cards))
      for (const face of ['Regular', 'Bold'])
        faults.push(...misplacedMarks(expected[face], drawnLetters(bytes, face), `${card} card, ${face}`));
    assert.deepEqual(faults, []);
  });
});

test('the site\'s fonts are cut to those characters and travel packed', async (t) => {
  const characters = cardCharacters().map((character) => character.codePointAt(0)).sort((a, b) => a - b);
  for (const face of ['Regular', 'Bold']) await t.test(face, async () => {
    const served = await backendFetch(await siteFile(`fonts/NotoSans-${face}.ttf`), { headers: { 'Accept-Encoding': 'gzip' } });
    assert.equal(served.status, 200);
    assert.equal(served.headers.get('content-type'), 'font/ttf');
    assert.equal(served.headers.get('content-encoding'), 'gzip');
    const font = new TrueTypeFont(new Uint8Array(await served.arrayBuffer()));
    assert.deepEqual([...font.readCharacterMap().keys()].sort((a, b) => a - b), characters);
  });
});

test('the card\'s file name is the learner\'s code with only safe characters', async () => {
  const page = await sitePage();
  const cases = [
    [{ student: { student_code: 'B7/0012' } }, 'Velmora_B7_0012_Report.pdf'],
    [{ student: { student_code: 'Ɛ-12 a_b' } }, 'Velmora__-12_a_b_Report.pdf'],
    [{ student: { student_code: '../x' } }, 'Velmora____x_Report.pdf'],
    [{ student: { student_code: 1234567 } }, 'Velmora_1_23457e_06_Report.pdf'],
    [{ student: { student_code: null } }, 'Velmora_learner_Report.pdf'],
    [{ student: {} }, 'Velmora_learner_Report.pdf'],
    [{}, 'Velmora_learner_Report.pdf'],
  ];
  const named = await page.evaluate(async ([reports, module]) => {
    const { reportCardFileName } = await import(module);
    return reports.map((report) => reportCardFileName(report));
  }, [cases.map(([report]) => report), await siteFile('portal-report-card.js')]);
  assert.deepEqual(named, cases.map(([, name]) => name));
});

// A page whose browser offers a share sheet that answers as told ("shared", "AbortError",
// "NotAllowedError") or cannot share files at all ("none"); it records what was shared and
// whether a download address was made.
async function sharingPage(answer) {
  const page = await openPage(shared.browser);
  await page.addInitScript((told) => {
    window.sharedFiles = [];
    window.downloadAddresses = 0;
    const makeAddress = URL.createObjectURL.bind(URL);
    URL.createObjectURL = (blob) => {
      window.downloadAddresses += 1;
      return makeAddress(blob);
    };
    Object.defineProperty(navigator, 'canShare', {
      value: (data) => told !== 'none' && Array.isArray(data?.files) && data.files.length === 1,
    });
    Object.defineProperty(navigator, 'share', {
      value: async (data) => {
        window.sharedFiles.push(...await Promise.all(data.files.map(async (file) => ({
          name: file.name, type: file.type, text: await file.text(),
        }))));
        if (told !== 'shared') throw new DOMException('The share sheet answered no.', told);
      },
    });
  }, answer);
  await page.goto(`${backendUrl}/`);
  return page;
}

const offer = async (page) => page.evaluate(async (module) => {
  const { shareOrDownload } = await import(module);
  await shareOrDownload(new TextEncoder().encode('%PDF-1.4 card'), 'Velmora_B7_0012_Report.pdf');
  return { shared: window.sharedFiles, addresses: window.downloadAddresses };
}, await siteFile('portal-report-card.js'));

test('the card goes to the share sheet where it can take the file, else it is downloaded', async (t) => {
  await t.test('shared', async () => {
    const page = await sharingPage('shared');
    assert.deepEqual(await offer(page), {
      shared: [{ name: 'Velmora_B7_0012_Report.pdf', type: 'application/pdf', text: '%PDF-1.4 card' }],
      addresses: 0,
    });
  });
  await t.test('the share sheet closed without a choice: nothing more, and no failure', async () => {
    const page = await sharingPage('AbortError');
    const offered = await offer(page);
    assert.equal(offered.shared.length, 1);
    assert.equal(offered.addresses, 0);
    noScriptErrors(page);
  });
  for (const answer of ['NotAllowedError', 'none']) await t.test(`downloaded (${answer})`, async () => {
    const page = await sharingPage(answer);
    const download = page.waitForEvent('download');
    const offered = await offer(page);
    const saved = await download;
    assert.equal(saved.suggestedFilename(), 'Velmora_B7_0012_Report.pdf');
    assert.equal(readFileSync(await saved.path(), 'utf8'), '%PDF-1.4 card');
    assert.equal(offered.addresses, 1);
  });
});
