-- Voting without a sign-in: station keys, code rules and throttling, the choices a ballot must
-- hold, one vote per code, plain codes only where the server allows them, no ballot for a closed
-- election or a suspended school, and the register a deleted learner's ballot keeps.
begin;
select plan(53);
select * from test_support.two_schools() \gset
insert into public.students (school_id, full_name) values (:'school_a', 'Ɔsei Kwame') returning id as osei \gset
insert into public.student_enrolments (school_id, student_id, class_id, academic_year_id)
  values (:'school_a', :'osei', :'class_a', :'year_a');

-- Two open elections of school A, each with a candidate in every position, and their codes.
select test_support.act_as(:'admin_a');
select set_config('test.year', :'year_a', true) as year_setting,
       set_config('test.candidates', :'learner_a' || ',' || :'osei', true) as candidates_setting \gset
create temporary table ready (n integer, election uuid, station text, codes jsonb) on commit drop;
grant all on ready to authenticated, anon;
do $$
declare
  v_election uuid;
begin
  for n in 1..2 loop
    v_election := public.velmora_election_create(current_setting('test.year')::uuid, 'Election ' || n);
    perform public.velmora_election_save_linked_candidate(v_election, (p ->> 'id')::uuid, null, student, null)
    from jsonb_array_elements(public.velmora_election_detail(v_election) -> 'positions') p,
         unnest(string_to_array(current_setting('test.candidates'), ',')::uuid[]) student;
    perform public.velmora_election_set_state(v_election, 'open');
    insert into ready values (n, v_election, null, null);
  end loop;
end $$;
update ready set codes = public.velmora_election_issue_codes(election, null),
                 station = public.velmora_election_prepare_station(election) ->> 'station_key';
select election as e1, station as s1, codes -> 0 ->> 'voting_code' as code1, codes -> 1 ->> 'voting_code' as code1b
  from ready where n = 1 \gset
select election as e2, station as s2 from ready where n = 2 \gset

-- Choices for election 1: the first candidate of every position; for election 2 likewise.
reset role;
create function pg_temp.choices(p_election uuid) returns jsonb language sql security definer as $$
  select jsonb_object_agg(p.id, (select c.id from velmora_private.election_candidates c where c.position_id = p.id
                                 order by c.created_at, c.id limit 1))
  from velmora_private.election_positions p where p.election_id = p_election
$$;
select pg_temp.choices(:'e1') as choices1 \gset
select pg_temp.choices(:'e2') as choices2 \gset
select (select key from jsonb_each(:'choices1'::jsonb) limit 1) as position1 \gset

select test_support.act_as_anon();
select is(public.velmora_election_ballot_at_station(:'e1', :'s1', lower(:'code1')) - 'positions',
          jsonb_build_object('school_name', 'Asante Basic', 'title', 'Election 1', 'error_code', null),
          'a station opens the ballot of a right code, typed in any case');
select is(jsonb_array_length(public.velmora_election_ballot_at_station(:'e1', :'s1', :'code1') -> 'positions'), 6,
          'with its six positions');
select is(public.velmora_election_ballot_at_station(election, station, code) ->> 'error_code', refusal, description)
from (values (:'e1'::text, :'s2'::text, :'code1'::text, 'station_required'::text, 'another election''s station key'::text),
             (:'e1', 'not-a-key', :'code1', 'station_required', 'an unknown key'),
             (:'e1', '', :'code1', 'station_required', 'no key'),
             ('not-an-id', :'s1', :'code1', 'station_required', 'an election id that is no id'),
             ('', :'s1', :'code1', 'station_required', 'an empty election id'))
       as t(election, station, code, refusal, description);

-- Plain codes are refused while the election is not set up for them, and five-character codes too.
select throws_ok(format('select public.velmora_election_ballot(%L, %L)', :'e1', :'code1'), 'P0001',
                 'Voting codes work only on a prepared voting phone.', 'a five-character code without a station is refused');
select throws_ok(format('select public.velmora_election_vote(%L, %L, %L)', :'e1', :'code1', :'choices1'), 'P0001',
                 'Voting codes work only on a prepared voting phone.', 'and cannot vote');

-- Choices: one of this election's candidates for each of its six positions, nothing else.
select is(public.velmora_election_vote_at_station(:'e1', :'s1', :'code1', choices) ->> 'error_code', 'choices_invalid', description)
from (values (:'choices2'::jsonb, 'another election''s candidates'),
             (:'choices1'::jsonb - :'position1', 'five choices'),
             (:'choices1'::jsonb || jsonb_build_object('extra', 'x'), 'an extra key'),
             (jsonb_set(:'choices1'::jsonb, array[:'position1'], (:'choices1'::jsonb -> (select key from jsonb_each(:'choices1'::jsonb) offset 1 limit 1))),
              'a candidate of another position'),
             ('[]'::jsonb, 'a list instead of a map'))
       as t(choices, description);
