-- Promotion of learners from one academic year into the next: a plan of one decision per learner
-- (promote into a class of the next level, repeat the own class, or complete Basic 9), previewed
-- without any change, then applied in one transaction after the same checks. Applying creates only
-- the missing target-year enrolments of ready promote and repeat rows; it never changes or deletes
-- an enrolment, so applying a plan again creates nothing new. Refusals begin "Promotion: ".

-- The first calendar year of a year named like "2026/2027" or "2026-2027"; null for other names.
create function velmora_private.year_start(p_name text) returns integer
language sql immutable
as $$
  select case when m[2]::integer = m[1]::integer + 1 then m[1]::integer end
  from (select regexp_match(btrim(coalesce(p_name, ''), E' \t\r\n'), '^([0-9]{4})\s*[/-]\s*([0-9]{4})$') as m) x
$$;

-- The plan's rows with their state ('ready', 'already_enrolled' or 'conflict') and, for a
-- conflict, the reason, in plan order. The plan has been checked to be a list of well-formed
-- decisions; the learners and classes named are looked up in the school only.
create function velmora_private.promotion_rows(p_school uuid, p_source uuid, p_target uuid, p_decisions jsonb)
returns table (n bigint, student_id uuid, full_name text, student_code text, from_class_name text,
               to_class_id uuid, to_class_name text, decision text, state text, reason text)
language sql stable security definer set search_path = pg_catalog
as $$
  with plan as (
    select e.n, velmora_private.uuid_or_null(e.v -> 'student_id') as student_id,
           velmora_private.uuid_or_null(e.v -> 'from_class_id') as from_class_id,
           velmora_private.uuid_or_null(e.v -> 'to_class_id') as to_class_id, e.v ->> 'decision' as decision,
           count(*) over (partition by velmora_private.uuid_or_null(e.v -> 'student_id')) as times
    from jsonb_array_elements(p_decisions) with ordinality e(v, n)
  ), looked_up as (
    select p.*, st.full_name, st.student_code, source.class_id as source_class_id,
           fc.name as from_class_name, fc.level as from_level,
           tc.name as to_class_name, tc.level as to_level, tc.active as to_active,
           target.class_id as target_class_id, tcn.name as target_class_name
    from plan p
    left join public.students st on st.id = p.student_id and st.school_id = p_school
    left join public.student_enrolments source
      on source.student_id = st.id and source.academic_year_id = p_source
    left join public.classes fc on fc.id = p.from_class_id and fc.school_id = p_school
    left join public.classes tc on tc.id = p.to_class_id and tc.school_id = p_school
    left join public.student_enrolments target
      on target.student_id = st.id and target.academic_year_id = p_target
    left join public.classes tcn on tcn.id = target.class_id
  ), judged as (
    select l.*, case
      when l.times > 1 then 'This learner appears more than once in the plan.'
      when l.source_class_id is null or l.source_class_id is distinct from l.from_class_id or l.from_level is null
        then 'This learner is not enrolled in this class in the source year.'
      when l.decision = 'promote' and l.to_class_id is null then 'Choose the next class for this learner.'
      when l.decision = 'promote' and (l.to_level is distinct from l.from_level + 1 or not l.to_active)
        then 'The next class must be an active class of the next level.'
      when l.decision = 'repeat' and (l.to_class_id is distinct from l.from_class_id or not l.to_active)
        then 'A repeating learner stays in the own class, which must be active.'
      when l.decision = 'complete' and l.from_level <> 9 then 'Only Basic 9 learners can complete basic school.'
      when l.decision = 'complete' and l.to_class_id is not null then 'A completing learner gets no next class.'
      when l.decision not in ('promote', 'repeat', 'complete') then 'Choose promote, repeat or complete.'
      when l.decision <> 'complete' and l.target_class_id is not null and l.target_class_id <> l.to_class_id
        then 'This learner is already enrolled in ' || l.target_class_name || ' in the target year.'
    end as reason
    from looked_up l
  )
  select j.n, j.student_id, j.full_name, j.student_code, j.from_class_name, j.to_class_id, j.to_class_name,
         j.decision,
         case when j.reason is not null then 'conflict'
              when j.decision <> 'complete' and j.target_class_id is not null then 'already_enrolled'
              else 'ready' end,
         j.reason
  from judged j
$$;

-- The caller's school after the checks both procedures share: the two years belong to it, the
-- target comes after the source, and the plan is a bounded list of well-formed decisions.
create function velmora_private.promotion_school(p_source uuid, p_target uuid, p_decisions jsonb, p_write boolean)
returns uuid
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_staff(p_write);
  v_source text;
  v_target text;
