-- Voting without a sign-in: the four procedures a voting station calls with the election id, its
-- station key and the voter's code. A code is found by its hash. A station answers with an
-- error code instead of raising; its wrong codes are counted, and five within a minute make it
-- wait. Plain codes (without a station) work only for an election set up for it on the server;
-- more than ten wrong plain codes of an election within a minute refuse every plain attempt for
-- a minute. Marking the voter and storing the ballot happen in one transaction, and the voter's
-- row lock lets only one of two racing submissions of a code through.

-- The election a link names, or null for anything that is not the id of an election.
create function velmora_private.election_for_link(p_election_id text) returns velmora_private.elections
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_election velmora_private.elections;
begin
  if p_election_id ~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$' then
    select * into v_election from velmora_private.elections where id = p_election_id::uuid;
  end if;
  return v_election;
end $$;

-- The open election's station that the key names and that has not expired, or null.
create function velmora_private.election_station(p_election velmora_private.elections, p_station_key text)
returns uuid
language sql stable security definer set search_path = pg_catalog
as $$
  select s.id from velmora_private.election_stations s
  where p_election.status = 'open' and length(p_station_key) between 1 and 128
    and s.key_hash = encode(extensions.digest(p_station_key, 'sha256'), 'hex')
    and s.election_id = p_election.id and s.expires_at > now()
$$;

-- The voter holding this unused code, locked until the transaction ends; null for a wrong, replaced
-- or used code.
create function velmora_private.election_voter_for_code(p_election uuid, p_code text, p_lock boolean)
returns uuid
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_student uuid;
begin
  if p_code is null or length(p_code) > 64 then
    return null;
  end if;
  -- A racing submission of the same code waits for the first one's lock, then finds the row voted.
  if p_lock then
    select student_id into v_student from velmora_private.election_voters
    where election_id = p_election and code_hash = velmora_private.election_code_hash(p_election, p_code)
      and voted_at is null
    for update;
  else
    select student_id into v_student from velmora_private.election_voters
    where election_id = p_election and code_hash = velmora_private.election_code_hash(p_election, p_code)
      and voted_at is null;
  end if;
  return v_student;
end $$;

create function velmora_private.election_attempt(p_election uuid, p_station uuid, p_succeeded boolean) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  insert into velmora_private.election_code_attempts (election_id, station_id, succeeded)
    values (p_election, p_station, p_succeeded);
  if not p_succeeded then
    delete from velmora_private.election_code_attempts
      where election_id = p_election and attempted_at < clock_timestamp() - interval '1 hour';
  end if;
end $$;

create function velmora_private.election_station_waits(p_station uuid) returns boolean
language sql stable security definer set search_path = pg_catalog
as $$
  select count(*) >= 5 from velmora_private.election_code_attempts
  where station_id = p_station and not succeeded and attempted_at > clock_timestamp() - interval '1 minute'
$$;

-- Wrong plain codes are refused by raising, which undoes every write of the request; they are
-- therefore counted in a sequence of the election, which a rollback leaves as it is. The value
-- holds the minute it counts (value / 100) and the count in that minute (value % 100). The
-- sequence is made when an election is set up for plain codes.
create function velmora_private.election_plain_counter(p_election uuid) returns regclass
language sql stable
as $$ select to_regclass('velmora_private.election_plain_' || replace(p_election::text, '-', '')) $$;

create function velmora_private.election_allow_plain() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if new.allow_stationless and velmora_private.election_plain_counter(new.id) is null then
    execute format('create sequence velmora_private.%I minvalue 0 start 0',
                   'election_plain_' || replace(new.id::text, '-', ''));
  end if;
  return new;
end $$;
create trigger elections_allow_plain after insert or update of allow_stationless on velmora_private.elections
  for each row execute function velmora_private.election_allow_plain();

create function velmora_private.election_plain_minute() returns bigint
language sql volatile
as $$ select floor(extract(epoch from clock_timestamp()) / 60)::bigint $$;

create function velmora_private.election_plain_blocked(p_election uuid) returns boolean
language plpgsql volatile security definer set search_path = pg_catalog
as $$
declare
  v_value bigint;
begin
  execute format('select last_value from %s', velmora_private.election_plain_counter(p_election)) into v_value;
  return v_value / 100 >= velmora_private.election_plain_minute() and v_value % 100 > 10;
end $$;

create function velmora_private.election_plain_failure(p_election uuid) returns void
language plpgsql volatile security definer set search_path = pg_catalog
as $$
declare
  v_counter regclass := velmora_private.election_plain_counter(p_election);
  v_minute bigint := velmora_private.election_plain_minute();
  v_value bigint;
begin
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

