// The portal's sign-in page in the browser, refusing: an account without active access at the
// school is told why and may try again once the school has made it active, and the auth service's
// refusals are told in its own words, a failed connection in a sentence.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { sql } from './support/backend.mjs';
import { button, noScriptErrors, sees, useBrowser } from './support/browser.mjs';
import { openSignIn, signIn, signInError } from './support/portal-pages.mjs';
import { makeSchool } from './support/portal.mjs';

const shared = useBrowser();

test('an account without active access at the school is told why and may try again', async (t) => {
  const school = makeSchool();
  const other = makeSchool({ name: 'Other Basic School' });
  const cases = [
    { name: 'a wrong school code', status: 'active', code: other.code },
    { name: 'a suspended account', status: 'suspended', code: school.code },
    { name: 'a pending account', status: 'pending', code: school.code },
  ];
  for (const { name, status, code } of cases) await t.test(name, async () => {
    const parent = await school.account({ password: 'parent-password-1', status });
    const page = await openSignIn(shared.browser);
    await signIn(page, parent, code.toLowerCase());
    assert.equal(await signInError(page),
                 `No active portal access was found for ${parent.email} at school ${code}. ` +
                 'Make sure you are using the same email address registered by the school.');
    // Still signed in, the form usable: the school makes the account active, the parent tries again.
    assert.equal(await button(page, 'Sign in').isEnabled(), true);
    await school.keep(parent.access, { status: 'active' });
    await signIn(page, parent, school.code);
    await sees(page, 'School announcements');
    noScriptErrors(page);
    await page.context().close();
  });
});

test('a refusal is told in the auth service\'s own words, a failed connection in a sentence', async (t) => {
  const school = makeSchool();
  const parent = await school.account({ password: 'parent-password-1' });
  const unconfirmed = await school.account({ password: 'parent-password-1' });
  sql(`update auth.users set email_confirmed_at = null where email = :'p1'`, unconfirmed.email);
  const page = await openSignIn(shared.browser, `?school=${school.code}`);
  const cases = [
    { name: 'a wrong password', account: { ...parent, password: 'not-the-password' },
      says: 'Invalid login credentials' },
    { name: 'an address not confirmed', account: unconfirmed, says: 'Email not confirmed' },
    { name: 'no connection', account: parent, offline: true,
      says: 'Connection problem — Please check your internet connection and try again.' },
  ];
  for (const { name, account, offline, says } of cases) await t.test(name, async () => {
    if (offline) await page.route('**/auth/v1/token**', (route) => route.abort());
    await signIn(page, account);
    assert.equal(await signInError(page), says);
    await page.unroute('**/auth/v1/token**');
  });
  noScriptErrors(page);
});
