// The voting station in the browser, through the real local backend: an open ballot keeps the
// station, where the focus goes and what is announced to a screen reader.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openElection } from './support/election.mjs';
import {
  button, choose, enterCode, noScriptErrors, openStation, sees, shownError, useBrowser,
} from './support/browser.mjs';
import { sentence, wholeBallot } from './support/voting-station.mjs';

const shared = useBrowser();

test('an open ballot keeps the station: another link in the tab and closing it are refused', async () => {
  const election = await openElection();
  const other = await openElection({ title: 'House captains' });
  const page = await openStation(shared.browser, election.link);
  await enterCode(page, election.codes[0]);
  await sees(page, 'Prefects 2026');
  await choose(page, [election.names[0]]);

  await page.evaluate((link) => { location.hash = new URL(link).hash; }, other.link);
  await page.waitForFunction((link) => location.href === link, election.link);
  await button(page, 'Review ballot (1/6)').waitFor();
  const asked = page.waitForEvent('dialog');
  await page.close({ runBeforeUnload: true });
  const dialog = await asked;
  assert.equal(dialog.type(), 'beforeunload');
  await dialog.dismiss();
  await button(page, 'Review ballot (1/6)').waitFor();

  // From code entry the next link opens afresh.
  await button(page, 'Clear ballot / next learner').click();
  await button(page, 'Clear ballot').click();
  await sees(page, 'Basic 7, 8 and 9 student elections');
  await page.evaluate((link) => { location.hash = new URL(link).hash; }, other.link);
  await enterCode(page, other.codes[0]);
  await sees(page, 'House captains');
  noScriptErrors(page);
});

// What has the focus: the text of a heading or line, the label of a field or button.
function focused(page) {
  return page.evaluate(() => {
    const element = document.activeElement;
    if (element === null || element === document.body) return 'nothing';
    return element.labels?.[0]?.textContent.trim() ?? element.textContent.trim();
  });
}

// Waits until the page has announced the sentence to a screen reader.
async function announced(page, sentence) {
  await page.waitForFunction((text) => [...document.querySelectorAll('[aria-live]')]
    .some((region) => region.textContent.trim() === text), sentence);
}

test('a refused code keeps the focus in the code field; each new body takes it and is announced', async () => {
  const election = await openElection();
  const page = await openStation(shared.browser, election.link);
  const field = page.getByLabel('Voting code');
  await field.click();
  // A phone's keyboard closes when the field loses the focus, even for a moment.
  await page.evaluate(() => {
    window.codeBlurs = 0;
    document.getElementById('code').addEventListener('blur', () => ++window.codeBlurs);
  });
  for (const attempt of ['WRONG1', 'WRONG2']) {
    await field.pressSequentially(attempt);
    await field.press('Enter');
    assert.equal(await shownError(page), sentence.checkCode, attempt);
    assert.equal(await focused(page), 'Voting code', attempt);
    await field.fill('');
  }
  assert.equal(await page.evaluate(() => window.codeBlurs), 0, 'the field never lost the focus');

  // Pressed with the button instead, a refused code gives the focus back to the field.
  await enterCode(page, 'WRONG3');
  await shownError(page);
  assert.equal(await focused(page), 'Voting code');

  await enterCode(page, election.codes[0]);
  await announced(page, 'Choose one candidate for every position. Your choices are private.');
  assert.equal(await focused(page), 'Hill View Basic School', 'the ballot at its heading');
  await choose(page, wholeBallot(election));
  await button(page, 'Review ballot (6/6)').click();
  await announced(page, 'Review all six choices. Your final submission cannot be changed.');
  assert.equal(await focused(page), 'Hill View Basic School', 'the review at its heading');
  await button(page, 'Change my choices').click();
  await announced(page, 'Choose one candidate for every position. Your choices are private.');
  assert.equal(await focused(page), 'Hill View Basic School', 'the ballot again');
  await button(page, 'Review ballot (6/6)').click();
  await button(page, 'Confirm and submit my vote').click();
  await announced(page, 'Your vote has been recorded.');
  assert.equal(await focused(page), 'Your vote has been recorded.');
  await button(page, 'Next voter').click();
  await announced(page, 'Enter the private voting code given to you by the election officer. Every ' +
                        'voter chooses one candidate for each of the six positions.');
  assert.equal(await focused(page), 'Voting code', 'the next voter types at once');
  noScriptErrors(page);
});
