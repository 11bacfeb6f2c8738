// Every view of the portal on a phone held upright (360 and 412 px wide) and on a laptop
// (1366 px): every word whole and inside the screen, nothing past the edge or cut at the foot,
// every control at least 44 px high, the results table scrolling sideways inside its card with
// the subject, its scores, total and grade in view before any swipe and a shaded edge where more
// columns wait; with the on-screen keyboard open on the sign-in page the field being typed in and
// "Sign in" stay in view (the focus ring of every control: portal_layout_focus). With
// VELMORA_SCREENSHOT_DIR set (tools/screenshots), each view is also saved as a picture to look at.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { button, laptop, largePhone, noScriptErrors, phone, screenshotFolder, sees,
         useBrowser } from './support/browser.mjs';
import { columnsInView, inView, layoutProblems, shadedEdges } from './support/layout.mjs';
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
    className: 'Basic 4 Gold (Morning Stream)',
    subjectNames: ['Religious and Moral Education', 'Ghanaian Language (Asante Twi: ɛ ɔ ŋ)'],
    announcement: { title: 'Inter-house athletics competition and open day for parents',
                    message: 'Parents and guardians are warmly invited to the inter-house athletics ' +
                             'competition on Friday at 9 o\'clock at the Akropong-Akuapem park.' },
  });
  const folder = screenshotFolder();
  for (const { name, screen, keyboardLeaves } of screens) await t.test(`${name} px`, async () => {
    const parent = await school.account({ password: 'parent-password-1' });
    const page = await openSignIn(shared.browser, `?school=${school.code}`, screen);
    const view = async (shown, fullPage = true, root = '#portal', on = page) => {
      assert.deepEqual(await on.evaluate(layoutProblems, root), [], `${name} px, ${shown}`);
      if (folder) await on.screenshot({ path: `${folder}/portal-${shown}-${name}.png`, fullPage });
    };
    await view('sign-in');
    // "School staff sign in" hands over to Velmora; a phone is told that staff work on a computer,
    // and offered the way back. (A computer is sent to Velmora at once, which leaves a browser
    // without it waiting: it goes last.)
    const handOver = async (on) => {
      await button(on, 'School staff sign in').click();
      await sees(on, keyboardLeaves ? 'Staff work on a computer' : 'Opening Velmora…');
      await view('staff-handover', true, '#handover', on);
    };
    if (keyboardLeaves) {
      await handOver(page);
      await button(page, 'Back to sign in').click();
    }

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
    // Before any swipe the subject, its scores, total and grade are in view, every heading whole,
    // and the edge past which more columns wait is shaded until they are scrolled into view.
    const columns = await page.evaluate(columnsInView, '.sideways');
    assert.deepEqual(columns.filter(({ inView: seen }) => seen).map(({ heading }) => heading).slice(0, 5),
                     ['SUBJECT', 'SBA /30', 'EXAMS /70', 'TOTAL /100', 'GRADE'], `${name} px, columns in view`);
    assert.deepEqual(columns.filter(({ wordsWhole }) => !wordsWhole), [], `${name} px, headings`);
    assert.deepEqual(await page.evaluate(shadedEdges, '.sideways-frame'), { start: false, end: name !== '1366' });
    if (name !== '1366') {
      await page.locator('.sideways').evaluate((scroller) => scroller.scrollTo({ left: scroller.scrollWidth }));
      await page.waitForFunction((frame) => !document.querySelector(frame).classList.contains('more-after'),
                                 '.sideways-frame');
      assert.deepEqual(await page.evaluate(shadedEdges, '.sideways-frame'), { start: true, end: false });
      assert.ok((await page.evaluate(columnsInView, '.sideways')).at(-1).inView, `${name} px, the last column`);
      if (folder) await page.locator('.sideways-frame').screenshot({ path: `${folder}/portal-results-end-${name}.png` });
      await page.locator('.sideways').evaluate((scroller) => scroller.scrollTo({ left: 0 }));
    }

    await school.keep(parent.access, { linked: [] });
    await page.reload();
    await sees(page, 'Your account is active, but no learner has been linked yet. Contact the school administrator.');
    await view('error');
    if (!keyboardLeaves) {
      const computer = await openSignIn(shared.browser, '', screen);
      await handOver(computer);
      await computer.context().close();
    }
    noScriptErrors(page);
    await page.context().close();
  });

  // The password page of the set-up e-mail's link, and its last word, at each width (one link).
  await t.test('the password page', async () => {
    const invited = await school.account();
    await school.invite(invited.access);
    const page = await openSignIn(shared.browser, '', phone);
    const link = await setupLink(invited.email, school.code);
    await page.goto(link);
    await sees(page, 'Choose a new password');
    const atEachWidth = async (shown) => {
      for (const { name, screen } of screens) {
        await page.setViewportSize({ width: screen.width, height: screen.height });
        assert.deepEqual(await page.evaluate(layoutProblems, '#portal'), [], `${name} px, ${shown}`);
        if (folder) await page.screenshot({ path: `${folder}/portal-${shown}-${name}.png` });
      }
    };
    await atEachWidth('password');
    // The column is at most 420 px wide; a lock marks the new password, a shield its confirmation.
    assert.equal(await page.locator('.account-column').evaluate((column) => column.getBoundingClientRect().width), 420);
    for (const [label, shown] of [['New password', 'lock'], ['Confirm new password', 'shield']]) {
      const field = await page.getByLabel(label, { exact: true }).boundingBox();
      const mark = await page.locator(`.with-icon:has(#${await page.getByLabel(label, { exact: true })
        .getAttribute('id')}) svg[data-icon="${shown}"]`).boundingBox();
      assert.ok(mark && mark.x >= field.x && mark.x + mark.width <= field.x + field.width / 2 &&
                mark.y >= field.y && mark.y + mark.height <= field.y + field.height, `${label}: ${shown}`);
    }
    await page.getByLabel('New password', { exact: true }).fill('parent-pass-1');
    await page.getByLabel('Confirm new password').fill('parent-pass-1');
    await button(page, 'Update password').click();
    await sees(page, 'Password updated');
    await atEachWidth('password-updated');
    // The same link opened again.
    await page.goto(link);
    await sees(page, 'This link has been used or has expired. Ask for a new one:');
    await atEachWidth('password-link-used');
    noScriptErrors(page);
    await page.context().close();
  });
});
