-- A vote may carry the request key of the station's submission, a uuid kept while the ballot is
-- unchanged. When the answer to a stored vote is lost and the station sends it again, the same key
-- with the same code gets the first answer back instead of "code unavailable", and nothing is
-- stored twice. The key's hash is kept on the voter's register row only, so it joins no ballot to
-- a voter, and a key is only ever answered together with the code that cast it: a key with any
-- other code, or in another election, is not taken for that vote.

alter table velmora_private.election_voters add column vote_key_hash text;
-- One vote per key in an election.
create unique index election_voters_vote_key on velmora_private.election_voters (election_id, vote_key_hash)
  where vote_key_hash is not null;

create function velmora_private.election_request_key_valid(p_request_key text) returns boolean
language sql immutable
as $$
  select p_request_key is null
      or p_request_key ~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'
$$;

create function velmora_private.election_request_key_hash(p_request_key text) returns text
language sql immutable
as $$ select encode(extensions.digest(lower(p_request_key), 'sha256'), 'hex') $$;

-- What an earlier vote with this key means for this code: 'replayed' when the key cast this code's
-- vote, 'refused' when it cast another code's vote, null when the key is new. The code's row is
-- locked first, so a racing submission of the same key is waited for and then seen as cast.
create function velmora_private.election_vote_replay(p_election uuid, p_code text, p_request_key text)
returns text
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_key text;
  v_code_key text;
begin
  if p_election is null or p_request_key is null or p_code is null or length(p_code) > 64 then
    return null;
  end if;
  v_key := velmora_private.election_request_key_hash(p_request_key);
  select vote_key_hash into v_code_key from velmora_private.election_voters
  where election_id = p_election and code_hash = velmora_private.election_code_hash(p_election, p_code)
  for update;
  if v_code_key = v_key then
    return 'replayed';
  end if;
  if exists (select from velmora_private.election_voters where election_id = p_election and vote_key_hash = v_key) then
    return 'refused';
  end if;
  return null;
end $$;

-- Marks the voter with the vote's key and stores the ballot, which names no voter.
drop function velmora_private.election_cast(uuid, uuid, uuid, jsonb);
create function velmora_private.election_cast(p_election uuid, p_station uuid, p_student uuid, p_choices jsonb,
                                              p_request_key text default null)
returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_ballot uuid;
begin
  update velmora_private.election_voters
    set voted_at = now(),
        vote_key_hash = case when p_request_key is not null
                             then velmora_private.election_request_key_hash(p_request_key) end
    where election_id = p_election and student_id = p_student and voted_at is null;
  if not found then
    raise exception 'Check the voting code or ask the election officer.';
  end if;
  insert into velmora_private.election_ballots (election_id, station_id) values (p_election, p_station)
    returning id into v_ballot;
  insert into velmora_private.election_ballot_choices (ballot_id, position_id, candidate_id)
    select v_ballot, ch.key::uuid, (ch.value #>> '{}')::uuid from jsonb_each(p_choices) ch;
end $$;

drop function public.velmora_election_vote(text, text, jsonb);
create function public.velmora_election_vote(p_election_id text, p_code text, p_choices jsonb,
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
  perform velmora_private.election_cast(v_election.id, null, v_student, p_choices, p_request_key);
  return jsonb_build_object('accepted', true);
end $$;

drop function public.velmora_election_vote_at_station(text, text, text, jsonb);
create function public.velmora_election_vote_at_station(p_election_id text, p_station_key text, p_code text,
                                                        p_choices jsonb, p_request_key text default null)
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
  if v_replay = 'refused' then
    v_student := null;
  else
    v_student := velmora_private.election_voter_for_code(v_election.id, p_code, true);
  end if;
  if v_student is null then
    perform velmora_private.election_attempt(v_election.id, v_station, false);
    return jsonb_build_object('error_code', 'code_unavailable');
  end if;
  perform velmora_private.election_cast(v_election.id, v_station, v_student, p_choices, p_request_key);
  return jsonb_build_object('accepted', true);
end $$;

grant execute on function public.velmora_election_vote(text, text, jsonb, text),
  public.velmora_election_vote_at_station(text, text, text, jsonb, text) to anon, authenticated;
