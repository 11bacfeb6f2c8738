-- The examination workflow: publishing, reopening and archiving papers, the six procedures of
-- examination sessions, and the approval of AI-drafted bank questions. Each procedure finds the
-- caller's school from the token, locks the row it moves and refuses a move its status forbids.

-- The caller's paper, locked for the change; refuses papers of other schools like missing ones.
create function velmora_private.exam_paper_for_change(p_school uuid, p_paper_id uuid)
returns public.exam_papers
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_paper public.exam_papers;
begin
  select * into v_paper from public.exam_papers
  where id = p_paper_id and school_id = p_school for update;
  if not found then
    raise exception 'This examination paper could not be found.';
  end if;
  return v_paper;
end $$;

create function public.publish_exam_paper(p_paper_id uuid) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin('Only a school administrator can publish an examination paper.');
  v_paper public.exam_papers := velmora_private.exam_paper_for_change(v_school, p_paper_id);
begin
  if v_paper.status not in ('draft', 'review') then
    raise exception 'This paper cannot be published in its current status.';
  end if;
  if (select coalesce(sum(marks), 0) from public.exam_questions where paper_id = v_paper.id)
     <> v_paper.total_marks then
    raise exception 'Question marks must equal the declared total marks before publishing.';
  end if;
  update public.exam_papers set status = 'published', published_at = now(), reviewed_by = auth.uid()
  where id = v_paper.id;
  perform velmora_private.audit(v_school, auth.uid(), 'exam_paper.published', 'exam_papers', v_paper.id::text);
end $$;

create function public.reopen_exam_paper(p_paper_id uuid) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin('Only a school administrator can reopen an examination paper.');
  v_paper public.exam_papers := velmora_private.exam_paper_for_change(v_school, p_paper_id);
begin
  if v_paper.status <> 'published' then
    raise exception 'This paper cannot be reopened in its current status.';
  end if;
  if exists (select from public.exam_sessions where exam_paper_id = v_paper.id and status <> 'cancelled') then
    raise exception 'This paper is scheduled. Cancel its sessions before reopening it.';
  end if;
  update public.exam_papers set status = 'draft', published_at = null, reviewed_by = null
  where id = v_paper.id;
  perform velmora_private.audit(v_school, auth.uid(), 'exam_paper.reopened', 'exam_papers', v_paper.id::text);
end $$;

create function public.archive_exam_paper(p_paper_id uuid) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin('Only a school administrator can archive an examination paper.');
  v_paper public.exam_papers := velmora_private.exam_paper_for_change(v_school, p_paper_id);
begin
  if v_paper.status <> 'published' then
    raise exception 'This paper cannot be archived in its current status.';
  end if;
  update public.exam_papers set status = 'archived' where id = v_paper.id;
  perform velmora_private.audit(v_school, auth.uid(), 'exam_paper.archived', 'exam_papers', v_paper.id::text);
end $$;

-- Checks the fields of a session as create_exam_session and update_exam_session receive them,
-- locks the paper against reopening, and returns the distinct invigilator ids.
create function velmora_private.exam_session_fields(p_school uuid, p_academic_year_id uuid,
                                                    p_exam_paper_id uuid, p_exam_date date,
                                                    p_start_time time, p_end_time time, p_venue text,
                                                    p_notes text, p_invigilator_ids jsonb)
