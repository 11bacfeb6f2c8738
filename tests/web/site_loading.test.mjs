// How the website's files reach a phone: the page announces what the portal's sign-in page is
// drawn with, so that it loads beside the page's first script, on the portal's addresses only; the files are in a folder named
// after their content, which the browser keeps for good, so that a revisit downloads only the page
// and config.json; and every file carries a tag of its content, by which an unchanged one is
// answered without a body.
import assert from 'node:assert/strict';
import { request as httpRequest } from 'node:http';
import { test } from 'node:test';
import { backendFetch, backendUrl, siteFile } from './support/backend.mjs';
import { noScriptErrors, openPage, useBrowser } from './support/browser.mjs';

const shared = useBrowser();
const signInAddress = `${backendUrl}/#/portal-login?school=HILL`;

// The answer to a GET as it comes over the wire: status, headers and body, nothing unpacked.
function fetchRaw(address, headers = {}) {
  return new Promise((resolve, reject) => {
    httpRequest(address, { headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers,
                                         body: Buffer.concat(chunks) }));
    }).on('error', reject).end();
  });
}

// The modules a module imports by name, and theirs, as the site serves them.
async function importedModules(name, found = new Set()) {
  if (found.has(name)) return found;
  found.add(name);
  const text = await (await backendFetch(await siteFile(name))).text();
  for (const [, imported] of text.matchAll(/\bfrom '\.\/([^']+)'/g)) await importedModules(imported, found);
  return found;
}

test('the page announces what the sign-in page is drawn with, which loads beside site.js', async () => {
  const wanted = ['portal.css', ...await importedModules('portal.js')];
  assert.ok(wanted.includes('portal-login.js') && wanted.includes('portal-ui.js'));
  const page = await openPage(shared.browser);
  // site.js and the page's style sheet are held back until everything else the sign-in page needs
  // has been asked for: only the page itself can have asked for it, and nothing it does waits for
  // either.
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  for (const name of ['site.js', 'site.css']) {
    await page.route(await siteFile(name), async (route) => {
      await held;
      await route.continue();
    });
  }
  const asked = Promise.all(wanted.map(async (name) => page.waitForRequest(await siteFile(name))));
  const opened = page.goto(signInAddress);
  await asked;
  release();
  await opened;
  await page.getByLabel('Registered email address').waitFor();
  noScriptErrors(page);
});

test('the voting station\'s address asks for none of the portal\'s files', async () => {
  const page = await openPage(shared.browser);
  const folder = await siteFile('');
  const asked = [];
  page.on('request', (request) => {
    if (request.url().startsWith(folder)) asked.push(request.url().slice(folder.length));
  });
  await page.goto(`${backendUrl}/#/student-vote?election=e&station=s`);
  await page.getByRole('button', { name: 'Open my ballot' }).waitFor();
  await page.waitForLoadState('load');
  assert.ok(asked.includes('station.js'), `the station's own files are asked for: ${asked}`);
  assert.deepEqual(asked.filter((name) => name.startsWith('portal')), []);
  noScriptErrors(page);
});

// The answers a tab's requests got over the network, as "status path" (a file the browser took
// from its own cache never reaches the network), and a promise of the first for a path.
async function networkAnswers(page) {
  const session = await page.context().newCDPSession(page);
  await session.send('Network.enable');
  const answers = [];
  const waiting = [];
  // The two events of a request may come in either order.
  const requests = new Map();
  const heard = (id, part) => {
    const request = Object.assign(requests.get(id) ?? {}, part);
    requests.set(id, request);
    if (request.address === undefined || request.status === undefined || !request.address.startsWith(backendUrl))
      return;
    const path = request.address.slice(backendUrl.length);
    answers.push(`${request.status} ${path}`);
    for (const wait of waiting.filter((item) => item.path === path)) wait.resolve();
  };
  session.on('Network.requestWillBeSent', (event) => heard(event.requestId, { address: event.request.url }));
  session.on('Network.responseReceivedExtraInfo', (event) => heard(event.requestId, { status: event.statusCode }));
  answers.arrived = (path) => new Promise((resolve) => {
    if (answers.some((answer) => answer.endsWith(` ${path}`))) resolve();
    else waiting.push({ path, resolve });
  });
  return answers;
}

