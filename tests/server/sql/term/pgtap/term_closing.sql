-- Finalizing a term: who may, the readiness the server checks itself, every write the closed term
-- refuses, what stays possible, and reopening, which lifts the lock. Runs in a rolled-back
-- transaction.
begin;
select plan(31);
\ir ../../assessment/sample_school.sql

-- Who may move a term.
select is(pg_temp.outcome(c.account, format('select public.%I(%L)', c.procedure, :'term')), c.refusal, c.why)
from (values
  (:'teacher'::uuid, 'close_academic_term', 'Only a school administrator can finalize a term.', 'a teacher cannot finalize'),
  (:'teacher', 'reopen_academic_term', 'Only a school administrator can reopen a term.', 'nor reopen'),
  (:'admin_b', 'close_academic_term', 'You do not have permission to use another school''s data.',
   'another school''s administrator cannot finalize it')
) c(account, procedure, refusal, why);

-- Readiness: at least one period, every period approved, no incomplete result.
select is(pg_temp.outcome(:'admin', format('select public.close_academic_term(%L)', c.term)),
          'Cannot approve results for term closing: every assessment period must be approved first.', c.why)
from (values (:'term2'::uuid, 'a term without periods is not ready'),
             (:'term', 'a term with an open period is not ready')) c(term, why);
select pg_temp.marks(:'period', '{"Ama Mensah": {"1": 25, "2": 60}, "Kofi Boateng": {"1": 20, "2": 55},
                                  "Esi Owusu": {"1": 15, "2": 60}, "Yaw Darko": {"1": 10, "2": 40}}') \g /dev/null
select pg_temp.outcome(:'admin', format('select public.recalculate_assessment_period(%L)', :'period')) \g /dev/null
select pg_temp.outcome(:'admin', format('select public.approve_assessment_period(%L)', :'period')) \g /dev/null
insert into public.students (school_id, full_name) values (:'school', 'Nana Ofori') returning id as nana \gset
insert into public.result_records (school_id, assessment_period_id, student_id, status)
  values (:'school', :'period', :'nana', 'incomplete');
select is(pg_temp.outcome(:'admin', format('select public.close_academic_term(%L)', :'term')),
          'Cannot approve results for term closing: every assessment period must be approved first.',
          'an approved period with an incomplete result is not ready');
delete from public.result_records where student_id = :'nana';

select is(pg_temp.outcome(:'admin', format('select public.close_academic_term(%L)', :'term')), 'done',
          'the administrator finalizes a ready term');
select is((select status || ' by ' || (closed_by = :'admin') from public.term_closures where term_id = :'term'),
          'closed by true', 'the term is closed in the administrator''s name');
select is(pg_temp.outcome(:'admin', format('select public.close_academic_term(%L)', :'term')),
          'Approved results are locked because this term has been finalized.', 'a finalized term is not finalized twice');

-- Every write of the term's assessment and attendance is refused while it is closed.
create function pg_temp.locked_writes(p_school uuid, p_term uuid, p_period uuid, p_science uuid, p_class uuid,
                                      p_scheme uuid, p_ama uuid, p_component uuid, p_admin uuid, p_teacher uuid)
returns table (account uuid, statement text, what text)
language sql as $$
  values
    (p_admin, format('select public.reopen_assessment_period(%L)', p_period), 'reopening a period'),
    (p_teacher, format('select public.velmora_save_marks_batch(%L, %L)', p_period, jsonb_build_array(
       pg_temp.mark(p_period, p_ama, p_component, 24,
                    (select updated_at from public.scores where student_id = p_ama and component_id = p_component)))),
     'saving marks'),
    (p_teacher, format('select public.velmora_save_sba_register(%L, %L, %L, %s)', p_period, 'add',
                       '{"title": "Quiz", "kind": "test", "max_score": 10}',
                       coalesce((select revision from velmora_private.sba_registers where assessment_period_id = p_period), 1)),
     'changing the SBA register'),
    (p_teacher, format('select public.recalculate_assessment_period(%L)', p_period), 'recalculating results'),
    (p_teacher, format('select public.submit_assessment_period(%L)', p_period), 'submitting marks'),
    (p_admin, format('insert into public.assessment_periods (school_id, term_id, class_id, subject_id, scheme_id)
                      values (%L, %L, %L, %L, %L)', p_school, p_term, p_class, p_science, p_scheme), 'adding a period'),
    (p_admin, format('select public.velmora_prepare_term_assessments(%L, null, false)', p_term), 'preparing the term'),
    (p_admin, format('insert into public.attendance_records (school_id, student_id, term_id, present_days, school_days)
                      values (%L, %L, %L, 50, 60) on conflict (student_id, term_id) do update set present_days = 51',
                     p_school, p_ama, p_term), 'recording term attendance')
$$;

select is(pg_temp.outcome(w.account, w.statement),
          case when w.what = 'recording term attendance'
               then 'Attendance changes are not allowed for a finalized term. Ask your school administrator to reopen the term.'
               else 'Approved results are locked because this term has been finalized.' end,
          w.what || ' is refused while the term is finalized')
from pg_temp.locked_writes(:'school', :'term', :'period', :'science', :'class', :'scheme', :'ama', :'class_score',
                           :'admin', :'teacher') w;

-- Report details, publication and the class teacher's comments stay possible.
select is(pg_temp.outcome(:'admin', format(
  'insert into public.learner_reports (school_id, student_id, term_id, headteacher_remarks, published_at)
   values (%L, %L, %L, %L, now())', :'school', :'ama', :'term', 'A good term.')), 'done',
  'the administrator still writes details and publishes');
insert into public.class_teacher_assignments (school_id, class_id, academic_year_id, teacher_user_id)
  values (:'school', :'class', :'year', :'other_teacher');
select is(pg_temp.outcome(:'other_teacher', format('select public.velmora_class_report_comments(%L, %L, %L, %L)',
                                               :'class', :'term', :'kofi', '{"conduct": "Calm"}')), 'done',
          'the class teacher still writes comments');

-- Reopening lifts the lock.
select is(pg_temp.outcome(:'admin', format('select public.reopen_academic_term(%L)', :'term')), 'done',
          'the administrator reopens the term');
select is((select status || ' by ' || (reopened_by = :'admin') from public.term_closures where term_id = :'term'),
          'reopened by true', 'the term is open again in the administrator''s name');
select is(pg_temp.outcome(:'admin', format('select public.reopen_academic_term(%L)', :'term')),
          'This term is not finalized, so there is nothing to reopen.', 'an open term is not reopened');
select is(pg_temp.outcome(w.account, w.statement), 'done', w.what || ' is possible again after reopening')
from pg_temp.locked_writes(:'school', :'term', :'period', :'science', :'class', :'scheme', :'ama', :'class_score',
                           :'admin', :'teacher') w;

select is((select string_agg(action, ', ' order by created_at, action) from public.audit_log
           where entity_type = 'terms' and entity_id = :'term' and action like 'term.%'),
          'term.closed, term.reopened', 'finalizing and reopening are audited');

select * from finish();
rollback;
