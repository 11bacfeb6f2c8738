-- Auth flows. The gateway calls these as the service role and signs the access tokens itself;
-- each returns either a result object or {"error": {code, error_code, msg}}.
create function auth.hash_token(p_token text) returns text
language sql immutable
as $$ select encode(extensions.digest(p_token, 'sha256'), 'hex') $$;

create function auth.new_token() returns text
language sql volatile
as $$ select encode(extensions.gen_random_bytes(32), 'hex') $$;

create function auth.fail(p_status integer, p_code text, p_msg text) returns jsonb
language sql immutable
as $$ select jsonb_build_object('error', jsonb_build_object('code', p_status, 'error_code', p_code, 'msg', p_msg)) $$;

create function auth.url_encode(p_text text) returns text
language sql immutable
as $$
  select coalesce(string_agg(
    case when ch ~ '^[A-Za-z0-9_.~-]$' then ch
         else regexp_replace(upper(encode(convert_to(ch, 'UTF8'), 'hex')), '(..)', '%\1', 'g') end,
    '' order by i), '')
  from regexp_split_to_table(p_text, '') with ordinality as c(ch, i)
$$;

create function auth.user_json(p_user auth.users) returns jsonb
language sql stable
as $$
  select jsonb_build_object(
    'id', p_user.id, 'aud', 'authenticated', 'role', 'authenticated', 'email', p_user.email,
    'email_confirmed_at', p_user.email_confirmed_at, 'confirmed_at', p_user.email_confirmed_at,
    'phone', '', 'app_metadata', p_user.raw_app_meta_data,
    'user_metadata', p_user.raw_user_meta_data, 'created_at', p_user.created_at,
    'updated_at', p_user.updated_at, 'last_sign_in_at', p_user.last_sign_in_at)
$$;

-- Accepted redirect targets are the application's deep link and the public website;
-- anything else is replaced by the website.
create function auth.safe_redirect(p_url text) returns text
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_site text := velmora_private.setting('site_url') #>> '{}';
  v_prefix text;
begin
  if p_url is null or p_url = '' then
    return v_site;
  end if;
  for v_prefix in select jsonb_array_elements_text(velmora_private.setting('auth_redirect_prefixes')) loop
    if left(p_url, length(v_prefix)) = v_prefix then
      return p_url;
    end if;
  end loop;
  -- The website itself or a path under it (not a longer host name that merely starts alike).
  if v_site is not null and (p_url = v_site or right(v_site, 1) = '/' and left(p_url, length(v_site)) = v_site
                             or left(p_url, length(v_site) + 1) in (v_site || '/', v_site || '?', v_site || '#')) then
    return p_url;
  end if;
  return v_site;
end $$;

create function auth.valid_challenge(p_challenge text, p_method text) returns boolean
language sql immutable
as $$
  select p_challenge is null
      or (lower(coalesce(p_method, '')) = 's256' and p_challenge ~ '^[A-Za-z0-9_-]{43,128}$')
$$;

create function auth.start_session(p_user_id uuid) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_session uuid;
  v_token text := auth.new_token();
  v_user auth.users;
begin
  insert into auth.sessions (user_id) values (p_user_id) returning id into v_session;
  insert into auth.refresh_tokens (token_hash, user_id, session_id)
    values (auth.hash_token(v_token), p_user_id, v_session);
  update auth.users set last_sign_in_at = now() where id = p_user_id returning * into v_user;
  return jsonb_build_object('session_id', v_session, 'refresh_token', v_token,
                            'user', auth.user_json(v_user));
end $$;

create function auth.issue_code(p_user_id uuid, p_challenge text, p_method text,
                                p_flow text, p_redirect text) returns text
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_code text := auth.new_token();
begin
  insert into auth.one_time_tokens (token_hash, user_id, kind, redirect_to, code_challenge,
                                    code_challenge_method, flow_type, expires_at)
    values (auth.hash_token(v_code), p_user_id, 'pkce_code', p_redirect, p_challenge,
            's256', p_flow, now() + interval '5 minutes');
  return v_code;
end $$;

