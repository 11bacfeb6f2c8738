// Where the portal's sign-in page leads on, in the browser: the set-up e-mail returns to this site
// with the code as typed and a used link says so; school staff are handed on to the application,
// with the way back; and the phone's Back moves between the portal's own pages.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { backendUrl, sql } from './support/backend.mjs';
import { button, laptop, noScriptErrors, recordAuth, sees, useBrowser } from './support/browser.mjs';
import { openSignIn } from './support/portal-pages.mjs';
import { makeSchool } from './support/portal.mjs';

const shared = useBrowser();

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
