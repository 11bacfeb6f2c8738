-- Passwords set through send-teacher-invitation follow the auth service's rules: a new account's
-- password is at least 6 characters and at most 72 bytes, and a password that is not text is
-- refused rather than read as the text of its JSON. The existing-account test counts its failures
-- under the same key as a password sign-in of the invited address.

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
      v_password_refusal := auth.password_refusal(v_password);
      if v_password_refusal is not null then
        return velmora_private.invitation_reply(v_password_refusal);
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

create or replace function edge.send_teacher_invitation(p_body jsonb, p_claims jsonb) returns edge.reply
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_action text := case when jsonb_typeof(p_body) = 'object' then p_body ->> 'action' end;
  v_invitation public.teacher_invitations;
  v_password_test boolean;
  v_reply edge.reply;
begin
  if v_action in ('accept', 'accept_google') then
    v_invitation := velmora_private.invitation_for_token(p_body ->> 'invitationId', p_body ->> 'token');
  end if;
  if v_invitation.id is null then
    return velmora_private.teacher_invitation_actions(p_body, p_claims);
  end if;

  perform from public.teacher_invitations where id = v_invitation.id for update;
  v_password_test := v_action = 'accept' and coalesce((p_body -> 'existingAccount')::text, 'false') = 'true';
  if v_password_test and auth.sign_in_wait(auth.attempt_key(v_invitation.email), null) > 0 then
    return velmora_private.invitation_reply('Too many password attempts. Wait a few minutes and try again.');
  end if;
  v_reply := velmora_private.teacher_invitation_actions(p_body, p_claims);
  if v_password_test and (v_reply.body ->> 'success' = 'true'
                          or v_reply.body ->> 'error' = 'The password does not match the invited account.') then
    insert into auth.sign_in_attempts (email, address, succeeded)
    values (auth.attempt_key(v_invitation.email), null, v_reply.body ->> 'success' = 'true');
  end if;
  return v_reply;
end $$;
