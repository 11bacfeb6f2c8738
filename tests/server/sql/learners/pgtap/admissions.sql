-- Admission applications: creating, editing, status changes and acceptance by the school's
-- administrator; what another school's administrator and a teacher are refused; applicant photos.
begin;
select plan(48);
\ir ../fixture/schools.sql

create function pg_temp.create_application(p_year uuid, p_name text, p_gender text, p_class uuid,
                                           p_photo text default null, p_school uuid default null)
returns jsonb
language sql as $$
  select public.create_admission_application(p_year, p_name, p_gender, date '2017-03-04', ' St. Mary ', p_class,
    'Akosua Owusu', '0244000000', 'akosua@mail.test', 'Mother', 'Accra', 'Twins',
    p_photo, coalesce(p_school, velmora_private.my_school()))
$$;

-- Creating.
select test_support.act_as(:'admin_a');
select (pg_temp.create_application(:'year_1', '  Kwame Owusu ', '', :'class_1') ->> 'id') as app_1 \gset
select (pg_temp.create_application(:'year_1', 'Efua Owusu', 'Female', :'class_4') ->> 'id') as app_2 \gset
select (pg_temp.create_application(:'year_1', 'Nana Owusu', 'Male', null) ->> 'id') as app_3 \gset
select results_eq(
  format('select application_no, full_name, gender, previous_school, status, created_by from public.admission_applications
          where id in (%L, %L) order by application_no', :'app_1', :'app_2'),
  format('values (%L, %L, null::text, %L, %L, %L::uuid), (%L, %L, %L, %L, %L, %L::uuid)',
         'ADM-' || to_char(now(), 'YYYY') || '-0001', 'Kwame Owusu', 'St. Mary', 'submitted', :'admin_a',
         'ADM-' || to_char(now(), 'YYYY') || '-0002', 'Efua Owusu', 'Female', 'St. Mary', 'submitted', :'admin_a'),
  'the server numbers applications per school and year, trims texts, stores no gender as null and starts at submitted');

select throws_ok(format('select pg_temp.create_application(%L, %L, null, null, null, %L)', :'year_1', 'X', :'school_b'),
                 '42501', 'You do not have permission to use another school''s data.',
                 'an application for another school''s id is refused');
select throws_ok(format('select public.create_admission_application(%L, %L, null, null, %L, null, %L, %L, %L, %L, %L, %L, null, null)',
                        :'year_1', 'X', '', '', '', '', '', '', ''),
                 '42501', 'You do not have permission to use another school''s data.', 'so is one without a school id');
select throws_ok(format('select pg_temp.create_application(%L, %L, null, null)', :'year_b', 'X'),
                 'P0001', 'Select an academic year of your school.', 'a year of another school is refused');
select throws_ok(format('select pg_temp.create_application(null, %L, null, null)', 'X'),
                 'P0001', 'Select an academic year of your school.', 'an application needs a year');
select throws_ok(format('select pg_temp.create_application(%L, %L, null, %L)', :'year_1', 'X', :'class_b'),
                 '42501', 'You do not have permission to use another school''s data.',
                 'a requested class of another school is refused');
select throws_ok(format('select pg_temp.create_application(%L, %L, null, null)', :'year_1', E' \t'),
                 'P0001', 'Enter the applicant''s full name.', 'a blank name is refused');
select throws_ok(format('select pg_temp.create_application(%L, %L, %L, null)', :'year_1', 'X', 'Other'),
                 'P0001', 'Choose Male or Female.', 'a gender other than Male or Female is refused');
select throws_ok(format('select pg_temp.create_application(%L, %L, null, null, %L)', :'year_1', 'X',
                        :'school_a' || '/' || :'app_1' || '/1700000000000.jpg'),
                 'P0001', 'Upload the applicant photo for this application before attaching it.',
                 'a new application cannot point at another application''s photo');

-- The administrator's own edits: details yes, but not what only the procedures set.
select lives_ok(format('update public.admission_applications set full_name = %L, gender = %L, photo_path = %L where id = %L',
                       'Kwame A. Owusu', '', :'school_a' || '/' || :'app_1' || '/1700000000000.jpg', :'app_1'),
                'the administrator edits an application and attaches its photo');
select throws_ok(format('update public.admission_applications set photo_path = %L where id = %L', p.path, :'app_1'),
                 'P0001', 'Upload the applicant photo for this application before attaching it.', p.why)
  from (values (:'school_a' || '/' || :'app_1' || '/../../x/1.jpg', 'a photo path with .. is refused'),
               (:'school_b' || '/' || :'app_1' || '/1700000000000.jpg', 'a photo in another school''s folder is refused'),
               (:'school_a' || '/' || :'app_2' || '/1700000000000.jpg', 'a photo of another application is refused'),
               (:'school_a' || '/' || :'app_1' || '/photo.gif', 'a photo name the application never writes is refused'))
       as p(path, why);
select throws_ok(format('update public.admission_applications set %s where id = %L', c.change, :'app_1'),
                 '42501', null, c.why)
  from (values ('status = ''accepted''', 'the status is not edited directly'),
               (format('academic_year_id = %L', :'past_year'), 'nor the year'),
               ('application_no = ''ADM-1''', 'nor the number'),
               (format('accepted_student_id = %L', :'kofi'), 'nor the learner made from it'),
               (format('requested_class_id = %L', :'class_b'), 'and a class of another school is refused')) as c(change, why);
reset role;
select is((select row(full_name, gender)::text from public.admission_applications where id = :'app_1'),
          row('Kwame A. Owusu', null::text)::text, 'the edit is stored with an empty gender as null');

-- Status changes.
select test_support.act_as(:'admin_a');
select lives_ok(format('select public.set_admission_status(%L, %L, %L)', :'app_3', 'under_review', 'Interview on Monday'),
                'the administrator moves an application under review');
select lives_ok(format('select public.set_admission_status(%L, %L, null)', :'app_3', 'waitlisted'), 'and to the waiting list');
select throws_ok(format('select public.set_admission_status(%L, %L, null)', :'app_3', s.status), 'P0001', s.refusal, s.why)
  from (values ('accepted', 'Use Accept to turn an application into a learner.', 'accepted is reached only by accepting'),
               ('closed', 'Choose draft, submitted, under review, waitlisted or rejected.', 'an unknown status is refused'))
       as s(status, refusal, why);
reset role;
select is((select row(status, decision_note is null, decided_at is not null)::text
           from public.admission_applications where id = :'app_3'),
          row('waitlisted', true, true)::text, 'the last status stands with its note and decision time');

-- Acceptance.
select test_support.act_as(:'admin_a');
select public.accept_admission_application(:'app_1') as accepted \gset
select is((:'accepted'::jsonb) ->> 'photo_path', :'school_a' || '/' || :'app_1' || '/1700000000000.jpg',
          'acceptance answers the application''s photo path for the copy');
select (:'accepted'::jsonb) ->> 'student_id' as new_learner \gset
select throws_ok(format('select public.accept_admission_application(%L)', :'app_1'),
                 'P0001', 'This application has already been accepted.', 'a second acceptance is refused');
select throws_ok(format('select public.set_admission_status(%L, %L, null)', :'app_1', 'rejected'),
                 'P0001', 'An accepted application cannot change status.', 'an accepted application keeps its status');
select lives_ok(format('select public.accept_admission_application(%L)', :'app_2'), 'an application for an archived class is accepted');
select is((public.accept_admission_application(:'app_3')) ->> 'photo_path', null, 'an application without photo answers none');
reset role;
select results_eq(
  format('select full_name, gender, date_of_birth, admission_date, guardian_name, guardian_email, address,
                 student_code ~ (%L || ''-[0-9]{6}$'')
          from public.students where id = %L', :'code_a', :'new_learner'),
  format('values (%L, null::text, date %L, current_date, %L, %L, %L, true)',
         'Kwame A. Owusu', '2017-03-04', 'Akosua Owusu', 'akosua@mail.test', 'Accra'),
  'the learner is made from the application with a code from the school''s counter');
select results_eq(
  format('select class_id, academic_year_id from public.student_enrolments where student_id = %L', :'new_learner'),
  format('values (%L::uuid, %L::uuid)', :'class_1', :'year_1'),
  'and enrolled once, in the requested class of the application''s year');
select is((select count(*) from public.student_enrolments e join public.admission_applications a
           on a.accepted_student_id = e.student_id where a.id in (:'app_2', :'app_3'))::int, 0,
          'no enrolment without a requested class or in an archived one');
select is((select count(*) from public.students where school_id = :'school_a' and full_name = 'Kwame A. Owusu')::int, 1,
          'the refused second acceptance made no second learner');
select results_eq(
  format('select status, accepted_student_id from public.admission_applications where id = %L', :'app_1'),
  format('values (%L, %L::uuid)', 'accepted', :'new_learner'), 'the application is accepted and names its learner');

-- Another school's administrator, and a teacher of the school.
select test_support.act_as(:'admin_b');
select is((select count(*) from public.admission_applications)::int, 0, 'B reads none of A''s applications');
select lives_ok(format('update public.admission_applications set full_name = %L where id = %L', 'Hacked', :'app_3'),
                'B''s update of A''s application changes nothing');
select throws_ok(format('select %s', c.call), '42501', 'You do not have permission to use another school''s data.', c.why)
  from (values (format('public.set_admission_status(%L, %L, null)', :'app_3', 'rejected'), 'B cannot change A''s status'),
               (format('public.accept_admission_application(%L)', :'app_3'), 'nor accept A''s application'),
               (format('pg_temp.create_application(%L, %L, null, null, null, %L)', :'year_1', 'X', :'school_a'),
                'nor create one for A')) as c(call, why);
select test_support.act_as(:'teacher_a');
select throws_ok(format('select pg_temp.create_application(%L, %L, null, null)', :'year_1', 'X'),
                 'P0001', 'Only a school administrator can manage admissions.', 'a teacher cannot create applications');
select is((select count(*) from public.admission_applications)::int, 0, 'and reads none');
reset role;
select is((select full_name from public.admission_applications where id = :'app_3'), 'Nana Owusu',
          'A''s application is unchanged');

-- Applicant photos in their bucket.
create function pg_temp.put_object(p_bucket text, p_name text) returns void
language sql as $$
  insert into storage.objects (bucket_id, name, content_type, size, content_sha256)
  values (p_bucket, p_name, 'image/jpeg', 3, 'abc')
$$;
select test_support.act_as(:'admin_a');
select lives_ok(format('select pg_temp.put_object(%L, %L)', 'admission-photos', :'school_a' || '/' || :'app_3' || '/1.jpg'),
                'the administrator uploads an applicant photo');
select test_support.act_as(:'admin_b');
select throws_ok(format('select pg_temp.put_object(%L, %L)', 'admission-photos', :'school_a' || '/' || :'app_3' || '/2.jpg'),
                 '42501', null, 'another school''s administrator cannot write into A''s folder');
select is((select count(*) from storage.objects where bucket_id = 'admission-photos')::int, 0,
          'nor read A''s applicant photos');
select test_support.act_as(:'teacher_a');
select throws_ok(format('select pg_temp.put_object(%L, %L)', 'admission-photos', :'school_a' || '/' || :'app_3' || '/3.jpg'),
                 '42501', null, 'a teacher cannot upload applicant photos');
reset role;

-- A suspended school takes no new application.
update public.schools set platform_status = 'suspended' where id = :'school_a';
select test_support.act_as(:'admin_a');
select throws_ok(format('select pg_temp.create_application(%L, %L, null, null)', :'year_1', 'X'),
                 '42501', 'This school workspace is suspended. Changes are not allowed.', 'a suspended school is read-only');
reset role;

select * from finish();
rollback;
