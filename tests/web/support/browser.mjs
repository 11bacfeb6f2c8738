// Debian's Chromium, headless, driven through playwright-core, and what a voter does on the
// voting station: type, press, choose, and read what the page shows.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

// The browser's own services stay off: this machine's network is closed to them.
const chromiumFlags = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

// Generous bounds for a busy machine: a wait that runs out is a failure, never a measure.
const patienceMs = 60000;

export const phone = { width: 360, height: 740, isMobile: true, hasTouch: true, scale: 2 };
export const largePhone = { width: 412, height: 860, isMobile: true, hasTouch: true, scale: 2 };
export const laptop = { width: 1366, height: 768, isMobile: false, hasTouch: false, scale: 1 };

// One browser for the tests of a file; each test opens its pages in a context of its own.
export function useBrowser() {
  const shared = {};
  before(async () => {
    shared.browser = await chromium.launch({
      executablePath: process.env.VELMORA_CHROMIUM || '/usr/bin/chromium',
      args: chromiumFlags,
    });
  });
  after(async () => {
    await shared.browser?.close();
  });
  return shared;
}

// A fresh page (no history, no storage) on a screen of the given kind, in the time zone given
// (the machine's when none); script errors fail the test that made it.
export async function openPage(browser, screen = phone, { timezoneId } = {}) {
  const context = await browser.newContext({
    viewport: { width: screen.width, height: screen.height },
    deviceScaleFactor: screen.scale,
    isMobile: screen.isMobile,
    hasTouch: screen.hasTouch,
    timezoneId,
  });
  context.setDefaultTimeout(patienceMs);
  const page = await context.newPage();
  page.scriptErrors = [];
  page.on('pageerror', (error) => page.scriptErrors.push(error.message));
  return page;
}

// The station of the link, shown and ready for a code.
export async function openStation(browser, link, screen = phone) {
  const page = await openPage(browser, screen);
  await page.goto(link);
  await page.getByRole('button', { name: 'Open my ballot' }).waitFor();
  return page;
}

export function button(page, name) {
  return page.getByRole('button', { name, exact: true });
}

// Waits until the text is shown on the page.
export async function sees(page, text) {
  await page.getByText(text, { exact: true }).first().waitFor();
}

// The station's error line once it shows a sentence and the request has ended.
export async function shownError(page) {
  await page.locator('#error:not([hidden])').waitFor();
  await page.locator('#busy').waitFor({ state: 'hidden' });
  return page.locator('#error').textContent();
}

// Types the code into the code field (as a voter does, one key at a time) and opens the ballot.
export async function enterCode(page, code) {
  const field = page.getByLabel('Voting code');
  await field.fill('');
  await field.pressSequentially(code);
  await button(page, 'Open my ballot').click();
}

// Chooses the candidates by name, one per position.
export async function choose(page, names) {
  for (const name of names) await page.locator('label.candidate', { hasText: name }).click();
}

// The answer the page gets next from the procedure (a promise: take it before the action).
export function nextAnswer(page, procedure) {
  return page.waitForResponse((response) => response.url().endsWith(`/rest/v1/rpc/${procedure}`));
}

// The requests the page sends to the procedure, as sent.
export function recordCalls(page, procedure) {
  const calls = [];
  page.on('request', (request) => {
    if (request.url().endsWith(`/rest/v1/rpc/${procedure}`)) calls.push(request.postDataJSON());
  });
  return calls;
}

// The requests the page sends to an auth path, as sent: each one's query and body.
export function recordAuth(page, path) {
  const sent = [];
  page.on('request', (request) => {
    const url = new URL(request.url());
    if (url.pathname === `/auth/v1/${path}`) sent.push({ query: url.search, body: request.postDataJSON() });
  });
  return sent;
}

export function noScriptErrors(page) {
  assert.deepEqual(page.scriptErrors, []);
}

// Where screenshots go: VELMORA_SCREENSHOT_DIR/web when it is set (tools/screenshots), else none.
export function screenshotFolder() {
  const dir = process.env.VELMORA_SCREENSHOT_DIR;
  if (!dir) return null;
  mkdirSync(`${dir}/web`, { recursive: true });
  return `${dir}/web`;
}
