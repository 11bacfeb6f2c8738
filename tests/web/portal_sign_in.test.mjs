// The portal's sign-in page in the browser: what it checks before anything is sent, the values it
// sends and the one claim each sign-in makes, an account already signed in, the set-up e-mail's
// link, the hand-over of school staff to the application with the way back, the phone's Back, and
// files that do not arrive. The accounts it refuses are in portal_sign_in_refused, what a claim
// answers in portal_sign_in_claim.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { backendUrl, siteFile, sql } from './support/backend.mjs';
import { button, laptop, noScriptErrors, recordCalls, sees, useBrowser } from './support/browser.mjs';
import { openSignIn, signIn, signInError } from './support/portal-pages.mjs';
import { makeSchool } from './support/portal.mjs';

const shared = useBrowser();

// The requests of an auth path (its request bodies), as sent.
function recordAuth(page, path) {
  const sent = [];
  page.on('request', (request) => {
    const url = new URL(request.url());
    if (url.pathname === `/auth/v1/${path}`) sent.push({ query: url.search, body: request.postDataJSON() });
  });
  return sent;
}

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

test('the set-up e-mail returns to this site with the code as typed; a used link says so and offers another', async () => {
  const school = makeSchool();
  const parent = await school.account();
  await school.invite(parent.access);
  const page = await openSignIn(shared.browser);
  const sent = recordAuth(page, 'recover');
  await page.getByLabel('School code').fill(` ${school.code.toLowerCase()} `);
  await page.getByLabel('Registered email address').fill(parent.email);
  await button(page, 'Set or reset my password').click();
  await sees(page, 'Check your email');
  assert.deepEqual(sent.map(({ query, body }) => [new URLSearchParams(query).get('redirect_to'), body]), [
    [`${backendUrl}/?recover=1&school=${school.code.toLowerCase()}&portal_setup=1`, { email: parent.email }]]);
  await button(page, 'Back to sign in').click();
  await page.getByLabel('Registered email address').waitFor();
  assert.equal(await page.locator('.account-form .error').isHidden(), true);

  // The link used once more, in another browser: the website's password page says the link has
  // been used or has expired, offers no password fields, and offers "Set or reset my password"
  // again, which leads to the sign-in page ready to ask for it; "Back to sign in" leads there too.
  const link = sql(`select action_link from velmora_private.email_outbox where to_email = :'p1'
                    and kind = 'recovery'`, parent.email);
  await page.goto(link);
  await sees(page, 'Choose a new password');
  await page.getByLabel('New password', { exact: true }).waitFor();
  const used = 'This link has been used or has expired. Ask for a new one:';
  for (const leave of ['Set or reset my password', 'Back to sign in']) {
    const again = await openSignIn(shared.browser);
    await again.goto(link);
    await sees(again, used);
    assert.equal(again.url(),
                 `${backendUrl}/#/reset-password?portal_setup=1&school=${school.code.toLowerCase()}`);
    assert.equal(await again.getByText('Session expired', { exact: false }).count(), 0);
    assert.equal(await again.getByLabel('New password', { exact: true }).isVisible(), false);
    await button(again, leave).click();
    await again.getByLabel('Registered email address').waitFor();
    assert.equal(await again.getByLabel('School code').inputValue(), school.code);
    if (leave === 'Set or reset my password') {
      await again.waitForFunction(() => document.activeElement?.type === 'email');
      await again.getByLabel('Registered email address').fill(parent.email);
      await button(again, 'Set or reset my password').click();
      await sees(again, 'Check your email');
    }
    noScriptErrors(again);
    await again.context().close();
  }
  noScriptErrors(page);
});

test('school staff are handed on to the Velmora application; a phone is offered it and the way back', async (t) => {
  // The addresses the page asks the browser to open, as it asks; and the first, when it comes.
  const handOvers = async (page) => {
    const session = await page.context().newCDPSession(page);
    await session.send('Page.enable');
    const requested = [];
    requested.first = new Promise((resolve) => session.on('Page.frameRequestedNavigation', (event) => {
      requested.push(event.url);
      resolve(event.url);
    }));
    return requested;
  };
  const target = 'io.supabase.velmora://login-callback/';

  await t.test('a computer opens Velmora at once', async () => {
    const page = await openSignIn(shared.browser, '', laptop);
    const requested = await handOvers(page);
    await button(page, 'School staff sign in').click();
    await sees(page, 'Opening Velmora…');
    await page.waitForFunction(() => document.getElementById('open').hasAttribute('href'));
    assert.equal(await page.getByRole('link', { name: 'Open Velmora' }).getAttribute('href'), target);
    assert.equal(await requested.first, target);
    noScriptErrors(page);
    await page.context().close();
  });

  await t.test('a phone is told that staff work on a computer, and offered "Open Velmora" and the way back, big enough to tap', async () => {
    const page = await openSignIn(shared.browser, '?school=ab12');
    const requested = await handOvers(page);
    await button(page, 'School staff sign in').click();
    await sees(page, 'Staff work on a computer');
    await sees(page, 'School staff sign in and work in the Velmora application, on a computer; it does ' +
                     'not run on a phone. Sign in on the computer where Velmora is installed.');
    assert.deepEqual(await page.locator('#handover').evaluate((view) => [...view.querySelectorAll('h1, p')]
      .filter((shown) => shown.checkVisibility()).map((shown) => shown.textContent)
      .filter((words) => /this computer|Opening/.test(words))), []);
    const open = page.getByRole('link', { name: 'Open Velmora' });
    await page.waitForFunction(() => document.getElementById('open').hasAttribute('href'));
    assert.equal(await open.getAttribute('href'), target);
    const back = button(page, 'Back to sign in');
    for (const control of [open, back]) assert.ok((await control.boundingBox()).height >= 44);
    await back.click();
    assert.equal(await page.getByLabel('School code').inputValue(), 'AB12');
    assert.equal(await page.getByText('Staff work on a computer').isVisible(), false);
    assert.deepEqual([...requested], [], 'nothing was opened by itself');
    noScriptErrors(page);
    await page.context().close();
  });
});

test('the phone\'s Back moves between the portal\'s own pages, and the address typed stays', async (t) => {
  const school = makeSchool();
  const parent = await school.account();
  const page = await openSignIn(shared.browser, `?school=${school.code}`);
  const signInAddress = page.url();
  const email = page.getByLabel('Registered email address');
  await email.fill(parent.email);
  const cases = [
    { name: 'from "Check your email"', leave: 'Set or reset my password', shows: 'Check your email' },
    { name: 'from the staff hand-over', leave: 'School staff sign in', shows: 'Staff work on a computer' },
  ];
  for (const { name, leave, shows } of cases) await t.test(name, async () => {
    await button(page, leave).click();
    await sees(page, shows);
    await page.goBack();
    await email.waitFor();
    assert.equal(page.url(), signInAddress);
    assert.equal(await email.inputValue(), parent.email);
    assert.equal(await page.getByText(shows).isVisible(), false);
  });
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
