// The parts of the portal's dashboard, each drawn from the snapshot as text: the learner header
// with its pickers, the figures, the approved results, attendance, the published report card,
// the announcements and the error view. A part the account's rights do not allow is not drawn at
// all, whatever the answer held.
import { announcementDate, attendanceOf, dash, reportCardState, scoreText, textOf,
         valueOrDash } from './portal-rules.js';
import { can, selectedLearner } from './portal-snapshot.js';
import { button, card, el, icon } from './portal-ui.js';

function picker(label, key, options, selected, onChange) {
  const id = `portal-picker-${key}`;
  const field = el('div', 'picker');
  const caption = el('label', 'field-label role-caption-strong', label);
  caption.htmlFor = id;
  const select = el('select', 'field select');
  select.id = id;
  select.dataset.key = key;
  for (const [value, text] of options) {
    const option = el('option');
    option.value = value;
    option.textContent = text;
    select.append(option);
  }
  select.value = selected ?? '';
  select.addEventListener('change', () => onChange(select.value));
  field.append(caption, select);
  return { field, select };
}

// The learner's photo, details and pickers. `photo` is the element that shows the photo.
export function learnerHeader(snapshot, photo, { onLearner, onTerm }) {
  const learner = selectedLearner(snapshot);
  const part = el('section', 'card learner-header');
  const details = el('div', 'learner-details');
  const name = textOf(learner.full_name);
  details.append(el('h2', 'role-headline learner-name', name === '' ? 'Learner' : name));
  const line = [textOf(learner.student_code), textOf(learner.gender)].filter((text) => text !== '');
  details.append(el('p', 'role-body tone-secondary', line.join('  ·  ')));
  const learners = picker('Learner', 'learner',
                          snapshot.learners.map((row) => [textOf(row.id), textOf(row.full_name)]),
                          snapshot.learnerId, onLearner);
  const terms = picker('Term', 'term', snapshot.terms.map((term) => [
    textOf(term.id),
    [textOf(term.academic_years?.name), textOf(term.name)].filter((text) => text !== '').join(' · '),
  ]), snapshot.termId, onTerm);
  const pickers = el('div', 'pickers');
  pickers.append(learners.field, terms.field);
  details.append(pickers);
  const layout = el('div', 'learner-layout');
  layout.append(photo, details);
  part.append(layout);
  return { part, pickers: [learners.select, terms.select] };
}

function tile(iconName, value, label) {
  const made = el('div', 'card tile');
  made.append(icon(iconName, 'icon tile-icon'), el('p', 'role-headline tile-value', value),
              el('p', 'role-body tone-secondary', label));
  return made;
}

export function figures(snapshot) {
  const overview = snapshot.overview ?? {};
  const grid = el('div', 'tiles');
  if (can(snapshot, 'can_view_results')) {
    const average = overview.average;
    grid.append(
      tile('insights', typeof average === 'number' ? average.toFixed(1) : dash, 'Average'),
      tile('menuBook', `${Math.trunc(Number(overview.completed_subjects) || 0)}/` +
                       `${Math.trunc(Number(overview.subject_count) || 0)}`, 'Subjects'));
  }
  if (can(snapshot, 'can_view_attendance'))
    grid.append(tile('eventAvailable', attendanceOf(overview).percentText, 'Attendance'));
  const className = textOf(overview.class?.name);
  grid.append(tile('class', className === '' ? dash : className, 'Class'));
  return grid;
}

const resultColumns = ['SUBJECT', 'SBA /30', 'EXAMS /70', 'TOTAL /100', 'GRADE', 'POSITION', 'REMARK'];

