-- Basic 9 mock examinations through their seven procedures: set-up checks, who sees and enters
-- what, revisions, marks, publication, index numbers, results and progress across sittings.
begin;
select plan(83);
\ir ../exam_school.sql

insert into public.students (school_id, full_name) values (:'school_a', 'Ɔsei Kwame') returning id as osei \gset
insert into public.students (school_id, full_name) values (:'school_a', 'abena Mɛnsah') returning id as abena \gset
insert into public.students (school_id, full_name) values (:'school_a', 'Ŋkansa Yaw') returning id as nkansa \gset
insert into public.students (school_id, full_name, status) values (:'school_a', 'Left Learner', 'withdrawn') returning id as gone \gset
insert into public.students (school_id, full_name) values (:'school_a', 'Basic Seven') returning id as junior \gset
insert into public.student_enrolments (school_id, student_id, class_id, academic_year_id) values
  (:'school_a', :'osei', :'b9', :'year_a'), (:'school_a', :'abena', :'b9', :'year_a'),
  (:'school_a', :'nkansa', :'b9', :'year_a'), (:'school_a', :'gone', :'b9', :'year_a'),
  (:'school_a', :'junior', :'b7', :'year_a');
insert into public.academic_years (school_id, name) values (:'school_a', '2027/2028') returning id as empty_year \gset
-- A Basic 9 class without learners offers nothing to a new sitting.
insert into public.classes (school_id, name, level) values (:'school_a', 'Basic 9 Annex', 9) returning id as annex \gset
insert into public.class_subjects (school_id, class_id, subject_id) values (:'school_a', :'annex', :'math');

create function pg_temp.paper(p_subject uuid, p_title text, p_max numeric, p_weight numeric) returns jsonb
language sql as $$
  select jsonb_build_object('subject_id', p_subject, 'subject_name', 'ignored', 'title', p_title,
                            'max_score', p_max, 'weight_percent', p_weight)
$$;
create function pg_temp.papers(p_math uuid, p_eng uuid) returns jsonb language sql as $$
  select jsonb_build_array(pg_temp.paper(p_math, 'Paper 1', 50, 40), pg_temp.paper(p_math, 'Paper 2', 100, 60),
                           pg_temp.paper(p_eng, 'Combined', 100, 100))
$$;
create function pg_temp.create_sql(p_class uuid, p_year uuid, p_title text, p_papers jsonb, p_minima jsonb) returns text
language sql as $$
  select format('select public.velmora_create_mock(%L, %L, %L, %L, %L, %L)', p_class, p_year, p_title, '2026-11-02',
                p_papers, p_minima)
$$;
-- The sitting's current revision, read as the caller.
create function pg_temp.rev(p_sitting uuid) returns integer language sql as $$
  select (public.velmora_mock_register(p_sitting) ->> 'revision')::integer
$$;
-- save_marks values: {student id: score} for one paper.
create function pg_temp.marks(p_paper text, p_scores jsonb) returns jsonb language sql as $$
  select jsonb_build_object('paper_id', p_paper, 'rows',
           (select jsonb_agg(jsonb_build_object('student_id', key, 'score', value)) from jsonb_each(p_scores)))
$$;
create function pg_temp.save_sql(p_sitting uuid, p_action text, p_values jsonb) returns text language sql as $$
  select format('select public.velmora_save_mock(%L, %L, %L, %s)', p_sitting, p_action, p_values, pg_temp.rev(p_sitting))
$$;

-- The catalogue: Basic 9 classes with learners, their subjects, and the sittings the caller may see.
select test_support.act_as(:'admin_a');
select is(public.velmora_mock_catalogue() - 'years' - 'sittings',
          jsonb_build_object('classes', jsonb_build_array(jsonb_build_object('id', :'b9', 'name', 'Basic 9')),
                             'subjects', jsonb_build_array(jsonb_build_object('id', :'eng', 'name', 'English Language', 'class_id', :'b9'),
                                                           jsonb_build_object('id', :'math', 'name', 'Mathematics', 'class_id', :'b9')),
                             'is_admin', true),
          'the administrator may create sittings for the Basic 9 class with learners, and its subjects');

