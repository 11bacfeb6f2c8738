-- The guards the changing procedures of an election share, in one place: an administrator of a
-- school that is not suspended, the election of that school locked for the change, and for the
-- candidates and the register, an election that is still a draft.

-- The caller's school's election, locked for a change by an administrator; refused with
-- p_draft_refusal unless it is a draft, when a refusal is given.
create function velmora_private.election_to_change(p_election_id uuid, p_draft_refusal text default null)
returns velmora_private.elections
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_election velmora_private.elections :=
    velmora_private.election_of(velmora_private.require_admin(null), p_election_id, true);
begin
  if p_draft_refusal is not null then
    perform velmora_private.require_election_draft(v_election, p_draft_refusal);
  end if;
  return v_election;
end $$;

-- The draft election whose candidates change, with the position named, which must be its own.
create function velmora_private.election_position_to_change(p_election_id uuid, p_position_id uuid)
returns velmora_private.elections
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_election velmora_private.elections := velmora_private.election_to_change(
    p_election_id, 'Candidates can change only while the election is a draft.');
begin
  if not exists (select from velmora_private.election_positions where id = p_position_id and election_id = v_election.id) then
    raise exception 'Choose a position of this election.';
  end if;
  return v_election;
end $$;

create or replace function public.velmora_election_save_linked_candidate(p_election_id uuid, p_position_id uuid,
                                                                         p_candidate_id uuid, p_student_id uuid,
                                                                         p_photo_base64 text)
returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_election velmora_private.elections := velmora_private.election_position_to_change(p_election_id, p_position_id);
  v_photo text;
  v_name text;
begin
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

create or replace function public.velmora_election_candidate(p_election_id uuid, p_position_id uuid,
                                                             p_candidate_id uuid, p_name text,
                                                             p_photo_base64 text, p_delete boolean)
returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_election velmora_private.elections;
  v_name text := btrim(coalesce(p_name, ''));
  v_photo text;
begin
  if coalesce(p_delete, false) then
    v_election := velmora_private.election_to_change(
      p_election_id, 'Candidates can change only while the election is a draft.');
    delete from velmora_private.election_candidates
      where id = p_candidate_id and election_id = v_election.id and position_id = p_position_id;
    perform velmora_private.election_note(v_election.id, 'candidate_removed');
    return;
  end if;

  -- Unlinked candidates, kept for older records: a name and an optional photo.
  v_election := velmora_private.election_position_to_change(p_election_id, p_position_id);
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

create or replace function public.velmora_election_refresh_register(p_election_id uuid) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_election velmora_private.elections := velmora_private.election_to_change(
    p_election_id, 'The voter register can change only while the election is a draft.');
begin
  perform velmora_private.election_build_register(v_election);
  perform velmora_private.election_note(v_election.id, 'register_refreshed');
end $$;

create or replace function public.velmora_election_prepare_station(p_election_id uuid) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_election velmora_private.elections := velmora_private.election_to_change(p_election_id);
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

revoke all on function velmora_private.election_to_change(uuid, text),
  velmora_private.election_position_to_change(uuid, uuid) from public;
