// What the server and the link give the station is shown as text, never read as markup; photos
// show only as pictures; and the page runs nothing and reaches nothing but its own files and the
// backend, whether or not the host sends the content security policy with it.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { test } from 'node:test';
import { backendFetch, backendUrl } from './support/backend.mjs';
import { learnerNames, openElection } from './support/election.mjs';
import { enterCode, noScriptErrors, openPage, openStation, sees, useBrowser } from './support/browser.mjs';

const shared = useBrowser();

const picture = 'iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAD0lEQVR4nGNgKHyMQMRxABqiFUHxqE2RAAAAAElFTkSuQmCC';
const svg = Buffer.from('<svg xmlns="http://www.w3.org/2000/svg" onload="window.injected=3"/>')
  .toString('base64');
const brokenPicture = Buffer.from('\x89PNG\r\n\x1a\nno picture follows', 'latin1').toString('base64');

test('names, titles and photos from the server are shown as text and pictures only', async () => {
  const names = ['<img src=x onerror="window.injected=1">Ama', '<b>Kofi</b> & "Yaw"',
    '<script>window.injected=2</script>Efua', ...learnerNames.slice(3)];
  const election = await openElection({
    schoolName: '<i>Hill</i> View & Sons', title: '<style>body{display:none}</style>Prefects',
    names, photos: { 0: picture, 1: svg, 2: brokenPicture },
  });
  election.sql(`update velmora_private.election_candidates set photo_base64 = 'not Base64 at all!'
                where election_id = :'p1'::uuid and full_name = :'p2'`, names[3]);
  const page = await openStation(shared.browser, election.link);
  await enterCode(page, election.codes[0]);
  await sees(page, '<i>Hill</i> View & Sons');
  await sees(page, '<style>body{display:none}</style>Prefects');
  assert.deepEqual(await page.locator('.candidate-name').allTextContents(),
                   [names[0], names[6], ...names.slice(1, 6)]);

  // One picture: the real one; every other candidate has the person outline.
  await page.waitForFunction(() => {
    const pictures = document.querySelectorAll('#ballot img');
    return pictures.length === 1 && pictures[0].complete;
  });
  const drawn = await page.evaluate(() => ({
    // Text holders hold words and nothing else.
    markup: [...document.querySelectorAll('#ballot h2 *, #ballot p *, #ballot legend *, .candidate-name *')]
      .filter((element) => !element.matches('span.word') || element.childElementCount > 0).length,
    foreign: document.querySelectorAll('#station b, #station i, #station script, #station style').length,
    picture: document.querySelector('#ballot img').naturalWidth,
    outlines: document.querySelectorAll('#ballot svg.person-outline').length,
    injected: window.injected,
  }));
  assert.deepEqual(drawn, { markup: 0, foreign: 0, picture: 4, outlines: 6, injected: undefined });
  noScriptErrors(page);
});

test('the page runs and reaches only its own files and the backend', async (t) => {
  // The one script written in the page itself runs by the hash of its text, under the backend's
  // header and the page's own policy alike; no other inline code does.
  const served = await backendFetch(`${backendUrl}/`);
  const text = await served.text();
  const [, ownScript] = /<script>([\s\S]*?)<\/script>/.exec(text);
  const ownScriptName = `'sha256-${createHash('sha256').update(ownScript).digest('base64')}'`;
  const pagePolicy = /http-equiv="Content-Security-Policy" content="([^"]*)"/.exec(text)[1];
  assert.ok(pagePolicy.includes(`script-src 'self' ${ownScriptName};`), pagePolicy);
  assert.equal(served.headers.get('content-security-policy'),
               `default-src 'none'; script-src 'self' ${ownScriptName}; style-src 'self'; ` +
               `img-src 'self' data: blob: ${backendUrl}; connect-src 'self' ${backendUrl}; ` +
               `base-uri 'none'; form-action 'none'; frame-ancestors 'none'`);
  assert.equal(served.headers.get('x-content-type-options'), 'nosniff');
  assert.equal(served.headers.get('referrer-policy'), 'no-referrer');

  // A host that serves the files as they are, without the header, still has the page's own policy.
  for (const withHeader of [true, false]) await t.test(withHeader ? 'served by the backend' :
                                                       'served without the header', async () => {
    const page = await openPage(shared.browser);
    if (!withHeader) {
      await page.route(`${backendUrl}/`, async (route) => {
        const response = await route.fetch();
        const headers = response.headers();
        delete headers['content-security-policy'];
        await route.fulfill({ response, headers });
      });
    }
    // The station shows before the page has read its settings, under the page's own wide policy,
    // which it narrows to the backend once they come. The settings are held back until the station
    // shows, as a slow network may hold them, and the tries wait until the page has narrowed it.
    let releaseSettings;
    const settingsHeld = new Promise((resolve) => { releaseSettings = resolve; });
    await page.route(`${backendUrl}/config.json`, async (route) => {
      await settingsHeld;
      await route.continue();
    });
    await page.goto(`${backendUrl}/#/student-vote`);
    await page.getByRole('button', { name: 'Open my ballot' }).waitFor();
    releaseSettings();
    await page.waitForFunction((backend) => [
      ...document.querySelectorAll('meta[http-equiv="Content-Security-Policy"]'),
    ].some((policy) => policy.content.includes(backend)), new URL(backendUrl).origin);
    // Another host by every way a page connects, each refused: plain and secure HTTP, and both
    // kinds of socket.
    const elsewhere = ['http://127.0.0.2:9/', 'https://127.0.0.2:9/', 'ws://127.0.0.2:9/',
                       'wss://127.0.0.2:9/'];
    await page.evaluate(async (addresses) => {
      const tried = { refused: [], blocked: [] };
      window.tried = tried;
      document.addEventListener('securitypolicyviolation', (event) => {
        tried.refused.push(event.effectiveDirective);
        tried.blocked.push(event.blockedURI);
      });
      const inline = document.createElement('script');
      inline.textContent = 'window.inlineRan = true';
      document.body.append(inline);
      const tryToReach = (address) => (address.startsWith('ws')
        ? new Promise((resolve) => {
          const socket = new WebSocket(address);
          socket.onopen = resolve;
          socket.onerror = resolve;
        })
        : fetch(address).catch(() => {}));
      for (const address of addresses) await tryToReach(address);
      tried.own = await fetch('config.json').then((response) => response.status, () => 'failed');
      // A picture from elsewhere last: its refusal is reported after every earlier one.
      new Image().src = 'http://127.0.0.2:9/last.png';
    }, elsewhere);
    await page.waitForFunction(() => window.tried.refused.includes('img-src'));
    const tried = await page.evaluate(() => ({ ...window.tried, inlineRan: window.inlineRan }));
    const refusedElsewhere = elsewhere.filter((address) => tried.blocked.some(
      (blocked) => blocked.startsWith(address.slice(0, -1))));
    assert.deepEqual({ refused: [...new Set(tried.refused)].sort(), elsewhere: refusedElsewhere,
                       inlineRan: tried.inlineRan, own: tried.own },
                     { refused: ['connect-src', 'img-src', 'script-src-elem'], elsewhere,
                       inlineRan: undefined, own: 200 });
    await page.context().close();
  });
});
