-- The results notice of send-school-sms: who is told, the preview, the send, a repeated request
-- key, the 100-number batch limit and the refusals. Runs in a rolled-back transaction.
begin;
select plan(21);
\ir ../../assessment/sample_school.sql

create function pg_temp.sms(p_user uuid, p_body jsonb) returns jsonb
language plpgsql as $$
declare
  v_reply edge.reply;
begin
  perform test_support.act_as(p_user);
  v_reply := edge.send_school_sms(p_body, '{}');
  perform set_config('role', 'none', true);
  return v_reply.body || jsonb_build_object('status', v_reply.status);
end $$;

create function pg_temp.guardian(p_school uuid, p_email text, p_phone text, p_learner uuid, p_opt_in boolean default true,
                                 p_status text default 'active', p_role text default 'guardian') returns uuid
language sql as $$
  with account as (
    insert into public.portal_access (school_id, email, phone, sms_opt_in, full_name, role, status)
    values (p_school, p_email, p_phone, p_opt_in, 'Guardian', p_role, p_status) returning id)
  insert into public.portal_access_students (portal_access_id, student_id)
  select id, p_learner from account where p_learner is not null returning portal_access_id
$$;

-- Results exist for Ama, Kofi and Esi; the period is approved.
insert into public.result_records (school_id, assessment_period_id, student_id, status)
  select :'school', :'period', s, 'approved' from unnest(array[:'ama', :'kofi', :'esi']::uuid[]) s;
update public.assessment_periods set status = 'approved' where id = :'period';
select pg_temp.guardian(:'school', 'g1@t.test', '024 412 3456', :'ama'),
       pg_temp.guardian(:'school', 'g2@t.test', '+233244123456', :'kofi'),  -- the same number as g1
       pg_temp.guardian(:'school', 'g3@t.test', '0501234567', :'esi'),
       pg_temp.guardian(:'school', 'g4@t.test', '0201234567', :'ama', false),  -- not opted in
       pg_temp.guardian(:'school', 'g5@t.test', '0201234568', :'ama', true, 'pending'),
       pg_temp.guardian(:'school', 'g6@t.test', '0201234569', :'ama', true, 'active', 'learner'),
       pg_temp.guardian(:'school', 'g7@t.test', '12345', :'ama'),  -- not a mobile number
       pg_temp.guardian(:'school', 'g8@t.test', '0201234570', null),  -- no linked learner
       pg_temp.guardian(:'school', 'g9@t.test', '0201234571', :'yaw')  -- no result in the period
\g /dev/null

select is(pg_temp.sms(:'admin', jsonb_build_object('kind', 'results_preview', 'periodId', :'period')),
          '{"status": 200, "success": true, "preview": true, "eligible": 2, "alreadyNotified": 0, "estimatedSmsUnits": 2,
            "senderIdApproved": true, "withinBatchLimit": true}'::jsonb,
          'the preview counts the distinct numbers of opted-in guardians of learners with results');
select is((select count(*)::int from velmora_private.sms_outbox where school_id = :'school'), 0, 'the preview sends nothing');

select gen_random_uuid() as first_key \gset
select pg_temp.sms(:'admin', jsonb_build_object('kind', 'results_send', 'periodId', :'period', 'confirmed', true,
                                                'requestKey', :'first_key')) as sent \gset
select is(:'sent'::jsonb, '{"status": 200, "success": true, "submitted": 2, "failed": 0, "duplicates": 1}'::jsonb,
          'the send tells each number once; the shared number counts as a duplicate');
select results_eq(format($q$select to_phone, message, encoding, units, status, sender_id, kind from velmora_private.sms_outbox
                            where request_key = %L order by to_phone$q$, :'first_key'),
                  $$values ('+233244123456', 'Asante Basic: new results are ready in the Velmora parent portal. Sign in to view them.',
                            'GSM-7', 1, 'submitted', 'VELMORA', 'results'),
                           ('+233501234567', 'Asante Basic: new results are ready in the Velmora parent portal. Sign in to view them.',
                            'GSM-7', 1, 'submitted', 'VELMORA', 'results')$$,
                  'one outbox message per number, without scores');
select is(pg_temp.sms(:'admin', jsonb_build_object('kind', 'results_send', 'periodId', :'period', 'confirmed', true,
                                                   'requestKey', :'first_key')),
          :'sent'::jsonb, 'the same request key answers the first reply');
select is((select count(*)::int from velmora_private.sms_outbox where school_id = :'school'), 2,
          'and sends nothing again');
select is(pg_temp.sms(:'admin', jsonb_build_object('kind', 'results_send', 'periodId', :'period', 'confirmed', true,
                                                   'requestKey', gen_random_uuid())),
          '{"status": 200, "success": true, "submitted": 0, "failed": 0, "duplicates": 0}'::jsonb,
          'a new request tells nobody twice');
select is(pg_temp.sms(:'admin', jsonb_build_object('kind', 'results_preview', 'periodId', :'period')) -> 'alreadyNotified',
          '2'::jsonb, 'the preview counts the numbers already told');

