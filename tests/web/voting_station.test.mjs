// The voting station in the browser, through the real local backend, as voters use it: a whole
// election from the prepared phone link, an answer lost after the vote was stored, and presses
// that come twice. Refused codes and ballots are in voting_station_refused, the focus and what is
// announced in voting_station_focus.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openElection } from './support/election.mjs';
import {
  button, choose, enterCode, noScriptErrors, openStation, recordCalls, sees, shownError, useBrowser,
} from './support/browser.mjs';
import { reviewWholeBallot, sentence, wholeBallot } from './support/voting-station.mjs';

const shared = useBrowser();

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
