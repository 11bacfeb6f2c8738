// The website's security policy where the host sends none: once the page has read config.json it
// reaches only its own site and the backend config.json names. The pages the gateway writes
// itself (where an e-mailed link ends, the sign-in stand-in's consent form) carry the page's
// security headers too, and the consent form still leads on to where the sign-in returns.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { backendFetch, backendUrl, settings } from './support/backend.mjs';
import { noScriptErrors, openPage, sees, useBrowser } from './support/browser.mjs';

const shared = useBrowser();

test('without the host\'s header the page narrows its own policy to itself and its backend', async () => {
  const page = await openPage(shared.browser);
  await page.route(`${backendUrl}/`, async (route) => {
    const response = await route.fetch();
    const headers = response.headers();
    delete headers['content-security-policy'];
    await route.fulfill({ response, headers });
  });
  // A hosted backend on another site than the page.
  await page.route(`${backendUrl}/config.json`, (route) => route.fulfill({ json: {
    backendUrl: 'https://backend.example', publishableKey: settings.VELMORA_PUBLISHABLE_KEY,
    deepLinkScheme: 'io.supabase.velmora' } }));
  await page.goto(`${backendUrl}/#/portal-login`);
  await page.getByLabel('Registered email address').waitFor();
  await page.waitForFunction(() => document.querySelectorAll('meta[http-equiv=Content-Security-Policy]').length === 2);
  const refused = await page.evaluate(async () => {
    const blocked = [];
    document.addEventListener('securitypolicyviolation',
                              (event) => blocked.push(`${event.effectiveDirective} ${event.blockedURI}`));
    const tries = ['https://elsewhere.example/steal', 'https://backend.example/rest/v1/'];
    await Promise.all(tries.map((address) => fetch(address).catch(() => null)));
    const picture = new Image();
    picture.src = 'https://elsewhere.example/pixel.png';
    await new Promise((resolve) => { picture.onerror = resolve; });
    await new Promise((resolve) => requestAnimationFrame(resolve));
    return [...new Set(blocked)].sort();
  });
  assert.deepEqual(refused, ['connect-src https://elsewhere.example/steal',
                             'img-src https://elsewhere.example/pixel.png']);
  noScriptErrors(page);
});

test('the pages the gateway writes itself carry the page\'s security headers', async (t) => {
  const consent = `${backendUrl}/auth/v1/authorize?provider=google&redirect_to=` +
                  encodeURIComponent('io.supabase.velmora://login-callback/');
  const cases = [
    { address: `${backendUrl}/?link=confirmed`, says: 'Your e-mail address is confirmed',
      policy: "default-src 'none'; style-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'" },
    { address: `${backendUrl}/?link=expired`, says: 'This link is invalid or has expired',
      policy: "default-src 'none'; style-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'" },
    { address: consent, says: 'Sign in with Google',
      policy: `default-src 'none'; base-uri 'none'; form-action 'self' io.supabase.velmora: ${backendUrl}; ` +
              "frame-ancestors 'none'" },
  ];
  for (const { address, says, policy } of cases) await t.test(new URL(address).pathname + new URL(address).search.slice(0, 13), async () => {
    const served = await backendFetch(address);
    assert.deepEqual(['content-security-policy', 'x-content-type-options', 'x-frame-options', 'referrer-policy']
      .map((name) => served.headers.get(name)), [policy, 'nosniff', 'DENY', 'no-referrer']);
    const page = await openPage(shared.browser);
    await page.goto(address);
    await sees(page, says);
    noScriptErrors(page);
    await page.context().close();
  });

  await t.test('the consent form leads on to the application', async () => {
    const page = await openPage(shared.browser);
    await page.goto(consent);
    const network = await page.context().newCDPSession(page);
    await network.send('Network.enable');
    const onward = new Promise((resolve) => network.on('Network.requestWillBeSent', (event) => {
      if (event.request.url.startsWith('io.supabase.velmora:')) resolve(event.request.url);
    }));
    await page.evaluate(() => {
      window.refused = [];
      document.addEventListener('securitypolicyviolation', (event) => window.refused.push(event.blockedURI));
    });
    await page.getByLabel('E-mail').fill(`consent-${Date.now()}@example.com`);
    await page.getByRole('button', { name: 'Continue' }).click();
    // Whichever comes first: the way on to the application, or the policy refusing it.
    const outcome = await Promise.race([
      onward.then((url) => ({ url })),
      page.waitForFunction(() => window.refused.length > 0).then(() => ({ refused: 'by the policy' })),
    ]);
    assert.match(outcome.url ?? JSON.stringify(outcome), /^io\.supabase\.velmora:\/\/login-callback\//);
    assert.deepEqual(await page.evaluate(() => window.refused), []);
    await page.context().close();
  });
});
