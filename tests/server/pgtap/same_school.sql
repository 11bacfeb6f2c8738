-- require_same_school refuses a reference to another school's row, as an access refusal or with
-- the sentence a procedure gives; the guards of the school tables refuse through it. Runs in a
-- rolled-back transaction.
begin;
select plan(37);
select * from test_support.two_schools() \gset
select id as assignment_a from public.class_teacher_assignments where school_id = :'school_a' \gset
select id as assignment_b from public.class_teacher_assignments where school_id = :'school_b' \gset
insert into public.subjects (school_id, name, code) values (:'school_a', 'Science', 'SCI') returning id as science_a \gset
insert into public.assessment_schemes (school_id, name) values (:'school_a', 'Standard') returning id as scheme_a \gset
insert into public.assessment_schemes (school_id, name) values (:'school_b', 'Standard') returning id as scheme_b \gset
insert into public.assessment_periods (school_id, term_id, class_id, subject_id, scheme_id)
  values (:'school_a', :'term_a1', :'class_a', :'subject_a', :'scheme_a') returning id as period_a \gset
insert into public.assessment_periods (school_id, term_id, class_id, subject_id, scheme_id)
  values (:'school_b', :'term_b1', :'class_b', :'subject_b', :'scheme_b') returning id as period_b \gset
\set refused '42501: You do not have permission to use another school''s data.'

select is(test_support.outcome(format('select velmora_private.require_same_school(%L, %L, %L, %L)',
                                      school, tab, id, refusal)), outcome, description)
from (values
  (:'school_a'::uuid, 'public.classes', :'class_a'::uuid, null::text, 'done', 'a class of the school passes'),
  (:'school_a', 'public.classes', :'class_b', null, :'refused', 'another school''s class is an access refusal'),
  (:'school_a', 'public.classes', :'class_b', 'Choose a class of your school.', 'P0001: Choose a class of your school.',
   'or refused with the procedure''s sentence'),
  (:'school_a', 'public.subjects', :'subject_a', null, 'done', 'a subject of the school passes'),
  (:'school_a', 'public.subjects', :'subject_b', null, :'refused', 'another school''s subject does not'),
  (:'school_a', 'public.students', :'learner_a', null, 'done', 'a learner of the school passes'),
  (:'school_a', 'public.students', :'learner_b', null, :'refused', 'another school''s learner does not'),
  (:'school_a', 'public.academic_years', :'year_b', null, :'refused', 'nor another school''s year'),
  (:'school_a', 'public.terms', :'term_a3', null, 'done', 'a term belongs to its year''s school'),
  (:'school_a', 'public.terms', :'term_b1', null, :'refused', 'another school''s term is refused'),
  (:'school_a', 'public.school_users', :'class_teacher_a', null, 'done', 'a member of staff of the school passes'),
  (:'school_a', 'public.school_users', :'admin_b', null, :'refused', 'another school''s administrator does not'),
  (:'school_a', 'public.assessment_periods', :'period_b', null, :'refused', 'nor another school''s period'),
  (:'school_a', 'public.class_teacher_assignments', :'assignment_a', null, 'done',
   'any other table with id and school_id is read too'),
  (:'school_a', 'public.class_teacher_assignments', :'assignment_b', null, :'refused',
   'and its rows of another school refused'),
  (:'school_a', 'public.classes', gen_random_uuid(), null, :'refused', 'a row that does not exist is refused'),
  (:'school_a', 'public.classes', null, null, :'refused', 'so is a missing reference'),
  (null, 'public.classes', :'class_a', null, :'refused', 'without a school nothing passes')
) as cases (school, tab, id, refusal, outcome, description);

