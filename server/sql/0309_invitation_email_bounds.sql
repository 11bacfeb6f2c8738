-- An invitation's address is at most 254 characters, as an account's is: a longer one is refused as
-- malformed instead of failing on the open-invitation index.
create or replace function velmora_private.create_invitation(p_school uuid, p_body jsonb) returns edge.reply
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
  if not auth.valid_email(v_email) then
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

revoke all on function velmora_private.create_invitation(uuid, jsonb) from public;
