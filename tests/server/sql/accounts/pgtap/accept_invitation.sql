-- Accepting teacher invitations: in the application (velmora_accept_my_teacher_invitation) with
-- every refusal, and through the e-mailed link (send-teacher-invitation) where the server alone
-- decides the e-mail, the token and an existing account's password. Runs in a rolled-back
-- transaction.
begin;
select plan(22);

\ir ../../assessment/sample_school.sql
insert into public.schools (name, school_code, platform_status) values ('Shut School', 'S' || left(:'run', 8), 'suspended')
  returning id as shut_school \gset
insert into auth.users (email, email_confirmed_at) values ('ama-' || :'run' || '@t.test', now()) returning id as ama \gset
insert into auth.users (email, email_confirmed_at) values ('kofi-' || :'run' || '@t.test', now()) returning id as kofi \gset
insert into auth.users (email) values ('esi-' || :'run' || '@t.test') returning id as esi_unverified \gset
insert into auth.users (email, email_confirmed_at) values ('yaw-' || :'run' || '@t.test', now()) returning id as yaw_staff \gset
insert into public.school_users (id, school_id, role, full_name) values (:'yaw_staff', :'shut_school', 'teacher', 'Yaw');

-- Invitations, named by what they show.
create function pg_temp.invite(p_school uuid, p_user uuid, p_expires interval, p_accepted boolean default false)
returns uuid
language sql as $$
  insert into public.teacher_invitations (school_id, email, full_name, role, expires_at, accepted_at)
  select p_school, u.email, 'Invited ' || split_part(u.email, '-', 1), 'class_teacher', now() + p_expires,
         case when p_accepted then now() end
  from auth.users u where u.id = p_user
  returning id
$$;
select pg_temp.invite(:'school', :'ama', '7 days') as ama_ready \gset
select pg_temp.invite(:'school', :'kofi', '-1 hour') as kofi_expired \gset
select pg_temp.invite(:'school', :'kofi', '7 days', true) as kofi_used \gset
select pg_temp.invite(:'shut_school', :'ama', '7 days') as ama_shut \gset
select pg_temp.invite(:'school', :'esi_unverified', '7 days') as esi_ready \gset
select pg_temp.invite(:'school', :'yaw_staff', '7 days') as yaw_ready \gset

create function pg_temp.accept(p_user uuid, p_invitation uuid) returns text
language sql as $$
  select pg_temp.value_or_error(p_user, format('select public.velmora_accept_my_teacher_invitation(%L)', p_invitation))
$$;

select is(pg_temp.accept(c.account, c.invitation), c.refusal, c.why)
from (values
  (:'esi_unverified'::uuid, :'esi_ready'::uuid, 'Invitation: Verify your email, then sign in again to accept.',
   'an account whose e-mail is not verified'),
  (:'kofi', :'kofi_expired', 'Invitation: This invitation has expired. Ask your school administrator to resend it.',
   'an expired invitation'),
  (:'kofi', :'kofi_used', 'Invitation: This invitation has already been accepted.', 'an accepted invitation'),
  (:'ama', :'ama_shut', 'Invitation: This school is unavailable. Contact its administrator.', 'a suspended school'),
  (:'kofi', :'ama_ready', 'Invitation: This invitation was sent to another email address.',
   'another account''s invitation'),
  (:'yaw_staff', :'yaw_ready', 'Invitation: Your account already belongs to a school.', 'an account that is staff already'),
  (:'ama', gen_random_uuid(), 'Invitation: This invitation is no longer valid.', 'an unknown invitation')
) c(account, invitation, refusal, why);
select is((select count(*)::integer from public.school_users where id in (:'ama', :'kofi', :'esi_unverified')), 0,
          'no refusal made a staff row');

select is(pg_temp.accept(:'ama', :'ama_ready'), jsonb_build_object('success', true, 'school_id', :'school')::text,
          'the invited account accepts and learns its school');
