-- Portal accounts as administrators keep them: creating, the links and rights of
-- velmora_save_portal_access, and the e-mail and SMS invitations, for each kind of caller and
-- with another school's rows. Runs in a rolled-back transaction.
begin;
select plan(26);
select * from test_support.two_schools() \gset
insert into public.students (school_id, full_name) values (:'school_a', 'Kofi Boateng') returning id as kofi_a \gset
update velmora_private.platform_settings set value = '"https://portal.example.test"' where key = 'site_url';
update velmora_private.platform_settings set value = 'true' where key = 'sms_sender_approved';

create function pg_temp.as_caller(p_user uuid, p_sql text) returns text
language plpgsql as $$
declare
  v_outcome text;
begin
  perform test_support.act_as(p_user);
  v_outcome := test_support.outcome(p_sql);
  perform set_config('role', 'none', true);
  return v_outcome;
end $$;

create function pg_temp.invite(p_user uuid, p_body jsonb) returns jsonb
language plpgsql as $$
declare
  v_reply edge.reply;
begin
  perform test_support.act_as(p_user);
  v_reply := edge.send_portal_invitation(p_body, '{}');
  perform set_config('role', 'none', true);
  return v_reply.body || jsonb_build_object('status', v_reply.status);
end $$;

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

-- Creating: the administrator of the school only; the school, writer and claim are the server's.
select is(pg_temp.as_caller(who, format(
            'insert into public.portal_access (school_id, email, full_name, role, status, can_view_results)
             values (%L, %L, %L, %L, %L, false)', school, email, 'Akosua Mensah', role, status)),
          outcome, description)
from (values
  (:'admin_a'::uuid, :'school_a'::uuid, ' Parent@T.test ', 'guardian', 'active', 'done', 'an administrator creates an active guardian'),
  (:'admin_a', :'school_a', 'learner@t.test', 'learner', 'pending', 'done', 'and a pending learner account'),
  (:'admin_a', :'school_a', 'x@t.test', 'guardian', 'suspended',
   'P0001: Portal access status must be active or pending when it is created.', 'not a suspended one'),
  (:'admin_a', :'school_b', 'y@t.test', 'guardian', 'active',
   '42501: new row violates row-level security policy for table "portal_access"', 'nor one of another school'),
  (:'teacher_a', :'school_a', 'z@t.test', 'guardian', 'active',
   '42501: new row violates row-level security policy for table "portal_access"', 'a teacher creates none')
) cases(who, school, email, role, status, outcome, description);
select id as guardian from public.portal_access where email = 'parent@t.test' \gset
select id as learner_account from public.portal_access where email = 'learner@t.test' \gset
select results_eq(format('select created_by, can_view_results, user_id from public.portal_access where id = %L', :'guardian'),
                  format('values (%L::uuid, false, null::uuid)', :'admin_a'), 'the writer is the caller and the right is kept');
select is(pg_temp.as_caller(:'admin_a', format('update public.portal_access set school_id = %L where id = %L', :'school_b', :'guardian')),
          '42501: permission denied for table portal_access', 'an account never moves to another school');

-- velmora_save_portal_access.
create function pg_temp.save(p_user uuid, p_access uuid, p_status text, p_students jsonb) returns text
language sql as $$
  select pg_temp.as_caller(p_user, format('select public.velmora_save_portal_access(%L, %L, true, true, false, true, %L)',
                                          p_access, p_status, p_students))
$$;
select is(pg_temp.save(who, access, status, students), outcome, description)
from (values
  (:'teacher_a'::uuid, :'guardian'::uuid, 'active', jsonb_build_array(:'learner_a'),
   'P0001: Only a school administrator can manage portal access.', 'a teacher cannot'),
  (:'admin_b', :'guardian', 'active', jsonb_build_array(:'learner_b'),
   'P0001: Portal access account was not found in your school.', 'nor another school''s administrator'),
  (:'admin_a', :'guardian', 'active', jsonb_build_array(:'learner_a', :'learner_b'),
   'P0001: A selected learner does not belong to your school.', 'another school''s learner is refused'),
  (:'admin_a', :'guardian', 'closed', jsonb_build_array(:'learner_a'),
   'P0001: Portal access status must be active, pending or suspended.', 'an unknown status is refused'),
  (:'admin_a', :'guardian', 'active', '["not-an-id"]'::jsonb,
   'P0001: A selected learner does not belong to your school.', 'a malformed id is refused'),
  (:'admin_a', :'learner_account', 'active', jsonb_build_array(:'learner_a', :'kofi_a'),
   'P0001: A learner account can be linked to one learner only.', 'a learner account takes one learner'),
  (:'admin_a', :'guardian', 'active', jsonb_build_array(:'kofi_a', :'learner_a', :'kofi_a'), 'done',
   'a guardian is linked to two learners')
) cases(who, access, status, students, outcome, description);
select results_eq(format('select student_id, relationship, is_primary from public.portal_access_students
                          where portal_access_id = %L order by is_primary desc', :'guardian'),
                  format('values (%L::uuid, %L, true), (%L::uuid, %L, false)', :'kofi_a', 'guardian', :'learner_a', 'guardian'),
                  'the links are the set given, the first one primary');
select results_eq(format('select status, can_view_report_cards from public.portal_access where id = %L', :'guardian'),
                  $$values ('active', false)$$, 'status and rights are saved');

-- The e-mail invitation: the configured site address only, whatever appUrl says.
select is(pg_temp.invite(:'teacher_a', jsonb_build_object('portalAccessId', :'guardian', 'appUrl', 'https://evil.test')) ->> 'error',
          'Only a school administrator can invite portal accounts.', 'a teacher cannot invite');
select is(pg_temp.invite(:'admin_b', jsonb_build_object('portalAccessId', :'guardian', 'appUrl', 'https://evil.test')) ->> 'error',
          'Portal access account was not found in your school.', 'nor another school''s administrator');
select is(pg_temp.invite(:'admin_a', jsonb_build_object('portalAccessId', :'learner_account')) ->> 'error',
          'Activate the account and link a learner before inviting.', 'a pending account without a learner is not invited');
select is(pg_temp.invite(:'admin_a', jsonb_build_object('portalAccessId', :'guardian', 'appUrl', 'https://evil.test')),
          '{"success": true, "status": 200}'::jsonb, 'an administrator invites an active linked account');
select results_eq($$select kind, action_link, position('evil' in body_text) from velmora_private.email_outbox
                   where to_email = 'parent@t.test'$$,
                  format($$values ('portal_invitation', 'https://portal.example.test/#/portal-login?school=%s', 0)$$,
                         (select school_code from public.schools where id = :'school_a')),
                  'the e-mail carries the configured sign-in address and the school code only');
select is((select count(*)::int from auth.users where email = 'parent@t.test' and encrypted_password is null
           and email_confirmed_at is null), 1, 'an account without a password is made for the holder');

-- The SMS invitation.
update public.portal_access set phone = '024 412 3456' where id = :'guardian';
select is(pg_temp.sms(:'teacher_a', jsonb_build_object('kind', 'invite', 'portalAccessId', :'guardian', 'requestKey', gen_random_uuid())) ->> 'error',
          'Only a school administrator can send school SMS.', 'a teacher sends no SMS invitation');
select is(pg_temp.sms(:'admin_a', jsonb_build_object('kind', 'invite', 'portalAccessId', :'learner_account', 'requestKey', gen_random_uuid())) ->> 'error',
          'Portal access SMS invitations need an active guardian account with a valid mobile number and a linked learner.',
          'a learner account gets no SMS invitation');
select is(pg_temp.sms(:'admin_a', jsonb_build_object('kind', 'invite', 'portalAccessId', :'guardian', 'requestKey', gen_random_uuid())),
          '{"success": true, "submitted": 1}'::jsonb, 'a guardian with a mobile number is invited by SMS');
select results_eq(format($$select to_phone, portal_access_id, message like '%%/#/portal-login%%' from velmora_private.sms_outbox
                          where kind = 'invite' and school_id = %L$$, :'school_a'),
                  format($$values ('+233244123456', %L::uuid, true)$$, :'guardian'), 'one SMS to the guardian''s number');

select * from finish();
rollback;
