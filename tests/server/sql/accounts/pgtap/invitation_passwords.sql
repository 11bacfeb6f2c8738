-- The passwords an invited teacher sets through the e-mailed link (send-teacher-invitation, action
-- "accept") follow the auth service's rules: at least 6 characters, at most 72 bytes in UTF-8
-- (bcrypt reads no further), and text. The password test of an existing account counts under the
-- key a password sign-in of that address counts under. Runs in a rolled-back transaction.
begin;
select plan(12);

\ir ../../assessment/sample_school.sql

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

-- The administrator invites the address; the link's identifier and token, as its mail carries them.
create function pg_temp.invite(p_admin uuid, p_email text) returns jsonb
language plpgsql as $$
begin
  perform pg_temp.edge(p_admin, jsonb_build_object('action', 'create', 'linkTarget', 'native',
                                                  'fullName', 'Invited', 'role', 'teacher', 'email', p_email));
  return (select jsonb_build_object('invitationId', substring(action_link from 'invitation=([0-9a-f-]+)'),
                                    'token', substring(action_link from 'token=([0-9a-f]+)'))
            from velmora_private.email_outbox where to_email = p_email order by created_at desc limit 1);
end $$;

select 'efua-' || :'run' || '@t.test' as efua \gset
select pg_temp.invite(:'admin', :'efua') as efua_link \gset

create function pg_temp.accept(p_link jsonb, p_password jsonb, p_existing boolean default false) returns text
language sql as $$
  select pg_temp.edge(null, p_link || jsonb_build_object('action', 'accept', 'password', p_password,
                                                         'existingAccount', p_existing)) ->> 'error'
$$;

select is(pg_temp.accept(:'efua_link', c.password, c.existing), c.refusal, c.why)
from (values
  (to_jsonb('12345'::text), false, 'Password should be at least 6 characters.', 'a password of 5 characters'),
  (to_jsonb(repeat('p', 73)), false,
   'Password should be at most 72 bytes (accented letters count as two or more).', 'a password of 73 bytes'),
  (to_jsonb(repeat(U&'\025B', 40)), false,
   'Password should be at most 72 bytes (accented letters count as two or more).',
   'a password of 40 characters that take 80 bytes'),
  ('12345678'::jsonb, false, 'Password should be a string.', 'a number'),
  ('{"text": "secret-12"}'::jsonb, false, 'Password should be a string.', 'an object'),
  ('["secret-12"]'::jsonb, false, 'Password should be a string.', 'an array'),
  ('true'::jsonb, false, 'Password should be a string.', 'true'),
  ('12345678'::jsonb, true, 'Password should be a string.', 'a number for an existing account')
) c(password, existing, refusal, why);
select is((select count(*)::integer from auth.users where email = :'efua'), 0, 'no refusal made an account');

select is(pg_temp.edge(null, :'efua_link'::jsonb || jsonb_build_object('action', 'accept', 'existingAccount', false,
                                                                         'password', repeat(U&'\025B', 36))),
          '{"success": true}'::jsonb, 'a password of exactly 72 bytes makes the account');
select ok((select encrypted_password = extensions.crypt(repeat(U&'\025B', 36), encrypted_password)
            from auth.users where email = :'efua'), 'with that password');

-- An address too long to be an account's counts its failed password tests under the digest that
-- a sign-in with it counts under, so both roads share one limit. Such an invitation is no longer
-- made; one made before addresses were bounded is.
select repeat('k', 300) || '-' || :'run' || '@t.test' as long_email \gset
select pg_temp.invite(:'admin', 'long-' || :'run' || '@t.test') as long_link \gset
update public.teacher_invitations set email = :'long_email'
where id = (:'long_link'::jsonb ->> 'invitationId')::uuid;
insert into auth.sign_in_attempts (email, succeeded)
  select auth.attempt_key(:'long_email'), false from generate_series(1, 5);
select is(pg_temp.accept(:'long_link', to_jsonb('secret-12'::text), true),
          'Too many password attempts. Wait a few minutes and try again.',
          'five failed sign-ins of the long address hold back its password test');

select * from finish();
rollback;
