-- Sign-up, recovery and sign-in limits hold under concurrent requests: each request counts and
-- records itself while it holds a transaction lock of its own key (the kind and address, or the
-- account and address), so two requests can no longer both take the last free place. A password
-- sign-in for an address without an account costs the same password work as one for an account,
-- so its time tells nothing about the address.

-- Counts a request of `kind` from the address; true when the address has made too many lately.
create or replace function auth.over_rate(p_kind text, p_address text, p_limit_key text) returns boolean
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_since timestamptz := now() - make_interval(mins => auth.int_setting('auth_rate_window_minutes', 15));
begin
  perform pg_advisory_xact_lock(hashtextextended('auth.rate:' || p_kind || ':' || coalesce(p_address, ''), 0));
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
  v_ok boolean := false;
  v_wait integer;
begin
  -- One attempt of a pair at a time: the wait is computed after the previous attempt is recorded.
  perform pg_advisory_xact_lock(hashtextextended('auth.sign_in:' || v_email || ':' || coalesce(p_address, ''), 0));
  v_wait := auth.sign_in_wait(v_email, p_address);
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
  insert into auth.sign_in_attempts (email, address, succeeded) values (v_email, p_address, v_ok);
  if not v_ok then
    return auth.fail(400, 'invalid_credentials', 'Invalid login credentials');
  end if;
  if v_user.email_confirmed_at is null then
    return auth.fail(400, 'email_not_confirmed', 'Email not confirmed');
  end if;
  return auth.start_session(v_user.id);
end $$;
