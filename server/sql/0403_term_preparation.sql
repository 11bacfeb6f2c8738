-- Term preparation: one open period for every active class subject of the school's active
-- Basic 2–9 classes that has none in the term. A preview changes nothing; a run creates only what
-- is missing and keeps every existing period with its marks.

-- The active class subjects of the school's active Basic 2–9 classes.
create function velmora_private.term_class_subjects(p_school uuid)
returns table (class_id uuid, subject_id uuid)
language sql stable security definer set search_path = pg_catalog
as $$
  select cs.class_id, cs.subject_id
  from public.class_subjects cs
  join public.classes c on c.id = cs.class_id
  join public.subjects s on s.id = cs.subject_id
  where cs.school_id = p_school and cs.active and c.active and s.active and c.level between 2 and 9
$$;

create function public.velmora_prepare_term_assessments(p_term_id uuid, p_scheme_id uuid,
                                                        p_preview boolean)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin(
    'Only an active school administrator can prepare term assessments.');
  v_year uuid;
  v_scheme uuid := p_scheme_id;
  v_existing integer;
  v_missing integer;
  v_unassigned integer;
  v_created integer;
begin
  if p_term_id is null or velmora_private.term_school(p_term_id) is distinct from v_school then
    raise exception 'Choose a term belonging to your school.';
  end if;
  perform velmora_private.refuse_closed_term(p_term_id);
  if v_scheme is null then
    v_scheme := velmora_private.seed_standard_scheme(v_school);  -- finds the school's standard scheme
  end if;
  if not exists (select from public.assessment_schemes where id = v_scheme and school_id = v_school and active) then
    raise exception 'Choose an active assessment scheme belonging to your school.';
  end if;
  if (select coalesce(sum(weight_percent), 0) from public.assessment_components where scheme_id = v_scheme) <> 100 then
    raise exception 'Assessment component weights must total 100 percent.';
  end if;
  select academic_year_id into v_year from public.terms where id = p_term_id;

  -- Two runs for one term create each period once: the second waits here for the first.
  perform from public.terms where id = p_term_id for update;
  select count(*) into v_existing from public.assessment_periods where term_id = p_term_id;

  if coalesce(p_preview, false) then
    select count(*) filter (where not k.has_period), count(*) filter (where not k.has_teacher)
      into v_missing, v_unassigned
    from (
      select exists (select from public.assessment_periods p
                     where p.term_id = p_term_id and p.class_id = cs.class_id and p.subject_id = cs.subject_id)
               as has_period,
             exists (select from public.teacher_assignments a
                     where a.class_id = cs.class_id and a.subject_id = cs.subject_id and a.academic_year_id = v_year)
               as has_teacher
      from velmora_private.term_class_subjects(v_school) cs) k;
    return jsonb_build_object('missing', v_missing, 'existing', v_existing, 'unassigned', v_unassigned);
  end if;

  insert into public.assessment_periods (school_id, term_id, class_id, subject_id, scheme_id, status, created_by)
  select v_school, p_term_id, cs.class_id, cs.subject_id, v_scheme, 'open', auth.uid()
  from velmora_private.term_class_subjects(v_school) cs
  on conflict (term_id, class_id, subject_id) do nothing;
  get diagnostics v_created = row_count;
  if v_created > 0 then
    perform velmora_private.audit(v_school, auth.uid(), 'assessment_periods.prepared', 'terms', p_term_id::text,
                                  jsonb_build_object('created', v_created, 'scheme_id', v_scheme));
  end if;
  return jsonb_build_object('created', v_created, 'existing', v_existing);
end $$;

revoke all on all functions in schema velmora_private from public;
revoke all on function public.velmora_prepare_term_assessments(uuid, uuid, boolean) from public, anon;
grant execute on function public.velmora_prepare_term_assessments(uuid, uuid, boolean) to authenticated;
