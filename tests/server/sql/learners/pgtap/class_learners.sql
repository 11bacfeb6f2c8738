-- The class teacher's learner list: reading, importing and saving learners, and who may do it.
begin;
select plan(47);
\ir ../fixture/schools.sql

create function pg_temp.import(p_class uuid, p_year uuid, p_rows jsonb) returns jsonb
language sql as $$ select public.velmora_import_class_learners(p_class, p_year, p_rows) $$;
create function pg_temp.learner(p_code text, p_name text, p_extra jsonb default '{}') returns jsonb
language sql as $$ select jsonb_build_object('student_code', p_code, 'full_name', p_name) || p_extra $$;
create function pg_temp.class_size(p_class uuid, p_year uuid) returns integer
language sql as $$
  select count(*)::integer from public.student_enrolments where class_id = p_class and academic_year_id = p_year
$$;

-- Reading.
select test_support.act_as(:'teacher_a');
select is((select jsonb_agg(l ->> 'full_name') from jsonb_array_elements(public.velmora_class_learners(:'class_1', :'year_1')) l),
          '["Ama Owusu", "kofi Mensah"]'::jsonb, 'the class teacher reads its learners by name, ignoring case');
select is((select array(select jsonb_object_keys(public.velmora_class_learners(:'class_1', :'year_1') -> 0) order by 1)),
          array['address', 'admission_date', 'date_of_birth', 'full_name', 'gender', 'guardian_email', 'guardian_name',
                'guardian_phone', 'id', 'name_order', 'photo_url', 'student_code'],
          'each learner carries the fields of the list and the editor');
select is(jsonb_array_length(public.velmora_class_learners(:'class_3', :'past_year')), 1,
          'a past year''s class stays readable');
select throws_ok(format('select public.velmora_class_learners(%L, %L)', :'class_1', :'past_year'), 'P0001',
                 'Only an authorised class teacher can manage learners in this class.',
                 'but not the class in a year the teacher did not have it');
select test_support.act_as(:'teacher_a2');
select throws_ok(format('select public.velmora_class_learners(%L, %L)', :'class_1', :'year_1'), 'P0001',
                 'Only an authorised class teacher can manage learners in this class.', 'another teacher reads nothing');
select test_support.act_as(:'admin_a');
select is(jsonb_array_length(public.velmora_class_learners(:'class_2', :'year_1')), 1, 'the administrator reads any class');

-- A clean import registers every row in the class and year.
select test_support.act_as(:'teacher_a');
select is(pg_temp.import(:'class_1', :'year_1', jsonb_build_array(
            pg_temp.learner(' KA-10 ', ' Adjoa  Mensah ', '{"gender": "female", "date_of_birth": "2016-02-29",
               "admission_date": "2022-09-05", "guardian_email": " kwesi@mail.test ", "guardian_phone": "0244 111 222"}'),
            pg_temp.learner('KA-11', 'Kojo Antwi', '{"gender": "", "address": ""}'),
            pg_temp.learner('KA-12', 'Akua Antwi', '{"gender": "MALE", "unused": "kept out"}'))),
          '{"imported": 3}'::jsonb, 'three learners are imported');