-- The guards of the school tables, whoever writes: each row names one reference of school B.
select is(test_support.outcome(statement), outcome, description)
from (values
  (format('insert into public.class_subjects (school_id, class_id, subject_id) values (%L, %L, %L)',
          :'school_a', :'class_b', :'science_a'), :'refused', 'a class subject of another school''s class'),
  (format('insert into public.class_subjects (school_id, class_id, subject_id) values (%L, %L, %L)',
          :'school_a', :'class_a', :'subject_b'), :'refused', 'a class subject of another school''s subject'),
  (format('insert into public.teacher_assignments (school_id, teacher_user_id, class_id, subject_id, academic_year_id) values (%L, %L, %L, %L, %L)',
          :'school_a', :'teacher_b', :'class_a', :'subject_a', :'year_a'), :'refused', 'an assignment of another school''s teacher'),
  (format('insert into public.teacher_assignments (school_id, teacher_user_id, class_id, subject_id, academic_year_id) values (%L, %L, %L, %L, %L)',
          :'school_a', :'class_teacher_a', :'class_b', :'subject_a', :'year_a'), :'refused', 'an assignment in another school''s class'),
  (format('insert into public.teacher_assignments (school_id, teacher_user_id, class_id, subject_id, academic_year_id) values (%L, %L, %L, %L, %L)',
          :'school_a', :'class_teacher_a', :'class_a', :'subject_b', :'year_a'), :'refused', 'an assignment of another school''s subject'),
  (format('insert into public.teacher_assignments (school_id, teacher_user_id, class_id, subject_id, academic_year_id) values (%L, %L, %L, %L, %L)',
          :'school_a', :'class_teacher_a', :'class_a', :'subject_a', :'year_b'), :'refused', 'an assignment in another school''s year'),
  (format('insert into public.teacher_assignments (school_id, teacher_user_id, class_id, subject_id, academic_year_id) values (%L, %L, %L, %L, %L)',
          :'school_a', :'class_teacher_a', :'class_a', :'science_a', :'year_a'), 'P0001: Select an active subject for this class.',
   'an assignment of a subject the class does not offer'),
  (format('insert into public.student_enrolments (school_id, student_id, class_id, academic_year_id) values (%L, %L, %L, %L)',
          :'school_a', :'learner_b', :'class_a', :'year_a'), :'refused', 'an enrolment of another school''s learner'),
  (format('insert into public.student_enrolments (school_id, student_id, class_id, academic_year_id) values (%L, %L, %L, %L)',
          :'school_a', :'learner_a', :'class_b', :'year_a'), :'refused', 'an enrolment in another school''s class'),
  (format('insert into public.student_enrolments (school_id, student_id, class_id, academic_year_id) values (%L, %L, %L, %L)',
          :'school_a', :'learner_a', :'class_a', :'year_b'), :'refused', 'an enrolment in another school''s year'),
  (format('insert into public.learner_reports (school_id, student_id, term_id) values (%L, %L, %L)',
          :'school_a', :'learner_a', :'term_a1'), 'done', 'a report detail of the school''s learner and term'),
  (format('insert into public.learner_reports (school_id, student_id, term_id) values (%L, %L, %L)',
          :'school_a', :'learner_b', :'term_a2'), :'refused', 'a report detail of another school''s learner'),
  (format('insert into public.learner_reports (school_id, student_id, term_id) values (%L, %L, %L)',
          :'school_a', :'learner_a', :'term_b2'), :'refused', 'a report detail in another school''s term'),
  (format('insert into public.attendance_records (school_id, student_id, term_id, present_days, school_days) values (%L, %L, %L, 1, 2)',
          :'school_a', :'learner_b', :'term_a1'), :'refused', 'an attendance summary of another school''s learner'),
  (format('insert into public.exam_papers (school_id, assessment_period_id, title, duration_minutes, total_marks, created_by) values (%L, %L, %L, 60, 10, %L)',
          :'school_a', :'period_a', 'Paper', :'admin_a'), 'done', 'a paper on the school''s period'),
  (format('insert into public.exam_papers (school_id, assessment_period_id, title, duration_minutes, total_marks, created_by) values (%L, %L, %L, 60, 10, %L)',
          :'school_a', :'period_b', 'Paper', :'admin_a'), :'refused', 'a paper on another school''s period'),
  (format('insert into public.question_bank (school_id, class_id, subject_id, created_by) values (%L, %L, %L, %L)',
          :'school_a', :'class_a', :'subject_a', :'teacher_a'), 'done', 'a bank question of the school''s class and subject'),
  (format('insert into public.question_bank (school_id, class_id, subject_id, created_by) values (%L, %L, %L, %L)',
          :'school_a', :'class_b', :'subject_a', :'teacher_a'), :'refused', 'a bank question of another school''s class'),
  (format('insert into public.question_bank (school_id, class_id, subject_id, created_by) values (%L, %L, %L, %L)',
          :'school_a', :'class_a', :'subject_b', :'teacher_a'), :'refused', 'a bank question of another school''s subject')
) as cases (statement, outcome, description);

select * from finish();
rollback;
