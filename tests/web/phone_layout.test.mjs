// The station on a phone held upright (360 and 412 px wide) and on a laptop (1366 px): at each
// step of a vote every word is whole and inside the screen (one longer than a line breaks inside
// its box), nothing reaches past the edge or out of the 720-px column, and everything a finger
// presses is at least 44 px high; with the on-screen keyboard open the code field and "Open my
// ballot" stay in view; the app bar stays above the body scrolled under it. With
// VELMORA_SCREENSHOT_DIR set (tools/screenshots), each step is also saved as a picture to look at.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openElection } from './support/election.mjs';
import {
  button, choose, enterCode, laptop, largePhone, noScriptErrors, openStation, phone,
  screenshotFolder, sees, shownError, useBrowser,
} from './support/browser.mjs';

const shared = useBrowser();

// A word longer than any line: eighty characters without a space.
const longWord = 'Nanaakosuaserwaabonsuamponsahohenebakwadwoagyemanbadufrimpongowusuaaboatemaaofor';

// Long names, as schools have them, and one written as a single word.
const names = ['Oheneba Kwadwo Agyeman-Badu Frimpong', longWord,
  'Nana Akosua Serwaa Bonsu-Amponsah', 'Kofi Boateng', 'Yaa Asantewaa Ofori-Atta',
  'Kwesi Arthur Mensah-Bonsu', 'Abena Dede Adomako'];

// What is wrong with the layout of the station as it is drawn now, in words.
function layoutProblems() {
  const problems = [];
  const width = document.documentElement.clientWidth;
  const station = document.getElementById('station');
  // What is drawn; the announcements for screen readers are heard, not seen.
  const shown = (element) => element.getClientRects().length > 0 &&
                             element.closest('.station-announcer') === null;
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
  // Inside the column: the body's content keeps to it at every width.
  const column = station.querySelector('.column').getBoundingClientRect();
  for (const element of station.querySelectorAll('.column *')) {
    if (!shown(element) || element.closest('dialog')) continue;
    const box = element.getBoundingClientRect();
    if (box.left < column.left - 0.5 || box.right > column.right + 0.5)
      problems.push(`${name(element)} leaves the column`);
  }
  const texts = document.createTreeWalker(station, NodeFilter.SHOW_TEXT);
  for (let text = texts.nextNode(); text; text = texts.nextNode()) {
    if (!shown(text.parentElement)) continue;
    // The line a word of this text has: the nearest box laid out as a block.
    let block = text.parentElement;
    while (getComputedStyle(block).display.startsWith('inline')) block = block.parentElement;
    const line = block.getBoundingClientRect().width;
    for (const word of text.data.matchAll(/\S+/g)) {
      const range = document.createRange();
      range.setStart(text, word.index);
      range.setEnd(text, word.index + word[0].length);
      const boxes = [...range.getClientRects()].filter((box) => box.width > 0);
      const wide = boxes.reduce((sum, box) => sum + box.width, 0);
      if (boxes.some((box) => box.left < -0.5 || box.right > width + 0.5) ||
          (boxes.length !== 1 && wide <= line + 0.5))
        problems.push(`the word "${word[0]}" is not whole`);
    }
  }
  return problems;
}

// Whether the app bar is at the top of the screen and drawn over what is scrolled under it.
function appBarOnTop() {
  const bar = document.querySelector('.app-bar').getBoundingClientRect();
  const seen = document.elementFromPoint(bar.left + bar.width / 2, bar.top + bar.height / 2);
  return Math.abs(bar.top) < 0.5 && seen?.closest('.app-bar') !== null;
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
  // Long words from every place the ballot takes its words from: a position's title too.
  election.sql(`update velmora_private.election_positions set title = title || ' ' || :'p2'
                where election_id = :'p1'::uuid and sort_order = (select min(sort_order)
                  from velmora_private.election_positions where election_id = :'p1'::uuid)`,
               'Seniorprefectandheadofthewholeschoolforthetermandtheyear');
  const folder = screenshotFolder();
  for (const [voter, { name, screen, keyboardLeaves }] of screens.entries()) await t.test(`${name} px`, async () => {
    const page = await openStation(shared.browser, election.link, screen);
    const step = async (shown, fullPage = true) => {
      assert.deepEqual(await page.evaluate(layoutProblems), [], `${name} px, ${shown}`);
      if (!folder) return;
      // A picture of the whole page shows the app bar where the screen is scrolled to: at the top.
      if (fullPage) await page.evaluate(() => window.scrollTo(0, 0));
      await page.screenshot({ path: `${folder}/station-${name}-${shown}.png`, fullPage });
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
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    await page.waitForFunction(() => window.scrollY > 0);
    assert.ok(await page.evaluate(appBarOnTop), `${name} px: the app bar over the scrolled ballot`);
    await step('ballot-scrolled', false);

    await choose(page, names.slice(3, 6));
    await button(page, 'Review ballot (6/6)').click();
    await sees(page, 'Review all six choices. Your final submission cannot be changed.');
    // The review opens at its heading, in full view below the app bar.
    assert.ok(await page.evaluate(() => {
      const heading = document.querySelector('#ballot h2').getBoundingClientRect();
      return heading.top >= document.querySelector('.app-bar').getBoundingClientRect().bottom - 0.5;
    }), `${name} px: the review's heading below the app bar`);
    assert.ok(await page.evaluate(appBarOnTop), `${name} px: the app bar at the review`);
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