reset role;
select results_eq(
  format('select s.student_code, s.full_name, s.gender, s.date_of_birth, s.admission_date, s.guardian_email, s.address,
                 s.name_order
          from public.students s join public.student_enrolments e on e.student_id = s.id
          where e.class_id = %L and e.academic_year_id = %L and s.student_code like %L order by 1', :'class_1', :'year_1', 'KA-1_'),
  $$values ('KA-10', 'Adjoa  Mensah', 'Female', date '2016-02-29', date '2022-09-05', 'kwesi@mail.test', null::text, 'unknown'),
           ('KA-11', 'Kojo Antwi', null, null, null, null, null, 'unknown'),
           ('KA-12', 'Akua Antwi', 'Male', null, null, null, null, 'unknown')$$,
  'imported learners are stored trimmed, with genders spelled out, blanks as null, and enrolled in the class');

-- One bad row refuses the whole file and names its row (the header is row 1).
select test_support.act_as(:'teacher_a');
select throws_ok(format('select pg_temp.import(%L, %L, %L)', :'class_1', :'year_1',
                        jsonb_build_array(pg_temp.learner('KA-20', 'Good One'), pg_temp.learner('KA-21', 'Good Two'), b.bad)),
                 'P0001', 'Import row 4: ' || b.refusal, b.why)
  from (values (pg_temp.learner('KA-22', ' '), 'Enter a learner code and full name.', 'a blank name'),
               (pg_temp.learner('', 'No Code'), 'Enter a learner code and full name.', 'a blank code'),
               ('"KA-22"'::jsonb, 'Enter a learner code and full name.', 'a row that is not a record'),
               (pg_temp.learner('KA-22', 'X', '{"gender": "M"}'), 'Choose Male or Female.', 'a gender other than Male or Female'),
               (pg_temp.learner('KA-22', 'X', '{"date_of_birth": "2016-2-3"}'), 'Use valid dates in YYYY-MM-DD format.', 'a date without leading zeros'),
               (pg_temp.learner('KA-22', 'X', '{"admission_date": "2023-02-29"}'), 'Use valid dates in YYYY-MM-DD format.', 'a day the calendar lacks'),
               (pg_temp.learner('KA-22', 'X', jsonb_build_object('date_of_birth', (current_date + 1)::text)),
                'Date of birth must be a valid past date.', 'a birth date after today'),
               (pg_temp.learner('KA-22', 'X', '{"date_of_birth": "1899-12-31"}'), 'Date of birth must be a valid past date.', 'a birth date before 1900'),
               (pg_temp.learner('KA-22', 'X', jsonb_build_object('admission_date', (current_date + 1)::text)),
                'Admission date must be a valid past date.', 'an admission date after today'),
               (pg_temp.learner('KA-22', 'X', '{"guardian_email": "kwesi@mail"}'), 'Enter a valid guardian email.', 'a guardian email without a domain'),
               (pg_temp.learner('KA-22', repeat('x', 201)), 'A learner field is too long.', 'a name over 200 characters'),
               (pg_temp.learner('KA-22', 'X', jsonb_build_object('address', repeat('x', 501))), 'A learner field is too long.', 'an address over 500 characters'),
               (pg_temp.learner('ka-1', 'Ama Again'), 'This learner code is already in use.', 'a code of the school in other capitals'),
               (pg_temp.learner('ka-20', 'Twice'), 'This learner code is already in use.', 'a code twice in the file'))
       as b(bad, refusal, why);
select lives_ok(format('select pg_temp.import(%L, %L, %L)', :'class_1', :'year_1',
                       jsonb_build_array(pg_temp.learner('KA-30', 'X', jsonb_build_object(
                         'address', repeat('x', 500), 'date_of_birth', current_date::text, 'admission_date', '1900-01-01')))),
                'the limits themselves are accepted');
select throws_ok(format('select pg_temp.import(%L, %L, %L)', :'class_1', :'year_1', r.rows), 'P0001',
                 'Import 1 to 500 learners per batch.', r.why)
  from (values ('[]'::jsonb, 'an empty file is refused'),
               ((select jsonb_agg(pg_temp.learner('KB-' || i, 'Learner ' || i)) from generate_series(1, 501) i),
                'so is one of 501 learners'),
               ('{"full_name": "X"}'::jsonb, 'and anything but a list')) as r(rows, why);
select is(pg_temp.import(:'class_1', :'year_1',
                         (select jsonb_agg(pg_temp.learner('KB-' || i, 'Learner ' || i)) from generate_series(1, 500) i)),
          '{"imported": 500}'::jsonb, 'a file of 500 learners is imported whole');
reset role;
select is(pg_temp.class_size(:'class_1', :'year_1'), 2 + 3 + 1 + 500, 'the refused files left nothing behind');

-- Saving one learner.
select test_support.act_as(:'teacher_a');
select public.velmora_save_class_learner(:'class_1', :'year_1', null, jsonb_build_object(
         'full_name', 'Mensah Kwabena', 'student_code', '', 'gender', '', 'date_of_birth', '2015-06-01',
         'admission_date', '', 'guardian_name', 'Mensah Senior', 'guardian_phone', '', 'guardian_email', '',
         'address', 'Tema', 'name_order', 'surname_first')) as new_learner \gset
reset role;
select results_eq(
  format('select s.student_code ~ (%L || ''-[0-9]{6}$''), s.gender, s.name_order, s.guardian_phone, e.class_id
          from public.students s join public.student_enrolments e on e.student_id = s.id and e.academic_year_id = %L
          where s.id = %L', :'code_a', :'year_1', :'new_learner'),
  format('values (true, null::text, %L, null::text, %L::uuid)', 'surname_first', :'class_1'),
  'a registered learner gets a code from the school''s counter, no gender as null, and the class');
select test_support.act_as(:'teacher_a');
select is(public.velmora_save_class_learner(:'class_1', :'year_1', :'kofi',
            jsonb_build_object('full_name', 'Kofi Mensah', 'student_code', '', 'gender', 'Male')), :'kofi',
          'an edit answers the learner''s id');
select throws_ok(format('select public.velmora_save_class_learner(%L, %L, %L, %L)', :'class_1', :'year_1', :'kofi',
                        jsonb_build_object('full_name', 'Kofi Mensah', 'student_code', 'ka-1')),
                 'P0001', 'This learner code is already in use.', 'an edit cannot take another learner''s code');
select throws_ok(format('select public.velmora_save_class_learner(%L, %L, %L, %L)', :'class_1', :'year_1', :'esi',
                        jsonb_build_object('full_name', 'Esi Boateng')),
                 'P0001', 'This learner is not enrolled in your assigned class.', 'a learner of another class cannot be edited');
select throws_ok(format('select public.velmora_save_class_learner(%L, %L, null, %L)', :'class_1', :'year_1',
                        jsonb_build_object('full_name', '', 'student_code', '')),
                 'P0001', 'Enter a learner code and full name.', 'a learner needs a name');
select lives_ok(format('select public.velmora_save_class_learner(%L, %L, %L, %L)', :'class_1', :'year_1', :'ama',
                       jsonb_build_object('full_name', 'Ama Owusu', 'student_code', 'ka-1 ')),
                'a learner keeps its own code in other capitals');
reset role;
select results_eq(format('select student_code, full_name, gender from public.students where id = %L', :'kofi'),
                  $$values ('KA-2', 'Kofi Mensah', 'Male')$$, 'a blank code keeps the learner''s code');

-- Who may write.
select test_support.act_as(:'teacher_a');
select throws_ok(format('select public.velmora_save_class_learner(%L, %L, null, %L)', c.class, c.year,
                        pg_temp.learner('', 'New One')), 'P0001', c.refusal, c.why)
  from (values (:'class_2'::uuid, :'year_1'::uuid, 'Your school admin must enable learner management for this assigned class.',
                'learner management switched off'),
               (:'class_3', :'past_year', 'Only an authorised class teacher can register learners in the current academic year.',
                'a past year''s class'),
               (:'class_b', :'year_b', 'Only an authorised class teacher can manage learners in this class.',
                'another school''s class')) as c(class, year, refusal, why);
select throws_ok(format('select pg_temp.import(%L, %L, %L)', :'class_2', :'year_1', jsonb_build_array(pg_temp.learner('KC-1', 'X'))),
                 'P0001', 'Your school admin must enable learner management for this assigned class.',
                 'the import follows the same rules');
select test_support.act_as(:'teacher_a2');
select throws_ok(format('select public.velmora_save_class_learner(%L, %L, null, %L)', :'class_1', :'year_1',
                        pg_temp.learner('', 'New One')), 'P0001',
                 'Only an authorised class teacher can manage learners in this class.', 'a teacher of no class writes nothing');
select test_support.act_as(:'admin_b');
select throws_ok(format('select %s', c.call), '42501', 'You do not have permission to use another school''s data.', c.why)
  from (values (format('public.velmora_class_learners(%L, %L)', :'class_1', :'year_1'), 'B reads no learner list of A'),
               (format('pg_temp.import(%L, %L, %L)', :'class_1', :'year_1', jsonb_build_array(pg_temp.learner('KC-1', 'X'))),
                'B imports nothing into A'),
               (format('public.velmora_save_class_learner(%L, %L, %L, %L)', :'class_1', :'year_1', :'kofi',
                       pg_temp.learner('', 'Hacked')), 'B edits no learner of A'),
               (format('public.velmora_class_learners(%L, %L)', :'class_b', :'year_1'), 'nor mixes its class with A''s year'))
       as c(call, why);
select test_support.act_as(:'admin_a');
select lives_ok(format('select public.velmora_save_class_learner(%L, %L, null, %L)', :'class_2', :'past_year',
                       pg_temp.learner('', 'Late Entry')), 'the administrator registers into any class and year');
reset role;

update public.schools set platform_status = 'suspended' where id = :'school_a';
select test_support.act_as(:'teacher_a');
select throws_ok(format('select public.velmora_save_class_learner(%L, %L, null, %L)', :'class_1', :'year_1',
                        pg_temp.learner('', 'New One')), '42501',
                 'This school workspace is suspended. Changes are not allowed.', 'a suspended school is read-only');
select is(jsonb_array_length(public.velmora_class_learners(:'class_2', :'year_1')), 1, 'but its lists stay readable');
reset role;

select * from finish();
rollback;
