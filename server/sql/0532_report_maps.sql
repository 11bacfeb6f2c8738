-- Report maps: everything one learner's term report card shows, built in one statement for the
-- learners of one class, so that a class batch costs about as much as one report. Each figure has
-- one definition here:
-- - subjects: one row per active class subject, by subject name in code-unit order, with the
--   class's period of that subject in the term and the learner's result of that period;
-- - total: the sum of the learner's approved totals over those periods only (a period of a subject
--   that is no longer active in the class counts nowhere: not in the rows, not in the total, not
--   in the divisor); approved: the number of those approved results;
-- - average: total ÷ the number of active class subjects, at full precision;
-- - position: competition rank by total (ties share the better place: 1, 2, 2, 4) among the
--   learners on the roll whose approved count equals the number of active class subjects;
-- - roll: the learners enrolled in the class in the term's academic year;
-- - vacation date: the term's end date; reopening date: the start date of the school's first term
--   that starts after it, in any academic year.

-- The report maps of the given learners enrolled in the class in the term's year (others give no
-- row), with whether each report is ready (at least one subject, every subject approved).
create function velmora_private.report_maps(p_term_id uuid, p_class_id uuid, p_students uuid[])
returns table (student_id uuid, report jsonb, ready boolean)
language plpgsql stable security definer set search_path = pg_catalog
as $$
begin
  -- PL/pgSQL keeps the statement's plan for the session, so a batch does not pay for planning it.
  return query
  with term as (
    select t.id, t.academic_year_id, t.end_date, y.school_id,
           jsonb_build_object('id', t.id, 'name', t.name, 'academic_year_id', t.academic_year_id,
                              'start_date', t.start_date, 'end_date', t.end_date,
                              'academic_years', jsonb_build_object('id', y.id, 'name', y.name,
                                                                   'is_current', y.is_current,
                                                                   'school_id', y.school_id)) as json,
           (select min(n.start_date) from public.terms n join public.academic_years ny on ny.id = n.academic_year_id
            where ny.school_id = y.school_id and n.start_date > t.end_date) as reopening_date,
           (select to_jsonb(sc) from public.schools sc where sc.id = y.school_id) as school
    from public.terms t join public.academic_years y on y.id = t.academic_year_id
    where t.id = p_term_id
  ), klass as (
    select c.id, jsonb_build_object('id', c.id, 'name', c.name, 'level', c.level, 'active', c.active) as json
    from public.classes c join term on term.school_id = c.school_id
    where c.id = p_class_id
  ), roll as (
    select e.student_id from public.student_enrolments e join term on term.academic_year_id = e.academic_year_id
    where e.class_id = p_class_id
  ), subjects as (
    select s.id, s.name, p.id as period_id, p.status as period_status,
           jsonb_build_object('id', s.id, 'name', s.name, 'code', s.code, 'active', s.active) as json
    from public.class_subjects cs
    join public.subjects s on s.id = cs.subject_id
    left join public.assessment_periods p on p.term_id = p_term_id and p.class_id = p_class_id and p.subject_id = s.id
    where cs.class_id = p_class_id and cs.active
  ), results as (
    select r.student_id, r.assessment_period_id, r.total_score, r.grade, r.position, r.remark, r.status,
           r.internal_score, r.exam_score
    from public.result_records r join subjects sj on sj.period_id = r.assessment_period_id
    where r.student_id in (select roll.student_id from roll)
  ), standing as (
    select l.student_id, sum(r.total_score) as total, count(r.total_score)::integer as approved
    from roll l
    left join results r on r.student_id = l.student_id and r.status = 'approved' and r.total_score is not null
    group by l.student_id
  ), counted as (
    select (select count(*) from subjects)::integer as subjects, (select count(*) from roll)::integer as on_roll
  ), ranked as (
    select st.student_id, rank() over (order by st.total desc)::integer as position
    from standing st, counted c
    where c.subjects > 0 and st.approved = c.subjects
  ), wanted as (
    select distinct w.id from unnest(p_students) w(id) where w.id in (select roll.student_id from roll)
  ), subject_rows as (
    select w.id,
           jsonb_agg(jsonb_build_object('subject', sj.json, 'assessment_period_id', sj.period_id,
                                        'period_status', sj.period_status)
                     || case when r.assessment_period_id is not null
                             then jsonb_build_object(
                                    'assessment_period_id', r.assessment_period_id, 'total_score', r.total_score,
                                    'grade', r.grade, 'position', r.position, 'remark', r.remark, 'status', r.status,
                                    'internal_score', r.internal_score, 'exam_score', r.exam_score)
                             else jsonb_build_object('status', case when sj.period_id is null then 'not_created'
                                                                    else 'pending' end) end
                     order by sj.name collate "C", sj.id) as rows
    from wanted w
    cross join subjects sj
    left join results r on r.assessment_period_id = sj.period_id and r.student_id = w.id
    group by w.id
  )
  select w.id,
         jsonb_build_object(
           'student', to_jsonb(st),
           'term', term.json,
           'class', klass.json,
           'subjects', coalesce(sr.rows, '[]'),
           'attendance', case when a.student_id is not null
                              then jsonb_build_object('present_days', a.present_days, 'school_days', a.school_days)
                              else jsonb_build_object('present_days', 0, 'school_days', 0) end,
           'details', coalesce(to_jsonb(d), '{}'),
           'school', term.school,
           'report_context', jsonb_build_object(
             'no_on_roll', c.on_roll,
             'total_score', sd.total,
             'average_score', case when sd.total is not null and c.subjects > 0 then trim_scale(sd.total / c.subjects) end,
             'position_in_class', rk.position,
             'vacation_date', term.end_date,
             'reopening_date', case when term.end_date is not null then term.reopening_date end),
           'summary', jsonb_build_object(
             'subjects', c.subjects, 'approved', sd.approved, 'pending', c.subjects - sd.approved,
             'published_at', d.published_at, 'ready', c.subjects >= 1 and sd.approved = c.subjects)),
         c.subjects >= 1 and sd.approved = c.subjects
  from wanted w
  cross join term
  cross join klass
  cross join counted c
  join public.students st on st.id = w.id
  join standing sd on sd.student_id = w.id
  left join ranked rk on rk.student_id = w.id
  left join subject_rows sr on sr.id = w.id
  left join public.attendance_records a on a.student_id = w.id and a.term_id = p_term_id
  left join public.learner_reports d on d.student_id = w.id and d.term_id = p_term_id;
