-- A mail writes the names other people typed (an inviter's words for the invitee, a school's name)
-- as one short line among its own words. Anyone can register a school and invite any address, and
-- the invitation mail wrote the typed name as it came: 5,000 characters with line breaks and a web
-- address went out verbatim, a letter of the inviter's own under the platform's name.

-- A text someone typed, as a mail writes it: one line (each run of white space, line breaks,
-- control characters and invisible formatting characters becomes one space), trimmed, and at most
-- p_max characters (a longer one is cut and ends with "…").
create function velmora_private.mail_line(p_text text, p_max integer) returns text
language sql immutable
as $$
  select case when char_length(t) <= p_max then t else rtrim(left(t, p_max - 1)) || '…' end
    from (select btrim(regexp_replace(coalesce(p_text, ''),
            '[\s\u0001-\u001f\u007f-\u00a0\u00ad\u061c\u1680\u180e\u2000-\u200f\u2028-\u202f\u205f-\u206f\u3000\ufeff]+',
            ' ', 'g')) as t) typed
$$;

-- The longest name a mail writes.
create function velmora_private.mail_name_length() returns integer
language sql immutable
as $$ select 100 $$;

revoke all on function velmora_private.mail_line(text, integer), velmora_private.mail_name_length()
  from public;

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
  v_invitee text;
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
  select velmora_private.mail_line(name, velmora_private.mail_name_length()) into v_school_name
  from public.schools where id = p_school;
  v_invitee := velmora_private.mail_line(v_name, velmora_private.mail_name_length());
  insert into velmora_private.email_outbox (kind, to_email, subject, body_text, action_link, meta)
  values ('teacher_invitation', v_email, 'You are invited to join ' || v_school_name || ' on Velmora',
          'Hello ' || v_invitee || E',\n\n' || v_school_name || ' has invited you to join its Velmora workspace as '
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