export function resultsCard(overview) {
  const part = card('Approved results');
  const subjects = Array.isArray(overview.subjects) ? overview.subjects : [];
  if (subjects.length === 0) {
    part.append(el('p', 'role-body tone-secondary',
                   'No approved subject results are available for this term.'));
    return part;
  }
  const table = el('table', 'results');
  const head = el('tr');
  resultColumns.forEach((column, index) => {
    const cell = el('th', index >= 1 && index <= 3 ? 'numeric' : '', column);
    cell.scope = 'col';
    head.append(cell);
  });
  const headGroup = el('thead');
  headGroup.append(head);
  const body = el('tbody');
  for (const row of subjects) {
    const line = el('tr');
    const proficiency = textOf(row?.proficiency);
    const remark = textOf(row?.remark);
    const cells = [textOf(row?.subject?.name), scoreText(row?.internal_score),
      scoreText(row?.exam_score), scoreText(row?.total_score), valueOrDash(row?.grade),
      valueOrDash(row?.position), proficiency || remark || dash];
    cells.forEach((text, index) => line.append(el('td', index >= 1 && index <= 3 ? 'numeric' : '', text)));
    body.append(line);
  }
  table.append(headGroup, body);
  // Wider than a phone: the table scrolls sideways inside its card, and an edge past which more
  // columns wait is shaded until they are scrolled into view.
  const scroller = el('div', 'sideways');
  scroller.tabIndex = 0;
  scroller.setAttribute('role', 'region');
  scroller.setAttribute('aria-label', 'Approved results');
  scroller.append(table);
  const frame = el('div', 'sideways-frame');
  frame.append(scroller);
  const shadeEdges = () => {
    const hidden = scroller.scrollWidth - scroller.clientWidth;
    frame.classList.toggle('more-before', scroller.scrollLeft > 1);
    frame.classList.toggle('more-after', scroller.scrollLeft < hidden - 1);
  };
  scroller.addEventListener('scroll', shadeEdges, { passive: true });
  const sizes = new ResizeObserver(shadeEdges);
  sizes.observe(table);
  sizes.observe(scroller);
  part.append(frame);
  return part;
}

export function attendanceCard(overview) {
  const part = card('Attendance');
  const figure = attendanceOf(overview);
  part.append(el('p', 'role-body',
                 `${figure.present} days present out of ${figure.schoolDays} school days`));
  if (figure.schoolDays > 0) {
    const bar = el('progress', 'attendance-bar');
    bar.max = 1000;
    bar.value = Math.round(figure.share * 1000);
    bar.setAttribute('aria-label', 'Days present');
    part.append(bar);
  }
  return part;
}

const reportLines = [['Conduct', 'conduct'], ['Attitude', 'attitude'], ['Interest', 'interest'],
  ['Promoted to', 'promoted_to'], ['Class Teacher', 'class_teacher_remarks'],
  ['Headteacher', 'headteacher_remarks']];

// The report card's card; answers it and its download button (null when none is offered).
export function reportCard(overview) {
  const state = reportCardState(overview);
  const part = card('Published report card', state === 'offered' ? 'Published' : null);
  if (state !== 'offered') {
    part.append(el('p', 'role-body tone-secondary', state === 'notPublished'
      ? 'No published report card is available for this term.'
      : 'The school is updating this report card.'));
    return { part, download: null };
  }
  const download = button('Download / share report card', '', 'download');
  download.dataset.key = 'download';
  part.append(download);
  for (const [label, key] of reportLines) {
    const value = textOf(overview.report[key]);
    if (value !== '') part.append(el('p', 'role-body', `${label}: ${value}`));
  }
  return { part, download };
}

export function announcementsCard(announcements) {
  const part = card('School announcements');
  if (announcements.length === 0) {
    part.append(el('p', 'role-body tone-secondary',
                   'No active announcements are available for this account.'));
    return part;
  }
  const list = el('div', 'announcements');
  for (const announcement of announcements) {
    const item = el('article', 'announcement');
    const title = textOf(announcement.title);
    item.append(el('h3', 'role-body-strong', title === '' ? 'Announcement' : title),
                el('p', 'role-body', textOf(announcement.message)));
    const when = textOf(announcement.published_at);
    if (when !== '') item.append(el('p', 'role-caption tone-secondary', announcementDate(when)));
    list.append(item);
  }
  part.append(list);
  return part;
}

// The failure without figures: the sentence, "Try again" and "Sign out".
export function errorView(sentence, { onTryAgain, onSignOut }) {
  const view = el('div', 'error-view');
  const tryAgain = button('Try again', '', 'refresh');
  const signOut = button('Sign out', 'outlined', 'logout');
  tryAgain.addEventListener('click', onTryAgain);
  signOut.addEventListener('click', onSignOut);
  const buttons = el('div', 'button-row centred');
  buttons.append(tryAgain, signOut);
  view.append(icon('lock', 'icon error-icon'), el('p', 'role-body', sentence), buttons);
  return view;
}
