-- Guardian SMS through send-school-sms: numbers and their validation, the contacts of a class or
-- the school, consent for one learner and for up to 100, a withdrawn number, shared numbers, the
-- preview and the send to a class or one learner, the history, and another school's learners.
-- Runs in a rolled-back transaction.
begin;
select plan(39);
select * from test_support.two_schools() \gset

create function pg_temp.sms(p_body jsonb, p_user uuid default null) returns jsonb
language plpgsql as $$
declare
  v_reply edge.reply;
begin
  perform test_support.act_as(coalesce(p_user, current_setting('gs.admin')::uuid));
  v_reply := edge.send_school_sms(p_body, '{}');
  perform set_config('role', 'none', true);
  return v_reply.body;
end $$;
select set_config('gs.admin', :'admin_a', true) \g /dev/null

create function pg_temp.consent(p_student uuid, p_opt_in boolean, p_source text default 'verbal') returns jsonb
language sql as $$
  select pg_temp.sms(jsonb_build_object('kind', 'guardian_consent', 'studentId', p_student, 'optIn', p_opt_in,
                                        'source', p_source, 'confirmedConsent', p_opt_in))
$$;

create function pg_temp.learner(p_name text, p_phone text, p_class uuid) returns uuid
language sql as $$
  with learner as (
    insert into public.students (school_id, full_name, guardian_name, guardian_phone)
    values (current_setting('gs.school')::uuid, p_name, 'Guardian of ' || p_name, p_phone) returning id),
  enrolled as (
    insert into public.student_enrolments (school_id, student_id, class_id, academic_year_id)
    select current_setting('gs.school')::uuid, id, p_class, current_setting('gs.year')::uuid from learner where p_class is not null)
  select id from learner
$$;
select set_config('gs.school', :'school_a', true), set_config('gs.year', :'year_a', true) \g /dev/null

-- Numbers: local, international and 233 forms, with spaces and dashes; a wrong length or a
-- network digit that is not a mobile network is no valid number.
select results_eq($$select n, velmora_private.sms_phone(n) from (values ('0244123456'), ('+233244123456'), ('233244123456'),
                    ('024 412 3456'), ('024-412-3456'), ('+233 (0)24'), ('024412345'), ('02441234567'), ('0441234567'),
                    ('0141234567'), ('0551234567'), ('0321234567')) v(n)$$,
                  $$values ('0244123456', '+233244123456'), ('+233244123456', '+233244123456'), ('233244123456', '+233244123456'),
                           ('024 412 3456', '+233244123456'), ('024-412-3456', '+233244123456'), ('+233 (0)24', null),
                           ('024412345', null), ('02441234567', null), ('0441234567', null), ('0141234567', null),
                           ('0551234567', '+233551234567'), ('0321234567', '+233321234567')$$,
                  'numbers in +233 form, or none when they are not a Ghana mobile number');

-- Basic 7: Ama (0244123456), Kwame and Abena sharing 0501234567, Yaw without a valid number;
-- Basic 8: Akua. Ama is the fixture's learner, without a number yet.
insert into public.classes (school_id, name, level) values (:'school_a', 'Basic 8', 8) returning id as basic8 \gset
update public.students set guardian_name = ' Mrs Mensah ', guardian_phone = '024 412 3456' where id = :'learner_a';
select pg_temp.learner('Kwame Boateng', '0501234567', :'class_a') as kwame,
       pg_temp.learner('Abena Boateng', '+233 50 123 4567', :'class_a') as abena,
       pg_temp.learner('Yaw Darko', '12345', :'class_a') as yaw,
       pg_temp.learner('Akua Sarpong', '0271234567', :'basic8') as akua \gset