-- Every re-check of the set-up.
select throws_ok(pg_temp.create_sql(class, year, title, papers, minima), 'P0001', refusal, description)
from (values
  (:'b7'::uuid, :'year_a'::uuid, 'Mock 1'::text, pg_temp.papers(:'math', :'eng'), '[80, 70, 60, 55, 50, 45, 40, 35, 0]'::jsonb,
   'Mock: Choose an active Basic 9 class of your school.'::text, 'a sitting is for a Basic 9 class'::text),
  (:'b9', :'year_b', 'Mock 1', pg_temp.papers(:'math', :'eng'), '[80, 70, 60, 55, 50, 45, 40, 35, 0]',
   'Mock: Choose an academic year of your school.', 'of the school''s own year'),
  (:'b9', :'year_a', '  ', pg_temp.papers(:'math', :'eng'), '[80, 70, 60, 55, 50, 45, 40, 35, 0]',
   'Mock: Enter a sitting title of 1 to 100 characters.', 'with a title'),
  (:'b9', :'year_a', repeat('t', 101), pg_temp.papers(:'math', :'eng'), '[80, 70, 60, 55, 50, 45, 40, 35, 0]',
   'Mock: Enter a sitting title of 1 to 100 characters.', 'of at most 100 characters'),
  (:'b9', :'year_a', 'Mock 1', pg_temp.papers(:'math', :'eng'), '[80, 70, 60, 55, 50, 45, 40, 0]',
   'Mock: Enter nine grade minimum percentages.', 'nine minima'),
  (:'b9', :'year_a', 'Mock 1', pg_temp.papers(:'math', :'eng'), '[80, 70, 70, 55, 50, 45, 40, 35, 0]',
   'Mock: Grade minima must decrease from Grade 1 to Grade 9.', 'strictly decreasing'),
  (:'b9', :'year_a', 'Mock 1', pg_temp.papers(:'math', :'eng'), '[80, 70, 60, 55, 50, 45, 40, 35, 5]',
   'Mock: Grade 9 must start at zero.', 'the last one zero'),
  (:'b9', :'year_a', 'Mock 1', pg_temp.papers(:'math', :'eng'), '[100.5, 70, 60, 55, 50, 45, 40, 35, 0]',
   'Mock: Grade minima must be from 0 to 100, with at most two decimals.', 'each within 0 to 100'),
  (:'b9', :'year_a', 'Mock 1', pg_temp.papers(:'math', :'eng'), '[80.125, 70, 60, 55, 50, 45, 40, 35, 0]',
   'Mock: Grade minima must be from 0 to 100, with at most two decimals.', 'with two decimals at most'),
  (:'b9', :'year_a', 'Mock 1', '[]', '[80, 70, 60, 55, 50, 45, 40, 35, 0]',
   'Mock: Add between 1 and 50 papers.', 'at least one paper'),
  (:'b9', :'year_a', 'Mock 1', (select jsonb_agg(pg_temp.paper(:'math', 'P' || n, 10, 2)) from generate_series(1, 51) n),
   '[80, 70, 60, 55, 50, 45, 40, 35, 0]', 'Mock: Add between 1 and 50 papers.', 'at most fifty'),
  (:'b9', :'year_a', 'Mock 1', jsonb_build_array(pg_temp.paper(:'subject_b', 'Paper', 100, 100)), '[80, 70, 60, 55, 50, 45, 40, 35, 0]',
   'Mock: Choose a subject offered in this class for every paper.', 'subjects of the class only'),
  (:'b9', :'year_a', 'Mock 1', jsonb_build_array(pg_temp.paper(:'math', 'Paper', 100, 50), pg_temp.paper(:'math', ' PAPER ', 100, 50)),
   '[80, 70, 60, 55, 50, 45, 40, 35, 0]', 'Mock: Use a different title for each paper in a subject.', 'titles unique per subject'),
  (:'b9', :'year_a', 'Mock 1', jsonb_build_array(pg_temp.paper(:'math', '', 100, 100)), '[80, 70, 60, 55, 50, 45, 40, 35, 0]',
   'Mock: Every paper needs a title of 1 to 100 characters.', 'papers have titles'),
  (:'b9', :'year_a', 'Mock 1', jsonb_build_array(pg_temp.paper(:'math', 'Paper', 12.345, 100)), '[80, 70, 60, 55, 50, 45, 40, 35, 0]',
   'Mock: Paper maximum marks must be above 0 and at most 10000, with at most two decimals.', 'maxima have two decimals'),
  (:'b9', :'year_a', 'Mock 1', jsonb_build_array(pg_temp.paper(:'math', 'Paper', 10000.01, 100)), '[80, 70, 60, 55, 50, 45, 40, 35, 0]',
   'Mock: Paper maximum marks must be above 0 and at most 10000, with at most two decimals.', 'maxima end at 10000'),
  (:'b9', :'year_a', 'Mock 1', jsonb_build_array(pg_temp.paper(:'math', 'Paper', 100, 0)), '[80, 70, 60, 55, 50, 45, 40, 35, 0]',
   'Mock: Paper weights must be above 0 and at most 100, with at most two decimals.', 'weights are positive'),
  (:'b9', :'year_a', 'Mock 1', jsonb_build_array(pg_temp.paper(:'math', 'A', 100, 60), pg_temp.paper(:'math', 'B', 100, 30)),
   '[80, 70, 60, 55, 50, 45, 40, 35, 0]', 'Mock: Paper weights for each subject must add to 100%.', 'weights total 100 per subject'),
  (:'b9', :'empty_year', 'Mock 1', pg_temp.papers(:'math', :'eng'), '[80, 70, 60, 55, 50, 45, 40, 35, 0]',
   'Mock: No active learners are enrolled in this class for the chosen year.', 'a class without learners that year'))
  cases(class, year, title, papers, minima, refusal, description);
