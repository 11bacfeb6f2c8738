-- A teacher invitation's link is held by its administrator as well as by the invitee's mailbox, so
-- an account that its acceptance makes, or adopts from a sign-up never confirmed, is kept as made
-- through a shared link (0014): it signs in and holds the inviting school's seat, but no other
-- school's invitation takes it, by the e-mailed link, by Google or from inside the application,
-- until its owner proves the address with a link of the auth's own (a password recovery).

-- Gives the account its staff row and an active profile, and closes the invitation for good. An
-- account made through another school's shared link is refused.
create or replace function velmora_private.accept_invitation(p_invitation public.teacher_invitations, p_user uuid)
returns edge.reply
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if exists (select from auth.shared_link_accounts s
              where s.user_id = p_user and s.school_id <> p_invitation.school_id) then
    return velmora_private.invitation_reply('Confirm that this email address is yours first: choose "Forgot password?" on the sign-in page, open the link we email you and set your password, then accept again.');
  end if;
  if exists (select from public.school_users where id = p_user) then
    return velmora_private.invitation_reply('This account already belongs to a school.');
  end if;
  update public.teacher_invitations set accepted_at = now(), accepted_by = p_user
  where id = p_invitation.id and accepted_at is null;
  if not found then
    return velmora_private.invitation_reply('This invitation is no longer valid.');
  end if;
  delete from velmora_private.teacher_invitation_tokens where invitation_id = p_invitation.id;
  insert into public.school_users (id, school_id, role, full_name)
  values (p_user, p_invitation.school_id, p_invitation.role, p_invitation.full_name);
  insert into public.staff_profiles (staff_user_id, school_id, status)
  values (p_user, p_invitation.school_id, 'active');
  perform velmora_private.audit(p_invitation.school_id, p_user, 'teacher_invitation.accepted',
                                'teacher_invitations', p_invitation.id::text,
                                jsonb_build_object('email', p_invitation.email, 'role', p_invitation.role));
  return row(200, jsonb_build_object('success', true))::edge.reply;
end $$;

-- The link's acceptance: an account it makes, or adopts unconfirmed, is kept as made through the
-- inviting school's shared link.
create or replace function velmora_private.teacher_invitation_actions(p_body jsonb, p_claims jsonb) returns edge.reply
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_action text := coalesce(p_body ->> 'action', '');
  v_uid uuid := auth.uid();
  v_school uuid;
  v_invitation public.teacher_invitations;
  v_user auth.users;
  v_password text := case when jsonb_typeof(p_body -> 'password') = 'string'
                         then p_body ->> 'password' else '' end;
  v_password_refusal text;