-- The open election of a plain attempt and the voter of its code; raises for every refusal.
create function velmora_private.election_plain_voter(p_election velmora_private.elections, p_code text,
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

create function velmora_private.election_ballot_of(p_election velmora_private.elections) returns jsonb
language sql stable security definer set search_path = pg_catalog
as $$
  select jsonb_build_object(
    'school_name', (select name from public.schools where id = p_election.school_id),
    'title', p_election.title,
    'positions', coalesce((
      select jsonb_agg(jsonb_build_object(
               'id', p.id, 'title', p.title,
               'candidates', coalesce((
                 select jsonb_agg(jsonb_build_object('id', c.id, 'full_name', coalesce(s.full_name, c.full_name),
                                                     'photo_base64', c.photo_base64)
                                  order by c.created_at, c.id)
                 from velmora_private.election_candidates c
                 left join public.students s on s.id = c.student_id
                 where c.position_id = p.id), '[]'))
             order by p.sort_order)
      from velmora_private.election_positions p where p.election_id = p_election.id), '[]'))
$$;

-- Exactly one of the election's candidates for each of its positions, and nothing else.
create function velmora_private.election_choices_valid(p_election uuid, p_choices jsonb) returns boolean
language plpgsql stable security definer set search_path = pg_catalog
as $$
begin
  if jsonb_typeof(p_choices) is distinct from 'object' then
    return false;
  end if;
  return (select count(*) from jsonb_object_keys(p_choices))
           = (select count(*) from velmora_private.election_positions where election_id = p_election)
    and not exists (
      select from jsonb_each(p_choices) ch
      where jsonb_typeof(ch.value) is distinct from 'string'
         or not exists (select from velmora_private.election_positions p
                        join velmora_private.election_candidates c on c.position_id = p.id
                        where p.election_id = p_election and p.id::text = ch.key
                          and c.id::text = ch.value #>> '{}'));
end $$;

-- Marks the voter and stores the ballot, which names no voter.
create function velmora_private.election_cast(p_election uuid, p_station uuid, p_student uuid, p_choices jsonb)
returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_ballot uuid;
begin
  update velmora_private.election_voters set voted_at = now()
    where election_id = p_election and student_id = p_student and voted_at is null;
  if not found then
    raise exception 'Check the voting code or ask the election officer.';
  end if;
  insert into velmora_private.election_ballots (election_id, station_id) values (p_election, p_station)
    returning id into v_ballot;
  insert into velmora_private.election_ballot_choices (ballot_id, position_id, candidate_id)
    select v_ballot, ch.key::uuid, (ch.value #>> '{}')::uuid from jsonb_each(p_choices) ch;
end $$;

create function public.velmora_election_ballot(p_election_id text, p_code text) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_election velmora_private.elections := velmora_private.election_for_link(p_election_id);
begin
  perform velmora_private.election_plain_voter(v_election, p_code, false);
  return velmora_private.election_ballot_of(v_election);
end $$;

create function public.velmora_election_vote(p_election_id text, p_code text, p_choices jsonb) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_election velmora_private.elections := velmora_private.election_for_link(p_election_id);
  v_student uuid := velmora_private.election_plain_voter(v_election, p_code, true);
begin
  if not velmora_private.election_choices_valid(v_election.id, p_choices) then
    raise exception 'Choose one candidate for every position.';
  end if;
  perform velmora_private.election_cast(v_election.id, null, v_student, p_choices);
  return jsonb_build_object('accepted', true);
end $$;

-- The station's refusal before its code is looked at, or null when it may go on.
create function velmora_private.election_station_refusal(p_election velmora_private.elections, p_station uuid)
returns jsonb
language sql volatile security definer set search_path = pg_catalog
as $$
  select case when p_station is null then jsonb_build_object('error_code', 'station_required')
              when velmora_private.election_station_waits(p_station) then jsonb_build_object('error_code', 'station_retry')
         end
$$;

create function public.velmora_election_ballot_at_station(p_election_id text, p_station_key text, p_code text)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_election velmora_private.elections := velmora_private.election_for_link(p_election_id);
  v_station uuid := velmora_private.election_station(v_election, p_station_key);
  v_refusal jsonb := velmora_private.election_station_refusal(v_election, v_station);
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

create function public.velmora_election_vote_at_station(p_election_id text, p_station_key text, p_code text,
                                                        p_choices jsonb)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_election velmora_private.elections := velmora_private.election_for_link(p_election_id);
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

grant execute on function public.velmora_election_ballot(text, text), public.velmora_election_vote(text, text, jsonb),
  public.velmora_election_ballot_at_station(text, text, text),
  public.velmora_election_vote_at_station(text, text, text, jsonb) to anon, authenticated;
