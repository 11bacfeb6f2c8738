// The measuring part of tools/bench-portal-web: each run opens the portal's sign-in address in a
// fresh phone-sized Chromium (nothing cached) over the emulated slow network, waits until the page
// is ready for typing, lets the page settle as a parent typing would, signs in and waits for the
// dashboard's figures. Times are the page's own clock from the moment the address is opened.
import { chromium } from '../tests/web/node_modules/playwright-core/index.mjs';
import { backendUrl } from '../tests/web/support/backend.mjs';
import { makeSchool } from '../tests/web/support/portal.mjs';

const network = { offline: false, latency: 400, downloadThroughput: 400000 / 8, uploadThroughput: 400000 / 8 };
const goals = { ready: 2000, figures: 4000, roundTrips: 4, kilobytes: 150 };
const runs = Number(process.argv[2] ?? 3);

// When the sign-in page can take typing and when the dashboard's figures are drawn, by the page's
// clock.
function watchMoments() {
  window.moments = {};
  new MutationObserver(() => {
    const field = document.querySelector('#portal form.account-form input');
    if (field && !window.moments.ready) window.moments.ready = performance.now();
    if (document.querySelector('#portal .tile .tile-value') && !window.moments.figures)
      window.moments.figures = performance.now();
  }).observe(document, { subtree: true, childList: true });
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

async function run(browser, school, account) {
  const context = await browser.newContext({ viewport: { width: 360, height: 740 }, deviceScaleFactor: 2,
                                             isMobile: true, hasTouch: true });
  const page = await context.newPage();
  await page.addInitScript(watchMoments);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', network);
  const requests = new Map();
  cdp.on('Network.requestWillBeSent', (event) => {
    requests.set(event.requestId, { url: event.request.url, start: event.timestamp, method: event.request.method });
  });
  cdp.on('Network.loadingFinished', (event) => {
    const request = requests.get(event.requestId);
    if (request) Object.assign(request, { end: event.timestamp, bytes: event.encodedDataLength });
  });

  await page.goto(`${backendUrl}/#/portal-login?school=${school.code}`, { waitUntil: 'commit' });
  await page.waitForFunction(() => window.moments.ready !== undefined, null, { timeout: 120000 });
  await page.waitForLoadState('networkidle');
  await page.getByLabel('Registered email address').fill(account.email);
  await page.getByLabel('Password', { exact: true }).fill(account.password);
  const pressed = await page.evaluate(() => performance.now());
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
  await page.waitForFunction(() => window.moments.figures !== undefined, null, { timeout: 120000 });
  const moments = await page.evaluate(() => window.moments);
  await page.waitForLoadState('networkidle');

  const all = [...requests.values()].filter((request) => request.url.startsWith(backendUrl));
  const signIn = all.find((request) => request.url.includes('/auth/v1/token'));
  const after = all.filter((request) => isBackend(request.url) && request.start >= signIn.end &&
                                        !request.url.includes('/storage/'));
  const ownFiles = all.filter((request) => !isBackend(request.url));
  await context.close();
  return {
    ready: moments.ready,
    figures: moments.figures - pressed,
    roundTrips: dependentRoundTrips(after),
    kilobytes: ownFiles.reduce((sum, request) => sum + (request.bytes ?? 0), 0) / 1024,
    files: ownFiles.length,
  };
}

const school = makeSchool();
const account = await school.account({ password: 'parent-password-1' });
const browser = await chromium.launch({
  executablePath: process.env.VELMORA_CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking'],
});
const results = [];
for (let i = 0; i < runs; ++i) results.push(await run(browser, school, account));
await browser.close();

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const line = (label, key, unit, goal, digits = 0) => {
  const values = results.map((result) => result[key]);
  const shown = (value) => `${value.toFixed(digits)}${unit}`;
  const middle = median(values);
  console.log(`${label.padEnd(48)} median ${shown(middle).padStart(9)}  goal ≤ ${goal}${unit}  ` +
              `${middle <= goal ? 'met' : 'MISSED'}   runs: ${values.map(shown).join(', ')}`);
};
console.log(`The portal over ${network.downloadThroughput * 8 / 1000} kbit/s and ${network.latency} ms latency, ` +
            `${runs} run(s), a fresh browser each:`);
line('Sign-in page ready for typing', 'ready', ' ms', goals.ready);
line('"Sign in" to the dashboard\'s figures drawn', 'figures', ' ms', goals.figures);
line('Dependent round trips to the backend after sign-in', 'roundTrips', '', goals.roundTrips);
line(`The page's own files before the card (${results[0].files} files)`, 'kilobytes', ' KB', goals.kilobytes, 1);
