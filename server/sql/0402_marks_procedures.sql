-- Saving and submitting marks. Every check runs before the first write; the period row stays
-- locked until the transaction ends, so saves, submissions and results work on one period run
-- one after the other and each sees what the previous one stored.

-- The period the caller may change, locked: the caller must be an administrator of its school
-- or teach its class and subject in the term's year, and the school must not be suspended.
create function velmora_private.staff_period(p_period_id uuid)
returns public.assessment_periods
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_staff(true);
  v_period public.assessment_periods;
begin
  if not exists (
       select from public.assessment_periods p
       where p.id = p_period_id and p.school_id = v_school
         and (velmora_private.my_role() = 'school_admin' or exists (
               select from public.teacher_assignments a join public.terms t on t.academic_year_id = a.academic_year_id
               where a.teacher_user_id = auth.uid() and a.school_id = v_school and t.id = p.term_id
                 and a.class_id = p.class_id and a.subject_id = p.subject_id))) then
    raise exception 'You are not assigned to this assessment.';
  end if;
  select * into v_period from public.assessment_periods where id = p_period_id for update;
  return v_period;
end $$;

-- The school administrator's period, locked; another school's period is refused as such.
create function velmora_private.admin_period(p_period_id uuid, p_refusal text)
returns public.assessment_periods
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin(p_refusal);
  v_period public.assessment_periods;
begin
  select * into v_period from public.assessment_periods
  where id = p_period_id and school_id = v_school for update;
  if not found then
    raise exception 'You do not have permission to use another school''s data.' using errcode = '42501';
  end if;
  return v_period;
end $$;

-- The learners enrolled in the period's class in its term's year.
create function velmora_private.period_learners(p_period public.assessment_periods) returns setof uuid
language sql stable security definer set search_path = pg_catalog
as $$
  select e.student_id from public.student_enrolments e
  join public.terms t on t.academic_year_id = e.academic_year_id
  where t.id = p_period.term_id and e.class_id = p_period.class_id
$$;

-- Marks may change only while the period is open and its term is not finalized.
create function velmora_private.refuse_locked_marks(p_period public.assessment_periods) returns void
language plpgsql stable security definer set search_path = pg_catalog
as $$
begin
  perform velmora_private.refuse_closed_term(p_period.term_id);
  if p_period.status = 'submitted' then
    raise exception 'Marks changed: this assessment was submitted and is locked. Ask your school administrator to reopen it.';
  elsif p_period.status = 'approved' then
    raise exception 'Approved results are locked. Ask your school administrator to reopen the assessment.';
  end if;
  if not exists (select from velmora_private.period_learners(p_period)) then
    raise exception 'No learners are enrolled in this class for the assessment year.';
  end if;
end $$;

-- Moves the period to a new status, with who and when, and records the move in the audit log.
create function velmora_private.move_period(p_period public.assessment_periods, p_status text) returns void
language sql security definer set search_path = pg_catalog
as $$
  update public.assessment_periods
  set status = p_status,
      submitted_at = case p_status when 'submitted' then now() when 'open' then null else submitted_at end,
      submitted_by = case p_status when 'submitted' then auth.uid() when 'open' then null else submitted_by end,
      approved_at = case p_status when 'approved' then now() when 'open' then null else approved_at end,
      approved_by = case p_status when 'approved' then auth.uid() when 'open' then null else approved_by end
  where id = p_period.id;
  select velmora_private.audit(p_period.school_id, auth.uid(),
                               'assessment_period.' || case p_status when 'open' then 'reopened' else p_status end,
                               'assessment_periods', p_period.id::text,
                               jsonb_build_object('previous_status', p_period.status));
$$;

-- p_rows: [{assessment_period_id, student_id, component_id, raw_score, expected_updated_at}].
-- A null raw_score clears the mark. expected_updated_at is the stored row's updated_at as the
-- caller read it, or null when it saw no row; any difference refuses the whole batch.
-- Returns {scores: [{id, student_id, component_id, raw_score, updated_at}], cleared:
-- [{student_id, component_id}]}: the stored state of every cell sent, so the caller can take the
-- new updated_at values without reading the marks again.
create function public.velmora_save_marks_batch(p_period_id uuid, p_rows jsonb) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_invalid constant text := 'Complete all required marks with values from 0 to the component maximum.';
  v_changed constant text := 'Marks changed since you opened them. Reload the marks and review them before saving.';
  v_period public.assessment_periods := velmora_private.staff_period(p_period_id);
  v_students uuid[];
  v_components uuid[];
  v_scores numeric[];
  v_expected timestamptz[];
  v_same_period boolean;
  v_reply jsonb;
