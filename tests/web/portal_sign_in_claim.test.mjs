// The portal's sign-in page in the browser, claiming the portal: an address not proven yet is told
// to prove it first, a claim whose answer holds no access row is told as no active access, and an
// active account without a linked learner sees why, and may try again or sign out.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { backendUrl, sql } from './support/backend.mjs';
import { button, noScriptErrors, sees, useBrowser } from './support/browser.mjs';
import { openSignIn, signIn, signInError } from './support/portal-pages.mjs';
import { makeSchool } from './support/portal.mjs';

const shared = useBrowser();

test('an account whose address is not proven is told to prove it before it claims the portal', async () => {
  const school = makeSchool();
  const parent = await school.account({ password: 'parent-password-1' });
  // As if another school's teacher invitation link, which its administrator holds too, made it.
  sql(`insert into auth.shared_link_accounts (user_id, school_id)
       select id, gen_random_uuid() from auth.users where email = :'p1' returning user_id`, parent.email);
  const page = await openSignIn(shared.browser, `?school=${school.code}`);
  await signIn(page, parent);
  assert.equal(await signInError(page),
               'Confirm that this email address is yours first: choose "Set or reset my password" ' +
               'on the portal\'s sign-in page, open the link we email you and set your password, ' +
               'then sign in again.');
  noScriptErrors(page);
  await page.context().close();
});

test('a claim whose answer holds no access row is told as no active access', async (t) => {
  const school = makeSchool();
  const parent = await school.account({ password: 'parent-password-1' });
  const page = await openSignIn(shared.browser, `?school=${school.code}`);
  const noAccess = `No active portal access was found for ${parent.email} at school ${school.code}. ` +
                   'Make sure you are using the same email address registered by the school.';
  for (const answer of [[1, 2], ['granted'], [null, {}], [[{}]], [], null, 7, 'granted', true])
    await t.test(JSON.stringify(answer), async () => {
      await page.route('**/rest/v1/rpc/claim_portal_access', (route) => route.fulfill({
        status: 200, contentType: 'application/json', body: JSON.stringify(answer) }));
      await signIn(page, parent);
      assert.equal(await signInError(page), noAccess);
      await page.unroute('**/rest/v1/rpc/claim_portal_access');
    });
  noScriptErrors(page);
});

test('an active account without a linked learner sees why, and may try again or sign out', async () => {
  const school = makeSchool();
  const parent = await school.account({ password: 'parent-password-1', linked: [] });
  const page = await openSignIn(shared.browser, `?school=${school.code}`);
  await signIn(page, parent);
  await sees(page, 'Your account is active, but no learner has been linked yet. Contact the school ' +
                   'administrator.');
  await school.keep(parent.access, { linked: [1] });
  await button(page, 'Try again').click();
  await sees(page, 'Kofi Mensah');
  await school.keep(parent.access, { linked: [] });
  // A later failure keeps what was shown, with the sentence above it.
  await page.getByRole('button', { name: 'Refresh' }).click();
  await sees(page, 'Your account is active, but no learner has been linked yet. Contact the school ' +
                   'administrator.');
  await sees(page, 'Kofi Mensah');
  await button(page, 'Sign out').click();
  await page.getByLabel('Registered email address').waitFor();
  assert.equal(page.url(), `${backendUrl}/#/portal-login?school=${school.code}`);
  noScriptErrors(page);
});
