// Every control of the portal, on the sign-in page and on the dashboard, shows a focus ring that
// stands out from it.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { noScriptErrors, phone, sees, useBrowser } from './support/browser.mjs';
import { ringPixels } from './support/layout.mjs';
import { openSignIn, signIn } from './support/portal-pages.mjs';
import { makeSchool } from './support/portal.mjs';

const shared = useBrowser();

// Each control focused from the keyboard draws a ring that stands out from the control and what is
// around it (at least a device pixel's line all round, each pixel at 3:1 against what was there),
// on the sign-in page and on the dashboard.
test('every control shows a focus ring that contrasts with it', async (t) => {
  const school = makeSchool();
  const parent = await school.account({ password: 'parent-password-1' });
  const page = await openSignIn(shared.browser, `?school=${school.code}`, phone);
  const controls = 'button:not([disabled]), input, select, a[href], [tabindex="0"]';
  const ringsOf = async (view) => {
    const missing = [];
    // The pointer rests away from the controls: the ring is the focus's alone.
    await page.mouse.move(0, 0);
    for (const control of await page.locator(`#portal :is(${controls})`).all()) {
      if (!(await control.isVisible())) continue;
      await control.scrollIntoViewIfNeeded();
      await page.evaluate(() => document.activeElement?.blur());
      const box = await control.boundingBox();
      const clip = { x: box.x - 7, y: box.y - 7, width: box.width + 14, height: box.height + 14 };
      const before = await page.screenshot({ clip });
      await control.evaluate((element) => element.focus({ focusVisible: true, preventScroll: true }));
      const after = await page.screenshot({ clip });
      const ring = await page.evaluate(ringPixels, [before.toString('base64'), after.toString('base64')]);
      const allRound = 2 * (box.width + box.height) * phone.scale;
      if (ring < allRound) {
        missing.push(`${view}: ${await control.evaluate((element) => element.getAttribute('aria-label') ??
          element.labels?.[0]?.textContent ?? element.textContent.trim())} (${ring} of ${allRound})`);
      }
    }
    return missing;
  };
  await t.test('sign-in', async () => assert.deepEqual(await ringsOf('sign-in'), []));
  await signIn(page, parent);
  await sees(page, 'School announcements');
  await page.locator('.tile').first().waitFor();
  await t.test('dashboard', async () => assert.deepEqual(await ringsOf('dashboard'), []));
  noScriptErrors(page);
});
