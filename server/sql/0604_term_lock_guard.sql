-- One guard for every write into a term: it locks the term's row, then checks the closure in a new
-- statement, so that a closure committed while the write waited is seen. Finalizing and reopening
-- lock that row for update, so a write and a move of the same term take turns. A run over the
-- whole term locks it for update as well, so that two runs take turns too.
create function velmora_private.lock_open_term(p_term uuid, p_refusal text, p_exclusive boolean default false)
returns void
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if p_exclusive then
    perform from public.terms where id = p_term for update;
  else
    perform from public.terms where id = p_term for share;
  end if;
  if velmora_private.term_closed(p_term) then
    raise exception '%', p_refusal;
  end if;
end $$;

create or replace function velmora_private.assessment_periods_new() returns trigger
language plpgsql
as $$
declare
  v_refusal text := velmora_private.period_refusal(new.school_id, new.term_id, new.class_id,
                                                   new.subject_id, new.scheme_id);
begin
  if v_refusal = 'foreign' then
    raise exception 'You do not have permission to use another school''s data.' using errcode = '42501';
  elsif v_refusal = 'inactive' then
    raise exception 'Select an active subject for this class.';
  end if;
  perform velmora_private.lock_open_term(new.term_id,
                                         'Approved results are locked because this term has been finalized.');
  if velmora_private.is_client_statement() then
    new.status := 'open';
    new.created_by := auth.uid();
    new.submitted_at := null;
    new.submitted_by := null;
    new.approved_at := null;
    new.approved_by := null;
  end if;
  return new;
end $$;

create or replace function velmora_private.refuse_closed_term_attendance() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_refusal text := 'Attendance changes are not allowed for a finalized term. Ask your school administrator to reopen the term.';
begin
  perform velmora_private.lock_open_term(new.term_id, v_refusal);
  if tg_op = 'UPDATE' and old.term_id is distinct from new.term_id then
    perform velmora_private.lock_open_term(old.term_id, v_refusal);
  end if;
  return new;
end $$;

-- The periods a term preparation creates, or counts for a preview; the caller has checked the
-- term and the scheme and holds the term's lock.
create function velmora_private.prepare_term_periods(p_school uuid, p_term uuid, p_scheme uuid,
                                                     p_preview boolean)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_year uuid := (select academic_year_id from public.terms where id = p_term);
  v_existing integer := (select count(*) from public.assessment_periods where term_id = p_term);
  v_missing integer;
  v_unassigned integer;
  v_created integer;
begin
  if coalesce(p_preview, false) then
    select count(*) filter (where not k.has_period), count(*) filter (where not k.has_teacher)
      into v_missing, v_unassigned
    from (
      select exists (select from public.assessment_periods p
                     where p.term_id = p_term and p.class_id = cs.class_id and p.subject_id = cs.subject_id)
               as has_period,
             exists (select from public.teacher_assignments a
                     where a.class_id = cs.class_id and a.subject_id = cs.subject_id and a.academic_year_id = v_year)
               as has_teacher
      from velmora_private.term_class_subjects(p_school) cs) k;
    return jsonb_build_object('missing', v_missing, 'existing', v_existing, 'unassigned', v_unassigned);
  end if;

  insert into public.assessment_periods (school_id, term_id, class_id, subject_id, scheme_id, status, created_by)
  select p_school, p_term, cs.class_id, cs.subject_id, p_scheme, 'open', auth.uid()
  from velmora_private.term_class_subjects(p_school) cs
  on conflict (term_id, class_id, subject_id) do nothing;
  get diagnostics v_created = row_count;
  if v_created > 0 then
    perform velmora_private.audit(p_school, auth.uid(), 'assessment_periods.prepared', 'terms', p_term::text,
                                  jsonb_build_object('created', v_created, 'scheme_id', p_scheme));
  end if;
  return jsonb_build_object('created', v_created, 'existing', v_existing);
end $$;

create or replace function public.velmora_prepare_term_assessments(p_term_id uuid, p_scheme_id uuid,
                                                                   p_preview boolean)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin(
    'Only an active school administrator can prepare term assessments.');
  v_scheme uuid := p_scheme_id;
begin
  if p_term_id is null or velmora_private.term_school(p_term_id) is distinct from v_school then
    raise exception 'Choose a term belonging to your school.';
  end if;
  -- Two runs for one term create each period once: the second waits here for the first.
  perform velmora_private.lock_open_term(p_term_id,
                                         'Approved results are locked because this term has been finalized.',
                                         true);
  if v_scheme is null then
    v_scheme := velmora_private.seed_standard_scheme(v_school);  -- finds the school's standard scheme
  end if;
  if not exists (select from public.assessment_schemes where id = v_scheme and school_id = v_school and active) then
    raise exception 'Choose an active assessment scheme belonging to your school.';
  end if;
  if (select coalesce(sum(weight_percent), 0) from public.assessment_components where scheme_id = v_scheme) <> 100 then
    raise exception 'Assessment component weights must total 100 percent.';
  end if;
  return velmora_private.prepare_term_periods(v_school, p_term_id, v_scheme, p_preview);
end $$;

drop function velmora_private.term_closed_locked(uuid);

revoke all on function velmora_private.lock_open_term(uuid, text, boolean),
  velmora_private.prepare_term_periods(uuid, uuid, uuid, boolean) from public;
-- The period trigger runs as the caller.
grant execute on function velmora_private.lock_open_term(uuid, text, boolean) to authenticated;
