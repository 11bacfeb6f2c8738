// The measuring part of tools/bench-portal-web. Each run opens the portal's sign-in address in a
// fresh phone-sized Chromium (nothing cached) over the emulated slow network and waits until the
// page is ready for typing; opens it again in a second tab of the same browser, as a parent coming
// back does; then, in the first tab, signs in and waits for the dashboard's figures and the
// learner's photo, and presses "Download / share report card" until the file is offered. Times are
// the page's own clock.
import { chromium } from '../tests/web/node_modules/playwright-core/index.mjs';
import { backendUrl } from '../tests/web/support/backend.mjs';
import { makeSchool } from '../tests/web/support/portal.mjs';
import { photographJpeg, portraitJpeg } from '../tests/web/support/portrait.mjs';
import { readFileSync } from 'node:fs';

const network = { offline: false, latency: 400, downloadThroughput: 400000 / 8, uploadThroughput: 400000 / 8 };
const goals = { ready: 1500, again: 1000, figures: 4000, roundTrips: 4, kilobytes: 150, card: 3000,
                cardKilobytes: 100, headerPhotoKilobytes: 10 };
const runs = Number(process.argv[2] ?? 3);
// Real faces: a close portrait, and the largest face of a group of portraits (the part of the
// photograph it fills).
const facesFolder = '/usr/share/doc/libdlib19.1/examples/faces';
const realFaces = [
  { file: 'Tom_Cruise_avp_2014_4.jpg', crop: null },
  { file: 'bald_guys.jpg', crop: { x: 1180, y: 20, width: 590, height: 640 } },
];
const photo = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAD0lEQVR4nGNgKHyMQMRxABqiFUHxqE2RAAAAAElFTkSuQmCC',
                          'base64');

// When the sign-in page can take typing, when the dashboard's figures are drawn and when a card is
// offered, by the page's clock.
function watchMoments() {
  window.moments = {};
  new MutationObserver(() => {
    const field = document.querySelector('#portal form.account-form input');
    if (field && !window.moments.ready) window.moments.ready = performance.now();
    if (document.querySelector('#portal .tile .tile-value') && !window.moments.figures)
      window.moments.figures = performance.now();
    if (document.querySelector('#portal .learner-picture') && !window.moments.photo)
      window.moments.photo = performance.now();
  }).observe(document, { subtree: true, childList: true });
  const makeAddress = URL.createObjectURL.bind(URL);
  URL.createObjectURL = (object) => {
    if (object?.type === 'application/pdf' && !window.moments.offered) window.moments.offered = performance.now();
    return makeAddress(object);
  };
}

const isBackend = (url) => /^\/(rest|auth|storage|functions)\//.test(new URL(url).pathname);

// The longest chain of requests of which each started only after the one before had ended.
function dependentRoundTrips(requests) {
  const depth = new Map();
  const sorted = [...requests].sort((a, b) => a.start - b.start);
  for (const request of sorted) {
    const before = sorted.filter((other) => other !== request && other.end !== undefined &&
                                            other.end <= request.start);
    depth.set(request, 1 + Math.max(0, ...before.map((other) => depth.get(other) ?? 0)));
  }
  return Math.max(0, ...depth.values());
}

// A tab over the slow network whose requests are recorded: address, start and end (the browser's
// clock), bytes on the wire, status, and the phase of the run they were sent in.
async function slowTab(context, phase) {
  const page = await context.newPage();
  await page.addInitScript(watchMoments);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', network);
  const requests = new Map();
  cdp.on('Network.requestWillBeSent', (event) => {
    requests.set(event.requestId, { url: event.request.url, method: event.request.method, start: event.timestamp,
                                    phase: phase.now });
  });
  // The status as it came over the network: none for a file the browser took from its cache.
  cdp.on('Network.responseReceivedExtraInfo', (event) => {
    const request = requests.get(event.requestId);
    if (request) request.status = event.statusCode;
  });
  cdp.on('Network.loadingFinished', (event) => {
    const request = requests.get(event.requestId);
    if (request) Object.assign(request, { end: event.timestamp, bytes: event.encodedDataLength });
  });
  return { page, requests: () => [...requests.values()].filter((request) => request.url.startsWith(backendUrl)) };
}

const kilobytes = (requests) => requests.reduce((sum, request) => sum + (request.bytes ?? 0), 0) / 1024;