create function auth.throttled(p_email text, p_address text) returns boolean
language sql stable security definer set search_path = pg_catalog
as $$
  with w as (
    select now() - make_interval(mins => (velmora_private.setting('auth_failed_sign_in_window_minutes') #>> '{}')::int) as since)
  select (select count(*) from auth.sign_in_attempts a, w
           where a.email = p_email and not a.succeeded and a.attempted_at > w.since)
           >= (velmora_private.setting('auth_failed_sign_ins_per_email') #>> '{}')::int
      or (p_address is not null and
          (select count(*) from auth.sign_in_attempts a, w
            where a.address = p_address and not a.succeeded and a.attempted_at > w.since)
           >= (velmora_private.setting('auth_failed_sign_ins_per_address') #>> '{}')::int)
$$;

create function auth.grant_password(p_email text, p_password text, p_address text) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_email text := lower(trim(coalesce(p_email, '')));
  v_user auth.users;
  v_ok boolean;
begin
  if auth.throttled(v_email, p_address) then
    return auth.fail(429, 'over_request_rate_limit', 'Request rate limit reached');
  end if;
  select * into v_user from auth.users where email = v_email;
  v_ok := found and v_user.encrypted_password is not null
          and v_user.encrypted_password = extensions.crypt(coalesce(p_password, ''), v_user.encrypted_password);
  insert into auth.sign_in_attempts (email, address, succeeded) values (v_email, p_address, v_ok);
  if not v_ok then
    return auth.fail(400, 'invalid_credentials', 'Invalid login credentials');
  end if;
  if v_user.email_confirmed_at is null then
    return auth.fail(400, 'email_not_confirmed', 'Email not confirmed');
  end if;
  return auth.start_session(v_user.id);
end $$;

-- A rotated token presented again within a few seconds (a retried request) gets a fresh token of
-- the same session; later reuse is treated as theft and ends the session.
create function auth.grant_refresh(p_token text) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_row auth.refresh_tokens;
  v_token text := auth.new_token();
  v_user auth.users;
begin
  select * into v_row from auth.refresh_tokens where token_hash = auth.hash_token(coalesce(p_token, ''))
    for update;
  if not found then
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

create function auth.grant_pkce(p_code text, p_verifier text) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_row auth.one_time_tokens;
  v_expected text;
begin
  select * into v_row from auth.one_time_tokens
   where token_hash = auth.hash_token(coalesce(p_code, '')) and kind = 'pkce_code' for update;
  v_expected := rtrim(translate(encode(extensions.digest(coalesce(p_verifier, ''), 'sha256'), 'base64'), '+/', '-_'), '=');
  if not found or v_row.used_at is not null or v_row.expires_at < now()
     or v_row.code_challenge is distinct from v_expected then
    return auth.fail(400, 'flow_state_not_found',
                     'Invalid PKCE flow state: code verifier does not match or session expired');
  end if;
  update auth.one_time_tokens set used_at = now() where token_hash = v_row.token_hash;
  return auth.start_session(v_row.user_id) || jsonb_build_object('flow_type', v_row.flow_type);
end $$;

create function auth.send_link(p_user auth.users, p_kind text, p_redirect text, p_challenge text,
                               p_method text, p_base_url text) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_token text := auth.new_token();
  v_link text;
  v_mail_kind text := case p_kind when 'signup' then 'signup_confirmation' else p_kind end;
  v_subject text := case p_kind when 'signup' then 'Confirm your signup'
                                when 'recovery' then 'Reset your password'
                                else 'You have been invited' end;
begin
  insert into auth.one_time_tokens (token_hash, user_id, kind, redirect_to, code_challenge,
                                    code_challenge_method, expires_at)
    values (auth.hash_token(v_token), p_user.id, p_kind, p_redirect, p_challenge,
            case when p_challenge is not null then 's256' end, now() + interval '1 hour');
  v_link := p_base_url || '/auth/v1/verify?token=' || v_token || '&type=' || p_kind
            || '&redirect_to=' || auth.url_encode(coalesce(p_redirect, ''));
  insert into velmora_private.email_outbox (kind, to_email, subject, body_text, action_link, meta)
    values (v_mail_kind, p_user.email, v_subject,
            v_subject || E'\n\nFollow this link to continue:\n' || v_link || E'\n', v_link,
            jsonb_build_object('user_id', p_user.id));
end $$;

create function auth.signup(p_email text, p_password text, p_data jsonb, p_redirect text,
                            p_challenge text, p_method text, p_base_url text) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_email text := lower(trim(coalesce(p_email, '')));
  v_user auth.users;
  v_autoconfirm boolean := coalesce((velmora_private.setting('auth_autoconfirm') #>> '{}')::boolean, false);
begin
  if v_email !~ '^[^@[:space:]]+@[^@[:space:]]+\.[^@[:space:]]+$' then
    return auth.fail(400, 'validation_failed', 'Invalid email address format');
  end if;
  if length(coalesce(p_password, '')) < 6 then
    return auth.fail(422, 'weak_password', 'Password should be at least 6 characters.');
  end if;
  if not auth.valid_challenge(p_challenge, p_method) then
    return auth.fail(400, 'validation_failed', 'Invalid code challenge or unsupported code challenge method');
  end if;
  if exists (select from auth.users where email = v_email) then
    return auth.fail(422, 'user_already_exists', 'User already registered');
  end if;
  insert into auth.users (email, encrypted_password, raw_user_meta_data, email_confirmed_at)
    values (v_email, extensions.crypt(p_password, extensions.gen_salt('bf', 10)),
            case when jsonb_typeof(p_data) = 'object' then p_data else '{}' end,
            case when v_autoconfirm then now() end)
    returning * into v_user;
  insert into auth.identities (user_id, provider, provider_id, identity_data)
    values (v_user.id, 'email', v_user.id::text, jsonb_build_object('sub', v_user.id, 'email', v_email));
  if v_autoconfirm then
    return auth.start_session(v_user.id);
  end if;
  perform auth.send_link(v_user, 'signup', auth.safe_redirect(p_redirect), p_challenge, p_method, p_base_url);
  return jsonb_build_object('user', auth.user_json(v_user));
end $$;

create function auth.recover(p_email text, p_redirect text, p_challenge text, p_method text,
                             p_base_url text) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_user auth.users;
begin
  if not auth.valid_challenge(p_challenge, p_method) then
    return auth.fail(400, 'validation_failed', 'Invalid code challenge or unsupported code challenge method');
  end if;
  select * into v_user from auth.users where email = lower(trim(coalesce(p_email, '')));
  if found then
    perform auth.send_link(v_user, 'recovery', auth.safe_redirect(p_redirect), p_challenge, p_method, p_base_url);
  end if;
  return '{}'::jsonb;
end $$;

-- Consumes an e-mailed link: {redirect_to, type, code} for links of a PKCE flow (unless a session
-- is asked for directly), else {redirect_to, type, session_id, refresh_token, user}.
create function auth.verify(p_token text, p_type text, p_redirect text, p_want_session boolean)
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
  update auth.users set email_confirmed_at = coalesce(email_confirmed_at, now()), updated_at = now()
   where id = v_row.user_id;
  if v_row.code_challenge is not null and not p_want_session then
    return jsonb_build_object('redirect_to', v_redirect, 'type', p_type,
      'code', auth.issue_code(v_row.user_id, v_row.code_challenge, 's256', p_type, v_redirect));
  end if;
  return auth.start_session(v_row.user_id) || jsonb_build_object('redirect_to', v_redirect, 'type', p_type);
end $$;

-- The local stand-in for signing in with Google: the account of that address, created
-- (confirmed) when missing.
create function auth.external_sign_in(p_provider text, p_email text, p_redirect text,
                                      p_challenge text, p_method text) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_email text := lower(trim(coalesce(p_email, '')));
  v_user auth.users;
  v_redirect text := auth.safe_redirect(p_redirect);
begin
  if v_email !~ '^[^@[:space:]]+@[^@[:space:]]+\.[^@[:space:]]+$' then
    return auth.fail(400, 'validation_failed', 'Invalid email address format');
  end if;
  if not auth.valid_challenge(p_challenge, p_method) then
    return auth.fail(400, 'validation_failed', 'Invalid code challenge or unsupported code challenge method');
  end if;
  select * into v_user from auth.users where email = v_email for update;
  if not found then
    insert into auth.users (email, email_confirmed_at, raw_app_meta_data)
      values (v_email, now(), jsonb_build_object('provider', p_provider, 'providers', jsonb_build_array(p_provider)))
      returning * into v_user;
  else
    update auth.users
       set email_confirmed_at = coalesce(email_confirmed_at, now()),
           raw_app_meta_data = jsonb_set(raw_app_meta_data, '{providers}',
             (select coalesce(jsonb_agg(distinct p), '[]') from jsonb_array_elements_text(
                coalesce(raw_app_meta_data -> 'providers', '[]') || jsonb_build_array(p_provider)) p)),
           updated_at = now()
     where id = v_user.id returning * into v_user;
  end if;
  insert into auth.identities (user_id, provider, provider_id, identity_data)
    values (v_user.id, p_provider, v_email, jsonb_build_object('email', v_email, 'email_verified', true))
    on conflict (provider, provider_id) do nothing;
  if p_challenge is not null then
    return jsonb_build_object('redirect_to', v_redirect,
      'code', auth.issue_code(v_user.id, p_challenge, p_method, p_provider, v_redirect));
  end if;
  return auth.start_session(v_user.id) || jsonb_build_object('redirect_to', v_redirect);
end $$;

create function auth.session_user(p_user_id uuid, p_session_id uuid) returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_user auth.users;
begin
  select u.* into v_user from auth.users u
    join auth.sessions s on s.user_id = u.id
   where u.id = p_user_id and s.id = p_session_id;
  if not found then
    return auth.fail(403, 'session_not_found', 'Session from session_id claim in JWT does not exist');
  end if;
  return jsonb_build_object('user', auth.user_json(v_user));
end $$;

create function auth.update_user(p_user_id uuid, p_session_id uuid, p_password text,
                                 p_data jsonb) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_check jsonb := auth.session_user(p_user_id, p_session_id);
  v_user auth.users;
begin
  if v_check ? 'error' then
    return v_check;
  end if;
  if p_password is not null and length(p_password) < 6 then
    return auth.fail(422, 'weak_password', 'Password should be at least 6 characters.');
  end if;
  update auth.users
     set encrypted_password = case when p_password is not null
                                   then extensions.crypt(p_password, extensions.gen_salt('bf', 10))
                                   else encrypted_password end,
         raw_user_meta_data = case when jsonb_typeof(p_data) = 'object'
                                   then raw_user_meta_data || p_data else raw_user_meta_data end,
         updated_at = now()
   where id = p_user_id returning * into v_user;
  return jsonb_build_object('user', auth.user_json(v_user));
end $$;

create function auth.logout(p_user_id uuid, p_session_id uuid, p_scope text) returns void
language sql security definer set search_path = pg_catalog
as $$
  delete from auth.sessions
   where user_id = p_user_id
     and case coalesce(p_scope, 'global')
           when 'local' then id = p_session_id
           when 'others' then id <> p_session_id
           else true end
$$;

create function auth.settings() returns jsonb
language sql stable security definer set search_path = pg_catalog
as $$
  select jsonb_build_object(
    'external', jsonb_build_object('email', true, 'google', true, 'phone', false),
    'disable_signup', false,
    'mailer_autoconfirm', coalesce((velmora_private.setting('auth_autoconfirm') #>> '{}')::boolean, false),
    'phone_autoconfirm', false, 'sms_provider', '')
$$;

revoke execute on all functions in schema auth from public;
grant execute on function auth.jwt(), auth.uid(), auth.role(), auth.email()
  to anon, authenticated, service_role;
grant execute on function auth.grant_password(text, text, text), auth.grant_refresh(text),
  auth.grant_pkce(text, text), auth.signup(text, text, jsonb, text, text, text, text),
  auth.recover(text, text, text, text, text), auth.verify(text, text, text, boolean),
  auth.external_sign_in(text, text, text, text, text), auth.session_user(uuid, uuid),
  auth.update_user(uuid, uuid, text, jsonb), auth.logout(uuid, uuid, text), auth.settings()
  to service_role;