select is(pg_temp.sms(jsonb_build_object('kind', 'guardian_contacts', 'classId', :'class_a')) -> 'contacts',
          jsonb_build_array(
            jsonb_build_object('studentId', :'abena', 'studentName', 'Abena Boateng', 'className', 'Basic 7',
                               'guardianName', 'Guardian of Abena Boateng', 'phone', '+233 50 123 4567', 'phoneValid', true,
                               'optedIn', false, 'consentSource', null),
            jsonb_build_object('studentId', :'learner_a', 'studentName', 'Ama Mensah', 'className', 'Basic 7',
                               'guardianName', ' Mrs Mensah ', 'phone', '024 412 3456', 'phoneValid', true,
                               'optedIn', false, 'consentSource', null),
            jsonb_build_object('studentId', :'kwame', 'studentName', 'Kwame Boateng', 'className', 'Basic 7',
                               'guardianName', 'Guardian of Kwame Boateng', 'phone', '0501234567', 'phoneValid', true,
                               'optedIn', false, 'consentSource', null),
            jsonb_build_object('studentId', :'yaw', 'studentName', 'Yaw Darko', 'className', 'Basic 7',
                               'guardianName', 'Guardian of Yaw Darko', 'phone', '12345', 'phoneValid', false,
                               'optedIn', false, 'consentSource', null)),
          'the contacts of a class: one per learner with the number as stored');
select is(jsonb_array_length(pg_temp.sms('{"kind": "guardian_contacts"}') -> 'contacts'), 5,
          'without a class, every active learner of the school');

-- Consent for one learner.
select is(pg_temp.sms(body) ->> 'error', error, description)
from (values
  (jsonb_build_object('kind', 'guardian_consent', 'studentId', :'learner_a', 'optIn', true, 'source', 'verbal'),
   'Confirm that the guardian agreed before recording permission.', 'permission needs the confirmation'),
  (jsonb_build_object('kind', 'guardian_consent', 'studentId', :'learner_a', 'optIn', true, 'source', 'telepathy',
                      'confirmedConsent', true),
   'Choose how the permission was obtained.', 'and a known source'),
  (jsonb_build_object('kind', 'guardian_consent', 'studentId', :'yaw', 'optIn', true, 'source', 'verbal', 'confirmedConsent', true),
   'Enter a valid guardian phone number first.', 'and a valid number'),
  (jsonb_build_object('kind', 'guardian_consent', 'studentId', :'learner_b', 'optIn', true, 'source', 'verbal',
                      'confirmedConsent', true),
   'Choose a learner of your school.', 'another school''s learner is refused'),
  (jsonb_build_object('kind', 'guardian_contacts', 'classId', :'class_b'), 'Choose a class of your school.',
   'another school''s class is refused')
) cases(body, error, description);
select is(pg_temp.consent(:'learner_a', true, 'written'), '{"success": true}'::jsonb, 'permission is recorded');
select is(pg_temp.consent(:'yaw', false), '{"success": true}'::jsonb, 'a withdrawal needs no valid number');
select results_eq(format($q$select c ->> 'studentName', c ->> 'optedIn', c ->> 'consentSource'
                            from jsonb_array_elements(%L::jsonb) c where c ->> 'studentId' in (%L, %L)$q$,
                         pg_temp.sms(jsonb_build_object('kind', 'guardian_contacts', 'classId', :'class_a')) -> 'contacts',
                         :'learner_a', :'yaw'),
                  $$values ('Ama Mensah', 'true', 'written'), ('Yaw Darko', 'false', null)$$,
                  'the contacts show the recorded permission');

-- Preview and send: Ama's number; Kwame and Abena share one number.
select pg_temp.consent(:'kwame', true), pg_temp.consent(:'abena', true) \g /dev/null
select is(pg_temp.sms(jsonb_build_object('kind', 'guardian_preview', 'message', 'School closes at noon on Friday.',
                                         'classId', :'class_a')),
          '{"success": true, "eligible": 2, "withinBatchLimit": true, "linkedStudents": 4, "estimatedSmsUnits": 2,
            "encoding": "GSM-7", "senderIdApproved": true}'::jsonb,
          'a shared number is counted once');
select is(pg_temp.sms(jsonb_build_object('kind', 'guardian_individual_preview', 'studentId', :'kwame', 'message', 'Ɛte sɛn?')),
          jsonb_build_object('success', true, 'eligible', 1, 'withinBatchLimit', true, 'linkedStudents', 1,
                             'estimatedSmsUnits', 1, 'encoding', 'UCS-2', 'senderIdApproved', true,
                             'selectedStudentId', :'kwame', 'selectedStudentName', 'Kwame Boateng'),
          'one learner''s guardian, in UCS-2 for a character outside GSM-7');
