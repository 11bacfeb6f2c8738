// "Download / share report card" on the portal's dashboard with the real card module: a press
// without the network says the connection was lost and the next one brings the card, and the card
// downloaded reads back with the learner's report.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { test } from 'node:test';
import { siteFile, sql } from './support/backend.mjs';
import { button, noScriptErrors, useBrowser, sees } from './support/browser.mjs';
import { signedIn } from './support/portal-pages.mjs';
import { makeSchool, smallPhoto } from './support/portal.mjs';

const shared = useBrowser();

// The network gone at the first press: the whole of it, or only the card's files (it dropped
// after the report was read). That press says the connection was lost; the first press after the
// network returns brings the card.
test('a press without the network says the connection was lost; the next one brings the card', async (t) => {
  const school = makeSchool();
  const parent = await school.account({ password: 'parent-password-1' });
  const lost = 'Connection problem — Please check your internet connection and try again.';
  const cases = [
    { name: 'the network gone', drop: (page) => page.context().setOffline(true),
      restore: (page) => page.context().setOffline(false) },
    { name: 'the card\'s files unreachable', drop: async (page) => page.route(`${await siteFile('')}**`, (route) => route.abort()),
      restore: async (page) => page.unroute(`${await siteFile('')}**`) },
  ];
  for (const { name, drop, restore } of cases) await t.test(name, async () => {
    const page = await signedIn(shared.browser, school, parent);
    await drop(page);
    await button(page, 'Download / share report card').click();
    await sees(page, lost);
    await button(page, 'Download / share report card').waitFor();
    await restore(page);
    const download = page.waitForEvent('download');
    await button(page, 'Download / share report card').click();
    assert.equal((await download).suggestedFilename(), `Velmora_${school.studentCodes[school.learners[0]]}_Report.pdf`);
    noScriptErrors(page);
    await page.context().close();
  });
});

// The real card, as the learner's guardian downloads it. The card's files (its modules and fonts)
// are all asked for at the press, before any of them has arrived, and each once.
test('the real report card is downloaded and reads back with the learner\'s card', async () => {
  const school = makeSchool({ name: 'Ɔdɔ Basic School' });
  sql(`update public.students set student_code = 'B4/007' where id = :'p1'::uuid`, school.learners[0]);
  await school.photo(0, smallPhoto);
  const parent = await school.account({ password: 'parent-password-1' });
  const page = await signedIn(shared.browser, school, parent);
  const siteFolder = await siteFile('');
  const fileEvents = [];
  const record = (what) => (request) => {
    if (request.url().startsWith(siteFolder)) fileEvents.push(`${what} ${request.url().slice(siteFolder.length)}`);
  };
  // The dashboard's own files have all arrived: it is shown.
  page.on('request', record('asked'));
  page.on('requestfinished', record('arrived'));
  const download = page.waitForEvent('download');
  await button(page, 'Download / share report card').click();
  const offered = await download;

  const asked = fileEvents.filter((event) => event.startsWith('asked ')).map((event) => event.slice(6));
  assert.deepEqual(asked.filter((file) => file.startsWith('fonts/')).sort(),
                   ['fonts/NotoSans-Bold.ttf', 'fonts/NotoSans-Regular.ttf']);
  assert.ok(asked.includes('portal-report-card.js') && asked.includes('report-card/card-painter.js'));
  assert.equal(new Set(asked).size, asked.length, `each file is asked for once: ${asked}`);
  const firstArrival = fileEvents.findIndex((event) => event.startsWith('arrived '));
  assert.deepEqual(fileEvents.slice(firstArrival).filter((event) => event.startsWith('asked ')), [],
                   `every file is asked for before the first arrives: ${fileEvents}`);
  assert.equal(offered.suggestedFilename(), 'Velmora_B4_007_Report.pdf');
  const text = execFileSync('pdftotext', ['-layout', await offered.path(), '-'], { encoding: 'utf8' });
  for (const expected of ['ƆDƆ BASIC SCHOOL', 'Ama Mensah', 'Term 2', 'MATHEMATICS', 'ENGLISH LANGUAGE',
                          'Respectful', 'Basic 5'])
    assert.ok(text.includes(expected), `the card reads "${expected}"`);
  await button(page, 'Download / share report card').waitFor();
  noScriptErrors(page);
});
