// The portal's rules without a page: the term shown first, the attendance figure, how scores,
// grades and dates are written.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { announcementDate, attendanceOf, preferredTerm, scoreText, valueOrDash } from '../../web/portal-rules.js';

process.env.TZ = 'Africa/Accra';

const term = (id, start, end, current = true) => ({ id, start_date: start, end_date: end,
                                                      academic_years: { is_current: current } });

test('the term shown first', () => {
  const first = term('first', '2026-01-06', '2026-04-10');
  const second = term('second', '2026-04-28', '2026-07-24');
  const cases = [
    { terms: [first, second], today: '2026-04-20', chosen: 'first', why: 'between terms: the latest started' },
    { terms: [first, second], today: '2026-05-02', chosen: 'second', why: 'the term that holds today' },
    { terms: [second, first], today: '2026-04-10', chosen: 'first', why: 'its last day holds today' },
    { terms: [term('later', '2027-01-05', '2027-03-25'), term('soon', '2026-09-08', '2026-12-17')],
      today: '2026-05-02', chosen: 'later', why: 'none started: the first received' },
    { terms: [term('old', '2025-09-08', '2025-12-17', false), term('next', '2026-09-08', '2026-12-17')],
      today: '2026-05-02', chosen: 'next', why: 'none started this year: the current year\'s first' },
    { terms: [term('unread', 'soon', 'later'), term('read', '2026-01-06', '2026-02-01')],
      today: '2026-05-02', chosen: 'read', why: 'unreadable dates are skipped' },
    { terms: [], today: '2026-05-02', chosen: null, why: 'no terms' },
  ];
  for (const { terms, today, chosen, why } of cases) assert.equal(preferredTerm(terms, today), chosen, why);
});

test('figures, scores and dates as the portal writes them', () => {
  assert.deepEqual(attendanceOf({ attendance: { present_days: 45, school_days: 60 } }),
                   { present: 45, schoolDays: 60, percentText: '75.0%', share: 0.75 });
  assert.deepEqual(attendanceOf({ attendance: { present_days: 0, school_days: 0 } }),
                   { present: 0, schoolDays: 0, percentText: '—', share: 0 });
  assert.deepEqual(attendanceOf({}).percentText, '—');
  assert.deepEqual([71, 24.5, 49.99, '—', null, '12'].map(scoreText), ['71.0', '24.5', '49.99', '—', '—', '12.0']);
  assert.deepEqual([2, 'A', null, ''].map(valueOrDash), ['2', 'A', '—', '—']);
  assert.deepEqual(['2026-03-05T14:07:00Z', '2026-03-05T00:05:00+00:00', '2026-12-25 09:30:00', 'soon', null]
    .map(announcementDate), ['5/3/2026 · 2:07 PM', '5/3/2026 · 12:05 AM', '25/12/2026 · 9:30 AM', '', '']);
});