select is(pg_temp.sms(jsonb_build_object('kind', 'guardian_individual_preview', 'studentId', :'akua', 'message', 'Hi',
                                         'classId', :'class_a')) ->> 'error',
          'Choose a learner of the selected class.', 'a learner outside the chosen class is refused');

select gen_random_uuid() as key \gset
select pg_temp.sms(jsonb_build_object('kind', 'guardian_bulk', 'message', 'School closes at noon on Friday.',
                                      'classId', :'class_a', 'confirmed', true, 'requestKey', :'key')) as sent \gset
select is(:'sent'::jsonb, '{"success": true, "submitted": 2, "failed": 0, "duplicates": 1}'::jsonb,
          'the send reaches each number once and counts the shared one');
select results_eq(format('select to_phone, kind, message, units, status from velmora_private.sms_outbox where request_key = %L order by to_phone', :'key'),
                  $$values ('+233244123456', 'guardian_bulk', 'School closes at noon on Friday.', 1, 'submitted'),
                           ('+233501234567', 'guardian_bulk', 'School closes at noon on Friday.', 1, 'submitted')$$,
                  'read back from the outbox');
select is(pg_temp.sms(jsonb_build_object('kind', 'guardian_bulk', 'message', 'School closes at noon on Friday.',
                                         'classId', :'class_a', 'confirmed', true, 'requestKey', :'key')),
          :'sent'::jsonb, 'the same request key answers the first reply');
select is((select count(*)::int from velmora_private.sms_outbox where school_id = :'school_a'), 2, 'and sends nothing again');
select is(pg_temp.sms(jsonb_build_object('kind', 'guardian_individual_send', 'studentId', :'akua', 'message', 'Hi',
                                         'confirmed', true, 'requestKey', gen_random_uuid())) ->> 'error',
          'This guardian cannot receive SMS: a valid number and recorded permission are needed.',
          'a guardian without permission is not sent to');
select is(pg_temp.sms(jsonb_build_object('kind', 'guardian_individual_send', 'studentId', :'learner_a', 'message', 'Hi',
                                         'confirmed', false, 'requestKey', gen_random_uuid())) ->> 'error',
          'Confirm the SMS charges before sending.', 'a send needs the confirmation');

-- A withdrawal on one learner's record excludes the number for every learner who shares it.
select pg_temp.consent(:'abena', false) \g /dev/null
select is(pg_temp.sms(jsonb_build_object('kind', 'guardian_preview', 'message', 'Hi')) ->> 'eligible', '1',
          'a withdrawn number is excluded for every learner sharing it');
select is(pg_temp.sms(jsonb_build_object('kind', 'guardian_individual_preview', 'studentId', :'kwame', 'message', 'Hi')) ->> 'eligible',
          '0', 'also when the guardian is chosen through another learner');

-- A new number resets the permission; an invalid one is refused.
select is(pg_temp.sms(body) ->> 'error', error, description)
from (values
  (jsonb_build_object('kind', 'guardian_phone', 'studentId', :'learner_a', 'phone', '0441234567'),
   'Enter a valid Ghana mobile number.', 'a number of no mobile network'),
  (jsonb_build_object('kind', 'guardian_phone', 'studentId', :'learner_b', 'phone', '0244123456'),
   'Choose a learner of your school.', 'another school''s learner')
) cases(body, error, description);
select is(pg_temp.sms(jsonb_build_object('kind', 'guardian_phone', 'studentId', :'learner_a', 'phone', ' +233 24 412 3456 ')),
          '{"success": true}'::jsonb, 'the same number in another form');
select is((select opted_in from velmora_private.guardian_sms_consents where student_id = :'learner_a'), true, 'keeps the permission');
select is(pg_temp.sms(jsonb_build_object('kind', 'guardian_phone', 'studentId', :'learner_a', 'phone', '055 123 4567')),
          '{"success": true}'::jsonb, 'a new number is stored');
