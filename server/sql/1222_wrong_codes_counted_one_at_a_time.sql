-- Wrong voting codes are limited in one step with their counting. A station's attempts, and an
-- election's plain attempts, each take a lock of their own (a transaction-level advisory lock of
-- the station, or of the election for plain codes) before they count the wrong codes of the last
-- minute, and keep it until their own wrong code is counted: codes sent at the same moment are
-- looked up one after another, and the sixth wrong code of a minute at a station, or the twelfth
-- plain one of an election, is refused without being looked up whatever the concurrency. Before,
-- each read the count before any of the others had added to it, and twenty guesses sent at once
-- to one station had half of them looked up in the register.
--
-- The lock is held for the few statements of one attempt; only attempts at the same station (or
-- plain attempts of the same election) wait for each other.

create function velmora_private.election_station_serialised(p_station uuid) returns void
language sql volatile security definer set search_path = pg_catalog
as $$ select pg_advisory_xact_lock(hashtextextended('election.station:' || p_station::text, 0)) $$;

create function velmora_private.election_plain_serialised(p_election uuid) returns void
language sql volatile security definer set search_path = pg_catalog
as $$ select pg_advisory_xact_lock(hashtextextended('election.plain:' || p_election::text, 0)) $$;

create or replace function velmora_private.election_plain_failure(p_election uuid) returns void
language plpgsql volatile security definer set search_path = pg_catalog
as $$
declare
  v_counter regclass := velmora_private.election_plain_counter(p_election);
  v_minute bigint := velmora_private.election_plain_minute();
  v_value bigint;
begin
  perform velmora_private.election_plain_serialised(p_election);
  execute format('select last_value from %s', v_counter) into v_value;
  if v_value / 100 < v_minute then
    perform setval(v_counter, v_minute * 100 + 1);
  elsif v_value % 100 >= 10 then
    -- The eleventh: every plain attempt is refused until the next minute has passed.
    perform setval(v_counter, (v_minute + 1) * 100 + 11);
  else
    perform nextval(v_counter);
  end if;
end $$;

-- The open election of a plain attempt and the voter of its code; raises for every refusal. The
-- count is a sequence, which the refusal's rollback leaves as it is; the lock ends with it.
create or replace function velmora_private.election_plain_voter(p_election velmora_private.elections, p_code text,
                                                                p_lock boolean)
returns uuid
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_student uuid;
begin
  if p_election.id is null or not p_election.allow_stationless
     or velmora_private.election_plain_counter(p_election.id) is null then
    raise exception 'Voting codes work only on a prepared voting phone.';
  end if;
  if not velmora_private.school_writable(p_election.school_id) then
    raise exception 'This school workspace is suspended. Changes are not allowed.' using errcode = '42501';
  end if;
  perform velmora_private.election_plain_serialised(p_election.id);
  if p_election.status <> 'open' or velmora_private.election_plain_blocked(p_election.id) then
    raise exception 'Check the voting code or ask the election officer.';
  end if;
  v_student := velmora_private.election_voter_for_code(p_election.id, p_code, p_lock);
  if v_student is null then
    perform velmora_private.election_plain_failure(p_election.id);
    raise exception 'Check the voting code or ask the election officer.';
  end if;
  return v_student;
end $$;

create or replace function public.velmora_election_ballot_at_station(p_election_id text, p_station_key text,
                                                                     p_code text)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_election velmora_private.elections := velmora_private.election_for_link(p_election_id);
  v_station uuid := velmora_private.election_station(v_election, p_station_key);
  v_refusal jsonb;
  v_student uuid;
begin
  if v_station is not null then
    perform velmora_private.election_station_serialised(v_station);
  end if;
  v_refusal := velmora_private.election_station_refusal(v_election, p_station_key, v_station);
  if v_refusal is not null then
    return v_refusal;
  end if;
  v_student := velmora_private.election_voter_for_code(v_election.id, p_code, false);
  perform velmora_private.election_attempt(v_election.id, v_station, v_student is not null);
  if v_student is null then
    return jsonb_build_object('error_code', 'code_unavailable');
  end if;
  return velmora_private.election_ballot_of(v_election) || jsonb_build_object('error_code', null);
end $$;

create or replace function public.velmora_election_vote_at_station(p_election_id text, p_station_key text,
                                                                   p_code text, p_choices jsonb,
                                                                   p_request_key text default null)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_election velmora_private.elections;
  v_station uuid;
  v_refusal jsonb;
  v_replay text;
  v_student uuid;
begin
  if not velmora_private.election_request_key_valid(p_request_key) then
    return jsonb_build_object('error_code', 'request_key_invalid');
  end if;
  v_election := velmora_private.election_for_vote(p_election_id);
  v_station := velmora_private.election_station(v_election, p_station_key);
  if v_station is not null then
    perform velmora_private.election_station_serialised(v_station);
  end if;
  v_refusal := velmora_private.election_station_refusal(v_election, p_station_key, v_station);
  if v_refusal is not null then
    return v_refusal;
  end if;
  v_replay := velmora_private.election_vote_replay(v_election.id, p_code, p_request_key);
  if v_replay = 'replayed' then
    return jsonb_build_object('accepted', true);
  end if;
  if not velmora_private.election_choices_valid(v_election.id, p_choices) then
    return jsonb_build_object('error_code', 'choices_invalid');
  end if;
  if v_replay is null then
    v_student := velmora_private.election_voter_for_code(v_election.id, p_code, true);
  end if;
  if v_student is not null then
    if velmora_private.election_cast(v_election.id, v_station, v_student, p_choices, p_request_key) then
      return jsonb_build_object('accepted', true);
    end if;
  end if;
  perform velmora_private.election_attempt(v_election.id, v_station, false);
  return jsonb_build_object('error_code', 'code_unavailable');
end $$;

revoke all on function velmora_private.election_station_serialised(uuid),
  velmora_private.election_plain_serialised(uuid) from public;
