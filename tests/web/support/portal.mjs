// A school whose parents use the portal, set up in the test backend: Basic 4 of the current year
// 2026/2027 with Mathematics and English, "Term 1" (over) and "Term 2" (around today), learners
// with approved Term 2 results (the first also with attendance 45 of 60 days and a published
// report card), an announcement for everyone, and parent accounts made by the school's
// administrator through the backend's own procedures.
import { createHmac, randomUUID } from 'node:crypto';
import { backendFetch, backendUrl, settings, sql, staffToken } from './backend.mjs';

const day = (offset) => {
  const date = new Date();
  date.setUTCDate(date.getUTCDate() + offset);
  return date.toISOString().slice(0, 10);
};

// A learner's photo where its look does not matter: a 4 × 4 PNG.
export const smallPhoto = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAD0lEQVR4nGNgKHyMQMRxABqiFUHxqE2RAAAAAElFTkSuQmCC', 'base64');

export const rightsOf = {
  all: { profile: true, results: true, reports: true, attendance: true },
  none: { profile: false, results: false, reports: false, attendance: false },
};

// The text of an edge function's or a procedure's call as the school's administrator.
async function asAdmin(token, path, body) {
  const response = await backendFetch(`${backendUrl}${path}`, {
    method: 'POST',
    headers: { apikey: settings.VELMORA_PUBLISHABLE_KEY, Authorization: `Bearer ${token}`,
               'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  const text = await response.text();
  if (!response.ok) throw new Error(`${path}: ${response.status} ${text}`);
  return text === '' ? null : JSON.parse(text);
}

export function makeSchool({ name = 'Hill View Basic School', learners = ['Ama Mensah', 'Kofi Mensah'],
                             announcement = { title: 'Sports day', message: 'Sports day is on Friday.' },
                             className = 'Basic 4', subjectNames = ['Mathematics', 'English Language'] } = {}) {
  const code = `P${randomUUID().replaceAll('-', '').slice(0, 9).toUpperCase()}`;
  const id = sql(`insert into public.schools (name, school_code) values (:'p1', :'p2') returning id`, name, code);
  const admin = staffToken(id, 'school_admin', 'Head Teacher');
  const year = sql(`insert into public.academic_years (school_id, name, is_current)
                    values (:'p1'::uuid, '2026/2027', true) returning id`, id);
  const klass = sql(`insert into public.classes (school_id, name, level) values (:'p1'::uuid, :'p2', 4)
                     returning id`, id, className);
  const termOne = sql(`insert into public.terms (academic_year_id, name, start_date, end_date)
                       values (:'p1'::uuid, 'Term 1', :'p2'::date, :'p3'::date) returning id`,
                      year, day(-150), day(-60));
  const termTwo = sql(`insert into public.terms (academic_year_id, name, start_date, end_date)
                       values (:'p1'::uuid, 'Term 2', :'p2'::date, :'p3'::date) returning id`,
                      year, day(-30), day(30));
  const subjects = subjectNames.map((subject, index) => {
    const subjectId = sql(`insert into public.subjects (school_id, name, code) values (:'p1'::uuid, :'p2', :'p3')
                           returning id`, id, subject, `S${index}`);
    sql(`insert into public.class_subjects (school_id, class_id, subject_id) values (:'p1'::uuid, :'p2'::uuid, :'p3'::uuid)`,
        id, klass, subjectId);
    const period = sql(`insert into public.assessment_periods (school_id, term_id, class_id, subject_id, scheme_id, status)
                        select :'p1'::uuid, :'p2'::uuid, :'p3'::uuid, :'p4'::uuid, s.id, 'approved'
                        from public.assessment_schemes s where s.school_id = :'p1'::uuid limit 1 returning id`,
                       id, termTwo, klass, subjectId);
    return { id: subjectId, name: subject, period };
  });
  const learnerIds = learners.map((full, index) => {
    const learner = sql(`insert into public.students (school_id, full_name, gender) values (:'p1'::uuid, :'p2', :'p3')
                         returning id`, id, full, index % 2 === 0 ? 'Female' : 'Male');
    sql(`insert into public.student_enrolments (school_id, student_id, class_id, academic_year_id)
         values (:'p1'::uuid, :'p2'::uuid, :'p3'::uuid, :'p4'::uuid)`, id, learner, klass, year);
    subjects.forEach((subject, position) => {
      sql(`insert into public.result_records (school_id, assessment_period_id, student_id, internal_score,
             exam_score, total_score, grade, position, proficiency, status)
           values (:'p1'::uuid, :'p2'::uuid, :'p3'::uuid, 24, :'p4'::numeric, 24 + :'p4'::numeric, '2', :'p5'::int,
                   'Very good', 'approved')`, id, subject.period, learner, String(50 - 16 * index - position), String(index + 1));
    });
    return learner;
  });
  sql(`insert into public.attendance_records (school_id, student_id, term_id, present_days, school_days)
       values (:'p1'::uuid, :'p2'::uuid, :'p3'::uuid, 45, 60)`, id, learnerIds[0], termTwo);
  sql(`insert into public.learner_reports (school_id, student_id, term_id, conduct, attitude, promoted_to, published_at)
       values (:'p1'::uuid, :'p2'::uuid, :'p3'::uuid, 'Respectful', 'Hard-working', 'Basic 5', now())`,
      id, learnerIds[0], termTwo);
  // Publishes an announcement for everyone, as the school does; it becomes a notice to devices.
  const announce = (title, message, publishedAt = null) => {
    const made = sql(`insert into public.school_announcements (school_id, title, message, audience_type)
                      values (:'p1'::uuid, :'p2', :'p3', 'all') returning id`, id, title, message);
    sql(`update public.school_announcements set status = 'published' where id = :'p1'::uuid`, made);
    // A time of publication of the test's choosing (the school's rules stamp the moment).
    if (publishedAt)
      sql(`set session_replication_role = replica;
           update public.school_announcements set published_at = :'p2'::timestamptz where id = :'p1'::uuid`,
          made, publishedAt);
  };
  if (announcement) announce(announcement.title, announcement.message, '2026-03-05T14:07:00Z');
  const codes = Object.fromEntries(learnerIds.map((learner) => [learner,
    sql(`select student_code from public.students where id = :'p1'::uuid`, learner)]));

  const school = {
    id, code, name, admin, year, klass, terms: { one: termOne, two: termTwo }, subjects,
    learners: learnerIds, learnerNames: learners, studentCodes: codes, announce,

    // A parent account of the school linked to the learners (by index) with the rights, as the
    // administrator keeps it; with a password when one is given (else the holder sets it up).
    async account({ email = `parent-${randomUUID()}@example.com`, password = null, fullName = 'Akosua Mensah',
                    status = 'active', rights = rightsOf.all, linked = [0, 1] } = {}) {
      if (password) {
        sql(`insert into auth.users (email, encrypted_password, email_confirmed_at)
             values (:'p1', extensions.crypt(:'p2', extensions.gen_salt('bf', 4)), now())`, email, password);
        sql(`insert into auth.identities (user_id, provider, provider_id)
             select id, 'email', id::text from auth.users where email = :'p1'`, email);
      }
      const access = sql(`insert into public.portal_access (school_id, email, full_name, role, status)
                          values (:'p1'::uuid, :'p2', :'p3', 'guardian', 'pending') returning id`,
                         id, email, fullName);
      await school.keep(access, { status, rights, linked });
      return { email, password, access };
    },

    // Saves an account's status, rights and linked learners as the administrator does.
    keep(access, { status = 'active', rights = rightsOf.all, linked = [0, 1] }) {
      return asAdmin(admin, '/rest/v1/rpc/velmora_save_portal_access', {
        p_access_id: access, p_status: status, p_profile: rights.profile, p_results: rights.results,
        p_reports: rights.reports, p_attendance: rights.attendance,
        p_students: linked.map((index) => learnerIds[index]),
      });
    },

    // Stores the picture (PNG bytes, or of the type given) as the learner's photo, as the school's
    // learner page does.
    async photo(index, bytes, type = 'image/png') {
      const path = `${id}/${learnerIds[index]}/${Date.now()}.${type === 'image/jpeg' ? 'jpg' : type.slice(6)}`;
      const response = await backendFetch(`${backendUrl}/storage/v1/object/student-photos/${path}`, {
        method: 'POST', body: bytes,
        headers: { apikey: settings.VELMORA_SERVICE_KEY, Authorization: `Bearer ${settings.VELMORA_SERVICE_KEY}`,
                   'Content-Type': type } });
      if (!response.ok) throw new Error(`photo: ${response.status} ${await response.text()}`);
      sql(`update public.students set photo_url = :'p1' where id = :'p2'::uuid`, path, learnerIds[index]);
      return path;
    },

    // The set-up invitation by e-mail, as the Portal Access page sends it.
    invite(access) {
      return asAdmin(admin, '/functions/v1/send-portal-invitation',
                     { portalAccessId: access, appUrl: 'https://elsewhere.example' });
    },
  };
  return school;
}

// The newest e-mail of the kind to the address in the backend's outbox: its subject, words and link.
export function latestMail(email, kind) {
  const row = sql(`select json_build_object('subject', subject, 'body', body_text, 'link', action_link)
                   from velmora_private.email_outbox where to_email = :'p1' and kind = :'p2'
                   order by created_at desc limit 1`, email, kind);
  return row === '' ? null : JSON.parse(row);
}

// The site's own address, where the local backend serves the website.
export function portalAddress(page, query = '') {
  return `${backendUrl}/#/${page}${query}`;
}

// The session's access token as it would be an hour later: signed as the backend signs, expired.
export function expiredAccessToken(token) {
  const [head, body] = token.split('.');
  const claims = JSON.parse(Buffer.from(body, 'base64url').toString());
  const now = Math.floor(Date.now() / 1000);
  const input = `${head}.${Buffer.from(JSON.stringify({ ...claims, iat: now - 3660, exp: now - 60 }))
    .toString('base64url')}`;
  return `${input}.${createHmac('sha256', settings.VELMORA_JWT_SECRET).update(input).digest('base64url')}`;
}

// The link of the password set-up e-mail to the address, asked for as the sign-in page asks.
export async function setupLink(email, code) {
  const redirect = `${backendUrl}/?recover=1&school=${encodeURIComponent(code)}&portal_setup=1`;
  const response = await backendFetch(`${backendUrl}/auth/v1/recover?redirect_to=${encodeURIComponent(redirect)}`, {
    method: 'POST',
    headers: { apikey: settings.VELMORA_PUBLISHABLE_KEY, 'Content-Type': 'application/json' },
    body: JSON.stringify({ email }),
  });
  if (!response.ok) throw new Error(`recover: ${response.status}`);
  return latestMail(email, 'recovery').link;
}
