// The voting station: a learner types a private code, opens the ballot, chooses one candidate for
// each of the six positions, reviews and submits once; the page then waits for the next voter.
// It needs no sign-in. The code, the ballot and the choices live only in this page: nothing is
// kept on the device. Whatever the server or the link gives is shown as text, never as markup.
import { electionPhoto } from './election-photo.js';
import {
  ElectionService, RequestAttempt, VotingError, electionRows, isStationCode,
} from './election-service.js';

const positionsPerBallot = 6;

const sentences = {
  openPreparedLink: 'Ask the election officer to open the prepared phone link.',
  ballotUnavailable: 'Voting unavailable. Check your code or ask the election officer.',
  notConfirmed: 'Submission was not confirmed. Ask the election officer before trying again. ' +
                'If it reached the server, this code cannot vote twice.',
  choose: 'Choose one candidate for every position. Your choices are private.',
  review: 'Review all six choices. Your final submission cannot be changed.',
  recorded: 'Your vote has been recorded.',
  enterCode: 'Enter the private voting code given to you by the election officer. Every voter ' +
             'chooses one candidate for each of the six positions.',
};

// A value of the ballot as text: text as it is, a number in its usual form, anything else empty.
function textOf(value) {
  if (typeof value === 'string') return value;
  if (typeof value === 'number') return String(value);
  return '';
}

// The objects of a list of the ballot; none when the list is missing or is not a list of objects.
function rowsOf(value) {
  if (!Array.isArray(value)) return [];
  const objects = value.every((item) => item !== null && typeof item === 'object' &&
                                        !Array.isArray(item));
  return objects ? value : [];
}

// Sets the text of the element with each word drawn whole: a word moves to the next line as a
// unit (a name such as "Agyeman-Badu" is not split at its hyphen) and breaks only when it is
// longer than a whole line.
function setWords(element, text) {
  const document = element.ownerDocument;
  element.replaceChildren();
  for (const [piece] of text.matchAll(/\s+|\S+/g)) {
    if (/^\s/.test(piece)) {
      element.append(piece);
    } else {
      const word = document.createElement('span');
      word.className = 'word';
      word.textContent = piece;
      element.append(word);
    }
  }
}

function element(document, tag, className, text) {
  const made = document.createElement(tag);
  if (className) made.className = className;
  if (text !== undefined) setWords(made, text);
  return made;
}

