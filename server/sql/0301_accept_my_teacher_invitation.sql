-- Accepting a teacher invitation from inside the application: a signed-in account without a staff
-- row takes an invitation addressed to its own confirmed e-mail. Every condition that the list of
-- pending invitations shows is checked again here, with the invitation row locked, so two
-- acceptances of one invitation cannot both succeed. The staff row, the active profile, the
-- closing of the invitation and its audit row are written by the same helper as the e-mailed
-- link's acceptance, in the request's one transaction.

create function public.velmora_accept_my_teacher_invitation(p_invitation_id uuid) returns jsonb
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

revoke all on function public.velmora_accept_my_teacher_invitation(uuid) from public, anon;
grant execute on function public.velmora_accept_my_teacher_invitation(uuid) to authenticated;
