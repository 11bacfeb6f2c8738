// How the values of a report map are written on the printed card, and the school's report style:
// the same texts as the desktop's card writes for the same map.

const months = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August',
  'September', 'October', 'November', 'December'];

const missing = (value) => value === null || value === undefined;

// A number in the "g" form of the desktop's number texts: at most `precision` significant digits,
// no trailing zeros, an exponent of two digits or more outside 1e-5 .. 1e(precision).
export function numberText(number, precision) {
  if (!Number.isFinite(number)) return Number.isNaN(number) ? 'nan' : number > 0 ? 'inf' : '-inf';
  if (number === 0) return '0';
  const [mantissa, exponentText] = number.toExponential(precision - 1).split('e');
  const exponent = Number(exponentText);
  const trim = (digits) => (digits.includes('.') ? digits.replace(/\.?0+$/, '') : digits);
  if (exponent < -4 || exponent >= precision) {
    const sign = exponent < 0 ? '-' : '+';
    return `${trim(mantissa)}e${sign}${String(Math.abs(exponent)).padStart(2, '0')}`;
  }
  return trim(number.toFixed(Math.max(0, precision - 1 - exponent)));
}

// A value of a backend row as text: a text unchanged, a number in its shortest form (up to 15
// digits), true or false for a flag, anything else (missing, a list, a map) empty.
function asText(value) {
  if (typeof value === 'string') return value;
  if (typeof value === 'number') return numberText(value, 15);
  if (typeof value === 'boolean') return value ? 'true' : 'false';
  return '';
}

// The value as trimmed text; "-" when it is missing or blank.
export function text(value) {
  const trimmed = trimmedText(asText(value));
  return trimmed === '' ? '-' : trimmed;
}

// Trimmed of the white space the desktop trims (not of every Unicode space).
export function trimmedText(value) {
  return value.replace(/^[\t\n\v\f\r \u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+|[\t\n\v\f\r \u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+$/g, '');
}


// A score: whole numbers without decimals (24), others with one where that is exact (24.5), else
// with two (49.99); "-" when missing; a value that is not a number as its text.
export function score(value) {
  if (missing(value)) return '-';
  if (typeof value !== 'number') return asText(value);
  if (value === Math.trunc(value)) return value.toFixed(0);
  const tenths = value * 10;
  if (Math.abs(tenths - Math.round(tenths)) < 1e-6) return value.toFixed(1);
  return value.toFixed(2);
}

// A place: 1st, 2nd, 3rd, 4th, 11th, 21st, 111th; "-" when missing; not a number: its text.
export function position(value) {
  if (missing(value)) return '-';
  if (typeof value !== 'number') return asText(value);
  const place = Math.trunc(value);
  const lastTwo = Math.abs(place) % 100;
  const last = Math.abs(place) % 10;
  let suffix = 'th';
  if (lastTwo < 11 || lastTwo > 13) {
    if (last === 1) suffix = 'st';
    else if (last === 2) suffix = 'nd';
    else if (last === 3) suffix = 'rd';
  }
  return `${place}${suffix}`;
}

// An ISO date (or a date followed by its time) as "April 10, 2026"; "-" when missing or
// unreadable.
export function date(value) {
  const written = trimmedText(asText(value));
  const withTime = written.length > 10 && (written[10] === 'T' || written[10] === ' ');
  if (written.length !== 10 && !withTime) return '-';
  const parts = /^(\d{4})-(\d{2})-(\d{2})$/.exec(written.slice(0, 10));
  if (!parts) return '-';
  const [year, month, day] = parts.slice(1).map(Number);
  const daysInMonth = new Date(Date.UTC(year, month, 0)).getUTCDate();
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth || year === 0) return '-';
  return `${months[month - 1]} ${day}, ${year}`;
}

const palettes = [
  ['Classic blue', 0x0a2d63, 0xc62828],
  ['Blue and gold', 0x0a2d63, 0x805a00],
  ['Forest green', 0x14532d, 0x805a00],
  ['Burgundy', 0x701a35, 0x334155],
  ['Black and grey', 0x111827, 0x475569],
];

const isMap = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);

// The school's look of its card from `report_preferences` (anything at all): an unknown palette
// gives the first one; a field is hidden only by exactly the value false.
export function reportStyle(preferences) {
  const chosen = isMap(preferences) ? preferences : {};
  const name = typeof chosen.palette === 'string' ? chosen.palette : null;
  const [, primary, accent] = palettes.find(([candidate]) => candidate === name) ?? palettes[0];
  const shown = (key) => chosen[key] !== false;
  return {
    primary,
    accent,
    showAttendance: shown('show_attendance'),
    showConduct: shown('show_conduct'),
    showAttitude: shown('show_attitude'),
    showInterest: shown('show_interest'),
    showArrears: shown('show_arrears'),
    showPromotion: shown('show_promotion'),
  };
}