select test_support.act_as(:'teacher_in');
select throws_ok(pg_temp.create_sql(:'b9', :'year_a', 'Mock 1', pg_temp.papers(:'math', :'eng'), '[80, 70, 60, 55, 50, 45, 40, 35, 0]'),
                 'P0001', 'Mock: Only a school administrator can create a mock sitting.', 'a teacher creates no sitting');
select test_support.act_as(:'admin_a');
select public.velmora_create_mock(:'b9', :'year_a', ' Mock 1 ', '2026-11-02', pg_temp.papers(:'math', :'eng'),
                                  '[80.0, 70, 60, 55, 50, 45, 40, 35, 0.0]') ->> 'id' as sitting \gset
select public.velmora_mock_register(:'sitting') as record \gset
select is(:'record'::jsonb - 'papers' - 'learners' - 'marks',
          jsonb_build_object('revision', 1, 'status', 'draft', 'is_admin', true, 'title', 'Mock 1', 'class_id', :'b9',
                             'class_name', 'Basic 9', 'academic_year_id', :'year_a', 'year_name', '2026/2027',
                             'exam_date', '2026-11-02', 'grade_minima', '[80, 70, 60, 55, 50, 45, 40, 35, 0]'::jsonb),
          'a new sitting is a draft at revision 1 with its trimmed title and minima');
select is(array(select l ->> 'full_name' from jsonb_array_elements(:'record'::jsonb -> 'learners') l),
          array['abena Mɛnsah', 'Ŋkansa Yaw', 'Ɔsei Kwame'],
          'the register holds the active learners in the order of their lower-case names');
select is(array(select p ->> 'subject_name' || ' / ' || (p ->> 'title') from jsonb_array_elements(:'record'::jsonb -> 'papers') p),
          array['Mathematics / Paper 1', 'Mathematics / Paper 2', 'English Language / Combined'],
          'papers keep their order and take the school''s subject names');
select (p ->> 'id') as p1 from jsonb_array_elements(:'record'::jsonb -> 'papers') p where p ->> 'title' = 'Paper 1' \gset
select (p ->> 'id') as p2 from jsonb_array_elements(:'record'::jsonb -> 'papers') p where p ->> 'title' = 'Paper 2' \gset
select (p ->> 'id') as combined from jsonb_array_elements(:'record'::jsonb -> 'papers') p where p ->> 'title' = 'Combined' \gset

