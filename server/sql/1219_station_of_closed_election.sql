-- A station of a closed election answers `election_closed`, for a ballot and a vote alike: a phone
-- cannot be prepared for a closed election, so sending its voter to have it prepared again would
-- lead nowhere. Only a key the election itself issued, expired or not, learns that the election
-- is closed; any other key is still `station_required`.

create function velmora_private.election_key_issued(p_election uuid, p_station_key text) returns boolean
language sql stable security definer set search_path = pg_catalog
as $$
  select exists (select from velmora_private.election_stations
                 where election_id = p_election and length(p_station_key) between 1 and 128
                   and key_hash = encode(extensions.digest(p_station_key, 'sha256'), 'hex'))
$$;

drop function velmora_private.election_station_refusal(velmora_private.elections, uuid);
-- The station's refusal before its code is looked at, or null when it may go on.
create function velmora_private.election_station_refusal(p_election velmora_private.elections, p_station_key text,
                                                         p_station uuid)
returns jsonb
language sql volatile security definer set search_path = pg_catalog
as $$
  select case when p_station is null and p_election.status = 'closed'
                   and velmora_private.election_key_issued(p_election.id, p_station_key)
                then jsonb_build_object('error_code', 'election_closed')
              when p_station is null then jsonb_build_object('error_code', 'station_required')
              when not velmora_private.school_writable(p_election.school_id)
                then jsonb_build_object('error_code', 'school_suspended')
              when velmora_private.election_station_waits(p_station) then jsonb_build_object('error_code', 'station_retry')
         end
$$;

create or replace function public.velmora_election_ballot_at_station(p_election_id text, p_station_key text,
                                                                     p_code text)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_election velmora_private.elections := velmora_private.election_for_link(p_election_id);
  v_station uuid := velmora_private.election_station(v_election, p_station_key);
  v_refusal jsonb := velmora_private.election_station_refusal(v_election, p_station_key, v_station);
  v_student uuid;
begin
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