select is(public.velmora_election_vote_at_station(:'e1', :'s1', '  ' || :'code1' || ' ', :'choices1'),
          '{"accepted": true}', 'a right code votes once');
select is(public.velmora_election_vote_at_station(:'e1', :'s1', :'code1', :'choices1') ->> 'error_code', 'code_unavailable',
          'a used code cannot vote twice');
select is(public.velmora_election_ballot_at_station(:'e1', :'s1', :'code1') ->> 'error_code', 'code_unavailable',
          'nor open a ballot again');

reset role;
select is((select count(*) from velmora_private.election_ballots where election_id = :'e1'), 1::bigint, 'one ballot is stored');
select is((select array_agg(column_name::text order by column_name) from information_schema.columns
           where table_schema = 'velmora_private' and table_name = 'election_ballots'),
          array['cast_at', 'election_id', 'id', 'station_id'], 'a ballot holds no column that names its voter');
select is((select cast_at from velmora_private.election_ballots where election_id = :'e1'), date_trunc('hour', now()),
          'and its time only to the hour');

-- A replaced code stops working.
select student_id as unvoted from velmora_private.election_voters where election_id = :'e1' and voted_at is null \gset
select test_support.act_as(:'admin_a');
select public.velmora_election_issue_codes(:'e1', :'unvoted') -> 0 ->> 'voting_code' as new_code \gset
select test_support.act_as_anon();
select is(public.velmora_election_ballot_at_station(:'e1', :'s1', :'code1b') ->> 'error_code', 'code_unavailable',
          'a replaced code is refused');
select is(public.velmora_election_ballot_at_station(:'e1', :'s1', :'new_code') ->> 'error_code', null,
          'its replacement works');

-- Five wrong codes on a station within a minute make it wait, even for a right code; other
-- stations go on.
select count(public.velmora_election_ballot_at_station(:'e1', :'s1', 'WRONG' || n)) as wrong_codes from generate_series(1, 3) n \gset
select is(public.velmora_election_ballot_at_station(:'e1', :'s1', :'new_code') ->> 'error_code', 'station_retry',
          'a station waits after five wrong codes (with the used and the replaced one)');
reset role;
select test_support.act_as(:'admin_a');
select public.velmora_election_prepare_station(:'e1') ->> 'station_key' as s1b \gset
select test_support.act_as_anon();
select is(public.velmora_election_ballot_at_station(:'e1', :'s1b', :'new_code') ->> 'error_code', null,
          'another station of the election goes on');

-- An expired station is refused.
reset role;
update velmora_private.election_stations set expires_at = now() - interval '1 second' where election_id = :'e2';
select test_support.act_as_anon();
select is(public.velmora_election_ballot_at_station(:'e2', :'s2', 'ANY') ->> 'error_code', 'station_required',
          'an expired station key is refused');

-- A right code clears the station's attempts older than an hour, however few went wrong.
reset role;
insert into velmora_private.election_code_attempts (election_id, station_id, succeeded, attempted_at)
  select :'e1', s.id, t.succeeded, clock_timestamp() - interval '2 hours'
  from velmora_private.election_stations s, (values (true), (false)) t(succeeded) where s.election_id = :'e1';
select test_support.act_as_anon();
select count(public.velmora_election_ballot_at_station(:'e1', :'s1b', :'new_code')) as right_code \gset
reset role;
select is((select count(*)::int from velmora_private.election_code_attempts
           where election_id = :'e1' and attempted_at < clock_timestamp() - interval '1 hour'), 0,
          'a station''s old attempts are pruned when it sees only right codes');

-- Plain codes, once the server allows them for an election: more than ten wrong codes within a
-- minute refuse every plain attempt, right codes too.
reset role;
update velmora_private.elections set allow_stationless = true where id = :'e2';
select codes -> 0 ->> 'voting_code' as plain_code from ready where n = 2 \gset
select test_support.act_as_anon();
select is(public.velmora_election_ballot(:'e2', :'plain_code') ->> 'title', 'Election 2',
          'a plain code opens the ballot where the server allows it');
select throws_ok(format('select public.velmora_election_ballot(%L, %L)', :'e2', 'WRONG' || n), 'P0001',
                 'Check the voting code or ask the election officer.', 'wrong plain code ' || n)