begin
  perform velmora_private.refuse_locked_marks(v_period);
  if jsonb_typeof(p_rows) is distinct from 'array' or jsonb_array_length(p_rows) > 5000
     or exists (select from jsonb_array_elements(p_rows) e(v)
                where jsonb_typeof(e.v) <> 'object' or not e.v ?& array['raw_score', 'expected_updated_at']
                   or jsonb_typeof(e.v -> 'raw_score') not in ('number', 'null')
                   or jsonb_typeof(e.v -> 'expected_updated_at') not in ('string', 'null')) then
    raise exception '%', v_invalid;
  end if;
  begin
    select coalesce(array_agg(r.student_id::uuid order by e.n), '{}'),
           coalesce(array_agg(r.component_id::uuid order by e.n), '{}'),
           coalesce(array_agg((e.v ->> 'raw_score')::numeric order by e.n), '{}'),
           coalesce(array_agg(r.expected_updated_at::timestamptz order by e.n), '{}'),
           coalesce(bool_and(r.assessment_period_id::uuid = p_period_id), true)
      into v_students, v_components, v_scores, v_expected, v_same_period
      from jsonb_array_elements(p_rows) with ordinality e(v, n),
           jsonb_to_record(e.v) r(assessment_period_id text, student_id text, component_id text,
                                  expected_updated_at text);
  exception when invalid_text_representation or invalid_datetime_format or datetime_field_overflow
                 or numeric_value_out_of_range then
    raise exception '%', v_invalid;
  end;
  if not v_same_period or array_position(v_students, null) is not null
     or array_position(v_components, null) is not null
     or (select count(*) <> count(distinct (s, c)) from unnest(v_students, v_components) m(s, c)) then
    raise exception '%', v_invalid;
  end if;
  -- Learners and components that left the period since the caller opened it.
  if exists (select from unnest(v_students, v_components) m(student_id, component_id)
             where m.student_id not in (select velmora_private.period_learners(v_period))
                or m.component_id not in (select c.id from public.assessment_components c
                                          where c.scheme_id = v_period.scheme_id)) then
    raise exception '%', v_changed;
  end if;
  if exists (select from unnest(v_components, v_scores) m(component_id, raw_score)
             join public.assessment_components c on c.id = m.component_id
             where m.raw_score < 0 or m.raw_score > c.max_score) then
    raise exception '%', v_invalid;
  end if;
  if exists (select from unnest(v_students, v_components, v_expected) m(student_id, component_id, expected)
             left join public.scores s on s.assessment_period_id = p_period_id
               and s.student_id = m.student_id and s.component_id = m.component_id
             where m.expected is distinct from s.updated_at) then
    raise exception '%', v_changed;
  end if;

  delete from public.scores s
  using unnest(v_students, v_components, v_scores) m(student_id, component_id, raw_score)
  where m.raw_score is null and s.assessment_period_id = p_period_id
    and s.student_id = m.student_id and s.component_id = m.component_id;
  with saved as (
    insert into public.scores as s (school_id, assessment_period_id, student_id, component_id, raw_score,
                                    updated_by, updated_at)
    select v_period.school_id, p_period_id, m.student_id, m.component_id, trim_scale(m.raw_score),
           auth.uid(), clock_timestamp()
    from unnest(v_students, v_components, v_scores) m(student_id, component_id, raw_score)
    where m.raw_score is not null
    on conflict (assessment_period_id, student_id, component_id) do update
      set raw_score = excluded.raw_score, updated_by = excluded.updated_by
    returning s.id, s.student_id, s.component_id, s.raw_score, s.updated_at)
  select jsonb_build_object(
    'scores', coalesce((select jsonb_agg(to_jsonb(saved)) from saved), '[]'),
    'cleared', coalesce((select jsonb_agg(jsonb_build_object('student_id', m.student_id,
                                                             'component_id', m.component_id))
                         from unnest(v_students, v_components, v_scores) m(student_id, component_id, raw_score)
                         where m.raw_score is null), '[]'))
  into v_reply;
  return v_reply;
end $$;

create function public.submit_assessment_period(p_period_id uuid) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_period public.assessment_periods := velmora_private.staff_period(p_period_id);
begin
  perform velmora_private.refuse_locked_marks(v_period);
  if not exists (select from public.assessment_components where scheme_id = v_period.scheme_id)
     or exists (select from velmora_private.period_learners(v_period) l(student_id)
                cross join public.assessment_components c
                where c.scheme_id = v_period.scheme_id
                  and not exists (select from public.scores s
                                  where s.assessment_period_id = p_period_id
                                    and s.student_id = l.student_id and s.component_id = c.id)) then
    raise exception 'Complete all required marks before submitting.';
  end if;
  perform velmora_private.move_period(v_period, 'submitted');
end $$;

revoke all on all functions in schema velmora_private from public;
revoke all on function public.velmora_save_marks_batch(uuid, jsonb), public.submit_assessment_period(uuid)
  from public, anon;
grant execute on function public.velmora_save_marks_batch(uuid, jsonb), public.submit_assessment_period(uuid)
  to authenticated;
