// "Download / share report card" on the portal's dashboard: the published report is read, the
// learner's photo brought at the card's size, the card module loaded only then, and the card
// offered under its file name; a failure says why in a snack bar. These tests serve a stand-in for
// the card module, so that what the button hands it can be read; portal_report_card_real uses the
// real one.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { siteFile, sql } from './support/backend.mjs';
import { button, noScriptErrors, sees, useBrowser } from './support/browser.mjs';
import { signedIn } from './support/portal-pages.mjs';
import { makeSchool, smallPhoto } from './support/portal.mjs';

const shared = useBrowser();

const standIn = readFileSync(new URL('./support/report-card-stand-in.mjs', import.meta.url));

// The dashboard with the stand-in served for the card module; answers the page and the requests
// made for that module.
async function withStandIn(school, parent) {
  const page = await signedIn(shared.browser, school, parent);
  const asked = [];
  await page.route(await siteFile('portal-report-card.js'), (route) => {
    asked.push(route.request().url());
    return route.fulfill({ body: standIn, contentType: 'text/javascript' });
  });
  return { page, asked };
}

test('the button hands the published report, with the photo, to the card and offers it', async () => {
  const school = makeSchool();
  school.studentCodes[school.learners[0]] = 'B7/0012';
  sql(`update public.students set student_code = 'B7/0012' where id = :'p1'::uuid`, school.learners[0]);
  const photo = await school.photo(0, smallPhoto);
  const parent = await school.account({ password: 'parent-password-1' });
  const { page, asked } = await withStandIn(school, parent);
  // The photo shows in the learner header, from the page's memory.
  await page.locator('.learner-picture').waitFor();
  assert.match(await page.locator('.learner-picture').getAttribute('src'), /^blob:/);
  assert.deepEqual(asked, [], 'the card module waits for the button');

  await button(page, 'Download / share report card').click();
  await sees(page, 'Preparing…');
  assert.deepEqual(await page.locator('select, [data-key=download]').evaluateAll(
    (controls) => controls.map((control) => control.disabled)), [true, true, true]);
  await page.waitForFunction(() => typeof window.releaseCard === 'function');
  const handed = await page.evaluate(() => window.cardReport);
  assert.equal(handed.student.full_name, 'Ama Mensah');
  assert.equal(handed.student.photo_url, photo);
  // The photo at the card's size, brought into the page's memory, which the card reads from there.
  assert.match(handed.student.photo_signed_url, /^data:image\/webp;base64,/);
  assert.equal(handed.term.name, 'Term 2');

  const download = page.waitForEvent('download');
  await page.evaluate(() => window.releaseCard());
  const offered = await download;
  assert.equal(offered.suggestedFilename(), 'Velmora_B7_0012_Report.pdf');
  assert.deepEqual(JSON.parse(readFileSync(await offered.path(), 'utf8')), handed);
  await button(page, 'Download / share report card').waitFor();
  assert.equal(await button(page, 'Download / share report card').isEnabled(), true);
  noScriptErrors(page);
});

test('a card that cannot be made says why and leaves the page as it was', async (t) => {
  const school = makeSchool();
  const parent = await school.account({ password: 'parent-password-1' });
  const cases = [
    { name: 'the card could not be drawn', fails: true,
      says: 'Something went wrong — Please try again. If the problem continues, contact your administrator.' },
    { name: 'the school withdrew it meanwhile', says: 'Report card is not published yet.',
      before: () => sql(`update public.learner_reports set published_at = null where student_id = :'p1'::uuid`,
                        school.learners[0]) },
  ];
  for (const { name, before, fails, says } of cases) await t.test(name, async () => {
    const { page } = await withStandIn(school, parent);
    before?.();
    if (fails) await page.evaluate(() => { window.cardFails = true; });
    await button(page, 'Download / share report card').click();
    if (fails) {
      await page.waitForFunction(() => typeof window.releaseCard === 'function');
      await page.evaluate(() => window.releaseCard());
    }
    await sees(page, says);
    await button(page, 'Download / share report card').waitFor();
    assert.equal(await page.getByLabel('Learner').isEnabled(), true);
    noScriptErrors(page);
    await page.context().close();
  });
});
