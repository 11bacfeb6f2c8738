-- The administration procedures of student elections. Staff of the election's school read it;
-- only an administrator of a school that is not suspended changes it, and every changing
-- procedure checks that itself. An election moves draft -> open -> closed, one way only. Plain
-- voting codes leave the server once, in the reply that issues them; the register keeps their
-- hashes only, and candidate vote totals are not read out before the election is closed.

-- Random text of the given length from the alphabet: secure random bytes, each byte outside the
-- largest multiple of the alphabet's length thrown away so that every character is equally likely.
create function velmora_private.election_random_text(p_alphabet text, p_length integer) returns text
language plpgsql volatile set search_path = pg_catalog
as $$
declare
  v_size integer := length(p_alphabet);
  v_limit integer := 256 - 256 % length(p_alphabet);
  v_text text := '';
  v_byte integer;
begin
  while length(v_text) < p_length loop
    v_byte := get_byte(extensions.gen_random_bytes(1), 0);
    if v_byte < v_limit then
      v_text := v_text || substr(p_alphabet, v_byte % v_size + 1, 1);
    end if;
  end loop;
  return v_text;
end $$;

-- A code as the voter may type it: capitals or not, with dashes and blanks anywhere.
create function velmora_private.election_code_hash(p_election uuid, p_code text) returns text
language sql immutable
as $$
  select encode(extensions.digest(p_election::text || ':' || upper(regexp_replace(p_code, '[-[:space:]]', '', 'g')),
                                  'sha256'), 'hex')
$$;

-- The election of the caller's school, locked for a change when p_lock.
create function velmora_private.election_of(p_school uuid, p_election uuid, p_lock boolean)
returns velmora_private.elections
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_election velmora_private.elections;
begin
  if p_lock then
    select * into v_election from velmora_private.elections
    where id = p_election and school_id = p_school for update;
  else
    select * into v_election from velmora_private.elections where id = p_election and school_id = p_school;
  end if;
  if v_election.id is null then
    raise exception 'This election could not be found.';
  end if;
  return v_election;
end $$;

create function velmora_private.election_note(p_election uuid, p_action text) returns void
language sql security definer set search_path = pg_catalog
as $$ insert into velmora_private.election_audit (election_id, action, actor) values (p_election, p_action, auth.uid()) $$;

-- Who may vote: the active learners enrolled in an active Basic 7, 8 or 9 class in the year.
create function velmora_private.election_eligible(p_election velmora_private.elections)
returns table (student_id uuid, full_name text, class_name text, student_code text)
language sql stable security definer set search_path = pg_catalog
as $$
  select s.id, s.full_name, c.name, s.student_code
  from public.student_enrolments e
  join public.students s on s.id = e.student_id and s.status = 'active'
  join public.classes c on c.id = e.class_id and c.active and c.level between 7 and 9
  where e.school_id = p_election.school_id and e.academic_year_id = p_election.academic_year_id
$$;

-- Rebuilds the register: learners who left go, new ones come in, those who stay keep their code
-- and take their current name, class and code.
create function velmora_private.election_build_register(p_election velmora_private.elections) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  delete from velmora_private.election_voters v
  where v.election_id = p_election.id
    and not exists (select from velmora_private.election_eligible(p_election) g where g.student_id = v.student_id);
  insert into velmora_private.election_voters (election_id, student_id, full_name, class_name, student_code)
    select p_election.id, g.student_id, g.full_name, g.class_name, g.student_code
    from velmora_private.election_eligible(p_election) g
  on conflict (election_id, student_id) do update
    set full_name = excluded.full_name, class_name = excluded.class_name, student_code = excluded.student_code;
end $$;

create function velmora_private.require_election_draft(p_election velmora_private.elections, p_refusal text)
returns void
language plpgsql immutable
as $$
begin
  if p_election.status <> 'draft' then
    raise exception '%', p_refusal;
  end if;
end $$;

-- A candidate's photo: Base64 of at most 135,000 bytes of image, or null for none.
create function velmora_private.election_photo(p_photo text) returns text
language plpgsql immutable
as $$
declare
  v_bytes bytea;
