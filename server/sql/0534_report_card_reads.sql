-- The rows one learner's term report card is built from, read in one request instead of four
-- rounds of reads that each wait for the one before (the term's year, then the learner's class,
-- then the class's periods, then their results). It only reads, as the caller: every table's row
-- rules apply as they do to the separate reads, and each read keeps its columns and its filter on
-- the caller's school. The client builds the card's figures from these rows.
--
-- Keys: `learner` (students row) and `term` (with its academic year), null when not found in the
-- caller's school; `attendance` (present_days, school_days) and `details` (learner_reports row),
-- null when none; `enrolment` (class_id with its class) in the term's year, null when none;
-- `reopening_date`, the start of the school's first term after the term's end (null without an end
-- date or a later term); `class_subjects` (active, with their subject), `periods` (of the class in
-- the term) and `roll` (learner ids of the class that year); `results` (the learner's) and
-- `class_results` (approved ones, every learner's), both of the class's periods in the term whose
-- subject is an active class subject.
create function public.velmora_report_card_reads(p_student_id uuid, p_term_id uuid) returns jsonb
language sql stable security invoker set search_path = pg_catalog
as $$
  with me as (
    select velmora_private.staff_school() as school_id
  ), term as (
    select t.id, t.academic_year_id, t.end_date,
           jsonb_build_object('id', t.id, 'name', t.name, 'academic_year_id', t.academic_year_id,
                              'start_date', t.start_date, 'end_date', t.end_date,
                              'academic_years', jsonb_build_object('id', y.id, 'name', y.name,
                                                                   'is_current', y.is_current,
                                                                   'school_id', y.school_id)) as json
    from public.terms t join public.academic_years y on y.id = t.academic_year_id
    where t.id = p_term_id and y.school_id = (select school_id from me)
  ), enrolment as (
    select e.class_id,
           jsonb_build_object('class_id', e.class_id,
                              'classes', (select jsonb_build_object('id', c.id, 'name', c.name,
                                                                    'level', c.level, 'active', c.active)
                                          from public.classes c where c.id = e.class_id)) as json
    from public.student_enrolments e
    where e.student_id = p_student_id and e.school_id = (select school_id from me)
      and e.academic_year_id = (select academic_year_id from term)
  ), class_subjects as (
    select cs.subject_id,
           jsonb_build_object('subject_id', cs.subject_id, 'active', cs.active,
                              'subjects', jsonb_build_object('id', s.id, 'name', s.name, 'code', s.code,
                                                             'active', s.active)) as json
    from public.class_subjects cs join public.subjects s on s.id = cs.subject_id
    where cs.school_id = (select school_id from me) and cs.active
      and cs.class_id = (select class_id from enrolment)
  ), periods as (
    select p.id, p.subject_id,
           jsonb_build_object('id', p.id, 'subject_id', p.subject_id, 'status', p.status,
                              'subjects', (select jsonb_build_object('name', s.name, 'code', s.code)
                                           from public.subjects s where s.id = p.subject_id)) as json
    from public.assessment_periods p
    where p.school_id = (select school_id from me) and p.term_id = p_term_id
      and p.class_id = (select class_id from enrolment)
  ), counted as (
    select p.id from periods p where p.subject_id in (select subject_id from class_subjects)
  )
  select jsonb_build_object(
    'learner', (select to_jsonb(st) from public.students st
                where st.id = p_student_id and st.school_id = (select school_id from me)),
    'term', (select json from term),
    'attendance', (select jsonb_build_object('present_days', a.present_days, 'school_days', a.school_days)
                   from public.attendance_records a
                   where a.school_id = (select school_id from me) and a.student_id = p_student_id
                     and a.term_id = p_term_id),
    'details', (select to_jsonb(d) from public.learner_reports d
                where d.school_id = (select school_id from me) and d.student_id = p_student_id
                  and d.term_id = p_term_id),
    'enrolment', (select json from enrolment),
    'reopening_date', (select n.start_date
                       from public.terms n join public.academic_years ny on ny.id = n.academic_year_id
                       where ny.school_id = (select school_id from me)
                         and n.start_date > (select end_date from term)
                       order by n.start_date limit 1),
    'class_subjects', coalesce((select jsonb_agg(json) from class_subjects), '[]'),
    'periods', coalesce((select jsonb_agg(json) from periods), '[]'),
    'roll', coalesce((select jsonb_agg(e.student_id)
                      from public.student_enrolments e
                      where e.school_id = (select school_id from me)
                        and e.academic_year_id = (select academic_year_id from term)
                        and e.class_id = (select class_id from enrolment)), '[]'),
    'results', coalesce((select jsonb_agg(jsonb_build_object(
                                  'assessment_period_id', r.assessment_period_id, 'total_score', r.total_score,
                                  'grade', r.grade, 'position', r.position, 'remark', r.remark,
                                  'status', r.status, 'internal_score', r.internal_score,
                                  'exam_score', r.exam_score))
                         from public.result_records r
                         where r.student_id = p_student_id and r.assessment_period_id in (select id from counted)),
                        '[]'),
    'class_results', coalesce((select jsonb_agg(jsonb_build_object(
                                        'student_id', r.student_id, 'assessment_period_id', r.assessment_period_id,
                                        'total_score', r.total_score, 'status', r.status))
                               from public.result_records r
                               where r.status = 'approved' and r.assessment_period_id in (select id from counted)),
                              '[]'))
$$;

revoke all on function public.velmora_report_card_reads(uuid, uuid) from public, anon;
grant execute on function public.velmora_report_card_reads(uuid, uuid) to authenticated;
