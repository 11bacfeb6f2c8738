// A file the network lost while the page loaded: the page says it is a connection problem, and
// what it did not get is asked for afresh at the next press, so that the portal and the voting
// station work as soon as the network is back. Each case opens a browser context of its own.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { backendUrl, siteFile } from './support/backend.mjs';
import { enterCode, button, noScriptErrors, openPage, sees, shownError, useBrowser } from './support/browser.mjs';
import { openElection } from './support/election.mjs';
import { signIn, signInError } from './support/portal-pages.mjs';
import { makeSchool, portalAddress } from './support/portal.mjs';

const shared = useBrowser();
const lost = 'Connection problem — Please check your internet connection and try again.';

// Cuts the page off from the file at the address (whatever its query) until the answer's `restore`
// is called; `asked` counts the requests for it meanwhile and after.
async function cutOff(page, address) {
  const path = new URL(address).pathname;
  const counted = { asked: 0, cut: true };
  await page.route((url) => url.pathname === path, async (route) => {
    counted.asked += 1;
    if (counted.cut) await route.abort('internetdisconnected');
    else await route.continue();
  });
  counted.restore = () => {
    counted.cut = false;
  };
  return counted;
}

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

test('the voting station recovers from a lost file at the next press', async (t) => {
  await t.test('station.js: "Try again" brings the station', async () => {
    const election = await openElection();
    const page = await openPage(shared.browser);
    const cut = await cutOff(page, await siteFile('station.js'));
    await page.goto(election.link);
    await sees(page, lost);
    cut.restore();
    await button(page, 'Try again').click();
    await enterCode(page, election.codes[0]);
    await sees(page, 'Choose one candidate for every position. Your choices are private.');
    noScriptErrors(page);
    await page.context().close();
  });

  await t.test('config.json: the next "Open my ballot" asks for it again', async () => {
    const election = await openElection();
    const page = await openPage(shared.browser);
    const settings = await cutOff(page, `${backendUrl}/config.json`);
    await page.goto(election.link);
    await enterCode(page, election.codes[0]);
    assert.equal(await shownError(page), 'Voting unavailable. Check your code or ask the election officer.');
    settings.restore();
    await button(page, 'Open my ballot').click();
    await sees(page, 'Choose one candidate for every position. Your choices are private.');
    noScriptErrors(page);
    await page.context().close();
  });
});