begin
  if nullif(p_photo, '') is null then
    return null;
  end if;
  if length(p_photo) > 180000 then
    raise exception 'Candidate photos must be 135 KB or smaller.';
  end if;
  begin
    v_bytes := decode(p_photo, 'base64');
  exception when others then
    raise exception 'Choose a candidate photo in JPEG or PNG form.';
  end;
  if octet_length(v_bytes) > 135000 then
    raise exception 'Candidate photos must be 135 KB or smaller.';
  end if;
  return p_photo;
end $$;

create function public.velmora_election_catalogue() returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_staff(false);
begin
  return jsonb_build_object(
    'elections', coalesce((select jsonb_agg(jsonb_build_object('id', id, 'title', title, 'status', status)
                                            order by created_at desc, id)
                           from velmora_private.elections where school_id = v_school), '[]'),
    'years', coalesce((select jsonb_agg(jsonb_build_object('id', id, 'name', name, 'is_current', is_current)
                                        order by name desc)
                       from public.academic_years where school_id = v_school), '[]'),
    'can_write', coalesce(velmora_private.admin_write_school() = v_school, false));
end $$;

create function public.velmora_election_detail(p_election_id uuid) returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_staff(false);
  v_election velmora_private.elections := velmora_private.election_of(v_school, p_election_id, false);
  v_closed boolean := v_election.status = 'closed';
  v_live boolean := v_election.status <> 'closed';
begin
  return jsonb_build_object(
    'id', v_election.id, 'title', v_election.title, 'status', v_election.status,
    'closed_at', v_election.closed_at,
    'school_name', (select name from public.schools where id = v_school),
    'can_write', coalesce(velmora_private.admin_write_school() = v_school, false),
    'positions', coalesce((
      select jsonb_agg(jsonb_build_object(
               'id', p.id, 'title', p.title, 'award_mode', p.award_mode,
               'candidates', coalesce((
                 select jsonb_agg(
                          jsonb_build_object(
                            'id', c.id, 'student_id', c.student_id, 'photo_base64', c.photo_base64,
                            'full_name', case when v_live then coalesce(s.full_name, c.full_name) else c.full_name end)
                          -- Totals stay on the server until voting has closed.
                          || case when v_closed then jsonb_build_object(
                               'votes', (select count(*) from velmora_private.election_ballot_choices b
                                         where b.candidate_id = c.id))
                             else '{}' end
                          order by c.created_at, c.id)
                 from velmora_private.election_candidates c
                 left join public.students s on s.id = c.student_id
                 where c.position_id = p.id), '[]'))
             order by p.sort_order)
      from velmora_private.election_positions p where p.election_id = v_election.id), '[]'),
    'voters', coalesce((
      select jsonb_agg(jsonb_build_object(
               'student_id', v.student_id, 'full_name', v.full_name, 'class_name', v.class_name,
               'student_code', v.student_code, 'voted', v.voted_at is not null,
               'code_issued', v.code_hash is not null)
             order by v.class_name, v.full_name, v.student_id)
      from velmora_private.election_voters v where v.election_id = v_election.id), '[]'),
    'audit', coalesce((
      select jsonb_agg(jsonb_build_object('action', a.action, 'created_at', a.created_at)
                       order by a.created_at desc)
      from (select * from velmora_private.election_audit where election_id = v_election.id
            order by created_at desc limit 50) a), '[]'));
end $$;

create function public.velmora_election_create(p_year_id uuid, p_title text) returns uuid
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin(null);
  v_title text := btrim(coalesce(p_title, ''));
  v_election velmora_private.elections;
begin
  perform velmora_private.require_same_school(v_school, 'public.academic_years', p_year_id,
                                              'Select an academic year of your school.');
  if length(v_title) not between 1 and 100 then
    raise exception 'Enter an election title of 1 to 100 characters.';
  end if;
  insert into velmora_private.elections (school_id, academic_year_id, title, created_by)
    values (v_school, p_year_id, v_title, auth.uid()) returning * into v_election;
  insert into velmora_private.election_positions (election_id, title, award_mode, sort_order)
    select v_election.id, title, award_mode, sort_order from velmora_private.election_position_templates;
  perform velmora_private.election_build_register(v_election);
  perform velmora_private.election_note(v_election.id, 'created');
  perform velmora_private.audit(v_school, auth.uid(), 'election.created', 'election', v_election.id::text,
                                jsonb_build_object('title', v_title));
  return v_election.id;
end $$;

create function public.velmora_election_candidate_learners(p_election_id uuid) returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_staff(false);
  v_election velmora_private.elections := velmora_private.election_of(v_school, p_election_id, false);
