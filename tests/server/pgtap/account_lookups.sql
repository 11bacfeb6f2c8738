-- The procedures the router asks about a signed-in account: its pending teacher invitations,
-- claiming portal access and whether it has a portal identity. Runs in a rolled-back transaction.
begin;
select plan(9);

insert into public.schools (id, name, school_code, platform_status) values
  ('00000000-0000-4000-8000-00000000200a', 'Open School', 'PGTAP-OPEN', 'active'),
  ('00000000-0000-4000-8000-00000000200b', 'Closed School', 'PGTAP-SHUT', 'suspended'),
  ('00000000-0000-4000-8000-00000000200c', 'Late School', 'PGTAP-LATE', 'active'),
  ('00000000-0000-4000-8000-00000000200d', 'Old School', 'PGTAP-OLD', 'active');
insert into auth.users (id, email, email_confirmed_at) values
  ('00000000-0000-4000-8000-0000000020a1', 'invited@pgtap.test', now()),
  ('00000000-0000-4000-8000-0000000020a2', 'unconfirmed@pgtap.test', null),
  ('00000000-0000-4000-8000-0000000020a3', 'parent@pgtap.test', now()),
  ('00000000-0000-4000-8000-0000000020a4', 'pending@pgtap.test', now());
insert into public.teacher_invitations (school_id, email, full_name, role, expires_at, accepted_at) values
  ('00000000-0000-4000-8000-00000000200a', 'invited@pgtap.test', 'Ready', 'teacher', now() + interval '1 day', null),
  ('00000000-0000-4000-8000-00000000200b', 'invited@pgtap.test', 'Suspended', 'teacher', now() + interval '1 day', null),
  ('00000000-0000-4000-8000-00000000200a', 'invited@pgtap.test', 'Accepted', 'teacher', now() + interval '1 day', now()),
  ('00000000-0000-4000-8000-00000000200a', 'unconfirmed@pgtap.test', 'Unconfirmed', 'teacher', now() + interval '1 day', null);
insert into public.teacher_invitations (school_id, email, full_name, role, expires_at) values
  ('00000000-0000-4000-8000-00000000200c', 'invited@pgtap.test', 'Expired', 'class_teacher', now() - interval '1 day'),
  ('00000000-0000-4000-8000-00000000200d', 'invited@pgtap.test', 'Long gone', 'teacher', now() - interval '8 days');
insert into public.portal_access (school_id, email, full_name, role, status) values
  ('00000000-0000-4000-8000-00000000200a', 'parent@pgtap.test', 'Parent', 'guardian', 'active'),
  ('00000000-0000-4000-8000-00000000200a', 'pending@pgtap.test', 'Pending', 'guardian', 'pending');

create function pg_temp.invitation_states(p_user uuid) returns text
language plpgsql as $$
declare
  v_states text;
begin
  perform test_support.act_as(p_user);
  select string_agg(e ->> 'full_name' || '=' || (e ->> 'state') || '/' || (e ->> 'can_accept'), ', '
                    order by e ->> 'full_name')
    into v_states from jsonb_array_elements(public.velmora_my_teacher_invitations()) e;
  perform set_config('role', 'none', true);
  return v_states;
end $$;

select is(pg_temp.invitation_states('00000000-0000-4000-8000-0000000020a1'),
          'Expired=expired/false, Ready=ready/true, Suspended=school_unavailable/false',
          'open invitations list their state; accepted and long-expired ones are left out');
select is(pg_temp.invitation_states('00000000-0000-4000-8000-0000000020a2'), 'Unconfirmed=verify_email/false',
          'an unconfirmed address must verify first');
select is(pg_temp.invitation_states('00000000-0000-4000-8000-0000000020a3'), null,
          'an account without invitations gets an empty list');

create function pg_temp.claim(p_user uuid, p_code text) returns integer
language plpgsql as $$
declare
  v_count integer;
begin
  perform test_support.act_as(p_user);
  select count(*) into v_count from public.claim_portal_access(p_code);
  perform set_config('role', 'none', true);
  return v_count;
end $$;

select is(pg_temp.claim('00000000-0000-4000-8000-0000000020a3', 'pgtap-other'), 0,
          'a claim for another school code claims nothing');
select is(pg_temp.claim('00000000-0000-4000-8000-0000000020a3', ' pgtap-open '), 1,
          'an active access of the same e-mail is claimed, the code read without case or blanks');
select is((select user_id from public.portal_access where email = 'parent@pgtap.test'),
          '00000000-0000-4000-8000-0000000020a3'::uuid, 'the claimed access belongs to the account');
select is(pg_temp.claim('00000000-0000-4000-8000-0000000020a4', null), 0, 'pending access is not claimed');

create function pg_temp.has_identity(p_user uuid) returns boolean
language plpgsql as $$
declare
  v_answer boolean;
begin
  perform test_support.act_as(p_user);
  v_answer := public.velmora_has_portal_identity();
  perform set_config('role', 'none', true);
  return v_answer;
end $$;

select ok(pg_temp.has_identity('00000000-0000-4000-8000-0000000020a4'), 'pending access is a portal identity');
select ok(not pg_temp.has_identity('00000000-0000-4000-8000-0000000020a1'), 'an invited teacher has none');

select * from finish();
rollback;