-- Who sees the sitting: teachers of the class and year, and then only their own subjects.
select test_support.act_as(:'teacher_in');
select is(jsonb_array_length(public.velmora_mock_catalogue() -> 'sittings'), 1, 'the Mathematics teacher of Basic 9 lists the sitting');
select is(array(select p ->> 'title' || ' ' || (p ->> 'can_enter') from jsonb_array_elements(public.velmora_mock_register(:'sitting') -> 'papers') p),
          array['Paper 1 true', 'Paper 2 true'], 'and sees only the Mathematics papers');
select is(public.velmora_mock_catalogue() -> 'is_admin', 'false', 'a teacher is not the administrator');
select test_support.act_as(:'teacher_out');
select is(jsonb_array_length(public.velmora_mock_catalogue() -> 'sittings'), 0, 'a teacher of other classes lists no sitting');
select throws_ok(format('select public.velmora_mock_register(%L)', :'sitting'), 'P0001',
                 'Mock: This mock sitting could not be found.', 'nor opens it');
select test_support.act_as(:'admin_b');
select throws_ok(format('select public.velmora_mock_results(%L)', :'sitting'), 'P0001',
                 'Mock: This mock sitting could not be found.', 'another school cannot read the results');

-- Marks: the revision is checked and raised, the paper and learners are the sitting's, scores are bounded.
select test_support.act_as(:'teacher_in');
select lives_ok(pg_temp.save_sql(:'sitting', 'save_marks',
                                 pg_temp.marks(:'p1', jsonb_build_object(:'osei', 40, :'abena', 25.5, :'nkansa', 0))),
                'the subject teacher saves a paper''s marks');
select is(pg_temp.rev(:'sitting'), 2, 'the save raised the revision');
select throws_ok(format('select public.velmora_save_mock(%L, %L, %L, 1)', :'sitting', 'save_marks',
                        pg_temp.marks(:'p1', jsonb_build_object(:'osei', 41))),
                 'P0001', 'Mock: This sitting changed. Reload it and try again.', 'a save against an old revision is refused');
select throws_ok(pg_temp.save_sql(:'sitting', 'save_marks', marks), 'P0001', refusal, description)
from (values (pg_temp.marks(:'combined', jsonb_build_object(:'osei', 50)),
              'Mock: Only the subject teacher or an administrator can enter marks for this paper.'::text,
              'a teacher cannot save another subject''s paper'::text),
             (pg_temp.marks(:'p1', jsonb_build_object(:'osei', 50.5)),
              'Mock: Enter a mark from 0 to 50, with at most two decimals.', 'a score above the maximum'),
             (pg_temp.marks(:'p1', jsonb_build_object(:'osei', -1)),
              'Mock: Enter a mark from 0 to 50, with at most two decimals.', 'a negative score'),
             (pg_temp.marks(:'p1', jsonb_build_object(:'osei', 12.345)),
              'Mock: Enter a mark from 0 to 50, with at most two decimals.', 'a score with three decimals'),
             (pg_temp.marks(:'p1', jsonb_build_object(:'osei', 'Missing')),
              'Mock: Enter a mark from 0 to 50, with at most two decimals.', 'a score that is not a number'),
             (pg_temp.marks(:'p1', jsonb_build_object(:'junior', 10)),
              'Mock: Every mark must belong to a learner of this sitting.', 'a learner outside the register'),
             (jsonb_build_object('paper_id', :'p1', 'rows', jsonb_build_array(jsonb_build_object('student_id', :'osei', 'score', 1),
                                                                            jsonb_build_object('student_id', :'osei', 'score', 2))),
              'Mock: Each learner can have only one mark per paper.', 'two marks for one learner'))
  cases(marks, refusal, description);
select is(pg_temp.rev(:'sitting'), 2, 'refused saves leave the revision as it was');
select lives_ok(pg_temp.save_sql(:'sitting', 'save_marks', pg_temp.marks(:'p1', jsonb_build_object(:'abena', null))),
                'a blank score is saved');
select is(array(select m ->> 'student_id' || ' ' || (m ->> 'raw_score') from jsonb_array_elements(public.velmora_mock_register(:'sitting') -> 'marks') m
                where m ->> 'student_id' = :'abena'),
          '{}'::text[], 'and removes the mark: no mark is ever stored without a score');