test('a revisit takes every file from the browser; the page and config.json come fresh', async () => {
  const first = await openPage(shared.browser);
  const firstAnswers = await networkAnswers(first);
  await first.goto(signInAddress);
  await first.getByLabel('Registered email address').waitFor();
  const folder = (await siteFile('')).slice(backendUrl.length);
  await firstAnswers.arrived('/config.json');
  assert.ok(firstAnswers.includes(`200 ${folder}portal-login.js`), `the first visit downloads: ${firstAnswers}`);

  // The same browser opens the address again in a new tab.
  const again = await first.context().newPage();
  again.scriptErrors = [];
  again.on('pageerror', (error) => again.scriptErrors.push(error.message));
  const answers = await networkAnswers(again);
  await again.goto(signInAddress);
  await again.getByLabel('Registered email address').waitFor();
  await answers.arrived('/config.json');
  assert.deepEqual([...answers].sort(), ['200 /', '200 /config.json']);
  noScriptErrors(again);
});

test('every file carries a tag of its content; an unchanged file is answered without a body', async (t) => {
  const files = ['site.js', 'portal.css', 'report-card/card-painter.js', 'fonts/NotoSans-Bold.ttf', 'fonts/LICENCE'];
  for (const name of files) await t.test(name, async () => {
    const address = await siteFile(name);
    const plain = await fetchRaw(address, { 'Accept-Encoding': 'identity' });
    const packed = await fetchRaw(address, { 'Accept-Encoding': 'gzip, deflate' });
    for (const answer of [plain, packed]) {
      assert.equal(answer.status, 200);
      assert.match(answer.headers.etag, /^"[0-9a-f]{32}(-gzip)?"$/);
      assert.equal(answer.headers['cache-control'], 'public, max-age=31536000, immutable');
      assert.equal(answer.headers.vary, 'Accept-Encoding');
      assert.equal(answer.headers['x-content-type-options'], 'nosniff');
    }
    assert.equal(packed.headers['content-encoding'], 'gzip');
    assert.equal(plain.headers['content-encoding'], undefined);
    assert.notEqual(plain.headers.etag, packed.headers.etag, 'each packing has a tag of its own');

    const cases = [
      { asks: packed.headers.etag, encoding: 'gzip', same: true },
      { asks: `"elsewhere", W/${packed.headers.etag}`, encoding: 'gzip', same: true },
      { asks: plain.headers.etag, encoding: 'identity', same: true },
      { asks: '*', encoding: 'identity', same: true },
      { asks: plain.headers.etag, encoding: 'gzip', same: false },
      { asks: '"0123456789abcdef0123456789abcdef"', encoding: 'identity', same: false },
    ];
    for (const { asks, encoding, same } of cases) {
      const answer = await fetchRaw(address, { 'Accept-Encoding': encoding, 'If-None-Match': asks });
      const expected = encoding === 'gzip' ? packed : plain;
      assert.equal(answer.status, same ? 304 : 200, `If-None-Match: ${asks} (${encoding})`);
      assert.equal(answer.headers.etag, expected.headers.etag);
      assert.equal(answer.headers['cache-control'], expected.headers['cache-control']);
      if (same) {
        assert.equal(answer.body.length, 0);
        assert.equal(answer.headers['content-length'], undefined);
      } else {
        assert.deepEqual(answer.body, expected.body);
      }
    }
  });

  await t.test('the page and config.json are never kept', async () => {
    for (const address of [`${backendUrl}/`, `${backendUrl}/config.json`]) {
      const answer = await fetchRaw(address, { 'Accept-Encoding': 'gzip' });
      assert.equal(answer.status, 200);
      assert.equal(answer.headers['cache-control'], 'no-store');
      assert.equal(answer.headers.etag, undefined);
    }
  });
});
