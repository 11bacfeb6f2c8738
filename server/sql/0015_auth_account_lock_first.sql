-- Whatever changes an account's sessions or their refresh tokens takes the account's row first, so
-- that two such requests wait for each other instead of each holding what the other needs. A
-- password change (`auth.update_user`) and a proof of the address (`auth.drop_unproven`) already
-- begin with the account's row, then end sessions, whose refresh tokens go with them. A refresh
-- used to lock its token first and the account last, and a sign-out to end sessions without the
-- account's row: a refresh racing either of them held the token the other was deleting while it
-- waited for the account or the session the other held, and one of the two ended in a deadlock (a
-- 500). Now a refresh that meets a password change or a sign-out waits for it, and then finds its
-- token gone with the session.

-- A rotated token presented again within a few seconds (a retried request) gets a fresh token of
-- the same session; later reuse is treated as theft and ends the session.
create or replace function auth.grant_refresh(p_token text) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_hash text := auth.hash_token(coalesce(p_token, ''));
  v_account uuid;
  v_row auth.refresh_tokens;
  v_token text := auth.new_token();
  v_user auth.users;
begin
  select user_id into v_account from auth.refresh_tokens where token_hash = v_hash;
  if found then
    perform from auth.users where id = v_account for no key update;
    select * into v_row from auth.refresh_tokens where token_hash = v_hash for update;
  end if;
  if v_row.token_hash is null then
    return auth.fail(400, 'refresh_token_not_found', 'Invalid Refresh Token: Session expired');
  end if;
  if v_row.revoked then
    if v_row.revoked_at > now() - interval '10 seconds' then
      null;
    else
      delete from auth.sessions where id = v_row.session_id;
      return auth.fail(400, 'refresh_token_already_used', 'Invalid Refresh Token: Session expired');
    end if;
  else
    update auth.refresh_tokens set revoked = true, revoked_at = now() where token_hash = v_row.token_hash;
  end if;
  insert into auth.refresh_tokens (token_hash, user_id, session_id, parent)
    values (auth.hash_token(v_token), v_row.user_id, v_row.session_id, v_row.token_hash);
  update auth.users set last_sign_in_at = now() where id = v_row.user_id returning * into v_user;
  return jsonb_build_object('session_id', v_row.session_id, 'refresh_token', v_token,
                            'user', auth.user_json(v_user));
end $$;

create or replace function auth.logout(p_user_id uuid, p_session_id uuid, p_scope text) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  perform from auth.users where id = p_user_id for no key update;
  delete from auth.sessions
   where user_id = p_user_id
     and case coalesce(p_scope, 'global')
           when 'local' then id = p_session_id
           when 'others' then id <> p_session_id
           else true end;
end $$;
