-- Finalizing and reopening a term. A finalized term (a term_closures row with status "closed")
-- refuses marks, the SBA register, term preparation, new periods, recalculation, approval and
-- reopening of its periods, and attendance writes; report details and publication stay possible.
-- Only the school's administrator moves a term, each move once, with its audit row.

-- The administrator's term, locked against a second move and against term preparation.
create function velmora_private.admin_term(p_term_id uuid, p_refusal text) returns public.terms
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin(p_refusal);
  v_term public.terms;
begin
  select t.* into v_term from public.terms t join public.academic_years y on y.id = t.academic_year_id
  where t.id = p_term_id and y.school_id = v_school
  for update of t;
  if not found then
    raise exception 'You do not have permission to use another school''s data.' using errcode = '42501';
  end if;
  return v_term;
end $$;

create function public.close_academic_term(p_term_id uuid) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_term public.terms := velmora_private.admin_term(p_term_id, 'Only a school administrator can finalize a term.');
  v_school uuid := velmora_private.term_school(p_term_id);
  v_periods integer;
begin
  perform velmora_private.refuse_closed_term(p_term_id);
  -- Readiness is judged here, on the periods as they stand; their status cannot move until the
  -- closure commits.
  perform from public.assessment_periods where term_id = p_term_id for share;
  select count(*) into v_periods from public.assessment_periods where term_id = p_term_id;
  if v_periods = 0
     or exists (select from public.assessment_periods where term_id = p_term_id and status <> 'approved')
     or exists (select from public.result_records r join public.assessment_periods p on p.id = r.assessment_period_id
                where p.term_id = p_term_id and r.status = 'incomplete') then
    raise exception 'Cannot approve results for term closing: every assessment period must be approved first.';
  end if;
  insert into public.term_closures (term_id, status, closed_at, closed_by, reopened_at, reopened_by)
  values (p_term_id, 'closed', now(), auth.uid(), null, null)
  on conflict (term_id) do update
    set status = 'closed', closed_at = excluded.closed_at, closed_by = excluded.closed_by,
        reopened_at = null, reopened_by = null;
  perform velmora_private.audit(v_school, auth.uid(), 'term.closed', 'terms', p_term_id::text,
                                jsonb_build_object('name', v_term.name, 'periods', v_periods));
end $$;

create function public.reopen_academic_term(p_term_id uuid) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_term public.terms := velmora_private.admin_term(p_term_id, 'Only a school administrator can reopen a term.');
begin
  if not velmora_private.term_closed(p_term_id) then
    raise exception 'This term is not finalized, so there is nothing to reopen.';
  end if;
  update public.term_closures set status = 'reopened', reopened_at = now(), reopened_by = auth.uid()
  where term_id = p_term_id;
  perform velmora_private.audit(velmora_private.term_school(p_term_id), auth.uid(), 'term.reopened', 'terms',
                                p_term_id::text, jsonb_build_object('name', v_term.name));
end $$;

revoke all on all functions in schema velmora_private from public;
revoke all on function public.close_academic_term(uuid), public.reopen_academic_term(uuid) from public, anon;
grant execute on function public.close_academic_term(uuid), public.reopen_academic_term(uuid) to authenticated;
