-- Bounds on what the auth flows take in, so that every refusal is a sentence and never a database
-- error:
-- - an e-mail address is at most 254 characters: sign-up and the Google stand-in refuse a longer
--   one as malformed; a password sign-in with one is a failed attempt like any other, counted
--   under a digest of the address, which the attempts' index can hold;
-- - a password is at most 72 bytes in UTF-8 wherever one is set, since bcrypt reads no further:
--   a longer one would be stored as its first 72 bytes, and any tail would then sign in.

create function auth.valid_email(p_email text) returns boolean
language sql immutable
as $$
  select length(p_email) <= 254 and p_email ~ '^[^@[:space:]]+@[^@[:space:]]+\.[^@[:space:]]+$'
$$;

-- What failed sign-ins of an address are counted under: the address itself, or for one too long
-- to be an account's a digest of it (no account's address has the "sha256:" form: it has no "@").
create function auth.attempt_key(p_email text) returns text
language sql immutable
as $$
  select case when length(p_email) <= 254 then p_email
              else 'sha256:' || encode(extensions.digest(p_email, 'sha256'), 'hex') end
$$;

-- The refusal of a password about to be stored, or null when it may be.
create function auth.password_refusal(p_password text) returns text
language sql immutable
as $$
  select case when length(coalesce(p_password, '')) < 6
                then 'Password should be at least 6 characters.'
              when octet_length(p_password) > 72
                then 'Password should be at most 72 bytes (accented letters count as two or more).'
         end
$$;

create or replace function auth.grant_password(p_email text, p_password text, p_address text) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_email text := lower(trim(coalesce(p_email, '')));
  v_key text := auth.attempt_key(v_email);
  v_user auth.users;
  v_ok boolean := false;
  v_wait integer;
begin
  -- One attempt of a pair at a time: the wait is computed after the previous attempt is recorded.
  perform pg_advisory_xact_lock(hashtextextended('auth.sign_in:' || v_key || ':' || coalesce(p_address, ''), 0));
  v_wait := auth.sign_in_wait(v_key, p_address);
  if v_wait > 0 then
    return auth.fail(429, 'over_request_rate_limit', 'Request rate limit reached')
           || jsonb_build_object('retry_after', v_wait);
  end if;
  select * into v_user from auth.users where email = v_email;
  if found and v_user.encrypted_password is not null then
    v_ok := v_user.encrypted_password = extensions.crypt(coalesce(p_password, ''), v_user.encrypted_password);
  else
    -- The work of checking a password stored as every account's is (bcrypt, cost 10).
    perform extensions.crypt(coalesce(p_password, ''), extensions.gen_salt('bf', 10));
  end if;
  insert into auth.sign_in_attempts (email, address, succeeded) values (v_key, p_address, v_ok);
  if not v_ok then
    return auth.fail(400, 'invalid_credentials', 'Invalid login credentials');
  end if;
  if v_user.email_confirmed_at is null then
    return auth.fail(400, 'email_not_confirmed', 'Email not confirmed');
  end if;
  return auth.start_session(v_user.id);
end $$;

create or replace function auth.signup(p_email text, p_password text, p_data jsonb, p_redirect text,
                                       p_challenge text, p_method text, p_base_url text, p_address text)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_email text := lower(trim(coalesce(p_email, '')));
  v_user auth.users;
  v_autoconfirm boolean := coalesce((velmora_private.setting('auth_autoconfirm') #>> '{}')::boolean, false);
  v_refusal text := auth.password_refusal(p_password);
begin
  if auth.over_rate('signup', p_address, 'auth_signups_per_address') then
    return auth.fail(429, 'over_request_rate_limit', 'Request rate limit reached');
  end if;
  if not auth.valid_email(v_email) then
    return auth.fail(400, 'validation_failed', 'Invalid email address format');
  end if;
  if v_refusal is not null then
    return auth.fail(422, 'weak_password', v_refusal);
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

create or replace function auth.update_user(p_user_id uuid, p_session_id uuid, p_password text,
                                            p_data jsonb) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_check jsonb := auth.session_user(p_user_id, p_session_id);
  v_refusal text := case when p_password is not null then auth.password_refusal(p_password) end;
  v_user auth.users;
begin
  if v_check ? 'error' then
    return v_check;
  end if;
  if v_refusal is not null then
    return auth.fail(422, 'weak_password', v_refusal);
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

-- The local stand-in for signing in with Google: only when the backend was started with it, and
-- only for a new address or an account that already has a Google identity.
create or replace function auth.external_sign_in(p_provider text, p_email text, p_redirect text,
                                                 p_challenge text, p_method text) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_email text := lower(trim(coalesce(p_email, '')));
  v_user auth.users;
  v_redirect text := auth.safe_redirect(p_redirect);
begin
  if not coalesce((velmora_private.setting('google_stand_in') #>> '{}')::boolean, false) then
    return auth.fail(400, 'validation_failed', 'Unsupported provider: provider is not enabled');
  end if;
  if not auth.valid_email(v_email) then
    return auth.fail(400, 'validation_failed', 'Invalid email address format');
  end if;
  if not auth.valid_challenge(p_challenge, p_method) then
    return auth.fail(400, 'validation_failed', 'Invalid code challenge or unsupported code challenge method');
  end if;
  select * into v_user from auth.users where email = v_email for update;
  if found and not exists (select from auth.identities
                            where user_id = v_user.id and provider = p_provider) then
    return auth.fail(422, 'email_exists', 'A user with this email address has already been registered');
  end if;
  if not found then
    insert into auth.users (email, email_confirmed_at, raw_app_meta_data)
      values (v_email, now(), jsonb_build_object('provider', p_provider, 'providers', jsonb_build_array(p_provider)))
      returning * into v_user;
    insert into auth.identities (user_id, provider, provider_id, identity_data)
      values (v_user.id, p_provider, v_email, jsonb_build_object('email', v_email, 'email_verified', true));
  end if;
  if p_challenge is not null then
    return jsonb_build_object('redirect_to', v_redirect,
      'code', auth.issue_code(v_user.id, p_challenge, p_method, p_provider, v_redirect));
  end if;
  return auth.start_session(v_user.id) || jsonb_build_object('redirect_to', v_redirect);
end $$;

revoke execute on function auth.valid_email(text), auth.attempt_key(text),
  auth.password_refusal(text) from public;
