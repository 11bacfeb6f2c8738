// A file the network lost while the portal loaded: the page says it is a connection problem, and
// what it did not get is asked for afresh at the next press, so that the portal works as soon as
// the network is back (the voting station: site_lost_files_station). Each case opens a browser
// context of its own.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { backendUrl, siteFile } from './support/backend.mjs';
import { button, noScriptErrors, openPage, sees, useBrowser } from './support/browser.mjs';
import { cutOff, lost } from './support/lost-files.mjs';
import { signIn, signInError } from './support/portal-pages.mjs';
import { makeSchool, portalAddress } from './support/portal.mjs';

const shared = useBrowser();

test('config.json lost as the portal opens: each press asks for it again, and works once it comes', async (t) => {
  const school = makeSchool();
  const cases = [
    { name: 'a first visit, "Sign in"', revisit: false, press: 'Sign in', then: 'School announcements' },
    { name: 'a revisit, "Set or reset my password"', revisit: true, press: 'Set or reset my password',
      then: 'Check your email' },
  ];
  for (const { name, revisit, press, then } of cases) await t.test(name, async () => {
    const parent = await school.account({ password: 'parent-password-1' });
    let page = await openPage(shared.browser);
    const address = portalAddress('portal-login', `?school=${school.code}`);
    if (revisit) {
      // The site's files are in the browser already: the revisit asks only for the page and config.json.
      await page.goto(address);
      await page.getByLabel('Registered email address').waitFor();
      page = await page.context().newPage();
      page.scriptErrors = [];
      page.on('pageerror', (error) => page.scriptErrors.push(error.message));
    }
    const settings = await cutOff(page, `${backendUrl}/config.json`);
    const auth = [];
    page.on('request', (request) => {
      if (request.url().startsWith(`${backendUrl}/auth/`)) auth.push(request.url());
    });
    await page.goto(address);
    await page.getByLabel('Registered email address').fill(parent.email);
    await page.getByLabel('Password', { exact: true }).fill(parent.password);
    const before = settings.asked;
    await button(page, press).click();
    assert.equal(await signInError(page), lost);
    assert.ok(settings.asked > before, 'the press asked for config.json again');
    assert.deepEqual(auth, []);

    settings.restore();
    await button(page, press).click();
    await sees(page, then);
    noScriptErrors(page);
    await page.context().close();
  });
});

test('a portal file lost on a first visit: "Try again" brings the sign-in page once the network is back', async (t) => {
  const school = makeSchool();
  for (const file of ['portal-login.js', 'portal.js', 'portal.css']) await t.test(file, async () => {
    const parent = await school.account({ password: 'parent-password-1' });
    const page = await openPage(shared.browser);
    const cut = await cutOff(page, await siteFile(file));
    await page.goto(portalAddress('portal-login', `?school=${school.code}`));
    await sees(page, lost);
    // Still without the network, "Try again" asks again, says so again and stays.
    await page.context().setOffline(true);
    await button(page, 'Try again').click();
    await page.waitForFunction(() => !document.getElementById('try-again').disabled);
    await sees(page, lost);

    await page.context().setOffline(false);
    const before = cut.asked;
    cut.restore();
    await button(page, 'Try again').click();
    await signIn(page, parent);
    await sees(page, 'School announcements');
    assert.ok(cut.asked > before, `"Try again" asked for ${file} again`);
    assert.equal(await page.getByText(lost).isVisible(), false);
    noScriptErrors(page);
    await page.context().close();
  });
});

// A browser that keeps the failure of a module's import for the page's life, though the network
// is back, answers the import again with it: "Try again" then opens the page afresh.
test('"Try again" opens the page afresh where the browser still holds the failure', async () => {
  const page = await openPage(shared.browser);
  const login = await siteFile('portal-login.js');
  let documents = 0;
  page.on('request', (request) => {
    if (request.isNavigationRequest()) documents += 1;
  });
  // The first page's imports of the module fail whatever the network does; its fetches pass.
  await page.route(login, (route) => (documents < 2 && route.request().resourceType() === 'script'
    ? route.abort('internetdisconnected') : route.continue()));
  await page.goto(portalAddress('portal-login'));
  await sees(page, lost);
  await button(page, 'Try again').click();
  await page.getByLabel('Registered email address').waitFor();
  assert.equal(documents, 2);
  noScriptErrors(page);
  await page.context().close();
});