class StudentVotePage {
  constructor(document, { electionId, stationKey }, service) {
    this.document = document;
    this.electionId = electionId;
    this.stationKey = stationKey;
    this.service = service;
    this.ballot = null;
    this.choices = new Map(); // position id -> candidate id
    this.busy = false;
    this.reviewing = false;
    this.recorded = false;
    this.attempt = new RequestAttempt();
    this.drawnBallot = null; // the ballot and review state the ballot body was drawn for
    this.shownBody = 'code'; // code, ballot, review or recorded
    this.focusedBeforeRequest = null;

    const byId = (id) => document.getElementById(id);
    this.parts = {
      progress: byId('busy'),
      error: byId('error'),
      bodies: byId('bodies'),
      codeEntry: byId('code-entry'),
      ballot: byId('ballot'),
      recorded: byId('recorded'),
      recordedMessage: byId('recorded-message'),
      announcer: byId('announcer'),
      code: byId('code'),
      open: byId('open-ballot'),
      next: byId('next-voter'),
      dialog: byId('clear-dialog'),
      keep: byId('keep-voting'),
      clear: byId('clear-ballot'),
    };
    const { code, open, next, dialog, keep, clear } = this.parts;
    document.title = 'Student election';
    open.addEventListener('click', () => this.load());
    code.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' && !event.isComposing) {
        event.preventDefault();
        this.load();
      }
    });
    next.addEventListener('click', () => this.reset());
    keep.addEventListener('click', () => dialog.close());
    clear.addEventListener('click', () => {
      dialog.close();
      this.reset();
    });
    // A tap beside the dialog's panel lands on the dialog itself: it keeps the ballot.
    dialog.addEventListener('click', (event) => {
      if (event.target === dialog) dialog.close();
    });
    // With the on-screen keyboard open the field and its button stay in view.
    const keepCodeFormInView = () => {
      if (document.activeElement !== code) return;
      open.scrollIntoView({ block: 'nearest' });
      code.scrollIntoView({ block: 'nearest' });
    };
    code.addEventListener('focus', keepCodeFormInView);
    window.addEventListener('resize', keepCodeFormInView);
    window.visualViewport?.addEventListener('resize', keepCodeFormInView);
    this.render();
  }

  // The station may be left only from code entry or from the recorded screen.
  mayLeave() {
    return !this.busy && this.ballot === null;
  }

  async load() {
    const { code } = this.parts;
    const typed = code.value.trim();
    if (typed === '' || this.busy) return;
    this.setBusy(true);
    this.setError('');
    let refused = false;
    try {
      if (this.stationKey === '' && isStationCode(code.value))
        throw new VotingError(sentences.openPreparedLink);
      const ballot = this.stationKey === ''
        ? await this.service.ballot(this.electionId, typed)
        : await this.service.ballotAtStation(this.electionId, this.stationKey, typed);
      electionRows(ballot.positions);
      // The code that opened the ballot is the one that votes, whatever was typed meanwhile.
      code.value = typed;
      this.ballot = ballot;
      this.choices.clear();
    } catch (error) {
      refused = true;
      this.setError(error instanceof VotingError ? error.message : sentences.ballotUnavailable);
    }
    this.setBusy(false);
    // The voter types the code again at once: on a phone the keyboard stays open.
    if (refused) code.focus();
  }

  async submit() {
    if (this.busy || !this.reviewing || this.choices.size !== positionsPerBallot) return;
    this.setBusy(true);
    this.setError('');
    const code = this.parts.code.value.trim();
    const choices = Object.fromEntries(this.choices);
    const sorted = [...this.choices].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
    const key = this.attempt.keyFor(JSON.stringify([this.electionId, this.stationKey, code]),
                                    JSON.stringify(sorted));
    try {
      if (this.stationKey === '')
        await this.service.vote(this.electionId, code, choices, key);
      else
        await this.service.voteAtStation(this.electionId, this.stationKey, code, choices, key);
      this.attempt.settle();
      this.parts.code.value = '';
      this.recorded = true;
      this.ballot = null;
      this.choices.clear();
      this.reviewing = false;
    } catch {
      this.setError(sentences.notConfirmed);
    }
    this.setBusy(false);
  }

  reset() {
    this.parts.code.value = '';
    this.ballot = null;
    this.choices.clear();
    this.reviewing = false;
    this.recorded = false;
    this.setError('');
    this.render();
  }

  choose(positionId, candidateId) {
    if (this.reviewing || this.busy) return;
    this.choices.set(positionId, candidateId);
    this.render();
  }

  setReviewing(reviewing) {
    this.reviewing = reviewing;
    this.render();
  }

  setBusy(busy) {
    const { document } = this;
    if (busy) this.focusedBeforeRequest = document.activeElement;
    this.busy = busy;
    this.parts.progress.hidden = !busy;
    // While a request runs the page takes no pointer input, and its buttons are off; what has the
    // focus keeps it, so that a phone's keyboard stays open on the code field.
    this.parts.bodies.classList.toggle('taking-no-input', busy);
    this.parts.bodies.setAttribute('aria-busy', String(busy));
    this.render();
    // A button turned off for the request has lost the focus: it has it again on the same body.
    const before = this.focusedBeforeRequest;
    if (!busy && before?.isConnected && !before.disabled &&
        (document.activeElement === null || document.activeElement === document.body))
      before.focus();
  }

  setError(text) {
    const { error } = this.parts;
    error.textContent = text;
    error.hidden = text === '';
    if (text !== '') error.scrollIntoView({ block: 'nearest' });
  }

  render() {
    const { codeEntry, ballot, recorded, open } = this.parts;
    const body = this.ballot !== null ? ballot : this.recorded ? recorded : codeEntry;
    for (const part of [codeEntry, ballot, recorded]) part.hidden = part !== body;
    open.disabled = this.busy;
    if (this.ballot === null) {
      this.drawnBallot = null;
      ballot.replaceChildren();
    } else {
      if (this.drawnBallot?.ballot !== this.ballot || this.drawnBallot.reviewing !== this.reviewing) {
        this.drawBallot();
        this.drawnBallot = { ballot: this.ballot, reviewing: this.reviewing };
      }
      this.updateBallot();
    }
    const shown = this.ballot !== null ? (this.reviewing ? 'review' : 'ballot')
                                       : this.recorded ? 'recorded' : 'code';
    if (shown !== this.shownBody) {
      this.shownBody = shown;
      this.enter(shown);
    }
  }

  // A new body takes the focus, at its heading or its first control, and says what it asks.
  enter(shown) {
    const { ballot, recordedMessage, code, announcer } = this.parts;
    const [target, sentence] = {
      ballot: [ballot.querySelector('h2'), sentences.choose],
      review: [ballot.querySelector('h2'), sentences.review],
      recorded: [recordedMessage, sentences.recorded],
      code: [code, sentences.enterCode],
    }[shown];
    target.focus();
    // A new line each time, so that the same sentence is announced again.
    const line = this.document.createElement('p');
    line.textContent = sentence;
    announcer.replaceChildren(line);
  }

  drawBallot() {
    const { document } = this;
    const body = this.parts.ballot;
    const heading = element(document, 'h2', 'role-headline', textOf(this.ballot.school_name));
    heading.tabIndex = -1;
    body.replaceChildren(
      heading,
      element(document, 'p', 'role-subtitle', textOf(this.ballot.title)),
      element(document, 'p', 'role-body tone-secondary',
              this.reviewing ? sentences.review : sentences.choose));
    electionRows(this.ballot.positions).forEach((position, index) => {
      const positionId = textOf(position.id);
      const group = element(document, 'fieldset', 'position');
      group.append(element(document, 'legend', 'role-heading', textOf(position.title)));
      for (const candidate of rowsOf(position.candidates)) {
        const candidateId = textOf(candidate.id);
        const chosen = this.choices.get(positionId) === candidateId;
        if (this.reviewing && !chosen) continue;
        const card = element(document, 'label', 'candidate');
        const mark = element(document, 'input', 'radio-mark');
        mark.type = 'radio';
        mark.name = `position-${index}`;
        mark.checked = chosen;
        mark.addEventListener('change', () => this.choose(positionId, candidateId));
        card.append(electionPhoto(document, candidate.photo_base64, 64), mark,
                    element(document, 'span', 'candidate-name role-body-strong',
                            textOf(candidate.full_name)));
        group.append(card);
      }
      body.append(group);
    });

    const actions = element(document, 'div', 'actions');
    if (this.reviewing) {
      const confirm = element(document, 'button', 'button', 'Confirm and submit my vote');
      const change = element(document, 'button', 'button outlined', 'Change my choices');
      confirm.addEventListener('click', () => this.submit());
      change.addEventListener('click', () => this.setReviewing(false));
      actions.append(confirm, change);
    } else {
      const review = element(document, 'button', 'button review');
      review.addEventListener('click', () => this.setReviewing(true));
      actions.append(review);
    }
    const clear = element(document, 'button', 'button text', 'Clear ballot / next learner');
    clear.addEventListener('click', () => this.parts.dialog.showModal());
    for (const button of [...actions.children, clear]) button.type = 'button';
    body.append(actions, clear);
  }

  // What changes without drawing the ballot again: the marks, the count and what is enabled.
  updateBallot() {
    const body = this.parts.ballot;
    for (const mark of body.querySelectorAll('.radio-mark')) {
      mark.disabled = this.reviewing || this.busy;
      mark.closest('.candidate').classList.toggle('chosen', mark.checked);
    }
    const review = body.querySelector('.review');
    if (review) {
      review.textContent = `Review ballot (${this.choices.size}/${positionsPerBallot})`;
      review.disabled = this.choices.size !== positionsPerBallot || this.busy;
    }
    for (const button of body.querySelectorAll('button:not(.review)')) button.disabled = this.busy;
  }
}

// Opens the station of the link on the page's own elements; `settings` answers a promise of the
// site's settings. Answers the page, which tells whether it may be left.
export function openStation(document, link, settings) {
  return new StudentVotePage(document, link, new ElectionService(settings));
}