from generate_series(1, 11) n;
select throws_ok(format('select public.velmora_election_ballot(%L, %L)', :'e2', :'plain_code'), 'P0001',
                 'Check the voting code or ask the election officer.', 'after eleven wrong codes a right one is refused too');

-- A closed election takes no ballot, at a station or with a plain code where those work. Its own
-- stations say that it is closed, even once their key has expired, for an unused code too; any
-- other key is still no station.
select test_support.act_as(:'admin_a');
select public.velmora_election_set_state(:'e1', 'close');
reset role;
update velmora_private.elections set allow_stationless = true where id = :'e1';
update velmora_private.election_stations set expires_at = now() - interval '1 second'
  where key_hash = encode(extensions.digest(:'s1', 'sha256'), 'hex');
select test_support.act_as_anon();
select is(reply ->> 'error_code', refusal, description)
from (values (public.velmora_election_ballot_at_station(:'e1', :'s1b', :'new_code'), 'election_closed',
              'a station opens no ballot of a closed election and says it is closed'),
             (public.velmora_election_vote_at_station(:'e1', :'s1b', :'new_code', :'choices1'), 'election_closed',
              'nor takes its vote'),
             (public.velmora_election_vote_at_station(:'e1', :'s1b', :'new_code', :'choices1', gen_random_uuid()::text),
              'election_closed', 'nor a vote with a request key'),
             (public.velmora_election_ballot_at_station(:'e1', :'s1', :'new_code'), 'election_closed',
              'its station whose key has expired says so too'),
             (public.velmora_election_ballot_at_station(:'e1', :'s2', :'new_code'), 'station_required',
              'another election''s key is no station of it'),
             (public.velmora_election_vote_at_station(:'e1', 'not-a-key', :'new_code', :'choices1'), 'station_required',
              'nor is an unknown key'))
       as t(reply, refusal, description);
select throws_ok(statement, 'P0001', 'Check the voting code or ask the election officer.', description)
from (values (format('select public.velmora_election_ballot(%L, %L)', :'e1', :'new_code'),
              'a plain code opens no ballot of a closed election'),
             (format('select public.velmora_election_vote(%L, %L, %L)', :'e1', :'new_code', :'choices1'),
              'nor votes in it'))
       as t(statement, description);

-- A suspended school's elections take no ballot either.
select test_support.act_as(:'admin_a');
select public.velmora_election_prepare_station(:'e2') ->> 'station_key' as s2b \gset
reset role;
update public.schools set platform_status = 'suspended' where id = :'school_a';
select test_support.act_as_anon();
select is(reply ->> 'error_code', 'school_suspended', description)
from (values (public.velmora_election_ballot_at_station(:'e2', :'s2b', :'plain_code'),
              'a suspended school''s station opens no ballot'),
             (public.velmora_election_vote_at_station(:'e2', :'s2b', :'plain_code', :'choices2'),
              'nor takes a vote'))
       as t(reply, description);
select throws_ok(format('select public.velmora_election_vote(%L, %L, %L)', :'e2', :'plain_code', :'choices2'), '42501',
                 'This school workspace is suspended. Changes are not allowed.', 'nor a plain code');
reset role;
select is((select count(*)::int from velmora_private.election_ballots where election_id = :'e2'), 0,
          'no ballot of the suspended school is stored');

-- Deleting learners: a closed election keeps its register, an open one the rows of those who
-- voted, so the register counts every ballot stored.
update public.schools set platform_status = 'active' where id = :'school_a';
select test_support.act_as_anon();
select public.velmora_election_vote_at_station(:'e2', :'s2b', :'plain_code', :'choices2') as e2_vote \gset
reset role;
delete from public.students where id in (:'learner_a', :'osei');
select test_support.act_as(:'admin_a');
select public.velmora_election_detail(:'e1') -> 'voters' as voters1, public.velmora_election_detail(:'e2') -> 'voters' as voters2 \gset
reset role;
select is(jsonb_build_object('registered', jsonb_array_length(voters),
                             'voted', (select count(*) from jsonb_array_elements(voters) v where (v ->> 'voted')::boolean),
                             'ballots', (select count(*) from velmora_private.election_ballots where election_id = election)),
          expected, description)
from (values (:'e1'::uuid, :'voters1'::jsonb, '{"registered": 2, "voted": 1, "ballots": 1}'::jsonb,
              'a closed election keeps the register rows of deleted learners'),
             (:'e2', :'voters2', '{"registered": 1, "voted": 1, "ballots": 1}',
              'an open one keeps the row of a deleted learner who voted and drops the other'))
       as t(election, voters, expected, description);

select * from finish();
rollback;