returns uuid[]
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_ids uuid[];
begin
  perform from public.exam_papers
  where id = p_exam_paper_id and school_id = p_school and status = 'published' for share;
  if not found then
    raise exception 'Choose a published examination paper of your school.';
  end if;
  if p_academic_year_id is null or velmora_private.year_school(p_academic_year_id) is distinct from p_school then
    raise exception 'Select an academic year of your school.';
  end if;
  if p_exam_date is null or p_start_time is null or p_end_time is null then
    raise exception 'Choose the date, start time and end time of the session.';
  end if;
  if p_end_time <= p_start_time then
    raise exception 'Session end time must be after the start time.';
  end if;
  if btrim(coalesce(p_venue, '')) = '' then
    raise exception 'Enter a venue for the session.';
  end if;
  if length(btrim(p_venue)) > 200 or length(btrim(coalesce(p_notes, ''))) > 2000 then
    raise exception 'Keep the venue within 200 and the notes within 2000 characters.';
  end if;

  if p_invigilator_ids is not null and jsonb_typeof(p_invigilator_ids) <> 'null' then
    if jsonb_typeof(p_invigilator_ids) <> 'array' or jsonb_array_length(p_invigilator_ids) > 500
       or jsonb_path_exists(p_invigilator_ids, '$[*] ? (@.type() != "string")') then
      raise exception 'Choose a teacher of your school for every invigilator.';
    end if;
    if exists (select from jsonb_array_elements_text(p_invigilator_ids) e(v)
               where v !~* '^[0-9a-f]{8}-([0-9a-f]{4}-){3}[0-9a-f]{12}$') then
      raise exception 'Choose a teacher of your school for every invigilator.';
    end if;
    select array_agg(distinct v::uuid) into v_ids from jsonb_array_elements_text(p_invigilator_ids) e(v);
  end if;
  v_ids := coalesce(v_ids, '{}');
  if (select count(*) from public.school_users
      where id = any (v_ids) and school_id = p_school and role in ('teacher', 'class_teacher'))
     <> cardinality(v_ids) then
    raise exception 'Choose a teacher of your school for every invigilator.';
  end if;
  return v_ids;
end $$;

create function public.create_exam_session(p_school_id uuid, p_academic_year_id uuid, p_exam_paper_id uuid,
                                           p_exam_date date, p_start_time time, p_end_time time,
                                           p_venue text, p_notes text, p_created_by uuid,
                                           p_invigilator_ids jsonb)
returns uuid
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin('Only a school administrator can schedule examination sessions.');
  v_ids uuid[];
  v_id uuid;
begin
  if p_school_id is distinct from v_school or p_created_by is distinct from auth.uid() then
    raise exception 'You do not have permission to use another school''s data.' using errcode = '42501';
  end if;
  v_ids := velmora_private.exam_session_fields(v_school, p_academic_year_id, p_exam_paper_id, p_exam_date,
                                               p_start_time, p_end_time, p_venue, p_notes, p_invigilator_ids);
  insert into public.exam_sessions (school_id, academic_year_id, exam_paper_id, exam_date, start_time,
                                    end_time, venue, notes, created_by)
  values (v_school, p_academic_year_id, p_exam_paper_id, p_exam_date, p_start_time, p_end_time,
          btrim(p_venue), btrim(coalesce(p_notes, '')), auth.uid())
  returning id into v_id;
  insert into public.exam_session_invigilators (session_id, teacher_user_id)
  select v_id, unnest(v_ids);
  perform velmora_private.audit(v_school, auth.uid(), 'exam_session.created', 'exam_sessions', v_id::text);
  return v_id;
end $$;

-- The caller's session, locked for the change.
create function velmora_private.exam_session_for_change(p_school uuid, p_session_id uuid)
returns public.exam_sessions
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_session public.exam_sessions;
begin
  select * into v_session from public.exam_sessions
  where id = p_session_id and school_id = p_school for update;
  if not found then
    raise exception 'This examination session could not be found.';
  end if;
  return v_session;
end $$;

create function public.update_exam_session(p_session_id uuid, p_academic_year_id uuid, p_exam_paper_id uuid,
                                           p_exam_date date, p_start_time time, p_end_time time,
                                           p_venue text, p_notes text, p_invigilator_ids jsonb)
returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin('Only a school administrator can change examination sessions.');
  v_session public.exam_sessions := velmora_private.exam_session_for_change(v_school, p_session_id);
  v_ids uuid[] := velmora_private.exam_session_fields(v_school, p_academic_year_id, p_exam_paper_id,
                                                      p_exam_date, p_start_time, p_end_time, p_venue,
                                                      p_notes, p_invigilator_ids);
