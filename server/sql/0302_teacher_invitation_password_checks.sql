-- Two guards around the acceptance actions of send-teacher-invitation. The function keeps its
-- behaviour and moves into the private schema (so it is no edge function of its own); the edge
-- function of that name now:
-- - locks the invitation before "accept" and "accept_google", so a repeated submission waits for
--   the first and then finds the invitation used: one account, one staff row;
-- - treats the password test of "accept" with an existing account as a sign-in of the invited
--   address: refused while that address has too many recent failed sign-ins, and recorded as a
--   failed or successful attempt, so the link cannot serve to guess the account's password.

alter function edge.send_teacher_invitation(jsonb, jsonb) set schema velmora_private;
alter function velmora_private.send_teacher_invitation(jsonb, jsonb) rename to teacher_invitation_actions;

create function edge.send_teacher_invitation(p_body jsonb, p_claims jsonb) returns edge.reply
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
  if v_password_test and auth.sign_in_wait(v_invitation.email, null) > 0 then
    return velmora_private.invitation_reply('Too many password attempts. Wait a few minutes and try again.');
  end if;
  v_reply := velmora_private.teacher_invitation_actions(p_body, p_claims);
  if v_password_test and (v_reply.body ->> 'success' = 'true'
                          or v_reply.body ->> 'error' = 'The password does not match the invited account.') then
    insert into auth.sign_in_attempts (email, address, succeeded)
    values (v_invitation.email, null, v_reply.body ->> 'success' = 'true');
  end if;
  return v_reply;
end $$;

revoke all on function velmora_private.teacher_invitation_actions(jsonb, jsonb) from public, anon, authenticated;
revoke all on function edge.send_teacher_invitation(jsonb, jsonb) from public;
grant execute on function edge.send_teacher_invitation(jsonb, jsonb) to anon, authenticated;
