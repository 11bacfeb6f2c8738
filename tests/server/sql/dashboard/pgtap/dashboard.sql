-- The staff dashboard's backend: the assessment items that staff of a school count (and nobody
-- writes), and the submitted periods of a teacher's own classes and subjects.
-- Runs in a rolled-back transaction.
begin;
select plan(7);
select * from test_support.two_schools() \gset

insert into public.assessments (school_id, title, status) values
  (:'school_a', 'Draft', 'draft'), (:'school_a', 'Review', 'review'),
  (:'school_a', 'Published', 'published'), (:'school_b', 'Other school', 'draft');

select test_support.act_as(:'teacher_a');
select is((select count(*)::int from public.assessments where status in ('draft', 'review')), 2,
          'staff count their own school''s draft and review items only');
select is(test_support.outcome(format('insert into public.assessments (school_id) values (%L)', :'school_a')),
          '42501: permission denied for table assessments', 'no client writes assessment items');
reset role;

-- Teacher A teaches Mathematics in Basic 7 this year. Submitted: Mathematics in Term 1 and Term 2
-- (two), and Science in Basic 7 (taught by nobody here); open: Mathematics in Term 3.
insert into public.subjects (school_id, name, code) values (:'school_a', 'Science', 'SCI') returning id as science \gset
insert into public.class_subjects (school_id, class_id, subject_id) values (:'school_a', :'class_a', :'science');
select velmora_private.seed_standard_scheme(:'school_a') as scheme \gset
insert into public.assessment_periods (school_id, term_id, class_id, subject_id, scheme_id, status)
  select :'school_a'::uuid, t.term, :'class_a'::uuid, t.subject, :'scheme'::uuid, t.status
  from (values (:'term_a1'::uuid, :'subject_a'::uuid, 'submitted'), (:'term_a2'::uuid, :'subject_a'::uuid, 'submitted'),
               (:'term_a1'::uuid, :'science'::uuid, 'submitted'), (:'term_a3'::uuid, :'subject_a'::uuid, 'open'))
         as t(term, subject, status);
-- Last year's Mathematics of Basic 7 was submitted too, but the teacher was not assigned then.
insert into public.academic_years (school_id, name) values (:'school_a', '2025/2026') returning id as old_year \gset
insert into public.terms (academic_year_id, name) values (:'old_year', 'Term 3') returning id as old_term \gset
insert into public.assessment_periods (school_id, term_id, class_id, subject_id, scheme_id, status)
  values (:'school_a', :'old_term', :'class_a', :'subject_a', :'scheme', 'submitted');

select test_support.act_as(:'teacher_a');
select is(public.velmora_my_submitted_periods(), 2,
          'the teacher''s submitted periods: own class and subject, in the years assigned');
select test_support.act_as(:'class_teacher_a');
select is(public.velmora_my_submitted_periods(), 0, 'a class teacher without subject assignments has none');
select test_support.act_as(:'teacher_b');
select is(public.velmora_my_submitted_periods(), 0, 'another school''s teacher counts nothing of school A');
select test_support.act_as_anon();
select is(test_support.outcome('select public.velmora_my_submitted_periods()'),
          '42501: permission denied for function velmora_my_submitted_periods', 'signed out: refused');
reset role;
insert into auth.users (email) values ('nobody-' || gen_random_uuid() || '@t.test') returning id as nobody \gset
select test_support.act_as(:'nobody');
select is(test_support.outcome('select public.velmora_my_submitted_periods()'),
          '42501: You do not have permission to use this school''s data.', 'not staff: refused');

select * from finish();
rollback;
