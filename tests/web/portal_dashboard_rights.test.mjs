// The portal's dashboard in the browser: what each combination of the account's rights shows, and
// that the page draws nothing the rights hide whatever an answer holds.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { backendUrl, sql } from './support/backend.mjs';
import { noScriptErrors, sees, useBrowser } from './support/browser.mjs';
import { openSignIn, shownParts, signedIn, signIn, tileValue } from './support/portal-pages.mjs';
import { makeSchool, rightsOf } from './support/portal.mjs';

const shared = useBrowser();

test('each combination of rights shows its parts and no other', async (t) => {
  const school = makeSchool();
  school.announce('Early closing', 'School closes at noon.', '2026-03-06T00:05:00Z');
  const parent = await school.account({ password: 'parent-password-1' });
  const page = await signedIn(shared.browser, school, parent, undefined, { timezoneId: 'Africa/Accra' });
  await sees(page, '5/3/2026 · 2:07 PM');
  await sees(page, '6/3/2026 · 12:05 AM');
  const only = (right) => ({ ...rightsOf.none, [right]: true });
  const cases = [
    { name: 'all', rights: rightsOf.all, shows: ['header', 'Average', 'Subjects', 'Attendance', 'Class',
      'Approved results', 'Attendance', 'Published report card', 'School announcements'] },
    { name: 'all but the profile', rights: { ...rightsOf.all, profile: false }, shows: ['Average', 'Subjects',
      'Attendance', 'Class', 'Approved results', 'Attendance', 'Published report card', 'School announcements'] },
    { name: 'report cards only', rights: only('reports'),
      shows: ['Class', 'Published report card', 'School announcements'] },
    { name: 'results only', rights: only('results'),
      shows: ['Average', 'Subjects', 'Class', 'Approved results', 'School announcements'] },
    { name: 'attendance only', rights: only('attendance'),
      shows: ['Attendance', 'Class', 'Attendance', 'School announcements'] },
    { name: 'profile only', rights: only('profile'), shows: ['header', 'Class', 'School announcements'] },
    { name: 'none', rights: rightsOf.none, shows: ['Class', 'School announcements'] },
  ];
  for (const { name, rights, shows } of cases) await t.test(name, async () => {
    await school.keep(parent.access, { rights });
    const read = page.waitForResponse((response) => response.url().endsWith('/velmora_portal_overview'));
    await page.getByRole('button', { name: 'Refresh' }).click();
    await read;
    await sees(page, 'School announcements');
    assert.deepEqual(await shownParts(page), shows);
    // The first learner, at its term.
    assert.equal(await tileValue(page, 'Class'), 'Basic 4');
    if (rights.results) assert.equal(await tileValue(page, 'Average'), '73.5');
    assert.equal(await page.getByText('Device alerts are off.').isVisible(), true);
  });

  await t.test('a learner without terms', async () => {
    sql(`delete from public.student_enrolments where student_id = :'p1'::uuid`, school.learners[1]);
    await school.keep(parent.access, { linked: [1] });
    await page.getByRole('button', { name: 'Refresh' }).click();
    await sees(page, 'Kofi Mensah');
    assert.deepEqual(await shownParts(page), ['header', 'School announcements']);
  });

  // Opened without a school code, sign-out returns to the sign-in page without one.
  await page.goto(`${backendUrl}/#/portal`);
  await sees(page, 'Kofi Mensah');
  await page.getByRole('button', { name: 'Sign out' }).click();
  await page.getByLabel('Registered email address').waitFor();
  assert.equal(page.url(), `${backendUrl}/#/portal-login`);
  noScriptErrors(page);
});

test('a part the rights hide is not drawn, whatever the answer holds', async () => {
  const school = makeSchool();
  const parent = await school.account({ password: 'parent-password-1', rights: { ...rightsOf.none, profile: true } });
  const page = await openSignIn(shared.browser, `?school=${school.code}`);
  await page.route('**/rest/v1/rpc/velmora_portal_overview', async (route) => {
    const response = await route.fetch();
    const overview = await response.json();
    await route.fulfill({ response, json: { ...overview, average: 99.5, completed_subjects: 7,
      subjects: [{ subject: { name: 'Hidden Science' }, total_score: 99 }],
      attendance: { present_days: 59, school_days: 60 },
      report: { published_at: '2026-03-05T14:07:00Z', ready: true, conduct: 'Hidden conduct' } } });
  });
  await signIn(page, parent);
  await sees(page, 'School announcements');
  const text = await page.locator('#portal').textContent();
  for (const hidden of ['Hidden Science', '99.5', '7/', '59 days', 'Hidden conduct', 'Published report card'])
    assert.ok(!text.includes(hidden), `"${hidden}" was drawn`);
  noScriptErrors(page);
});