select results_eq(format('select u.school_id, u.role, u.full_name, p.status from public.school_users u
                            join public.staff_profiles p on p.staff_user_id = u.id where u.id = %L', :'ama'),
                  format('values (%L::uuid, ''class_teacher'', ''Invited ama'', ''active'')', :'school'),
                  'it becomes staff with the invited role and name and an active profile');
select is((select accepted_by from public.teacher_invitations where id = :'ama_ready'), :'ama'::uuid,
          'the invitation is closed in its name');
select is((select count(*)::integer from public.audit_log where entity_id = :'ama_ready'
             and action = 'teacher_invitation.accepted' and actor_user_id = :'ama'), 1, 'with one audit row');
select is(pg_temp.accept(:'ama', :'ama_ready'), 'Invitation: This invitation has already been accepted.',
          'accepting twice is refused');

-- The e-mailed link. Invitations are made by the administrator through the function; the token
-- is read from the outbox as the teacher's mail client would.
create function pg_temp.edge(p_user uuid, p_body jsonb) returns jsonb
language plpgsql as $$
declare
  v_reply edge.reply;
begin
  if p_user is null then
    perform test_support.act_as_anon();
  else
    perform test_support.act_as(p_user);
  end if;
  v_reply := edge.send_teacher_invitation(p_body, '{}');
  perform set_config('role', 'none', true);
  return v_reply.body;
end $$;

create function pg_temp.link(p_email text) returns jsonb
language sql as $$
  select jsonb_build_object('invitationId', substring(action_link from 'invitation=([0-9a-f-]+)'),
                            'token', substring(action_link from 'token=([0-9a-f]+)'))
  from velmora_private.email_outbox where to_email = p_email order by created_at desc limit 1
$$;

insert into auth.users (email, encrypted_password, email_confirmed_at)
  values ('abena-' || :'run' || '@t.test', extensions.crypt('right-pass', extensions.gen_salt('bf', 4)), now())
  returning id as abena \gset
select pg_temp.edge(:'admin', jsonb_build_object('action', 'create', 'linkTarget', 'native', 'fullName', 'Abena',
                                                 'role', 'teacher', 'email', upper('abena-' || :'run') || '@t.test')) ->> 'success'
  as created \gset
select is(:'created'::text, 'true', 'the administrator invites an existing account');
select pg_temp.link('abena-' || :'run' || '@t.test') as abena_link \gset

select is(pg_temp.edge(null, :'abena_link'::jsonb || jsonb_build_object('action', 'accept', 'password', 'wrong-pass',
                                                                           'existingAccount', true)) ->> 'error',
          'The password does not match the invited account.', 'a wrong password of the existing account is refused');
select is(pg_temp.edge(null, :'abena_link'::jsonb || jsonb_build_object('action', 'accept', 'password', 'right-pass',
                                                                           'existingAccount', false)) ->> 'error',
          'An account already exists for this email. Sign in with your existing password instead.',
          'a new account for an address that has one is refused');
select is(pg_temp.edge(null, jsonb_build_object('action', 'accept', 'invitationId', :'abena_link'::jsonb ->> 'invitationId',
                                                'token', repeat('0', 64), 'password', 'right-pass', 'existingAccount', true))
            ->> 'error', 'This invitation is no longer valid.', 'a wrong token is refused');
select is(pg_temp.edge(:'kofi', :'abena_link'::jsonb || '{"action": "accept_google"}') ->> 'error',
          'Sign in with the Google account of the invited email address.', 'a Google session of another address is refused');

-- Password tests through the link count as failed sign-ins of the invited address.
insert into auth.sign_in_attempts (email, succeeded) select 'abena-' || :'run' || '@t.test', false from generate_series(1, 4);
select is(pg_temp.edge(null, :'abena_link'::jsonb || jsonb_build_object('action', 'accept', 'password', 'right-pass',
                                                                           'existingAccount', true)) ->> 'error',
          'Too many password attempts. Wait a few minutes and try again.',
          'after five failures even the right password waits');
select is((select count(*)::integer from public.school_users where id = :'abena'), 0, 'so nothing was accepted');
update auth.sign_in_attempts set attempted_at = now() - interval '1 hour' where email = 'abena-' || :'run' || '@t.test';
select is(pg_temp.edge(null, :'abena_link'::jsonb || jsonb_build_object('action', 'accept', 'password', 'right-pass',
                                                                           'existingAccount', true)),
          '{"success": true}'::jsonb, 'the right password accepts once the failures are old');
select is(pg_temp.edge(null, :'abena_link'::jsonb || jsonb_build_object('action', 'accept', 'password', 'right-pass',
                                                                           'existingAccount', true)) ->> 'error',
          'This invitation is no longer valid.', 'the link works once');

select * from finish();
rollback;
