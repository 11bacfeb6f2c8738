// The portal's dashboard in the browser: names, classes, subjects and announcements with markup
// are shown as text, and the learner picker lists names in the order people read them.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { sql } from './support/backend.mjs';
import { noScriptErrors, sees, useBrowser } from './support/browser.mjs';
import { signedIn } from './support/portal-pages.mjs';
import { makeSchool } from './support/portal.mjs';

const shared = useBrowser();

test('names, classes, subjects and announcements with markup are shown as text', async () => {
  const names = ['<img src=x onerror="window.injected=1">Ama', '<b>Kofi</b> & "Yaw"'];
  const school = makeSchool({
    learners: names, className: '<i>Basic</i> 4', subjectNames: ['<script>window.injected=2</script>Maths'],
    announcement: { title: '<style>body{display:none}</style>Fees', message: '<a href="https://evil.example">Pay here</a>' },
  });
  sql(`update public.schools set logo_url = 'javascript:window.injected=3' where id = :'p1'::uuid`, school.id);
  const parent = await school.account({ password: 'parent-password-1' });
  const page = await signedIn(shared.browser, school, parent);
  // The learners come by name: "<b>…" before "<img…".
  assert.equal(await page.locator('.learner-name').textContent(), names[1]);
  await sees(page, '<i>Basic</i> 4');
  await sees(page, '<script>window.injected=2</script>Maths');
  await sees(page, '<style>body{display:none}</style>Fees');
  await sees(page, '<a href="https://evil.example">Pay here</a>');
  assert.deepEqual(await page.getByLabel('Learner').locator('option').allTextContents(), [names[1], names[0]]);
  await page.getByLabel('Learner').selectOption({ label: names[0] });
  await page.locator('.learner-name', { hasText: 'Ama' }).waitFor();
  assert.equal(await page.locator('.learner-name').textContent(), names[0]);
  const drawn = await page.evaluate(() => ({
    foreign: document.querySelectorAll('#portal b, #portal i, #portal a, #portal script, #portal style, #portal img').length,
    injected: window.injected,
  }));
  assert.deepEqual(drawn, { foreign: 0, injected: undefined });
  noScriptErrors(page);
});

test('the learner picker lists names in the order people read them, whichever way they were typed', async () => {
  const school = makeSchool();
  // Six names, each typed whole and as letters with combining marks, in no order.
  const names = ['Ṅnamdi', 'Ẹ̀kọ́', 'Aisha', 'Ɛkuwa', 'Ẽdem', 'Ɓello'];
  const linked = [];
  for (const name of names) {
    for (const form of ['NFC', 'NFD']) {
      school.learners.push(sql(`insert into public.students (school_id, full_name) values (:'p1'::uuid, :'p2')
                                returning id`, school.id, name.normalize(form)));
      linked.push(school.learners.length - 1);
    }
  }
  const parent = await school.account({ password: 'parent-password-1', linked });
  const page = await signedIn(shared.browser, school, parent);
  const shown = (await page.getByLabel('Learner').locator('option').allTextContents())
    .map((text) => text.normalize('NFC'));
  const expected = ['Aisha', 'Ɓello', 'Ẽdem', 'Ẹ̀kọ́', 'Ɛkuwa', 'Ṅnamdi'].flatMap((name) => [name, name])
    .map((name) => name.normalize('NFC'));
  assert.deepEqual(shown, expected);
  assert.equal((await page.locator('.learner-name').textContent()).normalize('NFC'), 'Aisha');
  noScriptErrors(page);
});
