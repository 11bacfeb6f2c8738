// The voting station in the browser, through the real local backend, as voters use it: a whole
// election from the prepared phone link, refused codes, a closed election, an answer lost after
// the vote was stored, presses that come twice, where the focus goes and what is announced, and
// a ballot of the wrong shape.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openElection } from './support/election.mjs';
import { rpc } from './support/backend.mjs';
import {
  button, choose, enterCode, nextAnswer, noScriptErrors, openStation, recordCalls, sees,
  shownError, useBrowser,
} from './support/browser.mjs';

const shared = useBrowser();

const sentence = {
  checkCode: 'Check the voting code or ask the election officer.',
  wait: 'Too many incorrect codes on this phone. Wait one minute, then try again.',
  unavailable: 'Voting is unavailable. Ask the election officer.',
  notConfirmed: 'Submission was not confirmed. Ask the election officer before trying again. ' +
                'If it reached the server, this code cannot vote twice.',
};

// The chosen candidates of a whole ballot: the second candidate of the first position, then the
// only one of each other position.
function wholeBallot(election) {
  return [election.names[6], ...election.names.slice(1, 6)];
}

async function reviewWholeBallot(page, election) {
  await choose(page, wholeBallot(election));
  await button(page, 'Review ballot (6/6)').click();
  await sees(page, 'Review all six choices. Your final submission cannot be changed.');
}

test('a whole election from the prepared link: a vote recorded, then the next voter', async () => {
  const election = await openElection();
  const page = await openStation(shared.browser, election.link);
  const ballots = recordCalls(page, 'velmora_election_ballot_at_station');
  await sees(page, 'Basic 7, 8 and 9 student elections');
  // The code is typed in the open, in capitals, without corrections, and is kept by nobody.
  const field = page.getByLabel('Voting code');
  const typing = await field.evaluate((input) => Object.fromEntries(
    ['type', 'placeholder', 'maxlength', 'autocapitalize', 'autocorrect', 'spellcheck', 'autocomplete']
      .map((name) => [name, input.getAttribute(name)])));
  assert.deepEqual(typing, { type: 'text', placeholder: 'Example: 7K3M9', maxlength: '64',
                             autocapitalize: 'characters', autocorrect: 'off', spellcheck: 'false',
                             autocomplete: 'off' });
  await field.pressSequentially('X'.repeat(70));
  assert.equal((await field.inputValue()).length, 64);

  // A blank code does nothing; Enter in the field opens the ballot as the button does.
  await field.fill('   ');
  await button(page, 'Open my ballot').click();
  await field.fill(election.codes[0]);
  await field.press('Enter');
  await sees(page, 'Choose one candidate for every position. Your choices are private.');
  assert.deepEqual(ballots.map((body) => body.p_code), [election.codes[0]]);
  assert.ok(await page.locator('#error').isHidden());
  await sees(page, 'Hill View Basic School');
  await sees(page, 'Prefects 2026');
  for (const position of election.positions) await sees(page, position);
  assert.ok(await button(page, 'Review ballot (0/6)').isDisabled());

  // Five positions: not yet. A second candidate of a chosen position moves the mark.
  await choose(page, election.names.slice(0, 5));
  assert.ok(await button(page, 'Review ballot (5/6)').isDisabled());
  await choose(page, [election.names[6]]);
  assert.ok(await button(page, 'Review ballot (5/6)').isDisabled());
  assert.equal(await page.getByRole('radio', { name: election.names[0] }).isChecked(), false);
  assert.equal(await page.getByRole('radio', { name: election.names[6] }).isChecked(), true);
  await choose(page, [election.names[5]]);
  await button(page, 'Review ballot (6/6)').click();

  // Review shows the six chosen candidates only, which can no longer be changed.
  await sees(page, 'Review all six choices. Your final submission cannot be changed.');
  assert.deepEqual(await page.locator('label.candidate .candidate-name').allTextContents(),
                   wholeBallot(election));
  for (const mark of await page.getByRole('radio').all()) assert.ok(await mark.isDisabled());
  await button(page, 'Change my choices').click();
  await button(page, 'Review ballot (6/6)').click();
  await button(page, 'Confirm and submit my vote').click();
  await sees(page, 'Your vote has been recorded.');
  assert.deepEqual(election.ballots(), [wholeBallot(election)]);

  await button(page, 'Next voter').click();
  assert.equal(await page.getByLabel('Voting code').inputValue(), '');
  await enterCode(page, election.codes[1]);
  await sees(page, 'Prefects 2026');

  // Clearing asks first; "Keep voting" keeps the ballot, "Clear ballot" goes back to the code.
  await choose(page, [election.names[1]]);
  await button(page, 'Clear ballot / next learner').click();
  await sees(page, 'Clear this ballot?');
  await sees(page, 'Your choices will be cleared. No vote will be submitted.');
  await button(page, 'Keep voting').click();
  await button(page, 'Review ballot (1/6)').waitFor();
  await button(page, 'Clear ballot / next learner').click();
  await button(page, 'Clear ballot').click();
  await sees(page, 'Basic 7, 8 and 9 student elections');
  assert.equal(await page.getByLabel('Voting code').inputValue(), '');
  assert.equal(election.ballots().length, 1);

  // Nothing of it stays on the device.
  const kept = await page.evaluate(async () => ({
    local: localStorage.length, session: sessionStorage.length, cookies: document.cookie,
    databases: (await indexedDB.databases()).length,
  }));
  assert.deepEqual(kept, { local: 0, session: 0, cookies: '', databases: 0 });
  assert.deepEqual(await page.context().cookies(), []);
  noScriptErrors(page);
});

