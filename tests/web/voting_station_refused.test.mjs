// The voting station in the browser, through the real local backend, refusing: a used code, wrong
// codes until the phone waits, a closed election, and a ballot of the wrong shape.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openElection } from './support/election.mjs';
import { rpc } from './support/backend.mjs';
import {
  enterCode, nextAnswer, noScriptErrors, openStation, sees, shownError, useBrowser,
} from './support/browser.mjs';
import { sentence } from './support/voting-station.mjs';

const shared = useBrowser();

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
