// The portal's dashboard in the browser: what each combination of the account's rights shows, that
// the page draws nothing the rights hide whatever an answer holds, that names and announcements
// are shown as text, how an expired session is renewed before a read (and what a refused renewal
// does, also for a session ended by a password change elsewhere), device alerts with the browser's
// notifications, and the pull that loads it again.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { backendUrl, settings, sql } from './support/backend.mjs';
import { button, noScriptErrors, recordCalls, sees, useBrowser } from './support/browser.mjs';
import { openSignIn, shownParts, signedIn, signIn, tileValue } from './support/portal-pages.mjs';
import { expiredAccessToken, makeSchool, rightsOf } from './support/portal.mjs';

const shared = useBrowser();
const sessionKey = `sb-${new URL(backendUrl).hostname.split('.')[0]}-auth-token`;

test('each combination of rights shows its parts and no other', async (t) => {
  const school = makeSchool();
  school.announce('Early closing', 'School closes at noon.', '2026-03-06T00:05:00Z');
  const parent = await school.account({ password: 'parent-password-1' });
  const page = await signedIn(shared.browser, school, parent, undefined, { timezoneId: 'Africa/Accra' });
  await sees(page, '5/3/2026 · 2:07 PM');
  await sees(page, '6/3/2026 · 12:05 AM');
  const only = (right) => ({ ...rightsOf.none, [right]: true });
  const cases = [
    { name: 'all', rights: rightsOf.all, shows: ['header', 'Average', 'Subjects', 'Attendance', 'Class',
      'Approved results', 'Attendance', 'Published report card', 'School announcements'] },
    { name: 'all but the profile', rights: { ...rightsOf.all, profile: false }, shows: ['Average', 'Subjects',
      'Attendance', 'Class', 'Approved results', 'Attendance', 'Published report card', 'School announcements'] },
    { name: 'report cards only', rights: only('reports'),
      shows: ['Class', 'Published report card', 'School announcements'] },
    { name: 'results only', rights: only('results'),
      shows: ['Average', 'Subjects', 'Class', 'Approved results', 'School announcements'] },
    { name: 'attendance only', rights: only('attendance'),
      shows: ['Attendance', 'Class', 'Attendance', 'School announcements'] },
    { name: 'profile only', rights: only('profile'), shows: ['header', 'Class', 'School announcements'] },
    { name: 'none', rights: rightsOf.none, shows: ['Class', 'School announcements'] },
  ];
  for (const { name, rights, shows } of cases) await t.test(name, async () => {
    await school.keep(parent.access, { rights });
    const read = page.waitForResponse((response) => response.url().endsWith('/velmora_portal_overview'));
    await page.getByRole('button', { name: 'Refresh' }).click();
    await read;
    await sees(page, 'School announcements');
    assert.deepEqual(await shownParts(page), shows);
    // The first learner, at its term.
    assert.equal(await tileValue(page, 'Class'), 'Basic 4');
    if (rights.results) assert.equal(await tileValue(page, 'Average'), '73.5');
    assert.equal(await page.getByText('Device alerts are off.').isVisible(), true);
  });

  await t.test('a learner without terms', async () => {
    sql(`delete from public.student_enrolments where student_id = :'p1'::uuid`, school.learners[1]);
    await school.keep(parent.access, { linked: [1] });
    await page.getByRole('button', { name: 'Refresh' }).click();
    await sees(page, 'Kofi Mensah');
    assert.deepEqual(await shownParts(page), ['header', 'School announcements']);
  });

  // Opened without a school code, sign-out returns to the sign-in page without one.
  await page.goto(`${backendUrl}/#/portal`);
  await sees(page, 'Kofi Mensah');
  await page.getByRole('button', { name: 'Sign out' }).click();
  await page.getByLabel('Registered email address').waitFor();
  assert.equal(page.url(), `${backendUrl}/#/portal-login`);
  noScriptErrors(page);
});

test('a part the rights hide is not drawn, whatever the answer holds', async () => {
  const school = makeSchool();
  const parent = await school.account({ password: 'parent-password-1', rights: { ...rightsOf.none, profile: true } });
  const page = await openSignIn(shared.browser, `?school=${school.code}`);
  await page.route('**/rest/v1/rpc/velmora_portal_overview', async (route) => {
    const response = await route.fetch();
    const overview = await response.json();
    await route.fulfill({ response, json: { ...overview, average: 99.5, completed_subjects: 7,
      subjects: [{ subject: { name: 'Hidden Science' }, total_score: 99 }],
      attendance: { present_days: 59, school_days: 60 },
      report: { published_at: '2026-03-05T14:07:00Z', ready: true, conduct: 'Hidden conduct' } } });
  });
  await signIn(page, parent);
  await sees(page, 'School announcements');
  const text = await page.locator('#portal').textContent();
  for (const hidden of ['Hidden Science', '99.5', '7/', '59 days', 'Hidden conduct', 'Published report card'])
    assert.ok(!text.includes(hidden), `"${hidden}" was drawn`);
  noScriptErrors(page);
});

