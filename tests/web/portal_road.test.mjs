// A parent's whole road through the portal in a phone's browser, with nothing installed: the
// school's invitation e-mail, its link to the website's sign-in page, the set-up e-mail asked for
// there, its link to the website's own password page, a first password, signing in, the
// dashboard, switching child and term, and signing out. Tokens never show in an address, the page
// or the gateway's log, and the device keeps nothing but the session, and that only while signed in.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { backendUrl, sql } from './support/backend.mjs';
import { button, noScriptErrors, openPage, phone, sees, useBrowser } from './support/browser.mjs';
import { signIn, tileValue } from './support/portal-pages.mjs';
import { latestMail, makeSchool } from './support/portal.mjs';

const shared = useBrowser();

// What the site keeps in the browser, by kind.
function kept(page) {
  return page.evaluate(async () => ({
    local: Object.keys(localStorage),
    session: Object.keys(sessionStorage),
    caches: await caches.keys(),
    databases: (await indexedDB.databases()).map((database) => database.name),
  }));
}

test('an invited parent sets a password, signs in, follows both children and signs out', async () => {
  const school = makeSchool();
  const email = `Invited.Parent-${Date.now()}@Example.com`.toLowerCase();
  const { access } = await school.account({ email });
  await school.invite(access);

  // The invitation leads to the website's sign-in page with the school code filled in.
  const invitation = latestMail(email, 'portal_invitation');
  assert.equal(invitation.link, `${backendUrl}/#/portal-login?school=${school.code}`);
  assert.match(invitation.body, /in the browser of your phone or computer/);
  assert.match(invitation.body, /"Set or reset my password"/);

  const page = await openPage(shared.browser, phone, { timezoneId: 'Africa/Accra' });
  await page.goto(invitation.link);
  await page.getByLabel('Registered email address').fill(`  ${email.toUpperCase()}  `);
  assert.equal(await page.getByLabel('School code').inputValue(), school.code);
  await button(page, 'Set or reset my password').click();
  await sees(page, 'Check your email');
  await sees(page, `If an account exists for ${email.toUpperCase()}, a password setup email will ` +
                   'arrive. Open it once to choose your password. Afterward, sign in here with ' +
                   'your email and password.');

  // The set-up e-mail's link returns to the website's own password page.
  const setup = latestMail(email, 'recovery');
  assert.equal(new URL(setup.link).searchParams.get('redirect_to'),
               `${backendUrl}/?recover=1&school=${school.code}&portal_setup=1`);
  await page.goto(setup.link);
  await sees(page, 'Choose a new password');
  assert.equal(page.url(), `${backendUrl}/#/reset-password?portal_setup=1&school=${school.code}`);

  for (const [typed, confirmed, refusal] of [
    ['seven77', 'seven77', 'Password must be at least 8 characters.'],
    ['parent-pass-1', 'parent-pass-1 ', 'Passwords do not match.']]) {
    await page.getByLabel('New password', { exact: true }).fill(typed);
    await page.getByLabel('Confirm new password').fill(confirmed);
    await button(page, 'Update password').click();
    await sees(page, refusal);
  }
  await page.getByLabel('Confirm new password').fill('parent-pass-1');
  await page.getByLabel('Confirm new password').press('Enter');
  await sees(page, 'Password updated');
  // The link's session ends with the set-up: the parent signs in afresh.
  assert.deepEqual((await kept(page)).local, []);
  await button(page, 'Continue').click();
  await page.getByLabel('Registered email address').waitFor();
  assert.equal(page.url(), `${backendUrl}/#/portal-login?school=${school.code}`);
  assert.equal(await page.getByLabel('School code').inputValue(), school.code);
  // The address the set-up was asked for is there still: only the password is left to type.
  assert.equal(await page.getByLabel('Registered email address').inputValue(), email);
  // No address the tab has been at holds the link's tokens.
  const history = await (await page.context().newCDPSession(page)).send('Page.getNavigationHistory');
  assert.deepEqual(history.entries.map(({ url }) => url).filter((url) => /token/.test(url)), []);

  await signIn(page, { email, password: 'parent-pass-1' });
  await sees(page, 'Ama Mensah');
  assert.equal(page.url(), `${backendUrl}/#/portal?school=${school.code}`);
  assert.deepEqual(
    await Promise.all(['Average', 'Subjects', 'Attendance', 'Class'].map((label) => tileValue(page, label))),
    ['73.5', '2/2', '75.0%', 'Basic 4']);
  assert.deepEqual(await page.locator('table.results tr').evaluateAll((rows) =>
    rows.map((row) => [...row.cells].map((cell) => cell.textContent))), [
    ['SUBJECT', 'SBA /30', 'EXAMS /70', 'TOTAL /100', 'GRADE', 'POSITION', 'REMARK'],
    ['English Language', '24.0', '49.0', '73.0', '2', '1', 'Very good'],
    ['Mathematics', '24.0', '50.0', '74.0', '2', '1', 'Very good'],
  ]);
  await sees(page, '45 days present out of 60 school days');
  await sees(page, 'Conduct: Respectful');
  await sees(page, 'Promoted to: Basic 5');
  await sees(page, '5/3/2026 · 2:07 PM');
  assert.equal(await page.locator('.attendance-bar').evaluate((bar) => bar.position), 0.75);

  // The other child: its own terms, figures and cards.
  await page.getByLabel('Learner').selectOption({ label: 'Kofi Mensah' });
  await sees(page, 'No published report card is available for this term.');
  assert.equal(await tileValue(page, 'Average'), '57.5');
  assert.equal(await tileValue(page, 'Attendance'), '—');
  await sees(page, '0 days present out of 0 school days');
  assert.equal(await page.locator('.learner-name').textContent(), 'Kofi Mensah');

  // An earlier term, whose results are not approved.
  await page.getByLabel('Term').selectOption({ label: '2026/2027 · Term 1' });
  await sees(page, 'No approved subject results are available for this term.');
  assert.equal(await tileValue(page, 'Subjects'), '0/2');
  assert.equal(await tileValue(page, 'Average'), '—');

  // Signed in, the device keeps the session and nothing else; no token is in the address or the
  // page.
  const stored = await kept(page);
  assert.deepEqual(stored, { local: [`sb-${new URL(backendUrl).hostname.split('.')[0]}-auth-token`],
                             session: [], caches: [], databases: [] });
  const session = JSON.parse(await page.evaluate((key) => localStorage.getItem(key), stored.local[0]));
  const shown = await page.evaluate(() => document.documentElement.outerHTML);
  for (const token of [session.access_token, session.refresh_token]) {
    assert.ok(!page.url().includes(token) && !shown.includes(token));
  }

  await page.getByRole('button', { name: 'Sign out' }).click();
  await page.getByLabel('Registered email address').waitFor();
  assert.equal(page.url(), `${backendUrl}/#/portal-login?school=${school.code}`);
  assert.deepEqual((await kept(page)).local, []);
  assert.equal(sql(`select count(*) from auth.sessions s join auth.users u on u.id = s.user_id
                    where u.email = :'p1'`, email), '0');

  // The gateway's log names paths only: none of the link's or the session's tokens.
  const log = readFileSync(`${process.env.VELMORA_TEST_BACKEND_DIR}/gateway.log`, 'utf8');
  const linkToken = new URL(setup.link).searchParams.get('token');
  for (const token of [linkToken, session.access_token, session.refresh_token])
    assert.ok(!log.includes(token), 'a token reached the gateway log');
  noScriptErrors(page);
});
