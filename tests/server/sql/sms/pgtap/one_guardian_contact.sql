-- One guardian contact for every kind of guardian SMS: a learner whose record has no guardian
-- number is reached on the number of its guardian portal account, with that account's SMS
-- agreement; a number withdrawn on Guardian Contacts receives no SMS of any kind, the kinds that
-- send to portal accounts included. Runs in a rolled-back transaction.
begin;
select plan(11);
\ir ../../assessment/sample_school.sql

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

create function pg_temp.guardian(p_school uuid, p_name text, p_phone text, p_learner uuid) returns uuid
language sql as $$
  with account as (
    insert into public.portal_access (school_id, email, phone, sms_opt_in, full_name, role, status)
    values (p_school, 'g-' || gen_random_uuid() || '@t.test', p_phone, true, p_name, 'guardian', 'active') returning id)
  insert into public.portal_access_students (portal_access_id, student_id) select id, p_learner from account
  returning portal_access_id
$$;

create function pg_temp.withdraw(p_user uuid, p_student uuid) returns jsonb
language sql as $$
  select pg_temp.sms(p_user, jsonb_build_object('kind', 'guardian_consent', 'studentId', p_student, 'optIn', false,
                                                'source', 'verbal', 'confirmedConsent', false))
$$;

-- Ama's guardian is on her record with 0244123456 and has a portal account with that number,
-- linked to her brother Kofi; Esi's guardian has only a portal account; Yaw's has neither. All
-- three accounts agreed to SMS. Every learner has an approved result.
update public.students set guardian_phone = '0244123456' where id = :'ama';
select pg_temp.guardian(:'school', 'Mr Boateng', '024 412 3456', :'kofi') as shared_account,
       pg_temp.guardian(:'school', 'Mrs Owusu', '0501234567', :'esi') as esi_account \gset
-- Their agreements are saved again once they are linked: a learner counts the permissions recorded
-- since it is reached on the number.
update public.portal_access set sms_opt_in = true where id in (:'shared_account', :'esi_account');
insert into public.result_records (school_id, assessment_period_id, student_id, status)
  select :'school', :'period', s, 'approved' from unnest(array[:'ama', :'kofi', :'esi', :'yaw']::uuid[]) s;
update public.assessment_periods set status = 'approved' where id = :'period';

select is(pg_temp.sms(:'admin', '{"kind": "guardian_contacts"}') -> 'contacts',
          jsonb_build_array(
            jsonb_build_object('studentId', :'ama', 'studentName', 'Ama Mensah', 'className', '', 'guardianName', '',
                               'phone', '0244123456', 'phoneValid', true, 'optedIn', true,
                               'consentSource', 'portal account'),
            jsonb_build_object('studentId', :'esi', 'studentName', 'Esi Owusu', 'className', '', 'guardianName', 'Mrs Owusu',
                               'phone', '0501234567', 'phoneValid', true, 'optedIn', true,
                               'consentSource', 'portal account'),
            jsonb_build_object('studentId', :'kofi', 'studentName', 'Kofi Boateng', 'className', '',
                               'guardianName', 'Mr Boateng', 'phone', '024 412 3456', 'phoneValid', true, 'optedIn', true,
                               'consentSource', 'portal account'),
            jsonb_build_object('studentId', :'yaw', 'studentName', 'Yaw Darko', 'className', '', 'guardianName', '',
                               'phone', '', 'phoneValid', false, 'optedIn', false, 'consentSource', null)),
          'a learner without a number of its own shows its guardian account''s number and SMS agreement, '
          'which holds for every learner on that number');

-- Ama's guardian withdraws permission: the number is kept from every kind of SMS.
select is(pg_temp.withdraw(:'admin', :'ama'), '{"success": true}', 'Ama''s guardian withdraws SMS permission');
select is(pg_temp.sms(:'admin', body) -> answer, reply, description)
from (values
  ('{"kind": "preview", "message": "Parents meeting on Friday.", "classId": null}'::jsonb, 'eligible', '1'::jsonb,
   'class SMS previews count the withdrawn number nowhere'),
  (jsonb_build_object('kind', 'bulk', 'message', 'Parents meeting on Friday.', 'classId', null, 'confirmed', true,
                      'requestKey', gen_random_uuid()), 'submitted', '1', 'class SMS is not sent to it'),
  (jsonb_build_object('kind', 'results_preview', 'periodId', :'period'), 'eligible', '1',
   'results SMS previews count it nowhere'),
  (jsonb_build_object('kind', 'results_send', 'periodId', :'period', 'confirmed', true, 'requestKey', gen_random_uuid()),
   'submitted', '1', 'results SMS is not sent to it'),
  (jsonb_build_object('kind', 'invite', 'portalAccessId', :'shared_account', 'requestKey', gen_random_uuid()), 'error',
   '"This guardian withdrew permission for SMS to this number. Send the invitation by email instead."',
   'nor is a portal invitation'),
  ('{"kind": "guardian_preview", "message": "Hi"}', 'eligible', '1', 'nor guardian SMS')
) cases(body, answer, reply, description);
select is((select array_agg(distinct to_phone) from velmora_private.sms_outbox where school_id = :'school'),
          array['+233501234567'], 'only the other guardian was sent anything');

-- A withdrawal recorded on a contact that comes from a portal account keeps that account's
-- number from SMS too.
select is(pg_temp.withdraw(:'admin', :'esi'), '{"success": true}', 'Esi''s guardian withdraws SMS permission');
select is(array[pg_temp.sms(:'admin', '{"kind": "preview", "message": "Hi", "classId": null}') -> 'eligible',
                pg_temp.sms(:'admin', '{"kind": "guardian_preview", "message": "Hi"}') -> 'eligible'],
          array['0', '0']::jsonb[], 'and no number is left to reach');

select * from finish();
rollback;