begin
  if jsonb_typeof(p_body) <> 'object' then
    return velmora_private.invitation_reply('Unknown invitation action.');
  end if;

  if v_action in ('validate', 'accept', 'accept_google') then
    v_invitation := velmora_private.invitation_for_token(p_body ->> 'invitationId', p_body ->> 'token');
    if v_invitation.id is null then
      return velmora_private.invitation_reply('This invitation is no longer valid.');
    end if;
    if v_action = 'validate' then
      return row(200, jsonb_build_object('success', true, 'invitation', jsonb_build_object(
        'full_name', v_invitation.full_name, 'email', v_invitation.email, 'role', v_invitation.role,
        'school', (select jsonb_build_object('name', name) from public.schools
                   where id = v_invitation.school_id))))::edge.reply;
    end if;
    if v_action = 'accept_google' then
      if v_uid is null then
        return row(401, jsonb_build_object('success', false, 'error', 'Please sign in.'))::edge.reply;
      end if;
      select * into v_user from auth.users where id = v_uid;
      if v_user.email is distinct from v_invitation.email then
        return velmora_private.invitation_reply('Sign in with the Google account of the invited email address.');
      end if;
      return velmora_private.accept_invitation(v_invitation, v_uid);
    end if;
    if jsonb_typeof(p_body -> 'password') not in ('string', 'null') then
      return velmora_private.invitation_reply('Password should be a string.');
    end if;
    select * into v_user from auth.users where email = v_invitation.email for update;
    if coalesce((p_body -> 'existingAccount')::text, 'false') = 'true' then
      if v_user.id is null or v_user.encrypted_password is null
         or v_user.encrypted_password <> extensions.crypt(v_password, v_user.encrypted_password) then
        return velmora_private.invitation_reply('The password does not match the invited account.');
      end if;
      if v_user.email_confirmed_at is null then
        perform velmora_private.invitee_takes_account(v_user, v_password);
        insert into auth.shared_link_accounts (user_id, school_id)
        values (v_user.id, v_invitation.school_id) on conflict (user_id) do nothing;
      end if;
    else
      if v_user.email_confirmed_at is not null then
        return velmora_private.invitation_reply(
          'An account already exists for this email. Sign in with your existing password instead.');
      end if;
      v_password_refusal := auth.password_refusal(v_password);
      if v_password_refusal is not null then
        return velmora_private.invitation_reply(v_password_refusal);
      end if;
      if v_user.id is null then
        insert into auth.users (email, encrypted_password, email_confirmed_at)
        values (v_invitation.email, extensions.crypt(v_password, extensions.gen_salt('bf', 10)), now())
        returning * into v_user;
        insert into auth.identities (user_id, provider, provider_id, identity_data)
        values (v_user.id, 'email', v_user.id::text,
                jsonb_build_object('sub', v_user.id, 'email', v_user.email));
      else
        perform velmora_private.invitee_takes_account(v_user, v_password);
      end if;
      insert into auth.shared_link_accounts (user_id, school_id)
      values (v_user.id, v_invitation.school_id) on conflict (user_id) do nothing;
    end if;
    return velmora_private.accept_invitation(v_invitation, v_user.id);
  end if;

  if v_action not in ('list', 'create', 'delete_pending') then
    return velmora_private.invitation_reply('Unknown invitation action.');
  end if;
  if v_uid is null then
    return row(401, jsonb_build_object('success', false, 'error', 'Please sign in.'))::edge.reply;
  end if;
  v_school := velmora_private.admin_school();
  if v_school is null then
    return velmora_private.invitation_reply('Only a school administrator can manage teacher invitations.');
  end if;

  if v_action = 'list' then
    return row(200, jsonb_build_object('success', true, 'invitations', coalesce((
      select jsonb_agg(velmora_private.invitation_json(i) order by i.created_at desc)
      from public.teacher_invitations i where i.school_id = v_school), '[]')))::edge.reply;
  end if;
  if not velmora_private.school_writable(v_school) then
    return velmora_private.suspended_school_reply();
  end if;
  if v_action = 'create' then
    return velmora_private.create_invitation(v_school, p_body);
  end if;

  select * into v_invitation from public.teacher_invitations
  where id::text = lower(coalesce(p_body ->> 'invitationId', '')) and school_id = v_school;
  if not found then
    return velmora_private.invitation_reply('This invitation could not be found.');
  end if;
  if v_invitation.accepted_at is not null then
    return velmora_private.invitation_reply('This invitation has already been accepted.');
  end if;
  delete from public.teacher_invitations where id = v_invitation.id;
  perform velmora_private.audit(v_school, v_uid, 'teacher_invitation.deleted', 'teacher_invitations',
                                v_invitation.id::text, jsonb_build_object('email', v_invitation.email));
  return row(200, jsonb_build_object('success', true))::edge.reply;
end $$;

-- Accepting from inside the application: an account made through another school's shared link
-- is refused until its owner proves the address.
create or replace function public.velmora_accept_my_teacher_invitation(p_invitation_id uuid) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_uid uuid := auth.uid();
  v_caller auth.users;
  v_invitation public.teacher_invitations;
  v_reply edge.reply;
