-- The mail that sets an account's first password (a parent's or learner's set-up: the portal
-- invitation made the account without one and says "the email that follows lets you choose your
-- password") is titled and worded as such, not as a password reset. A recovery link asked for an
-- account that has a password keeps the reset's mail.
create or replace function auth.send_link(p_user auth.users, p_kind text, p_redirect text, p_challenge text,
                                          p_method text, p_base_url text) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_token text := auth.new_token();
  v_link text;
  v_mail_kind text := case p_kind when 'signup' then 'signup_confirmation' else p_kind end;
  v_first_password boolean := p_kind = 'recovery' and p_user.encrypted_password is null;
  v_subject text := case when p_kind = 'signup' then 'Confirm your signup'
                         when v_first_password then 'Choose your Velmora password'
                         when p_kind = 'recovery' then 'Reset your password'
                         else 'You have been invited' end;
  v_body text;
begin
  insert into auth.one_time_tokens (token_hash, user_id, kind, redirect_to, code_challenge,
                                    code_challenge_method, expires_at)
    values (auth.hash_token(v_token), p_user.id, p_kind, p_redirect, p_challenge,
            case when p_challenge is not null then 's256' end, now() + interval '1 hour');
  v_link := p_base_url || '/auth/v1/verify?token=' || v_token || '&type=' || p_kind
            || '&redirect_to=' || auth.url_encode(coalesce(p_redirect, ''));
  v_body := case when p_kind = 'signup' then
    E'Confirm your signup\n\n'
    || E'Someone created a Velmora account with this email address. If it was you, follow this '
    || E'link to confirm your address and sign in:\n' || v_link || E'\n\n'
    || E'If you did not create this account, ignore this email and do not open the link: it would '
    || E'sign you into an account that someone else made, with a password they chose.\n'
  when v_first_password then
    E'Choose your password\n\n'
    || E'Follow this link to choose the password of your Velmora account, then sign in with this '
    || E'email address and that password:\n' || v_link || E'\n\n'
    || E'The link works once, within an hour. If you did not ask for it, ignore this email.\n'
  else
    v_subject || E'\n\nFollow this link to continue:\n' || v_link || E'\n'
  end;
  insert into velmora_private.email_outbox (kind, to_email, subject, body_text, action_link, meta)
    values (v_mail_kind, p_user.email, v_subject, v_body, v_link, jsonb_build_object('user_id', p_user.id));
end $$;

revoke execute on function auth.send_link(auth.users, text, text, text, text, text) from public;
