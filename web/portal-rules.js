// The portal's rules without the page: which term shows first, the attendance figure, the report
// card's state, how announcements are dated and scores are written, and the claim's refusal.

const dash = '—';

// A text or number as text; anything else empty.
export function textOf(value) {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return '';
}

// A "yyyy-MM-dd" date at the start of the value when it names a real day; null otherwise.
function dayOf(value) {
  const text = typeof value === 'string' ? value.slice(0, 10) : '';
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!match) return null;
  const day = new Date(Date.UTC(+match[1], +match[2] - 1, +match[3]));
  return day.getUTCMonth() === +match[2] - 1 && day.getUTCDate() === +match[3] ? text : null;
}

function idOf(row) {
  return textOf(row.id);
}

// Today's date in UTC as "yyyy-MM-dd".
export function utcToday(now = new Date()) {
  return now.toISOString().slice(0, 10);
}

// The term the portal shows first: the first term (in the received order) whose dates hold today;
// else, among the current year's terms (all terms when none is current), the latest one that has
// started; else the first of them. Null without terms.
export function preferredTerm(terms, today) {
  if (terms.length === 0) return null;
  const held = terms.find((term) => {
    const start = dayOf(term.start_date);
    const end = dayOf(term.end_date);
    return start !== null && end !== null && start <= today && today <= end;
  });
  if (held) return idOf(held);
  const current = terms.filter((term) => term.academic_years?.is_current === true);
  const candidates = current.length > 0 ? current : terms;
  const started = candidates.filter((term) => {
    const start = dayOf(term.start_date);
    return start !== null && start <= today;
  });
  if (started.length === 0) return idOf(candidates[0]);
  return idOf(started.reduce((latest, term) =>
    (String(term.start_date) > String(latest.start_date) ? term : latest)));
}

function wholeNumber(value) {
  return typeof value === 'number' && Number.isFinite(value) ? Math.trunc(value) : 0;
}

// Days present and school days of an overview's attendance: whole numbers, 0 when absent.
export function attendanceOf(overview) {
  const attendance = overview?.attendance ?? {};
  const present = wholeNumber(attendance.present_days);
  const schoolDays = wholeNumber(attendance.school_days);
  return {
    present,
    schoolDays,
    percentText: schoolDays === 0 ? dash : `${((present * 100) / schoolDays).toFixed(1)}%`,
    share: schoolDays <= 0 ? 0 : Math.min(1, Math.max(0, present / schoolDays)),
  };
}

// "notPublished"; "offered" (published and ready, so it is offered for download); or
// "beingUpdated" (published, but a result on it is no longer approved).
export function reportCardState(overview) {
  const report = overview?.report;
  if (!report || textOf(report.published_at) === '') return 'notPublished';
  return report.ready === false ? 'beingUpdated' : 'offered';
}

// "5/3/2026 · 2:07 PM" in this device's local time; empty when the instant does not read. A time
// written without a zone is UTC.
export function announcementDate(publishedAt) {
  let text = typeof publishedAt === 'string' ? publishedAt.trim() : '';
  if (!/^\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}/.test(text)) return '';
  if (!/(Z|[+-]\d{2}(:?\d{2})?)$/i.test(text)) text += 'Z';
  const instant = new Date(text.replace(' ', 'T').replace(/([+-]\d{2})$/, '$1:00'));
  if (Number.isNaN(instant.getTime())) return '';
  const hour = instant.getHours();
  const twelve = hour % 12 === 0 ? 12 : hour % 12;
  return `${instant.getDate()}/${instant.getMonth() + 1}/${String(instant.getFullYear()).padStart(4, '0')}` +
         ` · ${twelve}:${String(instant.getMinutes()).padStart(2, '0')} ${hour < 12 ? 'AM' : 'PM'}`;
}

// A score as the report card writes it: one decimal where that is exact ("71.0", "24.5"), else
// two ("49.99"); "—" when it is not a number.
export function scoreText(value) {
  const number = typeof value === 'number' ? value
    : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
  if (!Number.isFinite(number)) return dash;
  const hundredths = Math.round(Math.abs(number) * 100);
  const sign = number < 0 && hundredths !== 0 ? '-' : '';
  const whole = Math.trunc(hundredths / 100);
  const rest = hundredths % 100;
  const fraction = rest % 10 === 0 ? String(rest / 10) : String(rest).padStart(2, '0');
  return `${sign}${whole}.${fraction}`;
}

// A text or number as written, or "—" when missing or empty.
export function valueOrDash(value) {
  const text = textOf(value);
  return text === '' ? dash : text;
}

// The claim's refusal: names the signed-in address and the school code when the address is known.
export function noAccessSentence(email, schoolCode) {
  if (!email) return 'Portal access could not be claimed. Please sign in again.';
  return `No active portal access was found for ${email} at school ${schoolCode}. ` +
         'Make sure you are using the same email address registered by the school.';
}

export { dash };
