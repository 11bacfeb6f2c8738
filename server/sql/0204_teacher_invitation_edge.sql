-- Edge function send-teacher-invitation: administrators list, create and withdraw invitations;
-- the invited teacher validates and accepts one with its secret token. Only the token's SHA-256
-- is stored; a token works once, until the invitation expires.

create function velmora_private.invitation_reply(p_error text) returns edge.reply
language sql immutable
as $$ select row(200, jsonb_build_object('success', false, 'error', p_error))::edge.reply $$;

create function velmora_private.invitation_json(p_invitation public.teacher_invitations) returns jsonb
language sql stable
as $$
  select jsonb_build_object('id', p_invitation.id, 'full_name', p_invitation.full_name,
                            'email', p_invitation.email, 'role', p_invitation.role,
                            'email_sent', p_invitation.email_sent, 'expires_at', p_invitation.expires_at,
                            'accepted_at', p_invitation.accepted_at)
$$;

-- The open, unexpired invitation of a writable school that the token unlocks, or null.
create function velmora_private.invitation_for_token(p_id text, p_token text)
returns public.teacher_invitations
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_invitation public.teacher_invitations;
begin
  if coalesce(p_id, '') !~* '^[0-9a-f]{8}-([0-9a-f]{4}-){3}[0-9a-f]{12}$' or coalesce(p_token, '') = '' then
    return null;
  end if;
  select i.* into v_invitation
  from public.teacher_invitations i
  join velmora_private.teacher_invitation_tokens t on t.invitation_id = i.id
  where i.id = p_id::uuid
    and t.token_hash = encode(extensions.digest(p_token, 'sha256'), 'hex')
    and i.accepted_at is null and i.expires_at > now()
    and velmora_private.school_writable(i.school_id);
  if not found then
    return null;
  end if;
  return v_invitation;
end $$;

-- Gives the account its staff row and an active profile, and closes the invitation for good.
create function velmora_private.accept_invitation(p_invitation public.teacher_invitations, p_user uuid)
returns edge.reply
language plpgsql security definer set search_path = pg_catalog
as $$
begin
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

create function velmora_private.create_invitation(p_school uuid, p_body jsonb) returns edge.reply
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_email text := lower(btrim(coalesce(p_body ->> 'email', '')));
  v_name text := btrim(coalesce(p_body ->> 'fullName', ''));
  v_role text := coalesce(p_body ->> 'role', '');
  v_token text := encode(extensions.gen_random_bytes(32), 'hex');
  v_invitation public.teacher_invitations;
  v_url text;
  v_school_name text;
begin
  if v_email = '' or v_name = '' then
    return velmora_private.invitation_reply('Teacher name and email are required.');
  end if;
  if v_email !~ '^[^@[:space:]]+@[^@[:space:]]+\.[^@[:space:]]+$' then
    return velmora_private.invitation_reply('Enter a valid email address for the teacher.');
  end if;
  if v_role not in ('teacher', 'class_teacher') then
    return velmora_private.invitation_reply('Choose the teacher or class teacher role.');
  end if;
  if exists (select from public.school_users u join auth.users a on a.id = u.id
             where u.school_id = p_school and a.email = v_email) then
    return velmora_private.invitation_reply('This email already belongs to a member of your school.');
  end if;
  -- An expired invitation that nobody accepted gives way to the new one.
  delete from public.teacher_invitations
  where school_id = p_school and email = v_email and accepted_at is null and expires_at <= now();
  if exists (select from public.teacher_invitations
             where school_id = p_school and email = v_email and accepted_at is null) then
    return velmora_private.invitation_reply('An active invitation already exists for this teacher.');
  end if;

  insert into public.teacher_invitations (school_id, email, full_name, role, expires_at, created_by)
  values (p_school, v_email, v_name, v_role,
          now() + make_interval(days => coalesce((velmora_private.setting('invitation_days') #>> '{}')::integer, 7)),
          auth.uid())
  returning * into v_invitation;
  insert into velmora_private.teacher_invitation_tokens (invitation_id, token_hash)
  values (v_invitation.id, encode(extensions.digest(v_token, 'sha256'), 'hex'));

  v_url := case when p_body ->> 'linkTarget' = 'web'
                then (velmora_private.setting('site_url') #>> '{}') || '/#/teacher-invitation'
                else 'io.supabase.velmora://login-callback/' end
           || '?invitation=' || v_invitation.id || '&token=' || v_token;
  select name into v_school_name from public.schools where id = p_school;
  insert into velmora_private.email_outbox (kind, to_email, subject, body_text, action_link, meta)
  values ('teacher_invitation', v_email, 'You are invited to join ' || v_school_name || ' on Velmora',
          'Hello ' || v_name || E',\n\n' || v_school_name || ' has invited you to join its Velmora workspace as '
            || replace(v_role, '_', ' ') || E'. Open this link to accept the invitation within '
            || extract(day from v_invitation.expires_at - now())::integer || E' days:\n\n' || v_url,
          v_url, jsonb_build_object('invitation_id', v_invitation.id, 'school_id', p_school));
  update public.teacher_invitations set email_sent = true where id = v_invitation.id;
  perform velmora_private.audit(p_school, auth.uid(), 'teacher_invitation.created', 'teacher_invitations',
                                v_invitation.id::text, jsonb_build_object('email', v_email, 'role', v_role));
  return row(200, jsonb_build_object(
    'success', true, 'invitationUrl', v_url,
    'message', 'Invitation created and emailed to ' || v_email || '.'))::edge.reply;
end $$;

create function edge.send_teacher_invitation(p_body jsonb, p_claims jsonb) returns edge.reply
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_action text := coalesce(p_body ->> 'action', '');
  v_uid uuid := auth.uid();
  v_school uuid;
  v_invitation public.teacher_invitations;
  v_user auth.users;
  v_password text := coalesce(p_body ->> 'password', '');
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
    select * into v_user from auth.users where email = v_invitation.email;
    if coalesce((p_body -> 'existingAccount')::text, 'false') = 'true' then
      if v_user.id is null or v_user.encrypted_password is null
         or v_user.encrypted_password <> extensions.crypt(v_password, v_user.encrypted_password) then
        return velmora_private.invitation_reply('The password does not match the invited account.');
      end if;
    else
      if v_user.id is not null then
        return velmora_private.invitation_reply(
          'An account already exists for this email. Sign in with your existing password instead.');
      end if;
      if length(v_password) < 6 then
        return velmora_private.invitation_reply('Password should be at least 6 characters.');
      end if;
      insert into auth.users (email, encrypted_password, email_confirmed_at)
      values (v_invitation.email, extensions.crypt(v_password, extensions.gen_salt('bf', 10)), now())
      returning * into v_user;
      insert into auth.identities (user_id, provider, provider_id, identity_data)
      values (v_user.id, 'email', v_user.id::text,
              jsonb_build_object('sub', v_user.id, 'email', v_user.email));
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
    return velmora_private.invitation_reply('This school workspace is suspended. Changes are not allowed.');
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

insert into velmora_private.platform_settings (key, value) values ('invitation_days', '7')
on conflict (key) do nothing;

revoke all on all functions in schema velmora_private from public;
revoke all on function edge.send_teacher_invitation(jsonb, jsonb) from public;
grant execute on function edge.send_teacher_invitation(jsonb, jsonb) to anon, authenticated;
