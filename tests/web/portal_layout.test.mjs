// Every view of the portal on a phone held upright (360 and 412 px wide) and on a laptop
// (1366 px): every word whole and inside the screen, nothing past the edge, every control at least
// 44 px high, the results table scrolling sideways inside its card; with the on-screen keyboard
// open on the sign-in page the field being typed in and "Sign in" stay in view. With
// VELMORA_SCREENSHOT_DIR set (tools/screenshots), each view is also saved as a picture to look at.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { button, laptop, largePhone, noScriptErrors, phone, screenshotFolder, sees,
         useBrowser } from './support/browser.mjs';
import { inView, layoutProblems } from './support/layout.mjs';
import { openSignIn, signIn } from './support/portal-pages.mjs';
import { makeSchool, setupLink } from './support/portal.mjs';

const shared = useBrowser();

const screens = [
  { name: '360', screen: phone, keyboardLeaves: 300 },
  { name: '412', screen: largePhone, keyboardLeaves: 340 },
  { name: '1366', screen: laptop },
];

test('every view of the portal fits the screen, phone first', async (t) => {
  const school = makeSchool({
    name: 'Nana Kwame Nkrumah Memorial Basic School, Akropong-Akuapem',
    learners: ['Oheneba Kwadwo Agyeman-Badu Frimpong', 'Ŋkansa Ɛfua Owusuaa Boatemaa'],
    className: 'Basic 4 Gold', subjectNames: ['Religious and Moral Education', 'Ghanaian Language (Twi)'],
    announcement: { title: 'Inter-house athletics competition and open day for parents',
                    message: 'Parents and guardians are warmly invited to the inter-house athletics ' +
                             'competition on Friday at 9 o\'clock at the Akropong-Akuapem park.' },
  });
  const folder = screenshotFolder();
  for (const { name, screen, keyboardLeaves } of screens) await t.test(`${name} px`, async () => {
    const parent = await school.account({ password: 'parent-password-1' });
    const page = await openSignIn(shared.browser, `?school=${school.code}`, screen);
    const view = async (shown, fullPage = true) => {
      assert.deepEqual(await page.evaluate(layoutProblems, '#portal'), [], `${name} px, ${shown}`);
      if (folder) await page.screenshot({ path: `${folder}/portal-${shown}-${name}.png`, fullPage });
    };
    await view('sign-in');

    if (keyboardLeaves) {
      for (const label of ['School code', 'Password']) {
        const field = page.getByLabel(label, { exact: true });
        await field.click();
        await page.setViewportSize({ width: screen.width, height: keyboardLeaves });
        await page.waitForFunction((id) => {
          const box = (element) => element.getBoundingClientRect();
          const signInButton = document.querySelector('.account-form button[type=submit]');
          return box(document.getElementById(id)).top >= -0.5 &&
                 box(signInButton).bottom <= window.innerHeight + 0.5;
        }, await field.getAttribute('id'));
        assert.ok(await inView(page, field), `${label} with the keyboard open`);
        assert.ok(await inView(page, button(page, 'Sign in')), `"Sign in" with the keyboard open`);
        if (label === 'Password') await view('keyboard', false);
        await page.setViewportSize({ width: screen.width, height: screen.height });
      }
    }

    await page.getByLabel('Registered email address').fill(parent.email);
    await button(page, 'Set or reset my password').click();
    await sees(page, 'Check your email');
    await view('sent');
    await button(page, 'Back to sign in').click();

    await signIn(page, parent);
    await sees(page, 'School announcements');
    await page.locator('.tile').first().waitFor();
    await view('dashboard');
    // The results table is wider than a phone: it scrolls inside its card, which stays on screen.
    const table = await page.locator('.sideways').evaluate((scroller) => ({
      scrolls: scroller.scrollWidth > scroller.clientWidth,
      inside: scroller.closest('.card').getBoundingClientRect().right <= document.documentElement.clientWidth,
    }));
    assert.deepEqual(table, { scrolls: name !== '1366', inside: true });

    await school.keep(parent.access, { linked: [] });
    await page.reload();
    await sees(page, 'Your account is active, but no learner has been linked yet. Contact the school administrator.');
    await view('error');
    noScriptErrors(page);
    await page.context().close();
  });

  // The password page of the set-up e-mail's link, and its last word, at each width (one link).
  await t.test('the password page', async () => {
    const invited = await school.account();
    await school.invite(invited.access);
    const page = await openSignIn(shared.browser, '', phone);
    await page.goto(await setupLink(invited.email, school.code));
    await sees(page, 'Choose a new password');
    const atEachWidth = async (shown) => {
      for (const { name, screen } of screens) {
        await page.setViewportSize({ width: screen.width, height: screen.height });
        assert.deepEqual(await page.evaluate(layoutProblems, '#portal'), [], `${name} px, ${shown}`);
        if (folder) await page.screenshot({ path: `${folder}/portal-${shown}-${name}.png` });
      }
    };
    await atEachWidth('password');
    await page.getByLabel('New password', { exact: true }).fill('parent-pass-1');
    await page.getByLabel('Confirm new password').fill('parent-pass-1');
    await button(page, 'Update password').click();
    await sees(page, 'Password updated');
    await atEachWidth('password-updated');
    noScriptErrors(page);
    await page.context().close();
  });
});
