// The portal's dashboard in the browser: device alerts with the browser's notifications, the pull
// that loads it again, and a switch of learner or term that fails. What the account's rights show
// is in portal_dashboard_rights, names and the learner picker in portal_dashboard_names, the
// session's renewal and end in portal_dashboard_session.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { backendUrl } from './support/backend.mjs';
import { button, noScriptErrors, sees, useBrowser } from './support/browser.mjs';
import { openSignIn, signedIn, signIn, tileValue } from './support/portal-pages.mjs';
import { makeSchool } from './support/portal.mjs';

const shared = useBrowser();

test('device alerts show the school\'s new notices with the browser\'s notifications', async (t) => {
  const school = makeSchool();
  const parent = await school.account({ password: 'parent-password-1' });
  const cases = [
    { name: 'allowed', allow: true, says: 'Browser alerts are enabled while this page is open.' },
    { name: 'refused', allow: false,
      says: 'Notifications are blocked for this page. Allow them in the browser\'s settings to enable device alerts.' },
    { name: 'not offered', allow: true, none: true, says: 'This browser cannot show device alerts.' },
  ];
  for (const { name, allow, none, says } of cases) await t.test(name, async () => {
    const page = await openSignIn(shared.browser, `?school=${school.code}`);
    if (allow) await page.context().grantPermissions(['notifications'], { origin: backendUrl });
    await page.addInitScript((remove) => {
      window.shownNotices = [];
      if (remove) {
        delete window.Notification;
        return;
      }
      window.Notification = class extends window.Notification {
        constructor(title, options) {
          super(title, options);
          window.shownNotices.push(`${title}: ${options.body}`);
        }
      };
    }, none === true);
    await page.clock.install();
    await page.reload();
    await signIn(page, parent);
    await button(page, 'Enable device alerts').click();
    await sees(page, says);
    if (name !== 'allowed') return page.context().close();

    school.announce('Fees', 'Fees are due on Monday.');
    await page.clock.fastForward(30000);
    await page.waitForFunction(() => window.shownNotices.length > 0);
    assert.deepEqual(await page.evaluate(() => window.shownNotices),
                     ['Velmora school update: Your school has published an update. Open Velmora to view it.']);
    await button(page, 'Turn off').click();
    await sees(page, 'Device alerts are off.');
    noScriptErrors(page);
    await page.context().close();
  });
});

test('pulling the page down from its top loads it again', async () => {
  const school = makeSchool();
  const parent = await school.account({ password: 'parent-password-1' });
  const page = await signedIn(shared.browser, school, parent);
  const again = page.waitForRequest((request) => request.url().endsWith('/velmora_portal_account'));
  const touch = await page.context().newCDPSession(page);
  const point = (y) => [{ x: 180, y }];
  await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(200) });
  for (const y of [230, 260, 290, 320])
    await touch.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(y) });
  await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await again;
  await sees(page, 'Ama Mensah');
  noScriptErrors(page);
});

test('a switch that fails keeps the learner and term that were shown, with their own figures', async () => {
  const school = makeSchool();
  const parent = await school.account({ password: 'parent-password-1' });
  const page = await signedIn(shared.browser, school, parent);
  await page.route('**/rest/v1/rpc/velmora_portal_terms', (route) => route.fulfill({
    status: 503, json: { code: 'PGRST000', message: 'Database connection error' } }));
  await page.getByLabel('Learner').selectOption({ label: 'Kofi Mensah' });
  await sees(page, 'We could not complete this request. Refresh and try again, or contact your administrator.');
  assert.equal(await page.locator('.learner-name').textContent(), 'Ama Mensah');
  assert.equal(await page.getByLabel('Learner').locator('option:checked').textContent(), 'Ama Mensah');
  assert.equal(await tileValue(page, 'Average'), '73.5');

  await page.unroute('**/rest/v1/rpc/velmora_portal_terms');
  await page.route('**/rest/v1/rpc/velmora_portal_overview', (route) => route.abort());
  await page.getByLabel('Term').selectOption({ label: '2026/2027 · Term 1' });
  await sees(page, 'Connection problem — Please check your internet connection and try again.');
  assert.equal(await page.getByLabel('Term').locator('option:checked').textContent(), '2026/2027 · Term 2');
  assert.equal(await tileValue(page, 'Subjects'), '2/2');
  noScriptErrors(page);
});
