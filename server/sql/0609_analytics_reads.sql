-- The rows one analytics snapshot is computed from, read in two calls that go out side by side
-- instead of three rounds of reads that each wait for the ids of the one before (the term's
-- periods, then their results; the year's terms, then their periods, then their results; the
-- year's learners, then their attendance). They only read, as the caller: every table's row rules
-- apply as they do to the separate reads, and each read keeps its columns and its filter on the
-- caller's school. The client computes the figures from these rows. Rows are written as json of
-- their records, as the REST reads write them; the year's results, tens of thousands in a large
-- school, come from a call of their own so that the database writes them beside the rest.
--
-- velmora_analytics_reads: p_class_id narrows the enrolments, the term's periods and the teaching
-- assignments to one class (null: every class). Keys: `enrolments` (the year's, with their
-- learner), `term_periods` (the term's, with their subject and term), `term_results` (approved
-- results of those periods), `year_terms` (the latest start first, nulls last), `year_periods`
-- (of every class of the year's terms), `attendance` (the term's summaries of the enrolled
-- learners), `assignments` (the year's) and `active_classes` (the school's active classes
-- counted; null when a class is given).
create function public.velmora_analytics_reads(p_year_id uuid, p_term_id uuid, p_class_id uuid)
returns json
language sql stable security invoker set search_path = pg_catalog
as $$
  with me as (
    select velmora_private.staff_school() as school_id
  ), enrolments as (
    select e.student_id, e.class_id,
           json_build_object('id', s.id, 'full_name', s.full_name, 'student_code', s.student_code) as students
    from public.student_enrolments e join public.students s on s.id = e.student_id
    where e.school_id = (select school_id from me) and e.academic_year_id = p_year_id
      and (p_class_id is null or e.class_id = p_class_id)
  ), term_periods as (
    select p.id, p.subject_id, p.class_id, p.status,
           json_build_object('id', s.id, 'name', s.name, 'code', s.code) as subjects,
           json_build_object('id', t.id, 'name', t.name, 'academic_year_id', t.academic_year_id) as terms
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
  select json_build_object(
    'enrolments', coalesce((select json_agg(e) from enrolments e), '[]'),
    'term_periods', coalesce((select json_agg(p) from term_periods p), '[]'),
    'term_results', coalesce((select json_agg(r) from (
                                select r.student_id, r.assessment_period_id, r.total_score, r.grade, r.status
                                from public.result_records r
                                where r.status = 'approved'
                                  and r.assessment_period_id in (select id from term_periods)) r), '[]'),
    'year_terms', coalesce((select json_agg(t order by t.start_date desc nulls last) from year_terms t), '[]'),
    'year_periods', coalesce((select json_agg(p) from year_periods p), '[]'),
    'attendance', coalesce((select json_agg(a) from (
                              select a.student_id, a.present_days, a.school_days
                              from public.attendance_records a
                              where a.school_id = (select school_id from me) and a.term_id = p_term_id
                                and a.student_id in (select student_id from enrolments)) a), '[]'),
    'assignments', coalesce((select json_agg(a) from (
                               select a.teacher_user_id, a.class_id
                               from public.teacher_assignments a
                               where a.school_id = (select school_id from me) and a.academic_year_id = p_year_id
                                 and (p_class_id is null or a.class_id = p_class_id)) a), '[]'),
    'active_classes', case when p_class_id is null then
                        (select count(*) from public.classes c
                         where c.school_id = (select school_id from me) and c.active) end)
$$;

revoke all on function public.velmora_analytics_reads(uuid, uuid, uuid) from public, anon;
grant execute on function public.velmora_analytics_reads(uuid, uuid, uuid) to authenticated;

-- The approved results of every period of the school in the year's terms.
create function public.velmora_analytics_year_results(p_year_id uuid) returns json
language sql stable security invoker set search_path = pg_catalog
as $$
  select coalesce(json_agg(r), '[]')
  from (select r.student_id, r.assessment_period_id, r.total_score, r.status
        from public.result_records r
        where r.status = 'approved'
          and r.assessment_period_id in (
                select p.id from public.assessment_periods p
                where p.school_id = (select velmora_private.staff_school())
                  and p.term_id in (select t.id from public.terms t where t.academic_year_id = p_year_id))) r
$$;

revoke all on function public.velmora_analytics_year_results(uuid) from public, anon;
grant execute on function public.velmora_analytics_year_results(uuid) to authenticated;
