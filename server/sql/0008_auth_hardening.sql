-- Auth hardening: the local Google stand-in is off unless the backend was started with it and
-- never takes over an account without a Google identity; redirects never carry control
-- characters; sign-in throttling keyed on the caller's address and the account together, with
-- growing delays instead of lock-outs; rate limits on sign-up and recovery mails.
insert into velmora_private.platform_settings (key, value) values
  ('google_stand_in', 'false'),
  ('auth_sign_in_free_failures', '5'),
  ('auth_sign_in_base_delay_seconds', '30'),
  ('auth_sign_in_max_delay_seconds', '900'),
  ('auth_sign_in_failure_window_minutes', '60'),
  ('auth_signups_per_address', '30'),
  ('auth_recoveries_per_address', '30'),
  ('auth_rate_window_minutes', '15'),
  ('auth_recovery_mail_interval_seconds', '60')
on conflict (key) do nothing;
-- Limits that one caller could use against everyone else: gone.
delete from velmora_private.platform_settings
 where key in ('auth_failed_sign_ins_per_email', 'auth_failed_sign_ins_per_address',
               'auth_failed_sign_in_window_minutes');
drop function auth.throttled(text, text);

create index sign_in_attempts_pair_idx on auth.sign_in_attempts (email, address, attempted_at);

create table auth.rate_events (
  id bigint generated always as identity primary key,
  kind text not null check (kind in ('signup', 'recovery')),
  address text not null,
  happened_at timestamptz not null default now()
);
create index rate_events_kind_address_idx on auth.rate_events (kind, address, happened_at);
revoke all on auth.rate_events from public;

create function auth.int_setting(p_key text, p_default integer) returns integer
language sql stable security definer set search_path = pg_catalog
as $$ select coalesce((velmora_private.setting(p_key) #>> '{}')::integer, p_default) $$;

-- Seconds this address must still wait before its next password attempt on this account: after
-- a few free failures, each further failure doubles the wait, up to a cap. Only failures since
-- the pair's last success count, so neither other addresses nor other accounts are affected.
create function auth.sign_in_wait(p_email text, p_address text) returns integer
language sql stable security definer set search_path = pg_catalog
as $$
  with recent as (
    select a.attempted_at, a.succeeded
      from auth.sign_in_attempts a
     where a.email = p_email and a.address is not distinct from p_address
       and a.attempted_at > now() - make_interval(mins => auth.int_setting('auth_sign_in_failure_window_minutes', 60))
  ), failures as (
    select count(*) as n, max(r.attempted_at) as last
      from recent r
     where not r.succeeded
       and r.attempted_at > coalesce((select max(attempted_at) from recent where succeeded), '-infinity')
  )
  select case
           when f.n < auth.int_setting('auth_sign_in_free_failures', 5) then 0
           else greatest(0, ceil(extract(epoch from
                  f.last + make_interval(secs => least(
                    auth.int_setting('auth_sign_in_max_delay_seconds', 900)::double precision,
                    auth.int_setting('auth_sign_in_base_delay_seconds', 30)
                      * power(2, f.n - auth.int_setting('auth_sign_in_free_failures', 5))))
                  - now())))::integer
         end
    from failures f
$$;

-- Counts a request of `kind` from the address; true when the address has made too many lately.
create function auth.over_rate(p_kind text, p_address text, p_limit_key text) returns boolean
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_since timestamptz := now() - make_interval(mins => auth.int_setting('auth_rate_window_minutes', 15));
begin
  delete from auth.rate_events where happened_at < now() - interval '1 day';
  if (select count(*) from auth.rate_events
       where kind = p_kind and address = coalesce(p_address, '') and happened_at > v_since)
     >= auth.int_setting(p_limit_key, 30) then
    return true;
  end if;
  insert into auth.rate_events (kind, address) values (p_kind, coalesce(p_address, ''));
  return false;
end $$;

create or replace function auth.grant_password(p_email text, p_password text, p_address text) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_email text := lower(trim(coalesce(p_email, '')));
  v_user auth.users;
  v_ok boolean;
  v_wait integer := auth.sign_in_wait(v_email, p_address);
begin
  if v_wait > 0 then
    return auth.fail(429, 'over_request_rate_limit', 'Request rate limit reached')
           || jsonb_build_object('retry_after', v_wait);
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

-- Accepted redirect targets are the application's deep link and the public website; anything
-- else, and anything with a control character, is replaced by the website.
create or replace function auth.safe_redirect(p_url text) returns text
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_site text := velmora_private.setting('site_url') #>> '{}';
  v_prefix text;
begin
  if p_url is null or p_url = '' or p_url ~ '[[:cntrl:]]' then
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

drop function auth.signup(text, text, jsonb, text, text, text, text);
create function auth.signup(p_email text, p_password text, p_data jsonb, p_redirect text,
                            p_challenge text, p_method text, p_base_url text, p_address text)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_email text := lower(trim(coalesce(p_email, '')));
  v_user auth.users;
  v_autoconfirm boolean := coalesce((velmora_private.setting('auth_autoconfirm') #>> '{}')::boolean, false);
begin
  if auth.over_rate('signup', p_address, 'auth_signups_per_address') then
    return auth.fail(429, 'over_request_rate_limit', 'Request rate limit reached');
  end if;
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

-- One recovery mail per account per interval: a request within it sends nothing and answers as
-- any other, so that it tells nothing about the account.
drop function auth.recover(text, text, text, text, text);
create function auth.recover(p_email text, p_redirect text, p_challenge text, p_method text,
                             p_base_url text, p_address text) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_user auth.users;
begin
  if auth.over_rate('recovery', p_address, 'auth_recoveries_per_address') then
    return auth.fail(429, 'over_email_send_rate_limit', 'Email rate limit exceeded');
  end if;
  if not auth.valid_challenge(p_challenge, p_method) then
    return auth.fail(400, 'validation_failed', 'Invalid code challenge or unsupported code challenge method');
  end if;
  select * into v_user from auth.users where email = lower(trim(coalesce(p_email, '')));
  if found and not exists (
       select from auth.one_time_tokens t
        where t.user_id = v_user.id and t.kind = 'recovery'
          and t.created_at > now() - make_interval(secs => auth.int_setting('auth_recovery_mail_interval_seconds', 60))) then
    perform auth.send_link(v_user, 'recovery', auth.safe_redirect(p_redirect), p_challenge, p_method, p_base_url);
  end if;
  return '{}'::jsonb;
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
  if v_email !~ '^[^@[:space:]]+@[^@[:space:]]+\.[^@[:space:]]+$' then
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

create or replace function auth.settings() returns jsonb
language sql stable security definer set search_path = pg_catalog
as $$
  select jsonb_build_object(
    'external', jsonb_build_object(
      'email', true,
      'google', coalesce((velmora_private.setting('google_stand_in') #>> '{}')::boolean, false),
      'phone', false),
    'disable_signup', false,
    'mailer_autoconfirm', coalesce((velmora_private.setting('auth_autoconfirm') #>> '{}')::boolean, false),
    'phone_autoconfirm', false, 'sms_provider', '')
$$;

revoke execute on function auth.int_setting(text, integer), auth.sign_in_wait(text, text),
  auth.over_rate(text, text, text), auth.signup(text, text, jsonb, text, text, text, text, text),
  auth.recover(text, text, text, text, text, text) from public;
grant execute on function auth.signup(text, text, jsonb, text, text, text, text, text),
  auth.recover(text, text, text, text, text, text) to service_role;
