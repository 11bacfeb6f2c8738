-- The invitation link's acceptance, replacing the edge function of send-teacher-invitation with
-- three changes to its validate/accept branch (list, create and delete_pending are as before):
-- - the password of an existing account is tested like a sign-in: each test is recorded against
--   the invited address and the address's failed sign-ins throttle it, so the link cannot serve
--   to guess that account's password without limit;
-- - the invitation row is locked before an acceptance, so a double submission creates one account
--   and one staff row and the second answers that the invitation is no longer valid;
-- - the Google account's e-mail is compared with the invited address ignoring letter case.

create or replace function edge.send_teacher_invitation(p_body jsonb, p_claims jsonb) returns edge.reply
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_action text := coalesce(p_body ->> 'action', '');
  v_uid uuid := auth.uid();
  v_school uuid;
  v_invitation public.teacher_invitations;
  v_user auth.users;
  v_password text := coalesce(p_body ->> 'password', '');
  v_password_ok boolean;
begin
  if jsonb_typeof(p_body) <> 'object' then
    return velmora_private.invitation_reply('Unknown invitation action.');
  end if;

  if v_action in ('validate', 'accept', 'accept_google') then
    v_invitation := velmora_private.invitation_for_token(p_body ->> 'invitationId', p_body ->> 'token');
    if v_invitation.id is not null and v_action <> 'validate' then
      -- Two acceptances of one invitation run one after the other; the second finds it used.
      perform from public.teacher_invitations where id = v_invitation.id for update;
      v_invitation := velmora_private.invitation_for_token(p_body ->> 'invitationId', p_body ->> 'token');
    end if;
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
      if lower(btrim(v_user.email)) is distinct from v_invitation.email then
        return velmora_private.invitation_reply('Sign in with the Google account of the invited email address.');
      end if;
      return velmora_private.accept_invitation(v_invitation, v_uid);
    end if;
    select * into v_user from auth.users where email = v_invitation.email;
    if coalesce((p_body -> 'existingAccount')::text, 'false') = 'true' then
      -- The password test counts as a sign-in attempt of the invited address, so a link that
      -- reached someone else cannot be used to guess the account's password.
      if auth.throttled(v_invitation.email, null) then
        return velmora_private.invitation_reply('Too many password attempts. Wait a few minutes and try again.');
      end if;
      v_password_ok := v_user.id is not null and v_user.encrypted_password is not null
                       and v_user.encrypted_password = extensions.crypt(v_password, v_user.encrypted_password);
      insert into auth.sign_in_attempts (email, address, succeeded) values (v_invitation.email, null, v_password_ok);
      if not v_password_ok then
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
  v_school := velmora_private.my_school();
  if not velmora_private.is_admin(v_school) then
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

revoke all on function edge.send_teacher_invitation(jsonb, jsonb) from public;
grant execute on function edge.send_teacher_invitation(jsonb, jsonb) to anon, authenticated;
