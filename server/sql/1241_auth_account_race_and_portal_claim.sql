-- Two answers that were not sentences on the roads to an account.
-- - Two schools' links for one new address accepted at the same instant: each found no account
--   and made one, and the second failed on users_email_key (a 500). Acceptances of one address now
--   take their turn under a lock of the address, so the second finds the account the first made and
--   is told so; an account made at that instant on another road (a sign-up) is told the same.
-- - An account whose address is not proven claimed a portal access with an empty answer, and the
--   parent was told only that there is no access. It is now told what to do first, when the school
--   has an active access for its address.

create or replace function edge.send_teacher_invitation(p_body jsonb, p_claims jsonb) returns edge.reply
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_action text := case when jsonb_typeof(p_body) = 'object' then p_body ->> 'action' end;
  v_invitation public.teacher_invitations;
  v_password_test boolean;
  v_reply edge.reply;
  v_constraint text;
begin
  if v_action in ('accept', 'accept_google') then
    v_invitation := velmora_private.invitation_for_token(p_body ->> 'invitationId', p_body ->> 'token');
  end if;
  if v_invitation.id is null then
    return velmora_private.teacher_invitation_actions(p_body, p_claims);
  end if;

  perform from public.teacher_invitations where id = v_invitation.id for update;
  -- Other schools' invitations to the same address wait here for this one.
  perform pg_advisory_xact_lock(hashtextextended('velmora.account_address:' || v_invitation.email, 0));
  v_password_test := v_action = 'accept' and coalesce((p_body -> 'existingAccount')::text, 'false') = 'true';
  if v_password_test and auth.sign_in_wait(auth.attempt_key(v_invitation.email), null) > 0 then
    return velmora_private.invitation_reply('Too many password attempts. Wait a few minutes and try again.');
  end if;
  begin
    v_reply := velmora_private.teacher_invitation_actions(p_body, p_claims);
  exception when unique_violation then
    get stacked diagnostics v_constraint = constraint_name;
    if v_constraint is distinct from 'users_email_key' then
      raise;
    end if;
    return velmora_private.invitation_reply(
      'An account already exists for this email. Sign in with your existing password instead.');
  end;
  if v_password_test and (v_reply.body ->> 'success' = 'true'
                          or v_reply.body ->> 'error' = 'The password does not match the invited account.') then
    insert into auth.sign_in_attempts (email, address, succeeded)
    values (auth.attempt_key(v_invitation.email), null, v_reply.body ->> 'success' = 'true');
  end if;
  return v_reply;
end $$;

create or replace function public.claim_portal_access(p_school_code text) returns setof public.portal_access
language plpgsql volatile security definer set search_path = public, pg_temp
as $$
declare
  v_uid uuid := auth.uid();
  v_email text := velmora_private.confirmed_email();
  v_school uuid;
begin
  if v_uid is null then
    return;
  end if;
  if p_school_code is not null then
    select id into v_school from public.schools where upper(school_code) = upper(btrim(p_school_code));
    if v_school is null then
      return;
    end if;
  end if;
  if v_email is null then
    if exists (select from public.portal_access a join auth.users u on u.email = a.email
                where u.id = v_uid and a.status = 'active'
                  and (v_school is null or a.school_id = v_school)) then
      raise exception 'Confirm that this email address is yours first: choose "Set or reset my password" on the portal''s sign-in page, open the link we email you and set your password, then sign in again.';
    end if;
    return;
  end if;
  update public.portal_access
     set user_id = v_uid, claimed_at = coalesce(claimed_at, now()), last_login_at = now()
   where email = v_email and status = 'active' and (user_id is null or user_id = v_uid)
     and (v_school is null or school_id = v_school);
  return query
    select * from public.portal_access
     where user_id = v_uid and status = 'active' and (v_school is null or school_id = v_school)
     order by created_at;
end $$;
