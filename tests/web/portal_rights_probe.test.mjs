// The backend, not the page, decides what a portal account sees: a parent signed in with the
// publishable key calls the portal's procedures directly, as any caller on the network may, and
// gets nothing its rights withhold, nor any learner it is not linked to.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { backendFetch, backendUrl, settings, sql } from './support/backend.mjs';
import { makeSchool, rightsOf } from './support/portal.mjs';

// Signs in through the auth as the page does; answers a caller of the procedures.
async function signedInCaller({ email, password }) {
  const headers = { apikey: settings.VELMORA_PUBLISHABLE_KEY, 'Content-Type': 'application/json' };
  const token = await backendFetch(`${backendUrl}/auth/v1/token?grant_type=password`, {
    method: 'POST', headers, body: JSON.stringify({ email, password }) }).then((answer) => answer.json());
  return async (procedure, body) => {
    const answer = await backendFetch(`${backendUrl}/rest/v1/rpc/${procedure}`, {
      method: 'POST', headers: { ...headers, Authorization: `Bearer ${token.access_token}` },
      body: JSON.stringify(body) });
    return { status: answer.status, body: await answer.json() };
  };
}

test('a parent calling the procedures directly gets only what the rights allow', async (t) => {
  const school = makeSchool({ learners: ['Ama Mensah', 'Kofi Mensah', 'Yaw Boateng'] });
  const parent = await school.account({ password: 'parent-password-1', linked: [0, 1] });
  const call = await signedInCaller(parent);
  assert.equal((await call('claim_portal_access', { p_school_code: school.code })).status, 200);
  const overview = async () => (await call('velmora_portal_overview', {
    p_student_id: school.learners[0], p_term_id: school.terms.two, p_school_code: school.code })).body;

  const withAll = await overview();
  assert.equal(withAll.subjects.length, 2);
  const cases = [
    { off: 'results', hidden: { average: null, completed_subjects: null, subjects: [] } },
    { off: 'attendance', hidden: { attendance: null } },
    { off: 'reports', hidden: { report: null } },
  ];
  for (const { off, hidden } of cases) await t.test(`without the ${off} right`, async () => {
    await school.keep(parent.access, { rights: { ...rightsOf.all, [off]: false } });
    const answer = await overview();
    assert.deepEqual(Object.fromEntries(Object.keys(hidden).map((key) => [key, answer[key]])), hidden);
    // Everything else is as before.
    for (const key of Object.keys(withAll).filter((key) => !(key in hidden)))
      assert.deepEqual(answer[key], withAll[key], key);
  });

  await t.test('the report card and the photo need their rights', async () => {
    sql(`update public.students set photo_url = :'p1' where id = :'p2'::uuid`,
        `${school.id}/${school.learners[0]}/1.jpg`, school.learners[0]);
    await school.keep(parent.access, { rights: { ...rightsOf.all, reports: false, profile: false } });
    const report = await call('velmora_portal_report', {
      p_student_id: school.learners[0], p_term_id: school.terms.two, p_school_code: school.code });
    assert.equal(report.body.message, 'Report card access is not enabled for this account.');
    const learners = (await call('velmora_portal_learners', { p_school_code: school.code })).body;
    assert.deepEqual(learners.map((learner) => learner.photo_url), [null, null]);
  });

  await t.test('a learner the account is not linked to', async () => {
    await school.keep(parent.access, { rights: rightsOf.all });
    for (const procedure of ['velmora_portal_overview', 'velmora_portal_report']) {
      const answer = await call(procedure, { p_student_id: school.learners[2], p_term_id: school.terms.two,
                                             p_school_code: school.code });
      assert.equal(answer.body.message, 'Portal access is not available for this learner.', procedure);
    }
  });
});