test('names, classes, subjects and announcements with markup are shown as text', async () => {
  const names = ['<img src=x onerror="window.injected=1">Ama', '<b>Kofi</b> & "Yaw"'];
  const school = makeSchool({
    learners: names, className: '<i>Basic</i> 4', subjectNames: ['<script>window.injected=2</script>Maths'],
    announcement: { title: '<style>body{display:none}</style>Fees', message: '<a href="https://evil.example">Pay here</a>' },
  });
  sql(`update public.schools set logo_url = 'javascript:window.injected=3' where id = :'p1'::uuid`, school.id);
  const parent = await school.account({ password: 'parent-password-1' });
  const page = await signedIn(shared.browser, school, parent);
  // The learners come by name: "<b>…" before "<img…".
  assert.equal(await page.locator('.learner-name').textContent(), names[1]);
  await sees(page, '<i>Basic</i> 4');
  await sees(page, '<script>window.injected=2</script>Maths');
  await sees(page, '<style>body{display:none}</style>Fees');
  await sees(page, '<a href="https://evil.example">Pay here</a>');
  assert.deepEqual(await page.getByLabel('Learner').locator('option').allTextContents(), [names[1], names[0]]);
  await page.getByLabel('Learner').selectOption({ label: names[0] });
  await page.locator('.learner-name', { hasText: 'Ama' }).waitFor();
  assert.equal(await page.locator('.learner-name').textContent(), names[0]);
  const drawn = await page.evaluate(() => ({
    foreign: document.querySelectorAll('#portal b, #portal i, #portal a, #portal script, #portal style, #portal img').length,
    injected: window.injected,
  }));
  assert.deepEqual(drawn, { foreign: 0, injected: undefined });
  noScriptErrors(page);
});

test('the learner picker lists names in the order people read them, whichever way they were typed', async () => {
  const school = makeSchool();
  // Six names, each typed whole and as letters with combining marks, in no order.
  const names = ['Ṅnamdi', 'Ẹ̀kọ́', 'Aisha', 'Ɛkuwa', 'Ẽdem', 'Ɓello'];
  const linked = [];
  for (const name of names) {
    for (const form of ['NFC', 'NFD']) {
      school.learners.push(sql(`insert into public.students (school_id, full_name) values (:'p1'::uuid, :'p2')
                                returning id`, school.id, name.normalize(form)));
      linked.push(school.learners.length - 1);
    }
  }
  const parent = await school.account({ password: 'parent-password-1', linked });
  const page = await signedIn(shared.browser, school, parent);
  const shown = (await page.getByLabel('Learner').locator('option').allTextContents())
    .map((text) => text.normalize('NFC'));
  const expected = ['Aisha', 'Ɓello', 'Ẽdem', 'Ẹ̀kọ́', 'Ɛkuwa', 'Ṅnamdi'].flatMap((name) => [name, name])
    .map((name) => name.normalize('NFC'));
  assert.deepEqual(shown, expected);
  assert.equal((await page.locator('.learner-name').textContent()).normalize('NFC'), 'Aisha');
  noScriptErrors(page);
});

test('an expired session is renewed before a read; a refused renewal returns to the sign-in page', async () => {
  const school = makeSchool();
  const parent = await school.account({ password: 'parent-password-1' });
  const page = await signedIn(shared.browser, school, parent);
  // The stored session as it is an hour later: its access token expired.
  const expire = async () => {
    const stored = JSON.parse(await page.evaluate((key) => localStorage.getItem(key), sessionKey));
    await page.evaluate(([key, session]) => localStorage.setItem(key, JSON.stringify(session)), [sessionKey, {
      ...stored, access_token: expiredAccessToken(stored.access_token),
      expires_at: Math.floor(Date.now() / 1000) - 60 }]);
  };

  const seen = [];
  page.on('response', (response) => {
    const { pathname, search } = new URL(response.url());
    if (pathname.startsWith('/rest/') || pathname === '/auth/v1/token')
      seen.push(`${response.status()} ${pathname}${pathname === '/auth/v1/token' ? search : ''}`);
  });
  await expire();
  await page.getByRole('button', { name: 'Refresh' }).click();
  await page.waitForResponse((response) => response.url().endsWith('/velmora_portal_overview'));
  await sees(page, 'Ama Mensah');
  assert.equal(seen[0], '200 /auth/v1/token?grant_type=refresh_token');
  assert.deepEqual(seen.filter((line) => !line.startsWith('200 ')), []);

  // The session ended on the server (signed out elsewhere): the renewal is refused.
  sql(`delete from auth.sessions where user_id = (select id from auth.users where email = :'p1')`, parent.email);
  await expire();
  await page.getByRole('button', { name: 'Refresh' }).click();
  await sees(page, 'Session expired — Please sign in again to continue.');
  assert.equal(await page.getByLabel('School code').inputValue(), school.code);
  assert.equal(await page.evaluate((key) => localStorage.getItem(key), sessionKey), null);
  noScriptErrors(page);
});

test('a password changed on another device ends this session at its next read', async () => {
  const school = makeSchool();
  const parent = await school.account({ password: 'parent-password-1' });
  const page = await signedIn(shared.browser, school, parent);
  // The parent's phone signs in and changes the password: every other session ends at once, and
  // the backend calls this page's access token, which has not expired yet, expired.
  const auth = (path, init) => fetch(`${backendUrl}/auth/v1/${path}`, {
    ...init, headers: { apikey: settings.VELMORA_PUBLISHABLE_KEY, 'Content-Type': 'application/json', ...init.headers },
  });
  const phone = await (await auth('token?grant_type=password', {
    method: 'POST', body: JSON.stringify({ email: parent.email, password: parent.password }) })).json();
  const changed = await auth('user', { method: 'PUT', body: JSON.stringify({ password: 'parent-password-2' }),
                                       headers: { Authorization: `Bearer ${phone.access_token}` } });
  assert.equal(changed.status, 200);

  await page.getByRole('button', { name: 'Refresh' }).click();
  await sees(page, 'Session expired — Please sign in again to continue.');
  assert.equal(await page.getByLabel('School code').inputValue(), school.code);
  assert.equal(await page.evaluate((key) => localStorage.getItem(key), sessionKey), null);
  noScriptErrors(page);
});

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
