-- An invitation adopts an account never confirmed as the invitee's: the e-mailed link reached the
-- address, so what a sign-up set on it before anyone proved the address (its password, its sign-up
-- links, 0013) is dropped, the invitee's password (typed with the acceptance) is the only one, and
-- the address counts as confirmed. A confirmed account is still accepted only with its password.

-- The invited address's account, never confirmed, taken by the invitee with the password typed.
create function velmora_private.invitee_takes_account(p_user auth.users, p_password text) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  perform auth.drop_unproven(p_user.id);
  update auth.users
     set encrypted_password = extensions.crypt(p_password, extensions.gen_salt('bf', 10)),
         email_confirmed_at = now(), updated_at = now()
   where id = p_user.id;
  insert into auth.identities (user_id, provider, provider_id, identity_data)
  values (p_user.id, 'email', p_user.id::text, jsonb_build_object('sub', p_user.id, 'email', p_user.email))
  on conflict (provider, provider_id) do nothing;
end $$;

revoke all on function velmora_private.invitee_takes_account(auth.users, text) from public;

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