reset role;
select is((select count(*) from velmora_private.mock_marks where student_id = :'abena')::int, 0, 'the mark row is gone');
select test_support.act_as(:'admin_a');
select throws_ok(pg_temp.save_sql(:'sitting', 'save_marks', '{"paper_id": "00000000-0000-4000-8000-000000000000", "rows": []}'),
                 'P0001', 'Mock: Choose a paper of this sitting.', 'a paper must be of the sitting');
select lives_ok(pg_temp.save_sql(:'sitting', 'save_marks', pg_temp.marks(:'combined', jsonb_build_object(:'osei', 100, :'abena', 49.99, :'nkansa', 34.99))),
                'the administrator enters any paper');
select test_support.act_as(:'teacher_in');

-- Results: weighted percentages per subject, only once every paper mark is there.
select is(jsonb_agg(r - 'full_name' - 'student_code' - 'index_number' - 'subject_name' order by r ->> 'student_id'),
          jsonb_agg(jsonb_build_object('student_id', e.id, 'subject_id', :'math', 'percentage', null, 'missing', e.missing, 'school_grade', null)
                    order by e.id::text),
          'a teacher sees only its subject, incomplete while Paper 2 has no marks')
from jsonb_array_elements(public.velmora_mock_results(:'sitting') -> 'results') r
full join (values (:'osei'::uuid, 1), (:'abena', 2), (:'nkansa', 1)) e(id, missing) on e.id::text = r ->> 'student_id';
select lives_ok(pg_temp.save_sql(:'sitting', 'save_marks', pg_temp.marks(:'p2', jsonb_build_object(:'osei', 75, :'abena', 100, :'nkansa', 58.33))),
                'the teacher completes Paper 2');
select is((public.velmora_mock_results(:'sitting') -> 'sitting' ->> 'revision')::integer, pg_temp.rev(:'sitting'),
          'results and register report the same revision');
select test_support.act_as(:'admin_a');
select results_eq(
  format($$select r ->> 'subject_name', r ->> 'percentage', r ->> 'missing', r ->> 'school_grade'
           from jsonb_array_elements(public.velmora_mock_results(%L) -> 'results') r where r ->> 'student_id' = %L$$,
         :'sitting', :'osei'),
  $$values ('Mathematics', '77', '0', '2'), ('English Language', '100', '0', '1')$$,
  'Osei: 40/50 × 40 + 75/100 × 60 = 77 (grade 2); 100/100 × 100 = 100 (grade 1)');
select results_eq(
  format($$select r ->> 'subject_name', r ->> 'percentage', r ->> 'missing', r ->> 'school_grade'
           from jsonb_array_elements(public.velmora_mock_results(%L) -> 'results') r where r ->> 'student_id' = %L$$,
         :'sitting', :'nkansa'),
  $$values ('Mathematics', '35', '0', '8'), ('English Language', '34.99', '0', '9')$$,
  'Ŋkansa: 0 + 58.33 × 0.6 = 34.998, which is 35.00 and reaches grade 8; 34.99 stays at grade 9');

-- Publication: administrators only, every mark present; then marks are locked.
select test_support.act_as(:'teacher_in');
select throws_ok(pg_temp.save_sql(:'sitting', 'publish', '{"reason": ""}'), 'P0001',
                 'Mock: Only a school administrator can publish or reopen a mock sitting.', 'a teacher cannot publish');
select test_support.act_as(:'admin_a');
select throws_ok(pg_temp.save_sql(:'sitting', 'publish', '{"reason": ""}'), 'P0001',
                 'Mock: Every learner needs a mark in every paper before publishing.', 'a missing mark blocks publication');
select lives_ok(pg_temp.save_sql(:'sitting', 'save_marks', pg_temp.marks(:'p1', jsonb_build_object(:'abena', 50))),
                'the last mark is entered');
select throws_ok(pg_temp.save_sql(:'sitting', 'archive', '{}'), 'P0001',
                 'Mock: Choose an action: save_marks, publish or reopen.', 'an unknown action is refused');
select throws_ok(pg_temp.save_sql(:'sitting', 'reopen', '{"reason": "Typing error"}'), 'P0001',
                 'Mock: Only a published sitting can be reopened.', 'a draft is not reopened');
select is(public.velmora_save_mock(:'sitting', 'publish', '{"reason": ""}', pg_temp.rev(:'sitting')) ->> 'status', 'published',
          'a complete sitting is published');
