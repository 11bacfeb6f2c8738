// The portal's sign-in page in the browser: what it checks before anything is sent, the values it
// sends and the one claim each sign-in makes, an account already signed in, and files that do not
// arrive. The accounts it refuses are in portal_sign_in_refused, what a claim answers in
// portal_sign_in_claim, where the page leads on in portal_sign_in_ways.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { backendUrl, siteFile } from './support/backend.mjs';
import { button, noScriptErrors, recordAuth, recordCalls, sees, useBrowser } from './support/browser.mjs';
import { openSignIn, signIn, signInError } from './support/portal-pages.mjs';
import { makeSchool } from './support/portal.mjs';

const shared = useBrowser();

test('nothing is sent until the code, the address and the password are there', async () => {
  const page = await openSignIn(shared.browser, '?school=ab12&error=Portal%20access%20is%20pending.');
  assert.equal(await page.getByLabel('School code').inputValue(), 'AB12');
  assert.equal(await signInError(page), 'Portal access is pending.');
  const sent = recordAuth(page, 'token');
  const cases = [
    { code: '   ', email: 'parent@example.com', password: 'x', says: 'Enter your school code.' },
    { code: 'AB12', email: 'parent.example.com', password: 'x',
      says: 'Enter the email address registered by the school.' },
    { code: 'AB12', email: ' ', password: 'x', says: 'Enter the email address registered by the school.' },
    { code: 'AB12', email: 'parent@example.com', password: '', says: 'Enter your password.' },
  ];
  for (const { code, email, password, says } of cases) {
    await signIn(page, { email, password }, code);
    await sees(page, says);
  }
  for (const [code, email] of [['', 'parent@example.com'], ['AB12', 'parent']]) {
    await page.getByLabel('School code').fill(code);
    await page.getByLabel('Registered email address').fill(email);
    await button(page, 'Set or reset my password').click();
    await sees(page, 'Enter your school code and registered email.');
  }
  assert.deepEqual(sent, []);
  noScriptErrors(page);
});

test('a sign-in sends the address trimmed and lower case, the password as typed, and claims once', async () => {
  const school = makeSchool();
  const parent = await school.account({ password: 'trailing blank ' });
  const page = await openSignIn(shared.browser, `?school=${school.code.toLowerCase()}`);
  const sent = recordAuth(page, 'token');
  const claims = recordCalls(page, 'claim_portal_access');
  await signIn(page, { email: `  ${parent.email.toUpperCase()} `, password: 'trailing blank ' });
  await sees(page, 'School announcements');
  assert.deepEqual(sent.map(({ body }) => body), [{ email: parent.email, password: 'trailing blank ' }]);
  assert.deepEqual(claims, [{ p_school_code: school.code }]);

  // Opened again while signed in, the sign-in page claims at once and opens the portal.
  await page.goto(`${backendUrl}/#/portal-login?school=${school.code}`);
  await sees(page, 'School announcements');
  assert.equal(page.url(), `${backendUrl}/#/portal?school=${school.code}`);
  noScriptErrors(page);
});

test('files that do not arrive are told as a connection problem, and tried again', async () => {
  const school = makeSchool();
  const parent = await school.account({ password: 'parent-password-1' });
  const page = await openSignIn(shared.browser);
  // Each file, at whatever address the page asks for it again.
  const lost = {};
  for (const file of ['portal-services.js', 'portal-dashboard.js']) {
    const path = new URL(await siteFile(file)).pathname;
    lost[file] = (url) => url.pathname === path;
    await page.route(lost[file], (route) => route.abort());
  }
  await page.reload();
  await signIn(page, parent, school.code);
  assert.equal(await signInError(page),
               'Connection problem — Please check your internet connection and try again.');
  await page.unroute(lost['portal-services.js']);
  await button(page, 'Sign in').click();
  await sees(page, 'Connection problem — Please check your internet connection and try again.');
  await page.unroute(lost['portal-dashboard.js']);
  await button(page, 'Try again').click();
  await sees(page, 'School announcements');
  noScriptErrors(page);
});
