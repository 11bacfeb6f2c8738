// The voting station's four operations on the backend's public interface, called with the
// publishable key and no session, and the sentences a voter reads for a station's refusals.

const requestTimeoutMs = 30000;

// A sentence for the voter, shown as it stands.
export class VotingError extends Error {}

// A request the backend refused, or an answer that is not what the operation expects.
export class BackendError extends Error {}

const stationSentences = new Map([
  ['station_required', 'Ask the election officer to prepare this phone again.'],
  ['station_retry', 'Too many incorrect codes on this phone. Wait one minute, then try again.'],
  ['code_unavailable', 'Check the voting code or ask the election officer.'],
]);

// Returns when the answer holds no `error_code` (absent or null); otherwise throws the sentence
// for that code. The code itself is never shown.
export function checkElectionStationResponse(response) {
  const code = response.error_code;
  if (code === undefined || code === null) return;
  throw new VotingError(stationSentences.get(code) ??
                        'Voting is unavailable. Ask the election officer.');
}

// Whether a code typed without a station link has exactly five characters once every dash and
// white-space character is taken out: such codes work only on a prepared voting phone.
export function isStationCode(typed) {
  let kept = 0;
  for (let i = 0; i < typed.length; ++i) {
    if (typed[i] !== '-' && !/\s/.test(typed[i])) ++kept;
  }
  return kept === 5;
}

// A random version-4 UUID in lower-case hex (8-4-4-4-12) from 16 secure-random bytes.
export function newRequestKey() {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
  return [hex.slice(0, 8), hex.slice(8, 12), hex.slice(12, 16), hex.slice(16, 20), hex.slice(20)]
    .join('-');
}

// The request key of one submission. A submission whose answer was lost is sent again with the
// same key, so the server answers it from its record instead of counting it again: the key is
// kept for the same content sent to the same target until an answer settles it.
export class RequestAttempt {
  #target = null;
  #content = null;
  #key = '';

  keyFor(target, content) {
    if (this.#key === '' || target !== this.#target || content !== this.#content) {
      this.#key = newRequestKey();
      this.#target = target;
      this.#content = content;
    }
    return this.#key;
  }

  settle() {
    this.#key = '';
  }
}

// Ends a request that has had no answer for that long (also where the browser has no
// AbortSignal.timeout).
function timeoutSignal(milliseconds) {
  if (typeof AbortSignal.timeout === 'function') return AbortSignal.timeout(milliseconds);
  const controller = new AbortController();
  setTimeout(() => controller.abort(), milliseconds);
  return controller.signal;
}

function isObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

// The objects of a list field of an answer: none for a missing or null field; anything but a
// list of objects is an answer of the wrong shape.
export function electionRows(value) {
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value) || !value.every(isObject))
    throw new BackendError('A list of the answer holds something other than objects.');
  return value;
}

function requireAccepted(answer) {
  if (answer.accepted !== true)
    throw new BackendError('Vote acceptance could not be confirmed. Ask the election officer.');
}

export class ElectionService {
  // `settings` answers a promise of the site's settings (the backend's address and publishable
  // key), asked for again after a failure.
  constructor(settings) {
    this.settings = settings;
  }

  async #rpc(procedure, parameters) {
    const { backendUrl, publishableKey } = await this.settings();
    const response = await fetch(`${backendUrl}/rest/v1/rpc/${encodeURIComponent(procedure)}`, {
      method: 'POST',
      headers: {
        apikey: publishableKey,
        Authorization: `Bearer ${publishableKey}`,
        'Content-Type': 'application/json',
        Accept: 'application/json',
      },
      body: JSON.stringify(parameters),
      cache: 'no-store',
      credentials: 'omit',
      redirect: 'error',
      signal: timeoutSignal(requestTimeoutMs),
    });
    const text = await response.text();
    if (!response.ok) throw new BackendError(`${procedure} answered ${response.status}`);
    return text === '' ? null : JSON.parse(text);
  }

  // The answer of a procedure that answers with one JSON object.
  async #object(procedure, parameters) {
    const answer = await this.#rpc(procedure, parameters);
    if (!isObject(answer)) throw new BackendError(`The answer of ${procedure} has the wrong shape.`);
    return answer;
  }

  ballot(electionId, code) {
    return this.#object('velmora_election_ballot', { p_election_id: electionId, p_code: code });
  }

  async ballotAtStation(electionId, stationKey, code) {
    const answer = await this.#object('velmora_election_ballot_at_station', {
      p_election_id: electionId,
      p_station_key: stationKey,
      p_code: code,
    });
    checkElectionStationResponse(answer);
    return answer;
  }

  async vote(electionId, code, choices, requestKey) {
    requireAccepted(await this.#object('velmora_election_vote', {
      p_election_id: electionId,
      p_code: code,
      p_choices: choices,
      p_request_key: requestKey,
    }));
  }

  async voteAtStation(electionId, stationKey, code, choices, requestKey) {
    const answer = await this.#object('velmora_election_vote_at_station', {
      p_election_id: electionId,
      p_station_key: stationKey,
      p_code: code,
      p_choices: choices,
      p_request_key: requestKey,
    });
    checkElectionStationResponse(answer);
    requireAccepted(answer);
  }
}