-- Refusals answer 200 with success false and change nothing; a refused key can be used again.
select gen_random_uuid() as retry_key \gset
select is(pg_temp.sms(c.who, c.body) ->> 'error', c.error, c.description)
from (values
  (:'admin'::uuid, jsonb_build_object('kind', 'results_send', 'periodId', :'period', 'requestKey', :'retry_key'),
   'Confirm the SMS charges before sending.', 'a send needs the confirmation'),
  (:'admin', jsonb_build_object('kind', 'results_send', 'periodId', :'period', 'confirmed', true),
   'Send the SMS again: its request key is missing.', 'a send needs a request key'),
  (:'teacher', jsonb_build_object('kind', 'results_preview', 'periodId', :'period'),
   'Only a school administrator can send school SMS.', 'a teacher cannot use school SMS'),
  (:'admin', jsonb_build_object('kind', 'results_preview', 'periodId', gen_random_uuid()),
   'Results SMS is available only for approved results.', 'an unknown period'),
  (:'admin', jsonb_build_object('kind', 'voice_call'), 'This SMS request is not supported.', 'a kind the function does not know')
) c(who, body, error, description);
update public.assessment_periods set status = 'open' where id = :'period';
select is(pg_temp.sms(:'admin', jsonb_build_object('kind', 'results_send', 'periodId', :'period', 'confirmed', true,
                                                   'requestKey', :'retry_key')) ->> 'error',
          'Results SMS is available only for approved results.',
          'results that are not approved are not announced, and a refused request key is checked afresh');
update public.assessment_periods set status = 'approved' where id = :'period';
update velmora_private.platform_settings set value = 'false' where key = 'sms_sender_approved';
select is(pg_temp.sms(:'admin', jsonb_build_object('kind', 'results_send', 'periodId', :'period', 'confirmed', true,
                                                   'requestKey', gen_random_uuid())) ->> 'error',
          'SMS sender ID approval is pending. Preview only.', 'nothing is sent before the sender ID is approved');
update velmora_private.platform_settings set value = 'true' where key = 'sms_sender_approved';
select is(pg_temp.sms(null, jsonb_build_object('kind', 'results_preview', 'periodId', :'period')),
          '{"status": 401, "success": false, "error": "Please sign in."}'::jsonb, 'a signed-out caller is asked to sign in');

-- At most 100 numbers in one batch.
insert into public.assessment_periods (school_id, term_id, class_id, subject_id, scheme_id, status)
  values (:'school', :'term', :'class', :'science', :'scheme', 'approved') returning id as science \gset
insert into public.result_records (school_id, assessment_period_id, student_id, status) values (:'school', :'science', :'yaw', 'approved');
select pg_temp.guardian(:'school', 'many' || n || '@t.test', '0240' || lpad(n::text, 6, '0'), :'yaw')
from generate_series(1, 100) n \g /dev/null
select is(pg_temp.sms(:'admin', jsonb_build_object('kind', 'results_preview', 'periodId', :'science')) - 'estimatedSmsUnits'
            - 'alreadyNotified' - 'status',
          '{"success": true, "preview": true, "eligible": 101, "senderIdApproved": true, "withinBatchLimit": false}'::jsonb,
          '101 numbers are beyond the batch limit');
select is(pg_temp.sms(:'admin', jsonb_build_object('kind', 'results_send', 'periodId', :'science', 'confirmed', true,
                                                   'requestKey', gen_random_uuid())) ->> 'error',
          'Results SMS can reach at most 100 numbers at a time.', 'a send beyond the limit is refused');
delete from public.portal_access where email = 'many100@t.test';
select is(pg_temp.sms(:'admin', jsonb_build_object('kind', 'results_send', 'periodId', :'science', 'confirmed', true,
                                                   'requestKey', gen_random_uuid())) ->> 'submitted',
          '100', '100 numbers are sent');

-- The shared rules of numbers and message sizes.
select results_eq($$select n, velmora_private.sms_phone(n) from (values ('024 412 3456'), ('+233 24 412 3456'),
                    ('00233244123456'), ('233-244-123-456'), ('(050) 123 4567'), ('0141234567'), ('02441234567'),
                    ('24412345'), (''), (null)) v(n)$$,
                  $$values ('024 412 3456', '+233244123456'), ('+233 24 412 3456', '+233244123456'),
                           ('00233244123456', '+233244123456'), ('233-244-123-456', '+233244123456'),
                           ('(050) 123 4567', '+233501234567'), ('0141234567', null), ('02441234567', null),
                           ('24412345', null), ('', null), (null, null)$$,
                  'numbers are normalised to +233 form; anything else is not a valid mobile number');
select results_eq($$select m, s.encoding, s.units from (values (160, 'a'), (161, 'a'), (306, 'a'), (307, 'a'), (80, '€'),
                    (81, '€'), (70, 'ɛ'), (71, 'ɛ'), (134, 'ɔ'), (135, 'ɔ'), (35, '😀'), (36, '😀')) v(m, c),
                    velmora_private.sms_shape(repeat(c, m)) s$$,
                  $$values (160, 'GSM-7', 1), (161, 'GSM-7', 2), (306, 'GSM-7', 2), (307, 'GSM-7', 3), (80, 'GSM-7', 1),
                           (81, 'GSM-7', 2), (70, 'UCS-2', 1), (71, 'UCS-2', 2), (134, 'UCS-2', 2), (135, 'UCS-2', 3),
                           (35, 'UCS-2', 1), (36, 'UCS-2', 2)$$,
                  'GSM-7 counts septets (extension characters two), UCS-2 counts UTF-16 units');

select * from finish();
rollback;