select throws_ok(pg_temp.save_sql(:'sitting', 'publish', '{"reason": ""}'), 'P0001',
                 'Mock: This sitting is already published.', 'a published sitting is not published again');
select throws_ok(pg_temp.save_sql(:'sitting', 'save_marks', pg_temp.marks(:'p1', jsonb_build_object(:'abena', 49))), 'P0001',
                 'Mock: Published results are locked. Reopen the sitting to change marks.', 'published marks are locked');
select throws_ok(pg_temp.save_sql(:'sitting', 'reopen', jsonb_build_object('reason', reason)), 'P0001',
                 'Mock: Give a reason of 5 to 500 characters.', description)
from (values (' abc '::text, 'a reason of four characters is too short'::text), (repeat('r', 501), 'one of 501 too long')) cases(reason, description);
select lives_ok(pg_temp.save_sql(:'sitting', 'reopen', '{"reason": "  Paper 2 was remarked.  "}'), 'the administrator reopens with a reason');
reset role;
select is((select reason from velmora_private.mock_reopen_log where sitting_id = :'sitting'), 'Paper 2 was remarked.',
          'the trimmed reason is recorded');
select test_support.act_as(:'admin_a');

-- Index numbers: every learner, 1 to 32 characters, unique ignoring case; no revision is sent.
create function pg_temp.index_rows(p_numbers jsonb) returns jsonb language sql as $$
  select jsonb_agg(jsonb_build_object('student_id', key, 'index_number', value)) from jsonb_each(p_numbers)
$$;
select throws_ok(format('select public.velmora_mock_assign_index_numbers(%L, %L)', :'sitting', pg_temp.index_rows(numbers)),
                 'P0001', refusal, description)
from (values (jsonb_build_object(:'osei', '0101', :'abena', '0102'),
              'Mock: Give an index number to every learner of this sitting.'::text, 'every learner needs a number'::text),
             (jsonb_build_object(:'osei', '0101', :'abena', '0102', :'nkansa', '0103', :'junior', '0104'),
              'Mock: Give an index number to every learner of this sitting.', 'only learners of the sitting'),
             (jsonb_build_object(:'osei', '0101', :'abena', '  ', :'nkansa', '0103'),
              'Mock: Every learner needs an index number of 1 to 32 characters.', 'a blank number'),
             (jsonb_build_object(:'osei', '0101', :'abena', repeat('9', 33), :'nkansa', '0103'),
              'Mock: Every learner needs an index number of 1 to 32 characters.', 'a number of 33 characters'),
             (jsonb_build_object(:'osei', 'idx-1', :'abena', ' IDX-1 ', :'nkansa', '0103'),
              'Mock: Index numbers must be unique in this sitting.', 'numbers that differ only in case and spaces'))
  cases(numbers, refusal, description);
select pg_temp.rev(:'sitting') as rev_before \gset
select is(public.velmora_mock_assign_index_numbers(:'sitting', pg_temp.index_rows(jsonb_build_object(
            :'osei', ' 0101 ', :'abena', repeat('9', 32), :'nkansa', 'idx-1'))), '{"updated": 3}',
          'every learner gets a number');
select is(pg_temp.rev(:'sitting'), :rev_before + 1, 'assigning numbers raises the revision');
select lives_ok(format('select public.velmora_mock_assign_index_numbers(%L, %L)', :'sitting',
                       pg_temp.index_rows(jsonb_build_object(:'osei', 'IDX-1', :'abena', repeat('9', 32), :'nkansa', '0101'))),
                'two learners swap their numbers');
select is(array(select l ->> 'index_number' from jsonb_array_elements(public.velmora_mock_register(:'sitting') -> 'learners') l),
          array[repeat('9', 32), '0101', 'IDX-1'], 'the numbers are stored trimmed, as typed');
select test_support.act_as(:'teacher_in');
select throws_ok(format('select public.velmora_mock_assign_index_numbers(%L, %L)', :'sitting', pg_temp.index_rows(jsonb_build_object(:'osei', 'X'))),
                 'P0001', 'Mock: Only a school administrator can assign mock index numbers.', 'a teacher assigns no numbers');
