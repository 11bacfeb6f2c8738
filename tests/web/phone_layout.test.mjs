// The station on a phone held upright (360 and 412 px wide) and on a laptop (1366 px): at each
// step of a vote every word is whole and inside the screen, nothing reaches past the edge, and
// everything a finger presses is at least 44 px high; with the on-screen keyboard open the code
// field and "Open my ballot" stay in view. With VELMORA_SCREENSHOT_DIR set (tools/screenshots),
// each step is also saved as a picture to look at.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openElection } from './support/election.mjs';
import {
  button, choose, enterCode, laptop, largePhone, noScriptErrors, openStation, phone,
  screenshotFolder, sees, shownError, useBrowser,
} from './support/browser.mjs';

const shared = useBrowser();

// Long names, as schools have them.
const names = ['Oheneba Kwadwo Agyeman-Badu Frimpong', 'Ŋkansa Ɛfua Owusuaa Boatemaa',
  'Nana Akosua Serwaa Bonsu-Amponsah', 'Kofi Boateng', 'Yaa Asantewaa Ofori-Atta',
  'Kwesi Arthur Mensah-Bonsu', 'Abena Dede Adomako'];

// What is wrong with the layout of the station as it is drawn now, in words.
function layoutProblems() {
  const problems = [];
  const width = document.documentElement.clientWidth;
  const station = document.getElementById('station');
  const shown = (element) => element.getClientRects().length > 0;
  const name = (element) => `${element.tagName.toLowerCase()} "${element.textContent.trim().slice(0, 40)}"`;
  if (document.documentElement.scrollWidth > width)
    problems.push(`the page is ${document.documentElement.scrollWidth} px wide`);
  for (const element of station.querySelectorAll('*')) {
    if (!shown(element)) continue;
    const box = element.getBoundingClientRect();
    if (box.left < -0.5 || box.right > width + 0.5) problems.push(`${name(element)} reaches past the edge`);
    if (element.matches('button, input:not([type=radio]), label.candidate') && box.height < 44)
      problems.push(`${name(element)} is ${box.height} px high`);
    if (element.scrollWidth > element.clientWidth + 1 && getComputedStyle(element).overflowX !== 'visible')
      problems.push(`${name(element)} cuts its text`);
  }
  const texts = document.createTreeWalker(station, NodeFilter.SHOW_TEXT);
  for (let text = texts.nextNode(); text; text = texts.nextNode()) {
    if (!shown(text.parentElement)) continue;
    for (const word of text.data.matchAll(/\S+/g)) {
      const range = document.createRange();
      range.setStart(text, word.index);
      range.setEnd(text, word.index + word[0].length);
      const boxes = [...range.getClientRects()].filter((box) => box.width > 0);
      if (boxes.length !== 1 || boxes[0].left < -0.5 || boxes[0].right > width + 0.5)
        problems.push(`the word "${word[0]}" is not whole`);
    }
  }
  return problems;
}

async function inView(page, locator) {
  const box = await locator.boundingBox();
  const height = page.viewportSize().height;
  return box !== null && box.y >= -0.5 && box.y + box.height <= height + 0.5;
}

const screens = [
  { name: '360', screen: phone, keyboardLeaves: 300 },
  { name: '412', screen: largePhone, keyboardLeaves: 340 },
  { name: '1366', screen: laptop },
];

test('every step of a vote fits the screen, phone first', async (t) => {
  const election = await openElection({
    schoolName: 'Nana Kwame Nkrumah Memorial Basic School, Akropong-Akuapem',
    title: 'Prefectorial Elections 2026/2027 (Junior High)', names,
  });
  const folder = screenshotFolder();
  for (const [voter, { name, screen, keyboardLeaves }] of screens.entries()) await t.test(`${name} px`, async () => {
    const page = await openStation(shared.browser, election.link, screen);
    const step = async (shown, fullPage = true) => {
      assert.deepEqual(await page.evaluate(layoutProblems), [], `${name} px, ${shown}`);
      if (folder) await page.screenshot({ path: `${folder}/station-${name}-${shown}.png`, fullPage });
    };
    await step('code');

    if (keyboardLeaves) {
      // The keyboard opens under the focused field and leaves this much of the screen.
      const field = page.getByLabel('Voting code');
      await field.click();
      await page.setViewportSize({ width: screen.width, height: keyboardLeaves });
      await page.waitForFunction(() => {
        const box = (id) => document.getElementById(id).getBoundingClientRect();
        return box('code').top >= -0.5 && box('open-ballot').bottom <= window.innerHeight + 0.5;
      });
      assert.ok(await inView(page, field), 'the code field with the keyboard open');
      assert.ok(await inView(page, button(page, 'Open my ballot')), 'the button with the keyboard open');
      await step('keyboard', false);
      await page.setViewportSize({ width: screen.width, height: screen.height });
    }

    await enterCode(page, 'WRONG1');
    await shownError(page);
    await step('error');

    await enterCode(page, election.codes[voter]);
    await sees(page, 'Choose one candidate for every position. Your choices are private.');
    await choose(page, names.slice(0, 3));
    await step('ballot');

    await choose(page, names.slice(3, 6));
    await button(page, 'Review ballot (6/6)').click();
    await sees(page, 'Review all six choices. Your final submission cannot be changed.');
    await step('review');

    await button(page, 'Clear ballot / next learner').click();
    await sees(page, 'Clear this ballot?');
    await step('dialog', false);
    await button(page, 'Keep voting').click();

    await button(page, 'Confirm and submit my vote').click();
    await sees(page, 'Your vote has been recorded.');
    await step('recorded');
    noScriptErrors(page);
    await page.context().close();
  });
});
