-- The rows one analytics snapshot is computed from, read in one request instead of three rounds
-- of reads that each wait for the ids of the one before (the term's periods, then their results;
-- the year's terms, then their periods, then their results; the year's learners, then their
-- attendance). It only reads, as the caller: every table's row rules apply as they do to the
-- separate reads, and each read keeps its columns and its filter on the caller's school. The
-- client computes the figures from these rows.
--
-- p_class_id narrows the enrolments, the term's periods and the teaching assignments to one
-- class (null: every class). Keys: `enrolments` (the year's, with their learner), `term_periods`
-- (the term's, with their subject and term), `term_results` (approved results of those periods),
-- `year_terms` (the latest start first, nulls last), `year_periods` (of every class of the
-- year's terms), `year_results` (approved results of those periods), `attendance` (the term's
-- summaries of the enrolled learners), `assignments` (the year's) and `active_classes` (the
-- school's active classes counted; null when a class is given).
create function public.velmora_analytics_reads(p_year_id uuid, p_term_id uuid, p_class_id uuid)
returns jsonb
language sql stable security invoker set search_path = pg_catalog
as $$
  with me as (
    select velmora_private.staff_school() as school_id
  ), enrolments as (
    select e.student_id, e.class_id, s.id, s.full_name, s.student_code
    from public.student_enrolments e join public.students s on s.id = e.student_id
    where e.school_id = (select school_id from me) and e.academic_year_id = p_year_id
      and (p_class_id is null or e.class_id = p_class_id)
  ), term_periods as (
    select p.id, p.subject_id, p.class_id, p.status,
           jsonb_build_object('id', s.id, 'name', s.name, 'code', s.code) as subject,
           jsonb_build_object('id', t.id, 'name', t.name, 'academic_year_id', t.academic_year_id) as term
    from public.assessment_periods p
    join public.subjects s on s.id = p.subject_id
    join public.terms t on t.id = p.term_id
    where p.school_id = (select school_id from me) and p.term_id = p_term_id
      and (p_class_id is null or p.class_id = p_class_id)
  ), year_terms as (
    select t.id, t.name, t.start_date, t.end_date from public.terms t where t.academic_year_id = p_year_id
  ), year_periods as (
    select p.id, p.term_id, p.class_id from public.assessment_periods p
    where p.school_id = (select school_id from me) and p.term_id in (select id from year_terms)
  )
  select jsonb_build_object(
    'enrolments', coalesce((select jsonb_agg(jsonb_build_object(
                                     'student_id', student_id, 'class_id', class_id,
                                     'students', jsonb_build_object('id', id, 'full_name', full_name,
                                                                    'student_code', student_code)))
                            from enrolments), '[]'),
    'term_periods', coalesce((select jsonb_agg(jsonb_build_object(
                                       'id', id, 'subject_id', subject_id, 'class_id', class_id, 'status', status,
                                       'subjects', subject, 'terms', term))
                              from term_periods), '[]'),
    'term_results', coalesce((select jsonb_agg(jsonb_build_object(
                                       'student_id', r.student_id, 'assessment_period_id', r.assessment_period_id,
                                       'total_score', r.total_score, 'grade', r.grade, 'status', r.status))
                              from public.result_records r
                              where r.status = 'approved' and r.assessment_period_id in (select id from term_periods)),
                             '[]'),
    'year_terms', coalesce((select jsonb_agg(jsonb_build_object('id', id, 'name', name, 'start_date', start_date,
                                                                'end_date', end_date)
                                             order by start_date desc nulls last)
                            from year_terms), '[]'),
    'year_periods', coalesce((select jsonb_agg(jsonb_build_object('id', id, 'term_id', term_id, 'class_id', class_id))
                              from year_periods), '[]'),
    'year_results', coalesce((select jsonb_agg(jsonb_build_object(
                                       'student_id', r.student_id, 'assessment_period_id', r.assessment_period_id,
                                       'total_score', r.total_score, 'status', r.status))
                              from public.result_records r
                              where r.status = 'approved' and r.assessment_period_id in (select id from year_periods)),
                             '[]'),
    'attendance', coalesce((select jsonb_agg(jsonb_build_object('student_id', a.student_id,
                                                                'present_days', a.present_days,
                                                                'school_days', a.school_days))
                            from public.attendance_records a
                            where a.school_id = (select school_id from me) and a.term_id = p_term_id
                              and a.student_id in (select student_id from enrolments)), '[]'),
    'assignments', coalesce((select jsonb_agg(jsonb_build_object('teacher_user_id', a.teacher_user_id,
                                                                 'class_id', a.class_id))
                             from public.teacher_assignments a
                             where a.school_id = (select school_id from me) and a.academic_year_id = p_year_id
                               and (p_class_id is null or a.class_id = p_class_id)), '[]'),
    'active_classes', case when p_class_id is null then
                        (select count(*) from public.classes c
                         where c.school_id = (select school_id from me) and c.active) end)
$$;

revoke all on function public.velmora_analytics_reads(uuid, uuid, uuid) from public, anon;
grant execute on function public.velmora_analytics_reads(uuid, uuid, uuid) to authenticated;