select results_eq(format($q$select s.guardian_phone, c.opted_in from public.students s
                            join velmora_private.guardian_sms_consents c on c.student_id = s.id where s.id = %L$q$, :'learner_a'),
                  $$values ('+233551234567', false)$$, 'in +233 form, and the permission is reset');
select is(pg_temp.sms(jsonb_build_object('kind', 'guardian_phone', 'studentId', :'yaw', 'phone', '')),
          '{"success": true}'::jsonb, 'an empty number clears it');

-- Consent for many learners at once.
select is(pg_temp.sms(jsonb_build_object('kind', 'guardian_bulk_consent', 'studentIds', jsonb_build_array(:'learner_a', :'abena', :'yaw', :'akua'),
                                         'source', 'written', 'confirmedConsent', true)),
          '{"success": true, "updated": 2, "warning": "2 contacts were skipped: their phone number is not valid, or their guardian withdrew permission, which must be reviewed individually."}'::jsonb,
          'bulk consent skips an invalid number and a withdrawn one');
select is(pg_temp.sms(body) ->> 'error', error, description)
from (values
  (jsonb_build_object('kind', 'guardian_bulk_consent', 'studentIds', jsonb_build_array(:'learner_a'), 'source', 'written'),
   'Confirm that the guardian agreed before recording permission.', 'bulk consent needs the confirmation'),
  (jsonb_build_object('kind', 'guardian_bulk_consent', 'studentIds', jsonb_build_array(:'learner_a', :'learner_b'),
                      'source', 'written', 'confirmedConsent', true),
   'A selected learner does not belong to your school.', 'another school''s learner is refused'),
  (jsonb_build_object('kind', 'guardian_bulk_consent', 'studentIds', (select jsonb_agg(gen_random_uuid()) from generate_series(1, 101)),
                      'source', 'written', 'confirmedConsent', true),
   'Select no more than 100 students per consent update.', 'at most 100 learners')
) cases(body, error, description);
select is((select count(*)::int from velmora_private.guardian_sms_consents where student_id = :'learner_b'), 0,
          'a refused bulk consent records nothing');

-- 100 learners of Basic 8 at once, then a send beyond the batch limit.
select pg_temp.learner('Learner ' || n, '0240' || lpad(n::text, 6, '0'), :'basic8') from generate_series(1, 100) n \g /dev/null
select is(pg_temp.sms(jsonb_build_object('kind', 'guardian_bulk_consent', 'source', 'digital', 'confirmedConsent', true,
                                         'studentIds', (select jsonb_agg(id) from public.students where full_name like 'Learner %'))),
          '{"success": true, "updated": 100, "warning": ""}'::jsonb, 'consent for 100 learners at once');
select results_eq(format($q$select r ->> 'eligible', r ->> 'withinBatchLimit' from (select %L::jsonb r) p$q$,
                         pg_temp.sms(jsonb_build_object('kind', 'guardian_preview', 'message', 'Hi'))),
                  $$values ('102', 'false')$$, 'the whole school is beyond the batch limit');
select is(pg_temp.sms(jsonb_build_object('kind', 'guardian_bulk', 'message', 'Hi', 'confirmed', true,
                                         'requestKey', gen_random_uuid())) ->> 'error',
          'Guardian SMS can reach at most 100 numbers at a time.', 'and a send to it is refused');

-- History: the school's latest attempts, newest first, with the last four digits only.
select is((select string_agg(h ->> 'phone_last4' || ' ' || (h ->> 'status') || ' ' || (h ? 'error_code')::text, ', '
                             order by h ->> 'phone_last4')
           from jsonb_array_elements(pg_temp.sms('{"kind": "guardian_history"}') -> 'history') h),
          '3456 submitted false, 4567 submitted false', 'the history shows the attempts with the last four digits only');
select is(pg_temp.sms('{"kind": "guardian_history"}', :'teacher_a') ->> 'error', 'Only a school administrator can send school SMS.',
          'a teacher reads no SMS history');

select * from finish();
rollback;
