-- A bound on the metadata an account keeps (the `data` of a sign-up or of a change of one's own
-- account), refused with a sentence past it: the access token carries the metadata, and a token
-- too long for a request's header would answer every later request of the account 431. No road of
-- the app writes metadata; 8192 bytes of its JSON text leaves every token well within a header
-- field. A change merges into what is kept, so the bound holds for the merged whole: metadata
-- kept from before the bound is brought within it by a change that sets its keys to null.

create function auth.metadata_too_large(p_data jsonb) returns boolean
language sql immutable
as $$
  select octet_length(p_data::text) > 8192
$$;

create function auth.metadata_refusal() returns text
language sql immutable
as $$
  select 'User metadata should be at most 8192 bytes of JSON.'::text
$$;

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
  if jsonb_typeof(p_data) = 'object' and auth.metadata_too_large(p_data) then
    return auth.fail(422, 'validation_failed', auth.metadata_refusal());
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
  return jsonb_build_object('user', auth.user_json(v_user));
end $$;

revoke execute on function auth.metadata_too_large(jsonb), auth.metadata_refusal() from public;
