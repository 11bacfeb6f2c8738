-- Two votes of different codes that carry one request key at the same moment both find the key
-- unused; the unique index on the key lets only the first through. The other is answered as a key
-- that belongs to another code: refused and counted as a wrong attempt, never with the index's
-- error, which names the index and the key's hash. A station answers every voting problem with an
-- error code, so a voter that can no longer be marked is `code_unavailable` too.

drop function velmora_private.election_cast(uuid, uuid, uuid, jsonb, text);
-- Marks the voter with the vote's key and stores the ballot, which names no voter. False, with
-- nothing stored, when the voter has already voted or another code's vote holds the key.
create function velmora_private.election_cast(p_election uuid, p_station uuid, p_student uuid, p_choices jsonb,
                                              p_request_key text default null)
returns boolean
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_ballot uuid;
begin
  begin
    update velmora_private.election_voters
      set voted_at = now(),
          vote_key_hash = case when p_request_key is not null
                               then velmora_private.election_request_key_hash(p_request_key) end
      where election_id = p_election and student_id = p_student and voted_at is null;
    if not found then
      return false;
    end if;
  exception when unique_violation then
    -- Another code's vote took the key after this one looked for it, and was stored first.
    return false;
  end;
  insert into velmora_private.election_ballots (election_id, station_id) values (p_election, p_station)
    returning id into v_ballot;
  insert into velmora_private.election_ballot_choices (ballot_id, position_id, candidate_id)
    select v_ballot, ch.key::uuid, (ch.value #>> '{}')::uuid from jsonb_each(p_choices) ch;
  return true;
end $$;

create or replace function public.velmora_election_vote(p_election_id text, p_code text, p_choices jsonb,
                                                        p_request_key text default null)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_election velmora_private.elections;
  v_replay text;
  v_student uuid;
begin
  if not velmora_private.election_request_key_valid(p_request_key) then
    raise exception 'The request key of a vote must be a uuid.';
  end if;
  v_election := velmora_private.election_for_vote(p_election_id);
  if v_election.allow_stationless then
    v_replay := velmora_private.election_vote_replay(v_election.id, p_code, p_request_key);
  end if;
  if v_replay = 'replayed' then
    return jsonb_build_object('accepted', true);
  end if;
  if v_replay = 'refused' then
    perform velmora_private.election_plain_failure(v_election.id);
    raise exception 'Check the voting code or ask the election officer.';
  end if;
  v_student := velmora_private.election_plain_voter(v_election, p_code, true);
  if not velmora_private.election_choices_valid(v_election.id, p_choices) then
    raise exception 'Choose one candidate for every position.';
  end if;
  if not velmora_private.election_cast(v_election.id, null, v_student, p_choices, p_request_key) then
    perform velmora_private.election_plain_failure(v_election.id);
    raise exception 'Check the voting code or ask the election officer.';
  end if;
  return jsonb_build_object('accepted', true);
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
  v_refusal := velmora_private.election_station_refusal(v_election, v_station);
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