async function run(browser, school, account) {
  const context = await browser.newContext({ viewport: { width: 360, height: 740 }, deviceScaleFactor: 2,
                                             isMobile: true, hasTouch: true, acceptDownloads: true });
  const address = `${backendUrl}/#/portal-login?school=${school.code}`;
  const phase = { now: 'first' };
  const first = await slowTab(context, phase);
  const { page } = first;
  await page.goto(address, { waitUntil: 'commit' });
  await page.waitForFunction(() => window.moments.ready !== undefined, null, { timeout: 120000 });
  await page.waitForLoadState('networkidle');

  // The parent comes back: the same address in another tab of the same browser.
  const second = await slowTab(context, phase);
  await second.page.goto(address, { waitUntil: 'commit' });
  await second.page.waitForFunction(() => window.moments.ready !== undefined, null, { timeout: 120000 });
  const again = await second.page.evaluate(() => window.moments.ready);
  await second.page.waitForLoadState('networkidle');
  const revisit = second.requests();
  await second.page.close();

  phase.now = 'sign-in';
  await page.getByLabel('Registered email address').fill(account.email);
  await page.getByLabel('Password', { exact: true }).fill(account.password);
  const pressed = await page.evaluate(() => performance.now());
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
  await page.waitForFunction(() => window.moments.figures !== undefined, null, { timeout: 120000 });
  // Every learner here has a photo: the parent sees it in the header before pressing.
  await page.waitForFunction(() => window.moments.photo !== undefined, null, { timeout: 120000 });
  await page.waitForLoadState('networkidle');

  phase.now = 'card';
  const download = page.waitForEvent('download', { timeout: 120000 });
  const cardPressed = await page.evaluate(() => performance.now());
  await page.getByRole('button', { name: 'Download / share report card', exact: true }).click();
  await download;
  await page.waitForFunction(() => window.moments.offered !== undefined, null, { timeout: 120000 });
  const moments = await page.evaluate(() => window.moments);
  await page.waitForLoadState('networkidle');

  const all = first.requests();
  const signIn = all.find((request) => request.url.includes('/auth/v1/token'));
  const after = all.filter((request) => isBackend(request.url) && request.start >= signIn.end &&
                                        request.phase === 'sign-in' && !request.url.includes('/storage/'));
  const ownFiles = all.filter((request) => !isBackend(request.url) && request.phase !== 'card');
  const card = all.filter((request) => request.phase === 'card');
  const headerPhoto = all.filter((request) => request.phase === 'sign-in' && request.method === 'GET' &&
                                              /^\/storage\/v1\/(render\/image|object)\//.test(new URL(request.url).pathname));
  await context.close();
  return {
    ready: moments.ready,
    again,
    againFetched: revisit.filter((request) => request.status === 200 && request.url.includes('/v/')).length,
    againAsked: revisit.filter((request) => request.status === 304).length,
    againFiles: revisit.filter((request) => request.url.includes('/v/')).length,
    againKilobytes: kilobytes(revisit),
    figures: moments.figures - pressed,
    roundTrips: dependentRoundTrips(after),
    kilobytes: kilobytes(ownFiles),
    files: ownFiles.length,
    card: moments.offered - cardPressed,
    cardKilobytes: kilobytes(card),
    cardFiles: card.length,
    headerPhotoKilobytes: kilobytes(headerPhoto),
  };
}

const browser = await chromium.launch({
  executablePath: process.env.VELMORA_CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking'],
});
// Schools whose first learner has a photo: a 4 × 4 picture; portraits as a phone's picker stores
// them (1200 × 1600 at quality 88), an ordinary one and one of finer detail, drawn; and real
// photographs of people, the test photographs Debian's libdlib19.1 ships, made portraits so.
const maker = await browser.newPage();
const photos = [
  { name: '4 × 4 photo', bytes: photo, type: 'image/png' },
  { name: '1200 × 1600 portrait', bytes: await portraitJpeg(maker, { grain: 1.05 }), type: 'image/jpeg' },
  { name: '1200 × 1600 portrait', bytes: await portraitJpeg(maker, { grain: 2.9 }), type: 'image/jpeg' },
];
for (const { file, crop } of realFaces) {
  photos.push({ name: `1200 × 1600 photograph of a face (${file})`, type: 'image/jpeg',
                bytes: await photographJpeg(maker, readFileSync(`${facesFolder}/${file}`), { crop }) });
}
await maker.close();
const schools = [];
for (const { name, bytes, type } of photos) {
  const school = makeSchool();
  await school.photo(0, bytes, type);
  schools.push({ name: `${name}, ${(bytes.length / 1024).toFixed(0)} KB`, school,
                 account: await school.account({ password: 'parent-password-1' }), results: [] });
}
for (let i = 0; i < runs; ++i) {
  for (const school of schools) school.results.push(await run(browser, school.school, school.account));
}
await browser.close();

let results = schools[0].results;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const line = (label, key, unit, goal, digits = 0) => {
  const values = results.map((result) => result[key]);
  const shown = (value) => `${value.toFixed(digits)}${unit}`;
  const middle = median(values);
  const verdict = goal === null ? '' : `goal ≤ ${goal}${unit}  ${middle <= goal ? 'met' : 'MISSED'}`;
  console.log(`${label.padEnd(56)} median ${shown(middle).padStart(9)}  ${verdict.padEnd(22)} ` +
              `runs: ${values.map(shown).join(', ')}`);
};
console.log(`The portal over ${network.downloadThroughput * 8 / 1000} kbit/s and ${network.latency} ms latency, ` +
            `${runs} run(s), a fresh browser each:`);
line('Sign-in page ready for typing', 'ready', ' ms', goals.ready);
line('Sign-in page ready for typing, on a revisit', 'again', ' ms', goals.again);
line(`  of its ${results[0].againFiles} files: downloaded again`, 'againFetched', '', null);
line('  asked after (304)', 'againAsked', '', null);
line('  bytes of the revisit', 'againKilobytes', ' KB', null, 1);
line('"Sign in" to the dashboard\'s figures drawn', 'figures', ' ms', goals.figures);
line('Dependent round trips to the backend after sign-in', 'roundTrips', '', goals.roundTrips);
line(`The page's own files before the card (${results[0].files} files)`, 'kilobytes', ' KB', goals.kilobytes, 1);
for (const school of schools) {
  results = school.results;
  console.log(`With a ${school.name}:`);
  line('  the dashboard\'s header photo on the wire', 'headerPhotoKilobytes', ' KB', goals.headerPhotoKilobytes, 1);
  line('  "Download / share report card" to the file offered', 'card', ' ms', goals.card);
  line(`  bytes on the wire for the card (${results[0].cardFiles} answers)`, 'cardKilobytes', ' KB', goals.cardKilobytes, 1);
}