begin
  update public.exam_sessions
  set academic_year_id = p_academic_year_id, exam_paper_id = p_exam_paper_id, exam_date = p_exam_date,
      start_time = p_start_time, end_time = p_end_time, venue = btrim(p_venue),
      notes = btrim(coalesce(p_notes, ''))
  where id = v_session.id;
  delete from public.exam_session_invigilators
  where session_id = v_session.id and teacher_user_id <> all (v_ids);
  insert into public.exam_session_invigilators (session_id, teacher_user_id)
  select v_session.id, unnest(v_ids)
  on conflict (session_id, teacher_user_id) do nothing;
  perform velmora_private.audit(v_school, auth.uid(), 'exam_session.updated', 'exam_sessions', v_session.id::text);
end $$;

-- One status move of a session: p_action is publish, cancel, reopen or delete.
create function velmora_private.move_exam_session(p_session_id uuid, p_action text) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin('Only a school administrator can change examination sessions.');
  v_session public.exam_sessions := velmora_private.exam_session_for_change(v_school, p_session_id);
  v_allowed boolean := case p_action
    when 'publish' then v_session.status in ('draft', 'review')
    when 'cancel' then v_session.status <> 'cancelled'
    when 'reopen' then v_session.status = 'published'
    when 'delete' then v_session.status = 'draft' end;
  v_done text := case p_action when 'publish' then 'published' when 'cancel' then 'cancelled'
                               when 'reopen' then 'reopened' else 'deleted' end;
begin
  if not v_allowed then
    raise exception 'This session cannot be % in its current status.', v_done;
  end if;
  if p_action = 'delete' then
    delete from public.exam_sessions where id = v_session.id;
  else
    update public.exam_sessions
    set status = case p_action when 'publish' then 'published' when 'cancel' then 'cancelled' else 'draft' end
    where id = v_session.id;
  end if;
  perform velmora_private.audit(v_school, auth.uid(), 'exam_session.' || v_done, 'exam_sessions',
                                v_session.id::text);
end $$;

create function public.publish_exam_session(p_session_id uuid) returns void
language sql security definer set search_path = pg_catalog
as $$ select velmora_private.move_exam_session(p_session_id, 'publish') $$;

create function public.cancel_exam_session(p_session_id uuid) returns void
language sql security definer set search_path = pg_catalog
as $$ select velmora_private.move_exam_session(p_session_id, 'cancel') $$;

create function public.reopen_exam_session(p_session_id uuid) returns void
language sql security definer set search_path = pg_catalog
as $$ select velmora_private.move_exam_session(p_session_id, 'reopen') $$;

create function public.delete_exam_session(p_session_id uuid) returns void
language sql security definer set search_path = pg_catalog
as $$ select velmora_private.move_exam_session(p_session_id, 'delete') $$;

-- Any member of staff approves an AI draft of the school; it then joins the approved bank.
create function public.approve_ai_question(p_question_id uuid) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_staff(true);
begin
  update public.question_bank set approved = true, approved_by = auth.uid(), approved_at = now()
  where id = p_question_id and school_id = v_school and source = 'ai' and not approved;
  if not found then
    raise exception 'This AI question is no longer waiting for approval.';
  end if;
  perform velmora_private.audit(v_school, auth.uid(), 'question_bank.approved', 'question_bank',
                                p_question_id::text);
end $$;

revoke all on function public.publish_exam_paper(uuid), public.reopen_exam_paper(uuid),
  public.archive_exam_paper(uuid),
  public.create_exam_session(uuid, uuid, uuid, date, time, time, text, text, uuid, jsonb),
  public.update_exam_session(uuid, uuid, uuid, date, time, time, text, text, jsonb),
  public.publish_exam_session(uuid), public.cancel_exam_session(uuid), public.reopen_exam_session(uuid),
  public.delete_exam_session(uuid), public.approve_ai_question(uuid) from public, anon;
grant execute on function public.publish_exam_paper(uuid), public.reopen_exam_paper(uuid),
  public.archive_exam_paper(uuid),
  public.create_exam_session(uuid, uuid, uuid, date, time, time, text, text, uuid, jsonb),
  public.update_exam_session(uuid, uuid, uuid, date, time, time, text, text, jsonb),
  public.publish_exam_session(uuid), public.cancel_exam_session(uuid), public.reopen_exam_session(uuid),
  public.delete_exam_session(uuid), public.approve_ai_question(uuid) to authenticated;
