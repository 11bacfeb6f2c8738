// The website's page at the backend's own address: the portal sign-in link and the voting phone's
// link open their pages in the browser, and any other visitor reads the site's few words.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { backendUrl } from './support/backend.mjs';
import { enterCode, noScriptErrors, openPage, sees, shownError, useBrowser } from './support/browser.mjs';

const shared = useBrowser();

// A page that records every address a script sends it on to, the application's included (the
// browser itself has no application to give those to).
async function watchedPage() {
  const page = await openPage(shared.browser);
  const session = await page.context().newCDPSession(page);
  await session.send('Page.enable');
  page.sentTo = [];
  page.sentOn = new Promise((resolve) => {
    session.on('Page.frameRequestedNavigation', (event) => {
      page.sentTo.push(event.url);
      resolve();
    });
  });
  return page;
}

test('the portal sign-in link opens the portal in the browser', async () => {
  const page = await watchedPage();
  await page.goto(`${backendUrl}/#/portal-login?school=HILL%20VIEW`);
  await page.getByLabel('Registered email address').waitFor();
  assert.equal(await page.getByLabel('School code').inputValue(), 'HILL VIEW');
  assert.deepEqual(page.sentTo, []);
  assert.ok(await page.locator('#handover').isHidden());
  assert.ok(await page.locator('#station').isHidden());
  noScriptErrors(page);
});

test('the voting phone\'s link stays in the browser with its ballot', async () => {
  const page = await watchedPage();
  await page.goto(`${backendUrl}/#/student-vote?election=none&station=none`);
  await enterCode(page, 'WRONG1');
  // The station has used the site's settings: a hand-over would have been made by now.
  assert.equal(await shownError(page), 'Ask the election officer to prepare this phone again.');
  assert.deepEqual(page.sentTo, []);
  assert.ok(await page.locator('#handover').isHidden());
  noScriptErrors(page);
});

test('any other visitor reads the site\'s words; e-mailed links end on their own page', async (t) => {
  const cases = [
    { address: '/', shows: 'There is nothing to do on this page.' },
    { address: '/#/elections', shows: 'There is nothing to do on this page.' },
    { address: '/#/student-vote#/portal-login', shows: 'There is nothing to do on this page.' },
    { address: '/?link=confirmed', shows: 'Your e-mail address is confirmed' },
    { address: '/?link=expired', shows: 'This link is invalid or has expired' },
  ];
  for (const c of cases) await t.test(c.address, async () => {
    const page = await openPage(shared.browser);
    await page.goto(`${backendUrl}${c.address}`);
    await sees(page, c.shows);
    assert.ok(await page.getByText('Opening Velmora…').isHidden());
    assert.ok(await page.getByText('Student election', { exact: true }).isHidden());
    noScriptErrors(page);
    await page.context().close();
  });
});