begin
  select * into v_caller from auth.users where id = v_uid;
  if v_uid is null or v_caller.id is null then
    raise exception 'Please sign in.' using errcode = '42501';
  end if;
  if v_caller.email_confirmed_at is null then
    raise exception 'Invitation: Verify your email, then sign in again to accept.';
  end if;
  select * into v_invitation from public.teacher_invitations where id = p_invitation_id for update;
  if not found then
    raise exception 'Invitation: This invitation is no longer valid.';
  end if;
  if v_invitation.email is distinct from lower(btrim(v_caller.email)) then
    raise exception 'Invitation: This invitation was sent to another email address.';
  end if;
  if exists (select from auth.shared_link_accounts s
              where s.user_id = v_uid and s.school_id <> v_invitation.school_id) then
    raise exception 'Invitation: Confirm that this email address is yours first: choose "Forgot password?" on the sign-in page, open the link we email you and set your password, then accept again.';
  end if;
  if v_invitation.accepted_at is not null then
    raise exception 'Invitation: This invitation has already been accepted.';
  end if;
  if v_invitation.expires_at <= now() then
    raise exception 'Invitation: This invitation has expired. Ask your school administrator to resend it.';
  end if;
  if not velmora_private.school_writable(v_invitation.school_id) then
    raise exception 'Invitation: This school is unavailable. Contact its administrator.';
  end if;
  if exists (select from public.school_users where id = v_uid) then
    raise exception 'Invitation: Your account already belongs to a school.';
  end if;

  v_reply := velmora_private.accept_invitation(v_invitation, v_uid);
  if (v_reply.body ->> 'success') is distinct from 'true' then
    raise exception 'Invitation: This invitation has already been accepted.';
  end if;
  return jsonb_build_object('success', true, 'school_id', v_invitation.school_id);
end $$;

-- The pending invitations of the caller's address: another school's invitation waits for the
-- address to be proven, as one to an unconfirmed address does.
create or replace function public.velmora_my_teacher_invitations() returns jsonb
language sql stable security definer set search_path = public, pg_temp
as $$
  with caller as (
    select u.id, lower(u.email) as email, u.email_confirmed_at is not null as confirmed,
           (select s.school_id from auth.shared_link_accounts s where s.user_id = u.id) as shared_link_school,
           exists (select from public.school_users s where s.id = u.id) as has_staff_row
      from auth.users u where u.id = auth.uid()
  ), rows as (
    select i.id, i.created_at, s.name as school_name, s.school_code, i.full_name, i.role,
           case when not c.confirmed or c.shared_link_school <> i.school_id then 'verify_email'
                when i.expires_at <= now() then 'expired'
                when s.platform_status = 'suspended' then 'school_unavailable'
                else 'ready' end as state,
           c.has_staff_row
      from public.teacher_invitations i
      join public.schools s on s.id = i.school_id
      cross join caller c
     where i.accepted_at is null and i.email = c.email and i.expires_at > now() - interval '7 days'
  )
  select coalesce(jsonb_agg(jsonb_build_object(
           'id', id, 'school_name', school_name, 'school_code', school_code, 'full_name', full_name,
           'role', role, 'state', state, 'can_accept', state = 'ready' and not has_staff_row)
           order by created_at desc), '[]'::jsonb)
    from rows
$$;

-- Accounts that an earlier acceptance made or adopted through a link: confirmed by that acceptance
-- itself (one transaction, one now()) and not proven by a link of the auth's own since.
insert into auth.shared_link_accounts (user_id, school_id, created_at)
select distinct on (u.id) u.id, i.school_id, i.accepted_at
  from auth.users u
  join public.teacher_invitations i on i.accepted_by = u.id and i.accepted_at = u.email_confirmed_at
 where not exists (select from auth.one_time_tokens t
                    where t.user_id = u.id and t.kind <> 'pkce_code' and t.used_at >= i.accepted_at)
 order by u.id, i.accepted_at
on conflict (user_id) do nothing;
