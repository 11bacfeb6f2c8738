// A school with seven Basic 8 learners of its current year and an open election of its own, set
// up through the administrator's procedures: six positions, position i with learner i as its
// candidate (the first also with learner 7), every voting code issued and a voting phone
// prepared.
import { randomUUID } from 'node:crypto';
import { backendUrl, rpc, sql, staffToken } from './backend.mjs';

export const learnerNames = ['Ɔsei Kwame', 'Ŋkansa Ɛfua', 'Ama Mɛnsah', 'Kofi Boateng',
  'Yaa Asantewaa', 'Kwesi Arthur', 'Abena Dede'];

// The voting phone's link, as the elections page builds it: the website's address (here the
// backend's own), "/#/student-vote?election=", the id, "&station=" and the key.
export function phoneLink(electionId, stationKey, website = backendUrl) {
  return `${website}/#/student-vote?election=${encodeURIComponent(electionId)}` +
         `&station=${encodeURIComponent(stationKey)}`;
}

export async function openElection({ title = 'Prefects 2026', schoolName = 'Hill View Basic School',
                                     names = learnerNames, photos = {} } = {}) {
  const school = sql(`insert into public.schools (name, school_code) values (:'p1', :'p2') returning id`,
                     schoolName, `W${randomUUID().slice(0, 10).toUpperCase()}`);
  const admin = staffToken(school, 'school_admin', 'Head Teacher');
  const year = sql(`insert into public.academic_years (school_id, name, is_current)
                    values (:'p1'::uuid, '2026/2027', true) returning id`, school);
  const basic8 = sql(`insert into public.classes (school_id, name, level)
                      values (:'p1'::uuid, 'Basic 8', 8) returning id`, school);
  const learners = names.map((name) => {
    const id = sql(`insert into public.students (school_id, full_name) values (:'p1'::uuid, :'p2')
                    returning id`, school, name);
    sql(`insert into public.student_enrolments (school_id, student_id, class_id, academic_year_id)
         values (:'p1'::uuid, :'p2'::uuid, :'p3'::uuid, :'p4'::uuid)`, school, id, basic8, year);
    return id;
  });

  const id = await rpc('velmora_election_create', { p_year_id: year, p_title: title }, admin);
  const { positions } = await rpc('velmora_election_detail', { p_election_id: id }, admin);
  const candidate = (position, learner) => rpc('velmora_election_save_linked_candidate', {
    p_election_id: id, p_position_id: position.id, p_candidate_id: null,
    p_student_id: learners[learner], p_photo_base64: photos[learner] ?? null,
  }, admin);
  for (const [i, position] of positions.entries()) {
    await candidate(position, i);
    if (i === 0) await candidate(position, 6);
  }
  await rpc('velmora_election_set_state', { p_election_id: id, p_action: 'open' }, admin);
  const codes = await rpc('velmora_election_issue_codes', { p_election_id: id, p_student_id: null },
                          admin);
  const prepared = await rpc('velmora_election_prepare_station', { p_election_id: id }, admin);
  const codeOf = Object.fromEntries(codes.map((row) => [row.full_name, row.voting_code]));

  return {
    id,
    names,
    positions: positions.map((position) => position.title),
    // The learners' codes in the order of `names`.
    codes: names.map((name) => codeOf[name]),
    station: prepared.station_key,
    link: phoneLink(id, prepared.station_key),
    close: () => rpc('velmora_election_set_state', { p_election_id: id, p_action: 'close' }, admin),
    // The ballots stored, each as the candidates' names it chose in the positions' order.
    ballots: () => JSON.parse(sql(`
      select coalesce(json_agg(names order by names::text), '[]') from (
        select json_agg(c.full_name order by p.sort_order) as names
        from velmora_private.election_ballots b
        join velmora_private.election_ballot_choices ch on ch.ballot_id = b.id
        join velmora_private.election_positions p on p.id = ch.position_id
        join velmora_private.election_candidates c on c.id = ch.candidate_id
        where b.election_id = :'p1'::uuid group by b.id) ballots`, id)),
    // Runs a statement about this election's rows, its id bound to :'p1'.
    sql: (statement, ...values) => sql(statement, id, ...values),
  };
}