end $$;

-- The report maps of up to 100 learners of a class for a term, for printing the class's cards.
-- Reports come in the order of p_students; learners not enrolled in the class in the term's year,
-- or whose report is not ready, are listed in skipped instead.
create function public.velmora_report_batch(p_term_id uuid, p_class_id uuid, p_students jsonb) returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_staff(false);
  v_ids uuid[];
  v_reply jsonb;
begin
  if velmora_private.my_role() <> 'school_admin' then
    raise exception 'Only a school administrator can prepare class report cards.';
  end if;
  if velmora_private.term_school(p_term_id) is distinct from v_school
     or velmora_private.class_school(p_class_id) is distinct from v_school then
    raise exception 'You do not have permission to use another school''s data.' using errcode = '42501';
  end if;
  if jsonb_typeof(p_students) = 'array' and jsonb_array_length(p_students) > 100 then
    raise exception 'Report card batches are limited to 100 learners.';
  end if;
  if jsonb_typeof(p_students) is distinct from 'array'
     or exists (select from jsonb_array_elements(p_students) e(v) where velmora_private.uuid_or_null(e.v) is null) then
    raise exception 'Report card batches need a list of learner ids.';
  end if;
  -- Each learner once, where it first appears.
  select coalesce(array_agg(id order by n), '{}') into v_ids
  from (select velmora_private.uuid_or_null(e.v) as id, min(e.n) as n
        from jsonb_array_elements(p_students) with ordinality e(v, n) group by 1) ids;

  select jsonb_build_object(
           'reports', coalesce(jsonb_agg(m.report order by w.n) filter (where m.ready), '[]'),
           'skipped', coalesce(jsonb_agg(jsonb_build_object(
                                 'student_id', w.id, 'full_name', st.full_name,
                                 'reason', case when m.student_id is null
                                                then 'Not enrolled in this class for the term''s academic year.'
                                                else 'Results are not approved for every subject.' end)
                               order by w.n) filter (where m.ready is not true), '[]'))
  into v_reply
  from unnest(v_ids) with ordinality w(id, n)
  left join velmora_private.report_maps(p_term_id, p_class_id, v_ids) m on m.student_id = w.id
  left join public.students st on st.id = w.id and st.school_id = v_school;
  return v_reply;
end $$;

revoke all on all functions in schema velmora_private from public;
revoke all on function public.velmora_report_batch(uuid, uuid, jsonb) from public, anon;
grant execute on function public.velmora_report_batch(uuid, uuid, jsonb) to authenticated;