test('a used code, wrong codes until the phone waits, then the closed election', async () => {
  const election = await openElection();
  await rpc('velmora_election_vote_at_station', {
    p_election_id: election.id, p_station_key: election.station, p_code: election.codes[0],
    p_choices: Object.fromEntries(
      (await rpc('velmora_election_ballot_at_station', {
        p_election_id: election.id, p_station_key: election.station, p_code: election.codes[0],
      })).positions.map((position) => [position.id, position.candidates[0].id])),
    p_request_key: null,
  });
  const page = await openStation(shared.browser, election.link);

  let answered = nextAnswer(page, 'velmora_election_ballot_at_station');
  await enterCode(page, election.codes[0]);
  await answered;
  assert.equal(await shownError(page), sentence.checkCode, 'the used code');

  // Wrong codes are refused one by one until the phone is made to wait.
  let shown = sentence.checkCode;
  for (let attempt = 0; attempt < 20 && shown === sentence.checkCode; ++attempt) {
    answered = nextAnswer(page, 'velmora_election_ballot_at_station');
    await enterCode(page, 'WRONG1');
    await answered;
    shown = await shownError(page);
  }
  assert.equal(shown, sentence.wait);
  answered = nextAnswer(page, 'velmora_election_ballot_at_station');
  await enterCode(page, election.codes[1]);
  await answered;
  assert.equal(await shownError(page), sentence.wait, 'a right code while the phone waits');

  await election.close();
  answered = nextAnswer(page, 'velmora_election_ballot_at_station');
  await enterCode(page, election.codes[2]);
  await answered;
  assert.equal(await shownError(page), sentence.unavailable, 'the closed election');
  await sees(page, 'Basic 7, 8 and 9 student elections');
  noScriptErrors(page);
});

test('an answer lost after the vote was stored: sent again with its key, counted once', async () => {
  const election = await openElection();
  const page = await openStation(shared.browser, election.link);
  const calls = recordCalls(page, 'velmora_election_vote_at_station');
  await enterCode(page, election.codes[0]);
  await reviewWholeBallot(page, election);

  // The server stores the vote; its answer never reaches the phone.
  const procedure = '**/rest/v1/rpc/velmora_election_vote_at_station';
  await page.route(procedure, async (route) => {
    await route.fetch();
    await route.abort('connectionreset');
  });
  await button(page, 'Confirm and submit my vote').click();
  assert.equal(await shownError(page), sentence.notConfirmed);
  assert.equal(election.ballots().length, 1, 'the vote was stored');
  // The voter stays at the review with the choices kept, for the officer to decide.
  assert.deepEqual(await page.locator('label.candidate .candidate-name').allTextContents(),
                   wholeBallot(election));

  await page.unroute(procedure);
  await button(page, 'Confirm and submit my vote').click();
  await sees(page, 'Your vote has been recorded.');
  assert.equal(calls.length, 2);
  assert.equal(calls[1].p_request_key, calls[0].p_request_key);
  assert.match(calls[0].p_request_key, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  assert.deepEqual(election.ballots(), [wholeBallot(election)]);

  // The next voter's vote takes a key of its own.
  await button(page, 'Next voter').click();
  await enterCode(page, election.codes[1]);
  await reviewWholeBallot(page, election);
  await button(page, 'Confirm and submit my vote').click();
  await sees(page, 'Your vote has been recorded.');
  assert.equal(calls.length, 3);
  assert.notEqual(calls[2].p_request_key, calls[0].p_request_key);
  assert.equal(election.ballots().length, 2);
  noScriptErrors(page);
});

test('a double tap sends once', async () => {
  const election = await openElection();
  const page = await openStation(shared.browser, election.link);
  const ballots = recordCalls(page, 'velmora_election_ballot_at_station');
  const votes = recordCalls(page, 'velmora_election_vote_at_station');

  await page.getByLabel('Voting code').fill(election.codes[0]);
  await button(page, 'Open my ballot').dblclick();
  await sees(page, 'Prefects 2026');
  assert.equal(ballots.length, 1, 'one ballot request');
  assert.equal(await page.locator('#error').isHidden(), true);

  await reviewWholeBallot(page, election);
  await button(page, 'Confirm and submit my vote').dblclick();
  await sees(page, 'Your vote has been recorded.');
  assert.equal(votes.length, 1, 'one vote request');
  assert.equal(await page.locator('#error').isHidden(), true);
  assert.equal(election.ballots().length, 1);
  noScriptErrors(page);
});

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

test('a ballot whose positions hold something other than a position is not shown', async () => {
  const election = await openElection();
  const page = await openStation(shared.browser, election.link);
  const cases = [
    { name: 'a number among the positions', positions: (real) => [1, ...real.slice(1)] },
    { name: 'an empty place', positions: (real) => [...real.slice(0, 5), null] },
    { name: 'a list inside the list', positions: (real) => [real.slice(0, 1), ...real.slice(1)] },
    { name: 'positions that are no list', positions: (real) => ({ ...real }) },
  ];
  for (const [i, { name, positions }] of cases.entries()) {
    await page.route('**/rest/v1/rpc/velmora_election_ballot_at_station', async (route) => {
      const response = await route.fetch();
      const ballot = await response.json();
      await route.fulfill({ response, json: { ...ballot, positions: positions(ballot.positions) } });
    });
    await enterCode(page, election.codes[i]);
    assert.equal(await shownError(page), 'Voting unavailable. Check your code or ask the election officer.',
                 name);
    await sees(page, 'Basic 7, 8 and 9 student elections');
    assert.equal(await page.locator('#ballot').isHidden(), true, name);
    await page.unroute('**/rest/v1/rpc/velmora_election_ballot_at_station');
  }
  // The same ballot as the server gives it opens.
  await enterCode(page, election.codes[5]);
  await sees(page, 'Prefects 2026');
  noScriptErrors(page);
});