begin
  if velmora_private.my_role() <> 'school_admin' then
    raise exception '%', case when p_write then 'Promotion: Only a school administrator can apply promotion.'
                              else 'Promotion: Only a school administrator can preview promotion.' end;
  end if;
  select name into v_source from public.academic_years where id = p_source and school_id = v_school;
  select name into v_target from public.academic_years where id = p_target and school_id = v_school;
  if v_source is null or v_target is null then
    raise exception 'You do not have permission to use another school''s data.' using errcode = '42501';
  end if;
  if velmora_private.year_start(v_target) is null or velmora_private.year_start(v_source) is null
     or velmora_private.year_start(v_target) <= velmora_private.year_start(v_source) then
    raise exception 'Promotion: Choose a target academic year that comes after the source year.';
  end if;
  if jsonb_typeof(p_decisions) = 'array' and jsonb_array_length(p_decisions) > 5000 then
    raise exception 'Promotion: A plan holds at most 5,000 learners.';
  end if;
  if jsonb_typeof(p_decisions) is distinct from 'array'
     or exists (select from jsonb_array_elements(p_decisions) e(v)
                where jsonb_typeof(e.v) <> 'object'
                   or velmora_private.uuid_or_null(e.v -> 'student_id') is null
                   or velmora_private.uuid_or_null(e.v -> 'from_class_id') is null
                   or (jsonb_typeof(e.v -> 'to_class_id') is distinct from 'null'
                       and velmora_private.uuid_or_null(e.v -> 'to_class_id') is null)
                   or jsonb_typeof(e.v -> 'decision') is distinct from 'string') then
    raise exception 'Promotion: Send the plan as a list of learner decisions.';
  end if;
  return v_school;
end $$;

create function public.velmora_preview_student_promotion(p_source_year_id uuid, p_target_year_id uuid,
                                                         p_decisions jsonb)
returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.promotion_school(p_source_year_id, p_target_year_id, p_decisions, false);
  v_reply jsonb;
begin
  select jsonb_build_object(
           'source_year', (select name from public.academic_years where id = p_source_year_id),
           'target_year', (select name from public.academic_years where id = p_target_year_id),
           'total', count(r.n),
           'promoted', count(*) filter (where r.decision = 'promote'),
           'repeated', count(*) filter (where r.decision = 'repeat'),
           'completed', count(*) filter (where r.decision = 'complete'),
           'ready', count(*) filter (where r.state = 'ready'),
           'already_enrolled', count(*) filter (where r.state = 'already_enrolled'),
           'conflicts', count(*) filter (where r.state = 'conflict'),
           'can_apply', count(r.n) > 0 and count(*) filter (where r.state = 'conflict') = 0,
           'rows', coalesce(jsonb_agg(jsonb_build_object(
                              'student_id', r.student_id, 'full_name', r.full_name, 'student_code', r.student_code,
                              'from_class_name', r.from_class_name, 'to_class_name', r.to_class_name,
                              'decision', r.decision, 'state', r.state, 'reason', r.reason) order by r.n), '[]'))
  into v_reply
  from velmora_private.promotion_rows(v_school, p_source_year_id, p_target_year_id, p_decisions) r;
  return v_reply;
end $$;

create function public.promote_students(p_source_year_id uuid, p_target_year_id uuid, p_decisions jsonb)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.promotion_school(p_source_year_id, p_target_year_id, p_decisions, true);
  v_total integer;
  v_conflicts integer;
  v_reply jsonb;
begin
  -- One promotion into a target year at a time: a second application of the same plan waits and
  -- then finds every enrolment in place.
  perform from public.academic_years where id = p_target_year_id for update;
  select count(*), count(*) filter (where state = 'conflict') into v_total, v_conflicts
  from velmora_private.promotion_rows(v_school, p_source_year_id, p_target_year_id, p_decisions);
  if v_total = 0 then
    raise exception 'Promotion: Add at least one learner to the plan.';
  end if;
  if v_conflicts > 0 then
    raise exception 'Promotion: % % cannot be processed as planned. Preview the plan again.', v_conflicts,
      case when v_conflicts = 1 then 'learner' else 'learners' end;
  end if;

  with plan as (
    select * from velmora_private.promotion_rows(v_school, p_source_year_id, p_target_year_id, p_decisions)
  ), enrolled as (
    insert into public.student_enrolments (school_id, student_id, class_id, academic_year_id)
    select v_school, p.student_id, p.to_class_id, p_target_year_id from plan p
    where p.state = 'ready' and p.decision in ('promote', 'repeat')
    returning student_id)
  select jsonb_build_object(
           'processed', count(*),
           'promoted', count(e.student_id) filter (where p.decision = 'promote'),
           'repeated', count(e.student_id) filter (where p.decision = 'repeat'),
           'completed', count(*) filter (where p.decision = 'complete'),
           'already_enrolled', count(*) filter (where p.state = 'already_enrolled'))
  into v_reply
  from plan p left join enrolled e on e.student_id = p.student_id;

  perform velmora_private.audit(v_school, auth.uid(), 'promotion.applied', 'academic_years', p_target_year_id::text,
                                v_reply || jsonb_build_object('source_year_id', p_source_year_id));
  return v_reply;
end $$;

revoke all on all functions in schema velmora_private from public;
revoke all on function public.velmora_preview_student_promotion(uuid, uuid, jsonb),
  public.promote_students(uuid, uuid, jsonb) from public, anon;
grant execute on function public.velmora_preview_student_promotion(uuid, uuid, jsonb),
  public.promote_students(uuid, uuid, jsonb) to authenticated;
