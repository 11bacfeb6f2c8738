// The learner's photo on the portal, stored as a phone's picker keeps it (1200 × 1600): storage is
// asked for it at the size each part draws it (the dashboard's 76 px header at the screen's pixel
// ratio, the report card's frame at the card's resolution), each picture is fetched once for the
// page, the card still draws it, and a backend that serves no renditions still shows it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { test } from 'node:test';
import { backendUrl, siteFile } from './support/backend.mjs';
import { button, noScriptErrors, openPage, phone, sees, useBrowser } from './support/browser.mjs';
import { openSignIn, signIn } from './support/portal-pages.mjs';
import { makeSchool } from './support/portal.mjs';
import { portraitJpeg } from './support/portrait.mjs';

const shared = useBrowser();
const patienceMs = 60000;

// Waits, up to a time limit, until the check holds.
async function eventually(check, what) {
  const until = Date.now() + patienceMs;
  while (!check()) {
    if (Date.now() > until) assert.fail(`still waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Every request of the page to storage, once answered: its method and road (the address without
// the object's path and query), the transform its query asked for, the answer's status, type and
// size.
function recordStorage(page) {
  const requests = [];
  page.on('requestfinished', async (request) => {
    const url = new URL(request.url());
    if (!url.href.startsWith(`${backendUrl}/storage/v1/`)) return;
    const response = await request.response();
    const road = url.pathname.replace(/\/student-photos\/.*$/, '');
    const query = Object.fromEntries([...url.searchParams].map(([key, value]) =>
      [key, /^\d+$/.test(value) ? Number(value) : value]));
    requests.push({
      method: request.method(), road, transform: url.search === '' ? null : query,
      status: response.status(), type: response.headers()['content-type']?.split(';')[0],
      bytes: (await request.sizes()).responseBodySize,
    });
  });
  return requests;
}

async function storedPortrait(school) {
  const maker = await openPage(shared.browser);
  const bytes = await portraitJpeg(maker);
  await maker.context().close();
  await school.photo(0, bytes, 'image/jpeg');
  return bytes;
}

async function dashboard(school, parent, screen = phone) {
  const page = await openSignIn(shared.browser, `?school=${school.code}`, screen);
  const storage = recordStorage(page);
  await signIn(page, parent);
  await sees(page, 'School announcements');
  return { page, storage };
}

// The pictures a card's PDF holds: [width, height] of each.
async function cardPictures(download) {
  return execFileSync('pdfimages', ['-list', await download.path()], { encoding: 'utf8' })
    .split('\n').slice(2).filter((line) => line.trim() !== '')
    .map((line) => line.trim().split(/\s+/).slice(3, 5).map(Number));
}

async function downloadCard(page) {
  const download = page.waitForEvent('download');
  await button(page, 'Download / share report card').click();
  const offered = await download;
  await button(page, 'Download / share report card').waitFor();
  return offered;
}

test('the header and the card ask storage for the photo at the size each draws it, once each', async () => {
  const school = makeSchool();
  const stored = await storedPortrait(school);
  const parent = await school.account({ password: 'parent-password-1' });
  const { page, storage } = await dashboard(school, parent);

  // The header: a 76 px square on a screen of two pixels to the point.
  const header = { width: 152, height: 152, resize: 'cover' };
  await page.locator('.learner-picture').waitFor();
  assert.deepEqual(await page.locator('.learner-picture').evaluate((picture) =>
    [picture.naturalWidth, picture.naturalHeight]), [152, 152]);
  // One request: the rendition read as the signed-in account, with no signed address asked first.
  await eventually(() => storage.length === 1, 'the header photo\'s request');
  assert.deepEqual(storage.map(({ method, road, transform, status }) => ({ method, road, transform, status })), [
    { method: 'GET', road: '/storage/v1/render/image/authenticated', transform: header, status: 200 },
  ]);
  assert.equal(storage[0].type, 'image/webp');
  assert.ok(storage[0].bytes <= 10 * 1024, `the header photo is ${storage[0].bytes} bytes`);

  // Another term, another learner and back: the picture the page holds is drawn again.
  await page.getByLabel('Term').selectOption({ label: '2026/2027 · Term 1' });
  await page.getByLabel('Learner').selectOption({ label: 'Kofi Mensah' });
  await page.getByLabel('Learner').selectOption({ label: 'Ama Mensah' });
  await page.locator('.learner-picture').waitFor();
  await page.getByLabel('Term').selectOption({ label: '2026/2027 · Term 2' });
  await button(page, 'Download / share report card').waitFor();
  assert.equal(storage.length, 1);

  // The card: its photo frame at the card's resolution, drawn in the card from that picture.
  const card = { width: 312, height: 368, resize: 'cover' };
  const first = await downloadCard(page);
  assert.deepEqual(await cardPictures(first), [[312, 368]]);
  await eventually(() => storage.length === 2, 'the card photo\'s request');
  assert.deepEqual(storage.slice(1).map(({ method, road, transform, status, type }) =>
    ({ method, road, transform, status, type })), [
    { method: 'GET', road: '/storage/v1/render/image/authenticated', transform: card, status: 200, type: 'image/webp' },
  ]);
  assert.ok(storage[1].bytes < stored.length / 4, `the card photo is ${storage[1].bytes} bytes`);

  // A second card is made from the picture the page holds.
  assert.deepEqual(await cardPictures(await downloadCard(page)), [[312, 368]]);
  assert.equal(storage.length, 2);
  noScriptErrors(page);
});

test('the card\'s rendition is its photo frame at the resolution the card keeps pictures', async () => {
  const page = await openPage(shared.browser);
  await page.goto(`${backendUrl}/`);
  const [asked, frame] = await page.evaluate(async ([dashboardModule, painterModule]) => {
    const { cardPhotoTransform } = await import(dashboardModule);
    const { photoFrameSize } = await import(painterModule);
    return [cardPhotoTransform, photoFrameSize];
  }, [await siteFile('portal-dashboard.js'), await siteFile('report-card/card-painter.js')]);
  // pictureForPdf keeps 4 pixels to each point of the printed size.
  assert.deepEqual(asked, { width: frame.width * 4, height: frame.height * 4, resize: 'cover' });
});

test('a backend that serves no renditions of pictures still shows the stored photo', async () => {
  const school = makeSchool();
  await storedPortrait(school);
  const parent = await school.account({ password: 'parent-password-1' });
  const page = await openSignIn(shared.browser, `?school=${school.code}`);
  const storage = recordStorage(page);
  await page.route(`${backendUrl}/storage/v1/render/**`, (route) => route.fulfill({
    status: 400, contentType: 'application/json',
    body: JSON.stringify({ statusCode: '400', error: 'InvalidRequest', message: 'Image transformations are not enabled' }),
  }));
  await signIn(page, parent);
  await sees(page, 'School announcements');
  await page.locator('.learner-picture').waitFor();
  assert.deepEqual(await page.locator('.learner-picture').evaluate((picture) =>
    [picture.naturalWidth, picture.naturalHeight]), [1200, 1600]);
  assert.deepEqual(await cardPictures(await downloadCard(page)), [[312, 368]]);
  assert.ok(storage.some(({ method, road }) => method === 'GET' && road === '/storage/v1/object/authenticated'));
  noScriptErrors(page);
});

test('a photo that cannot be fetched: the card comes with an empty frame, says so, and the next press tries again', async () => {
  const school = makeSchool();
  await storedPortrait(school);
  const parent = await school.account({ password: 'parent-password-1' });
  const { page } = await dashboard(school, parent);
  await page.locator('.learner-picture').waitFor();
  const missing = 'The learner\'s photo could not be fetched, so the card was made without it. Press ' +
                  '“Download / share report card” again to try the photo again.';
  // The passing note's words stay in the page after it has gone.
  const note = () => page.evaluate(() => document.getElementById('snack')?.textContent ?? '');
  await page.route(`${backendUrl}/storage/**`, (route) => route.abort('internetdisconnected'));
  assert.deepEqual(await cardPictures(await downloadCard(page)), []);
  assert.equal(await note(), missing);

  // The note has gone; the next press brings the photo and says nothing of it.
  await page.evaluate(() => document.getElementById('snack').replaceChildren());
  await page.unroute(`${backendUrl}/storage/**`);
  assert.deepEqual(await cardPictures(await downloadCard(page)), [[312, 368]]);
  assert.equal(await note(), '');
  noScriptErrors(page);
});
