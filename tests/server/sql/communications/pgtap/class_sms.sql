-- The class SMS of send-school-sms: the guardian portal accounts of the school or of one class,
-- the message rules, the preview, the send with its request key and the batch limit. Runs in a
-- rolled-back transaction.
begin;
select plan(17);
select * from test_support.two_schools() \gset

create function pg_temp.sms(p_user uuid, p_body jsonb) returns jsonb
language plpgsql as $$
declare
  v_reply edge.reply;
begin
  perform test_support.act_as(p_user);
  v_reply := edge.send_school_sms(p_body, '{}');
  perform set_config('role', 'none', true);
  return v_reply.body;
end $$;

create function pg_temp.guardian(p_school uuid, p_phone text, p_learner uuid, p_opt_in boolean default true) returns uuid
language sql as $$
  with account as (
    insert into public.portal_access (school_id, email, phone, sms_opt_in, full_name, role, status)
    values (p_school, 'g-' || gen_random_uuid() || '@t.test', p_phone, p_opt_in, 'Guardian', 'guardian', 'active') returning id)
  insert into public.portal_access_students (portal_access_id, student_id) select id, p_learner from account returning portal_access_id
$$;

-- Basic 7 has Ama (two guardians with one number, one not opted in); Basic 8 has Kojo.
insert into public.classes (school_id, name, level) values (:'school_a', 'Basic 8', 8) returning id as basic8 \gset
insert into public.students (school_id, full_name) values (:'school_a', 'Kojo Asare') returning id as kojo \gset
insert into public.student_enrolments (school_id, student_id, class_id, academic_year_id) values (:'school_a', :'kojo', :'basic8', :'year_a');
select pg_temp.guardian(:'school_a', '0244123456', :'learner_a'), pg_temp.guardian(:'school_a', '+233 24 412 3456', :'learner_a'),
       pg_temp.guardian(:'school_a', '0201234567', :'learner_a', false), pg_temp.guardian(:'school_a', '0501234567', :'kojo'),
       pg_temp.guardian(:'school_b', '0271234567', :'learner_b') \g /dev/null

select is(pg_temp.sms(:'admin_a', jsonb_build_object('kind', 'preview', 'message', 'Parents meeting on Friday.', 'classId', null)),
          '{"success": true, "preview": true, "eligible": 2, "estimatedSmsUnits": 2, "withinBatchLimit": true}'::jsonb,
          'the whole school: distinct numbers of opted-in guardian accounts');
select is(pg_temp.sms(:'admin_a', jsonb_build_object('kind', 'preview', 'message', repeat('a', 161), 'classId', :'class_a')),
          '{"success": true, "preview": true, "eligible": 1, "estimatedSmsUnits": 2, "withinBatchLimit": true}'::jsonb,
          'one class, and a message of two units');
select is(pg_temp.sms(who, body) ->> 'error', error, description)
from (values
  (:'admin_a'::uuid, jsonb_build_object('kind', 'preview', 'message', 'See https://example.test', 'classId', null),
   'SMS messages cannot contain links.', 'a link'),
  (:'admin_a', jsonb_build_object('kind', 'preview', 'message', 'See HTTP://EXAMPLE.TEST', 'classId', null),
   'SMS messages cannot contain links.', 'a link in capitals'),
  (:'admin_a', jsonb_build_object('kind', 'preview', 'message', '   ', 'classId', null),
   'Write an SMS message of 1 to 320 characters.', 'an empty message'),
  (:'admin_a', jsonb_build_object('kind', 'preview', 'message', repeat('a', 321), 'classId', null),
   'Write an SMS message of 1 to 320 characters.', 'a message of 321 characters'),
  (:'admin_a', jsonb_build_object('kind', 'preview', 'message', 'Hello', 'classId', :'class_b'),
   'Choose a class of your school.', 'another school''s class'),
  (:'admin_a', jsonb_build_object('kind', 'preview', 'message', 'Hello', 'classId', 'basic-7'),
   'Choose a class of your school.', 'a class id that is no id'),
  (:'teacher_a', jsonb_build_object('kind', 'preview', 'message', 'Hello', 'classId', null),
   'Only a school administrator can send school SMS.', 'a teacher')
) cases(who, body, error, description);
select is(pg_temp.sms(:'admin_a', jsonb_build_object('kind', 'preview', 'message', repeat('a', 320), 'classId', null)) ->> 'success',
          'true', 'a message of 320 characters is accepted');

select gen_random_uuid() as key \gset
select pg_temp.sms(:'admin_a', jsonb_build_object('kind', 'bulk', 'message', 'Parents meeting on Friday.', 'classId', null,
                                                 'confirmed', true, 'requestKey', :'key')) as sent \gset
select is(:'sent'::jsonb, '{"success": true, "submitted": 2, "failed": 0, "duplicates": 1}'::jsonb,
          'the send reaches each number once');
select results_eq(format('select to_phone, kind, message from velmora_private.sms_outbox where request_key = %L order by to_phone', :'key'),
                  $$values ('+233244123456', 'bulk', 'Parents meeting on Friday.'), ('+233501234567', 'bulk', 'Parents meeting on Friday.')$$,
                  'one outbox message per number');
select is(pg_temp.sms(:'admin_a', jsonb_build_object('kind', 'bulk', 'message', 'Parents meeting on Friday.', 'classId', null,
                                                     'confirmed', true, 'requestKey', :'key')),
          :'sent'::jsonb, 'a retry with the same key answers the first reply');
select is((select count(*)::int from velmora_private.sms_outbox where school_id = :'school_a'), 2, 'and sends nothing twice');

-- At most 100 numbers in one send.
select pg_temp.guardian(:'school_a', '0240' || lpad(n::text, 6, '0'), :'kojo') from generate_series(1, 99) n \g /dev/null
select is(pg_temp.sms(:'admin_a', jsonb_build_object('kind', 'preview', 'message', 'Hi', 'classId', null)) ->> 'withinBatchLimit',
          'false', '101 numbers are beyond the batch limit');
select is(pg_temp.sms(:'admin_a', jsonb_build_object('kind', 'bulk', 'message', 'Hi', 'classId', null, 'confirmed', true,
                                                     'requestKey', gen_random_uuid())) ->> 'error',
          'School SMS can reach at most 100 numbers at a time.', 'and refused for a send');
select is(pg_temp.sms(:'admin_a', jsonb_build_object('kind', 'bulk', 'message', 'Hi', 'classId', :'basic8', 'confirmed', true,
                                                     'requestKey', gen_random_uuid())) ->> 'submitted',
          '100', 'a class of 100 numbers is sent');

select * from finish();
rollback;