select test_support.act_as(:'admin_a');
select public.velmora_save_mock(:'sitting', 'publish', '{"reason": ""}', pg_temp.rev(:'sitting')) is not null as republished \gset
select throws_ok(format('select public.velmora_mock_assign_index_numbers(%L, %L)', :'sitting',
                        pg_temp.index_rows(jsonb_build_object(:'osei', 'A', :'abena', 'B', :'nkansa', 'C'))),
                 'P0001', 'Mock: Index numbers can only be assigned while the sitting is a draft.', 'numbers are fixed once published');

-- Progress across two published sittings, earliest first; a draft sitting does not count.
select public.velmora_create_mock(:'b9', :'year_a', 'Mock 2', '2027-03-01',
                                  jsonb_build_array(pg_temp.paper(:'math', 'Combined', 80, 100)),
                                  '[80, 70, 60, 55, 50, 45, 40, 35, 0]') ->> 'id' as sitting2 \gset
select (public.velmora_mock_register(:'sitting2') #>> '{papers,0,id}') as m2 \gset
select public.velmora_save_mock(:'sitting2', 'save_marks', pg_temp.marks(:'m2', jsonb_build_object(:'osei', 72, :'abena', 40, :'nkansa', 28)), 1)
  is not null as saved \gset
select public.velmora_save_mock(:'sitting2', 'publish', '{"reason": ""}', 2) is not null as published \gset
select public.velmora_create_mock(:'b9', :'year_a', 'Mock 3', '2027-05-01',
                                  jsonb_build_array(pg_temp.paper(:'math', 'Combined', 100, 100)),
                                  '[80, 70, 60, 55, 50, 45, 40, 35, 0]') ->> 'id' as sitting3 \gset
select is(array(select e #>> '{sitting,title}' from jsonb_array_elements(public.velmora_mock_progress(:'b9', :'year_a')) e),
          array['Mock 1', 'Mock 2'], 'progress lists the published sittings, earliest first');
select results_eq(
  format($$select e #>> '{sitting,title}', r ->> 'subject_name', r ->> 'percentage', r ->> 'school_grade'
           from jsonb_array_elements(public.velmora_mock_progress(%L, %L)) with ordinality e(e, n),
                jsonb_array_elements(e -> 'results') r
           where r ->> 'student_id' = %L order by n, r ->> 'subject_name'$$, :'b9', :'year_a', :'osei'),
  $$values ('Mock 1', 'English Language', '100', '1'), ('Mock 1', 'Mathematics', '77', '2'), ('Mock 2', 'Mathematics', '90', '1')$$,
  'a learner''s results in each published sitting');
select test_support.act_as(:'teacher_in');
select is((select count(*) from jsonb_array_elements(public.velmora_mock_progress(:'b9', :'year_a')) e,
                                jsonb_array_elements(e -> 'results') r where r ->> 'subject_name' <> 'Mathematics')::int, 0,
          'a teacher''s progress holds only its subject');
select test_support.act_as(:'teacher_out');
select is(public.velmora_mock_progress(:'b9', :'year_a'), '[]', 'a teacher of other classes gets no progress');
select test_support.act_as(:'admin_b');
select throws_ok(format('select public.velmora_mock_progress(%L, %L)', :'b9', :'year_a'), 'P0001',
                 'Mock: Choose a class and academic year of your school.', 'another school asks in vain');
select test_support.act_as(:'admin_a');
select is(jsonb_array_length(public.velmora_mock_catalogue() -> 'sittings'), 3, 'the administrator lists every sitting');
reset role;
select is((select count(*) from public.audit_log where school_id = :'school_a' and entity_type = 'mock_sittings')::int, 9,
          'creations, publications, reopening and index numbers are audited');

-- A suspended school reads its sittings but changes none.
update public.schools set platform_status = 'suspended' where id = :'school_a';
select test_support.act_as(:'admin_a');
select is(public.velmora_mock_register(:'sitting3') ->> 'status', 'draft', 'a suspended school still reads its sittings');
select throws_ok(pg_temp.save_sql(:'sitting3', 'save_marks', '{"paper_id": null, "rows": []}'), '42501',
                 'This school workspace is suspended. Changes are not allowed.', 'but saves nothing');
reset role;

select * from finish();
rollback;