begin
  return coalesce((
    select jsonb_agg(jsonb_build_object('id', v.student_id::text, 'full_name', coalesce(s.full_name, v.full_name),
                                        'class_name', v.class_name, 'student_code', v.student_code)
                     order by coalesce(s.full_name, v.full_name), v.student_id)
    from velmora_private.election_voters v
    left join public.students s on s.id = v.student_id
    where v.election_id = v_election.id), '[]');
end $$;

create function public.velmora_election_save_linked_candidate(p_election_id uuid, p_position_id uuid,
                                                              p_candidate_id uuid, p_student_id uuid,
                                                              p_photo_base64 text)
returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin(null);
  v_election velmora_private.elections := velmora_private.election_of(v_school, p_election_id, true);
  v_photo text;
  v_name text;
begin
  perform velmora_private.require_election_draft(v_election, 'Candidates can change only while the election is a draft.');
  if not exists (select from velmora_private.election_positions where id = p_position_id and election_id = v_election.id) then
    raise exception 'Choose a position of this election.';
  end if;
  select s.full_name into v_name
  from velmora_private.election_voters v join public.students s on s.id = v.student_id
  where v.election_id = v_election.id and v.student_id = p_student_id;
  if v_name is null then
    raise exception 'Choose a learner from the voter register.';
  end if;
  v_photo := velmora_private.election_photo(p_photo_base64);
  if exists (select from velmora_private.election_candidates
             where position_id = p_position_id and student_id = p_student_id
               and id is distinct from p_candidate_id) then
    raise exception 'This learner is already a candidate for this position.';
  end if;

  if p_candidate_id is null then
    insert into velmora_private.election_candidates (election_id, position_id, student_id, full_name, photo_base64)
      values (v_election.id, p_position_id, p_student_id, v_name, v_photo);
  else
    update velmora_private.election_candidates
      set position_id = p_position_id, student_id = p_student_id, full_name = v_name, photo_base64 = v_photo
      where id = p_candidate_id and election_id = v_election.id;
    if not found then
      raise exception 'This candidate could not be found.';
    end if;
  end if;
  perform velmora_private.election_note(v_election.id, 'candidate_saved');
end $$;

create function public.velmora_election_candidate(p_election_id uuid, p_position_id uuid, p_candidate_id uuid,
                                                  p_name text, p_photo_base64 text, p_delete boolean)
returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin(null);
  v_election velmora_private.elections := velmora_private.election_of(v_school, p_election_id, true);
  v_name text := btrim(coalesce(p_name, ''));
  v_photo text;
begin
  perform velmora_private.require_election_draft(v_election, 'Candidates can change only while the election is a draft.');
  if coalesce(p_delete, false) then
    delete from velmora_private.election_candidates
      where id = p_candidate_id and election_id = v_election.id and position_id = p_position_id;
    perform velmora_private.election_note(v_election.id, 'candidate_removed');
    return;
  end if;

  -- Unlinked candidates, kept for older records: a name and an optional photo.
  if not exists (select from velmora_private.election_positions where id = p_position_id and election_id = v_election.id) then
    raise exception 'Choose a position of this election.';
  end if;
  if length(v_name) not between 1 and 200 then
    raise exception 'Enter the candidate''s full name.';
  end if;
  v_photo := velmora_private.election_photo(p_photo_base64);
  if p_candidate_id is null then
    insert into velmora_private.election_candidates (election_id, position_id, full_name, photo_base64)
      values (v_election.id, p_position_id, v_name, v_photo);
  else
    update velmora_private.election_candidates
      set full_name = v_name, photo_base64 = v_photo
      where id = p_candidate_id and election_id = v_election.id and position_id = p_position_id
        and student_id is null;
  end if;
  perform velmora_private.election_note(v_election.id, 'candidate_saved');
end $$;

create function public.velmora_election_refresh_register(p_election_id uuid) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin(null);
  v_election velmora_private.elections := velmora_private.election_of(v_school, p_election_id, true);
begin
  perform velmora_private.require_election_draft(v_election,
                                                 'The voter register can change only while the election is a draft.');
  perform velmora_private.election_build_register(v_election);
  perform velmora_private.election_note(v_election.id, 'register_refreshed');
end $$;

