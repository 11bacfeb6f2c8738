-- Voting rules the station and plain procedures share, made tighter:
-- * A vote holds a share lock on its election from its first statement to its commit and reads
--   the election's status under it. Closing (velmora_election_set_state locks the election for
--   update) therefore waits for the ballots in flight, and a ballot that comes after the close
--   finds the election closed: the results read as voting closes are final.
-- * A suspended school's elections take no ballot: its stations answer `school_suspended` once
--   their key is checked, and its plain codes are refused like every other write of the school.
-- * Each attempt at a station clears the election's attempts older than an hour, right ones too;
--   only wrong attempts did before, so a station that saw no wrong code kept every right one.

-- The election a vote names, share-locked until the vote's transaction ends, or null for anything
-- that is not the id of an election.
create function velmora_private.election_for_vote(p_election_id text) returns velmora_private.elections
language plpgsql volatile security definer set search_path = pg_catalog
as $$
declare
  v_election velmora_private.elections;
begin
  if p_election_id ~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$' then
    select * into v_election from velmora_private.elections where id = p_election_id::uuid for share;
  end if;
  return v_election;
end $$;

drop index velmora_private.election_code_attempts_election_idx;
create index election_code_attempts_election_idx
  on velmora_private.election_code_attempts (election_id, attempted_at);

create or replace function velmora_private.election_attempt(p_election uuid, p_station uuid, p_succeeded boolean)
returns void
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  insert into velmora_private.election_code_attempts (election_id, station_id, succeeded)
    values (p_election, p_station, p_succeeded);
  delete from velmora_private.election_code_attempts
    where election_id = p_election and attempted_at < clock_timestamp() - interval '1 hour';
end $$;

-- The station's refusal before its code is looked at, or null when it may go on.
create or replace function velmora_private.election_station_refusal(p_election velmora_private.elections,
                                                                    p_station uuid)
returns jsonb
language sql volatile security definer set search_path = pg_catalog
as $$
  select case when p_station is null then jsonb_build_object('error_code', 'station_required')
              when not velmora_private.school_writable(p_election.school_id)
                then jsonb_build_object('error_code', 'school_suspended')
              when velmora_private.election_station_waits(p_station) then jsonb_build_object('error_code', 'station_retry')
         end
$$;

-- The open election of a plain attempt and the voter of its code; raises for every refusal.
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

create or replace function public.velmora_election_vote(p_election_id text, p_code text, p_choices jsonb)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_election velmora_private.elections := velmora_private.election_for_vote(p_election_id);
  v_student uuid := velmora_private.election_plain_voter(v_election, p_code, true);
begin
  if not velmora_private.election_choices_valid(v_election.id, p_choices) then
    raise exception 'Choose one candidate for every position.';
  end if;
  perform velmora_private.election_cast(v_election.id, null, v_student, p_choices);
  return jsonb_build_object('accepted', true);
end $$;

create or replace function public.velmora_election_vote_at_station(p_election_id text, p_station_key text,
                                                                   p_code text, p_choices jsonb)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_election velmora_private.elections := velmora_private.election_for_vote(p_election_id);
  v_station uuid := velmora_private.election_station(v_election, p_station_key);
  v_refusal jsonb := velmora_private.election_station_refusal(v_election, v_station);
  v_student uuid;
begin
  if v_refusal is not null then
    return v_refusal;
  end if;
  if not velmora_private.election_choices_valid(v_election.id, p_choices) then
    return jsonb_build_object('error_code', 'choices_invalid');
  end if;
  v_student := velmora_private.election_voter_for_code(v_election.id, p_code, true);
  if v_student is null then
    perform velmora_private.election_attempt(v_election.id, v_station, false);
    return jsonb_build_object('error_code', 'code_unavailable');
  end if;
  perform velmora_private.election_cast(v_election.id, v_station, v_student, p_choices);
  return jsonb_build_object('accepted', true);
end $$;
