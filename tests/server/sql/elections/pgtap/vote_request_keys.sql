-- A vote's request key: the same key with the same code after a lost answer gets the first answer
-- and stores nothing, at a station or with a plain code; the key stands for that code's vote only,
-- never for another code's or another election's; a key that is no uuid is refused.
begin;
select plan(18);
select * from test_support.two_schools() \gset

-- Two open elections of school A with a candidate in every position, their codes and stations.
select test_support.act_as(:'admin_a');
select set_config('test.year', :'year_a', true) as year_setting,
       set_config('test.candidate', :'learner_a', true) as candidate_setting \gset
create temporary table ready (n integer, election uuid, station text, codes jsonb) on commit drop;
grant all on ready to authenticated, anon;
do $$
declare
  v_election uuid;
begin
  for n in 1..2 loop
    v_election := public.velmora_election_create(current_setting('test.year')::uuid, 'Election ' || n);
    perform public.velmora_election_save_linked_candidate(v_election, (p ->> 'id')::uuid, null,
                                                          current_setting('test.candidate')::uuid, null)
    from jsonb_array_elements(public.velmora_election_detail(v_election) -> 'positions') p;
    perform public.velmora_election_set_state(v_election, 'open');
    insert into ready values (n, v_election, null, null);
  end loop;
end $$;
update ready set codes = public.velmora_election_issue_codes(election, null),
                 station = public.velmora_election_prepare_station(election) ->> 'station_key';
select election as e1, station as s1, codes -> 0 ->> 'voting_code' as code1 from ready where n = 1 \gset
select election as e2, station as s2, codes -> 0 ->> 'voting_code' as code2 from ready where n = 2 \gset

reset role;
create function pg_temp.choices(p_election uuid) returns jsonb language sql security definer as $$
  select jsonb_object_agg(p.id, (select c.id from velmora_private.election_candidates c where c.position_id = p.id))
  from velmora_private.election_positions p where p.election_id = p_election
$$;
create function pg_temp.ballots(p_election uuid) returns bigint language sql security definer as $$
  select count(*) from velmora_private.election_ballots where election_id = p_election
$$;
create function pg_temp.unvoted(p_election uuid) returns bigint language sql security definer as $$
  select count(*) from velmora_private.election_voters where election_id = p_election and voted_at is null
$$;
select pg_temp.choices(:'e1') as choices1 \gset
select pg_temp.choices(:'e2') as choices2 \gset
select gen_random_uuid() as key1, gen_random_uuid() as key2 \gset

select test_support.act_as_anon();
select is(public.velmora_election_vote_at_station(:'e1', :'s1', :'code1', :'choices1', :'key1'),
          '{"accepted": true}', 'a vote with a request key is accepted');
select is(public.velmora_election_vote_at_station(:'e1', :'s1', :'code1', :'choices1', upper(:'key1')),
          '{"accepted": true}', 'the same key with the same code again gets the first answer');
select is(public.velmora_election_vote_at_station(:'e1', :'s1', lower(:'code1'), '{}', :'key1'),
          '{"accepted": true}', 'whatever the repeat''s choices');
reset role;
select is(pg_temp.ballots(:'e1'), 1::bigint, 'and stores one ballot');

select test_support.act_as_anon();
select is(public.velmora_election_vote_at_station(:'e1', :'s1', :'code1', :'choices1', :'key2') ->> 'error_code',
          'code_unavailable', 'another key with the used code does not vote again');
select is(public.velmora_election_vote_at_station(:'e1', :'s1', :'code1', :'choices1') ->> 'error_code',
          'code_unavailable', 'nor does the used code without a key');

-- The key with another code: a wrong one, and election 2's unused code in both elections.
select is(reply ->> 'error_code', 'code_unavailable', description)
from (values (public.velmora_election_vote_at_station(:'e1', :'s1', 'WRONG1', :'choices1', :'key1'),
              'the key with a wrong code is not taken for the first vote'),
             (public.velmora_election_vote_at_station(:'e1', :'s1', :'code2', :'choices1', :'key1'),
              'nor with another election''s code'),
             (public.velmora_election_vote_at_station(:'e2', :'s2', :'code1', :'choices2', :'key1'),
              'nor in another election with the first code'))
       as t(reply, description);
reset role;
select is(pg_temp.ballots(:'e2'), 0::bigint, 'election 2 has no ballot');
select is(pg_temp.unvoted(:'e2'), (select count(*) from velmora_private.election_voters where election_id = :'e2'),
          'and no code of it is used');

-- Its own vote takes a key of its own; the first election's key means nothing to it.
select test_support.act_as_anon();
select is(public.velmora_election_vote_at_station(:'e2', :'s2', :'code2', :'choices2', :'key1'),
          '{"accepted": true}', 'a key of another election does not refuse this election''s code');

-- A plain code, where the server allows them, is answered the same way.
reset role;
update velmora_private.elections set allow_stationless = true where id = :'e2';
select test_support.act_as_anon();
select is(public.velmora_election_vote(:'e2', :'code2', :'choices2', :'key1'), '{"accepted": true}',
          'a plain code''s vote repeated with its key gets the first answer');
select throws_ok(format('select public.velmora_election_vote(%L, %L, %L, %L)', :'e2', :'code2', :'choices2', :'key2'),
                 'P0001', 'Check the voting code or ask the election officer.', 'and with another key is refused');
reset role;
select is(pg_temp.ballots(:'e2'), 1::bigint, 'election 2 stores one ballot');
select test_support.act_as_anon();

-- The key is bounded: a uuid or nothing.
select is(public.velmora_election_vote_at_station(:'e1', :'s1', :'code1', :'choices1', repeat('a', 10000)) ->> 'error_code',
          'request_key_invalid', 'a key that is no uuid is refused at a station');
select throws_ok(format('select public.velmora_election_vote(%L, %L, %L, %L)', :'e1', :'code1', :'choices1', 'k'),
                 'P0001', 'The request key of a vote must be a uuid.', 'and with a plain code');
reset role;
select is((select count(*) from velmora_private.election_voters where vote_key_hash like '%' || :'key1' || '%'), 0::bigint,
          'the register keeps the key hashed');

select * from finish();
rollback;