create function public.velmora_election_issue_codes(p_election_id uuid, p_student_id uuid) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin(null);
  v_election velmora_private.elections := velmora_private.election_of(v_school, p_election_id, true);
  v_voter velmora_private.election_voters;
  v_code text;
  v_hash text;
  v_issued jsonb := '[]';
begin
  if v_election.status = 'closed' then
    raise exception 'Voting codes cannot be issued after voting has closed.';
  end if;
  if p_student_id is not null then
    select * into v_voter from velmora_private.election_voters
    where election_id = v_election.id and student_id = p_student_id;
    if v_voter.student_id is null then
      raise exception 'Choose a learner from the voter register.';
    end if;
    if v_voter.voted_at is not null then
      raise exception 'This learner has already voted.';
    end if;
  end if;

  for v_voter in
    select * from velmora_private.election_voters
    where election_id = v_election.id and voted_at is null
      and (case when p_student_id is null then code_hash is null else student_id = p_student_id end)
    order by class_name, full_name, student_id
  loop
    -- The election row is locked, so no other issue of this election can take the code meanwhile.
    loop
      v_code := velmora_private.election_random_text('ABCDEFGHJKMNPQRSTUVWXYZ23456789', 5);
      v_hash := velmora_private.election_code_hash(v_election.id, v_code);
      exit when not exists (select from velmora_private.election_voters
                            where election_id = v_election.id and code_hash = v_hash);
    end loop;
    update velmora_private.election_voters set code_hash = v_hash, code_issued_at = now()
      where election_id = v_election.id and student_id = v_voter.student_id;
    v_issued := v_issued || jsonb_build_object('full_name', v_voter.full_name, 'class_name', v_voter.class_name,
                                               'student_code', v_voter.student_code, 'voting_code', v_code);
  end loop;
  if jsonb_array_length(v_issued) > 0 then
    perform velmora_private.election_note(v_election.id,
                                          case when p_student_id is null then 'codes_issued' else 'code_replaced' end);
  end if;
  return v_issued;
end $$;

create function public.velmora_election_set_state(p_election_id uuid, p_action text) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin(null);
  v_election velmora_private.elections := velmora_private.election_of(v_school, p_election_id, true);
begin
  if p_action = 'open' then
    if v_election.status <> 'draft' then
      raise exception 'Only a draft election can be opened.';
    end if;
    if exists (select from velmora_private.election_positions p
               where p.election_id = v_election.id
                 and not exists (select from velmora_private.election_candidates c where c.position_id = p.id)) then
      raise exception 'Every position needs at least one candidate before voting opens.';
    end if;
    -- Opening freezes the register as it stands now.
    update velmora_private.election_voters v
      set full_name = s.full_name, student_code = s.student_code
      from public.students s
      where v.election_id = v_election.id and s.id = v.student_id;
    update velmora_private.elections set status = 'open', opened_at = now() where id = v_election.id;
    perform velmora_private.election_note(v_election.id, 'opened');
    perform velmora_private.audit(v_school, auth.uid(), 'election.opened', 'election', v_election.id::text);
  elsif p_action = 'close' then
    if v_election.status <> 'open' then
      raise exception 'Only an open election can be closed.';
    end if;
    -- Linked names follow the learner record until now; the printed results keep these.
    update velmora_private.election_candidates c
      set full_name = s.full_name
      from public.students s
      where c.election_id = v_election.id and s.id = c.student_id;
    update velmora_private.elections set status = 'closed', closed_at = now() where id = v_election.id;
    perform velmora_private.election_note(v_election.id, 'closed');
    perform velmora_private.audit(v_school, auth.uid(), 'election.closed', 'election', v_election.id::text);
  else
    raise exception 'Choose open or close.';
  end if;
end $$;

create function public.velmora_election_prepare_station(p_election_id uuid) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin(null);
  v_election velmora_private.elections := velmora_private.election_of(v_school, p_election_id, true);
  v_key text := velmora_private.election_random_text(
                  'ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789', 32);
begin
  if v_election.status <> 'open' then
    raise exception 'Voting phones can be prepared only while voting is open.';
  end if;
  insert into velmora_private.election_stations (election_id, key_hash, created_by, expires_at)
    values (v_election.id, encode(extensions.digest(v_key, 'sha256'), 'hex'), auth.uid(), now() + interval '12 hours');
  perform velmora_private.election_note(v_election.id, 'station_prepared');
  return jsonb_build_object('station_key', v_key);
end $$;
