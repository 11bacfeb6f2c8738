// What a parent does on the portal's pages: open the sign-in page, type, sign in, and read what
// the dashboard shows.
import { backendUrl } from './backend.mjs';
import { button, openPage, phone, sees } from './browser.mjs';

// The portal's sign-in page of the address's query, ready for typing.
export async function openSignIn(browser, query = '', screen = phone, options = {}) {
  const page = await openPage(browser, screen, options);
  await page.goto(`${backendUrl}/#/portal-login${query}`);
  await page.getByLabel('Registered email address').waitFor();
  return page;
}

// Types the e-mail address and password (the school code when given) and presses "Sign in".
export async function signIn(page, { email, password }, code = null) {
  if (code !== null) await page.getByLabel('School code').fill(code);
  await page.getByLabel('Registered email address').fill(email);
  await page.getByLabel('Password', { exact: true }).fill(password);
  await button(page, 'Sign in').click();
}

// Signs in from the school's sign-in address and waits for the dashboard's school announcements.
export async function signedIn(browser, school, account, screen = phone, options = {}) {
  const page = await openSignIn(browser, `?school=${encodeURIComponent(school.code)}`, screen, options);
  await signIn(page, account);
  await sees(page, 'School announcements');
  return page;
}

// The titles of the dashboard's cards and figures, as shown, in order.
export function shownParts(page) {
  return page.evaluate(() => [...document.querySelectorAll(
    '.dashboard-list .card-head h2, .dashboard-list .tile p:last-child, .learner-name')]
    .filter((element) => element.getClientRects().length > 0)
    .map((element) => (element.classList.contains('learner-name') ? 'header' : element.textContent)));
}

// The value a figure of the dashboard shows under its label.
export function tileValue(page, label) {
  return page.locator('.tile', { has: page.getByText(label, { exact: true }) }).locator('.tile-value')
    .textContent();
}

// The error line of the sign-in page once it says something.
export async function signInError(page) {
  const line = page.locator('.account-form .error:not([hidden])');
  await line.waitFor();
  return line.textContent();
}
