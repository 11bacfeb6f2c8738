-- An account belongs to whoever its e-mail reaches.
-- - A password set before anyone proved the address (a sign-up never confirmed) never survives the
--   first proof by the address's owner: a recovery link opened, or an invitation that adopts the
--   account, drops it with the account's pending sign-up links (and any session), so that the
--   owner sets the only password. The sign-up's own confirmation link is the proof of that sign-up
--   and keeps its password: a registration signs in with it after confirming.
-- - A password change ends every other session of the account at once, keeping the one that made
--   it; an access token lives no longer than its session (the gateway asks on every request).

-- Drops what was set on an account never confirmed: its password, its sign-up links and its
-- sessions. Nothing happens to a confirmed account. Returns whether the account was unconfirmed.
create function auth.drop_unproven(p_user_id uuid) returns boolean
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  update auth.users set encrypted_password = null, updated_at = now()
   where id = p_user_id and email_confirmed_at is null;
  if not found then
    return false;
  end if;
  delete from auth.one_time_tokens where user_id = p_user_id and kind = 'signup' and used_at is null;
  delete from auth.sessions where user_id = p_user_id;
  return true;
end $$;

-- Consumes an e-mailed link: {redirect_to, type, code} for links of a PKCE flow (unless a session
-- is asked for directly), else {redirect_to, type, session_id, refresh_token, user}. Opening any
-- link but the sign-up's own proves the address to an owner who did not set its password.
create or replace function auth.verify(p_token text, p_type text, p_redirect text, p_want_session boolean)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_row auth.one_time_tokens;
  v_redirect text;
begin
  select * into v_row from auth.one_time_tokens
   where token_hash = auth.hash_token(coalesce(p_token, '')) and kind = p_type
     and kind <> 'pkce_code' for update;
  v_redirect := case when coalesce(p_redirect, '') <> '' then auth.safe_redirect(p_redirect)
                     else coalesce(v_row.redirect_to, auth.safe_redirect(null)) end;
  if not found or v_row.used_at is not null or v_row.expires_at < now() then
    return auth.fail(403, 'otp_expired', 'Email link is invalid or has expired')
           || jsonb_build_object('redirect_to', v_redirect);
  end if;
  update auth.one_time_tokens set used_at = now() where token_hash = v_row.token_hash;
  if v_row.kind <> 'signup' then
    perform auth.drop_unproven(v_row.user_id);
  end if;
  update auth.users set email_confirmed_at = coalesce(email_confirmed_at, now()), updated_at = now()
   where id = v_row.user_id;
  if v_row.code_challenge is not null and not p_want_session then
    return jsonb_build_object('redirect_to', v_redirect, 'type', p_type,
      'code', auth.issue_code(v_row.user_id, v_row.code_challenge, 's256', p_type, v_redirect));
  end if;
  return auth.start_session(v_row.user_id) || jsonb_build_object('redirect_to', v_redirect, 'type', p_type);
end $$;

create or replace function auth.update_user(p_user_id uuid, p_session_id uuid, p_password text,
                                            p_data jsonb) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_check jsonb := auth.session_user(p_user_id, p_session_id);
  v_refusal text := case when p_password is not null then auth.password_refusal(p_password) end;
  v_user auth.users;
  v_merged jsonb;
begin
  if v_check ? 'error' then
    return v_check;
  end if;
  if v_refusal is not null then
    return auth.fail(422, 'weak_password', v_refusal);
  end if;
  select * into v_user from auth.users where id = p_user_id for update;
  v_merged := case when jsonb_typeof(p_data) = 'object' then v_user.raw_user_meta_data || p_data
                   else v_user.raw_user_meta_data end;
  if jsonb_typeof(p_data) = 'object' and auth.metadata_too_large(v_merged) then
    return auth.fail(422, 'validation_failed', auth.metadata_refusal());
  end if;
  update auth.users
     set encrypted_password = case when p_password is not null
                                   then extensions.crypt(p_password, extensions.gen_salt('bf', 10))
                                   else encrypted_password end,
         raw_user_meta_data = v_merged,
         updated_at = now()
   where id = p_user_id returning * into v_user;
  if p_password is not null then
    -- Whoever knew the old password keeps nothing: their refresh tokens go with their sessions,
    -- and their access tokens are refused from the next request on.
    delete from auth.sessions where user_id = p_user_id and id <> p_session_id;
  end if;
  return jsonb_build_object('user', auth.user_json(v_user));
end $$;

-- The gateway's check, made with the caller's role and claims on every request of an access token
-- (one look-up by key in the round trip that sets them): a token whose session has ended (signed
-- out, a password changed elsewhere, a reused refresh token) is refused like an expired one.
create function auth.require_live_session(p_session uuid) returns boolean
language plpgsql stable security definer set search_path = pg_catalog
as $$
begin
  if not exists (select from auth.sessions where id = p_session) then
    raise exception 'The session of this access token has ended.'
      using errcode = 'invalid_authorization_specification';
  end if;
  return true;
end $$;

revoke execute on function auth.drop_unproven(uuid), auth.require_live_session(uuid) from public;
grant usage on schema auth to authenticator;
grant execute on function auth.require_live_session(uuid) to authenticator;
