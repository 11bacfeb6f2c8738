-- A suspended school's refusal is one answer on every road: procedures and row rules refuse with
-- 42501 (HTTP 403), and edge functions answer HTTP 403 with the same sentence rather than a
-- business refusal, so a client that meets it anywhere knows that the caller's rights changed.

create function velmora_private.suspended_school_reply() returns edge.reply
language sql immutable
as $$
  select row(403, jsonb_build_object('success', false,
    'error', 'This school workspace is suspended. Changes are not allowed.'))::edge.reply
$$;

revoke all on function velmora_private.suspended_school_reply() from public;

-- send-teacher-invitation: creating or withdrawing an invitation of a suspended school.
create or replace function velmora_private.teacher_invitation_actions(p_body jsonb, p_claims jsonb) returns edge.reply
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

