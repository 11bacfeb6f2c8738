// The portal's dashboard in the browser: an expired session is renewed before a read, a refused
// renewal returns to the sign-in page, and so does a session ended by a password change elsewhere.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { backendFetch, backendUrl, settings, sql } from './support/backend.mjs';
import { noScriptErrors, sees, useBrowser } from './support/browser.mjs';
import { signedIn } from './support/portal-pages.mjs';
import { expiredAccessToken, makeSchool } from './support/portal.mjs';

const shared = useBrowser();

const sessionKey = `sb-${new URL(backendUrl).hostname.split('.')[0]}-auth-token`;

test('an expired session is renewed before a read; a refused renewal returns to the sign-in page', async () => {
  const school = makeSchool();
  const parent = await school.account({ password: 'parent-password-1' });
  const page = await signedIn(shared.browser, school, parent);
  // The stored session as it is an hour later: its access token expired.
  const expire = async () => {
    const stored = JSON.parse(await page.evaluate((key) => localStorage.getItem(key), sessionKey));
    await page.evaluate(([key, session]) => localStorage.setItem(key, JSON.stringify(session)), [sessionKey, {
      ...stored, access_token: expiredAccessToken(stored.access_token),
      expires_at: Math.floor(Date.now() / 1000) - 60 }]);
  };

  const seen = [];
  page.on('response', (response) => {
    const { pathname, search } = new URL(response.url());
    if (pathname.startsWith('/rest/') || pathname === '/auth/v1/token')
      seen.push(`${response.status()} ${pathname}${pathname === '/auth/v1/token' ? search : ''}`);
  });
  await expire();
  await page.getByRole('button', { name: 'Refresh' }).click();
  await page.waitForResponse((response) => response.url().endsWith('/velmora_portal_overview'));
  await sees(page, 'Ama Mensah');
  assert.equal(seen[0], '200 /auth/v1/token?grant_type=refresh_token');
  assert.deepEqual(seen.filter((line) => !line.startsWith('200 ')), []);

  // The session ended on the server (signed out elsewhere): the renewal is refused.
  sql(`delete from auth.sessions where user_id = (select id from auth.users where email = :'p1')`, parent.email);
  await expire();
  await page.getByRole('button', { name: 'Refresh' }).click();
  await sees(page, 'Session expired — Please sign in again to continue.');
  assert.equal(await page.getByLabel('School code').inputValue(), school.code);
  assert.equal(await page.evaluate((key) => localStorage.getItem(key), sessionKey), null);
  noScriptErrors(page);
});

test('a password changed on another device ends this session at its next read', async () => {
  const school = makeSchool();
  const parent = await school.account({ password: 'parent-password-1' });
  const page = await signedIn(shared.browser, school, parent);
  // The parent's phone signs in and changes the password: every other session ends at once, and
  // the backend calls this page's access token, which has not expired yet, expired.
  const auth = (path, init) => backendFetch(`${backendUrl}/auth/v1/${path}`, {
    ...init, headers: { apikey: settings.VELMORA_PUBLISHABLE_KEY, 'Content-Type': 'application/json', ...init.headers },
  });
  const phone = await (await auth('token?grant_type=password', {
    method: 'POST', body: JSON.stringify({ email: parent.email, password: parent.password }) })).json();
  const changed = await auth('user', { method: 'PUT', body: JSON.stringify({ password: 'parent-password-2' }),
                                       headers: { Authorization: `Bearer ${phone.access_token}` } });
  assert.equal(changed.status, 200);

  await page.getByRole('button', { name: 'Refresh' }).click();
  await sees(page, 'Session expired — Please sign in again to continue.');
  assert.equal(await page.getByLabel('School code').inputValue(), school.code);
  assert.equal(await page.evaluate((key) => localStorage.getItem(key), sessionKey), null);
  noScriptErrors(page);
});
