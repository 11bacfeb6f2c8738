// Links to the voting station that are not (or no longer) a prepared phone's: an expired or
// unknown station key, no key, no or a malformed election. Each reaches one of the station's own
// sentences; a five-character code without a key is refused before anything is sent, while a
// prepared phone sends a code as typed. And an election set up on the server for codes without a
// station votes through the plain procedures.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { backendUrl } from './support/backend.mjs';
import { openElection, phoneLink } from './support/election.mjs';
import {
  button, choose, enterCode, noScriptErrors, openStation, recordCalls, sees, shownError,
  useBrowser,
} from './support/browser.mjs';

const shared = useBrowser();

const sentence = {
  prepareAgain: 'Ask the election officer to prepare this phone again.',
  openPrepared: 'Ask the election officer to open the prepared phone link.',
  unavailable: 'Voting unavailable. Check your code or ask the election officer.',
};

// "7K3M9" typed as "  7K-3M 9  ": five characters once the dash and blanks are taken out.
function spacedOut(code) {
  return `  ${code.slice(0, 2)}-${code.slice(2, 4)} ${code.slice(4)}  `;
}

test('links without a usable station reach the station\'s own sentences', async (t) => {
  const election = await openElection();
  const expired = await openElection();
  expired.sql(`update velmora_private.election_stations set expires_at = now() - interval '1 second'
               where election_id = :'p1'::uuid`);
  const station = `${backendUrl}/#/student-vote`;
  const cases = [
    { name: 'an expired station key', link: expired.link, code: expired.codes[0],
      shows: sentence.prepareAgain, sent: expired.codes[0] },
    { name: 'a key the election never issued', link: phoneLink(election.id, 'not-a-station-key'),
      code: election.codes[0], shows: sentence.prepareAgain, sent: election.codes[0] },
    { name: 'no election', link: `${station}?station=${encodeURIComponent(election.station)}`,
      code: election.codes[0], shows: sentence.prepareAgain, sent: election.codes[0] },
    { name: 'a malformed election', link: phoneLink('<b>1</b>', election.station),
      code: election.codes[0], shows: sentence.prepareAgain, sent: election.codes[0] },
    { name: 'a broken escape', link: `${station}?election=%E0%A4%A&station=${election.station}`,
      code: election.codes[0], shows: sentence.prepareAgain, sent: election.codes[0] },
    { name: 'a station key, a code spaced out: sent as typed', link: election.link,
      code: spacedOut(election.codes[1]), shows: null, sent: spacedOut(election.codes[1]).trim() },
    { name: 'no station key, a five-character code',
      link: `${station}?election=${election.id}`, code: spacedOut(election.codes[2]),
      shows: sentence.openPrepared, sent: null },
    { name: 'no query at all, a five-character code', link: station, code: election.codes[2],
      shows: sentence.openPrepared, sent: null },
    { name: 'no station key, a longer code', link: `${station}?election=${election.id}`,
      code: 'ABC1234', shows: sentence.unavailable, sent: 'ABC1234' },
  ];
  for (const c of cases) await t.test(c.name, async () => {
    const page = await openStation(shared.browser, c.link);
    const requests = [];
    page.on('request', (request) => {
      const called = /\/rest\/v1\/rpc\/(\w+)$/.exec(request.url());
      if (called) requests.push([called[1], request.postDataJSON().p_code]);
    });
    await enterCode(page, c.code);
    if (c.shows === null)
      await sees(page, 'Prefects 2026');
    else
      assert.equal(await shownError(page), c.shows);
    const procedure = c.link.includes('station=') ? 'velmora_election_ballot_at_station'
                                                  : 'velmora_election_ballot';
    assert.deepEqual(requests, c.sent === null ? [] : [[procedure, c.sent]]);
    noScriptErrors(page);
    await page.context().close();
  });
  assert.deepEqual(election.ballots(), []);
});

test('an election open to codes without a station votes through the plain procedures', async () => {
  const election = await openElection();
  election.sql(`update velmora_private.elections set allow_stationless = true where id = :'p1'::uuid;
                update velmora_private.election_voters
                set code_hash = velmora_private.election_code_hash(election_id, 'PLAIN-77')
                where election_id = :'p1'::uuid and full_name = :'p2'`, election.names[0]);
  const page = await openStation(shared.browser, `${backendUrl}/#/student-vote?election=${election.id}`);
  const ballots = recordCalls(page, 'velmora_election_ballot');
  const votes = recordCalls(page, 'velmora_election_vote');
  await enterCode(page, 'PLAIN-77');
  await sees(page, 'Prefects 2026');
  await choose(page, election.names.slice(0, 6));
  await button(page, 'Review ballot (6/6)').click();
  await button(page, 'Confirm and submit my vote').click();
  await sees(page, 'Your vote has been recorded.');
  assert.deepEqual(ballots, [{ p_election_id: election.id, p_code: 'PLAIN-77' }]);
  assert.equal(votes.length, 1);
  assert.deepEqual(Object.keys(votes[0]), ['p_election_id', 'p_code', 'p_choices', 'p_request_key']);
  assert.deepEqual(election.ballots(), [election.names.slice(0, 6)]);
  noScriptErrors(page);
});
