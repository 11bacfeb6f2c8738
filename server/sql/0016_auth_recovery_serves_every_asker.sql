-- A recovery request is never swallowed by another's. Anyone may ask for an account's recovery
-- mail, with a code challenge and a page of their own; only the owner reads the mail. The mail
-- interval used to hold back every request after the first, whoever made it: a stranger who asked
-- first, with a challenge of their own, left the owner's request 10 s later answered 200 with no
-- mail, and the link in the owner's mailbox gave a code that only the stranger's verifier could
-- exchange and that reached the stranger's page.
--
-- Asking first now gains nothing. A request within the interval still sends no mail (one mail per
-- account and interval for each kind of page), but joins the link already sent: the link then
-- leads to the page of the latest request, and the code it gives is exchanged with the verifier of
-- any request that joined it. Only the mailbox's reader opens the link, and the code goes to the
-- page in the reader's own browser or application, so no asker gets more than the reader's page
-- does. Kinds of page keep their own link, so that no request moves a link to a page of another
-- kind: the application's link (each accepted prefix), the website's own root page, which only
-- says what happened, or another page of the website; each with a code or with a session in the
-- link.

create table auth.link_challenges (
  token_hash text not null references auth.one_time_tokens (token_hash) on delete cascade,
  challenge text not null,
  primary key (token_hash, challenge)
);
revoke all on auth.link_challenges from public;

-- A recovery request finds the account's recent links by the account, not by reading every link.
create index if not exists one_time_tokens_user_kind_created_idx
  on auth.one_time_tokens (user_id, kind, created_at);

-- The kind of page a link with this redirect and challenge leads to.
create function auth.recovery_page(p_redirect text, p_challenge text) returns text
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_site text := velmora_private.setting('site_url') #>> '{}';
  v_prefix text;
  v_page text;
begin
  for v_prefix in select jsonb_array_elements_text(velmora_private.setting('auth_redirect_prefixes')) loop
    if left(p_redirect, length(v_prefix)) = v_prefix then
      v_page := 'application link ' || v_prefix;
      exit;
    end if;
  end loop;
  if v_page is null then
    v_page := case when p_redirect in (v_site, rtrim(v_site, '/'), rtrim(v_site, '/') || '/')
                   then 'website root' else 'website page' end;
  end if;
  return v_page || case when p_challenge is null then ' with a session' else ' with a code' end;
end $$;

-- One mail per account and interval for each kind of page: a request within it joins the link of
-- its kind that is still unused, and one that finds its kind's link opened already gets a new mail
-- (only the mailbox's reader opens a link, so nobody else can make more mails come).
create or replace function auth.recover(p_email text, p_redirect text, p_challenge text, p_method text,
                                        p_base_url text, p_address text) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_user auth.users;
  v_redirect text := auth.safe_redirect(p_redirect);
  v_page text := auth.recovery_page(v_redirect, p_challenge);
  v_link auth.one_time_tokens;
begin
  if auth.over_rate('recovery', p_address, 'auth_recoveries_per_address') then
    return auth.fail(429, 'over_email_send_rate_limit', 'Email rate limit exceeded');
  end if;
  if not auth.valid_challenge(p_challenge, p_method) then
    return auth.fail(400, 'validation_failed', 'Invalid code challenge or unsupported code challenge method');
  end if;
  select * into v_user from auth.users where email = lower(trim(coalesce(p_email, '')));
  if not found then
    return '{}'::jsonb;
  end if;
  -- The account's requests one at a time, so that requests sent at once share one mail. (A lock of
  -- its own: opening a link locks the link before the account, and a request here locks the link.)
  perform pg_advisory_xact_lock(hashtextextended('auth.recovery:' || v_user.id::text, 0));
  select t.* into v_link from auth.one_time_tokens t
   where t.user_id = v_user.id and t.kind = 'recovery' and t.used_at is null and t.expires_at > now()
     and t.created_at > now() - make_interval(secs => auth.int_setting('auth_recovery_mail_interval_seconds', 60))
     and auth.recovery_page(t.redirect_to, t.code_challenge) = v_page
   order by t.created_at desc
   limit 1
   for update;
  if not found then
    perform auth.send_link(v_user, 'recovery', v_redirect, p_challenge, p_method, p_base_url);
    return '{}'::jsonb;
  end if;
  update auth.one_time_tokens set redirect_to = v_redirect where token_hash = v_link.token_hash;
  if p_challenge is not null then
    insert into auth.link_challenges (token_hash, challenge) values (v_link.token_hash, p_challenge)
      on conflict do nothing;
  end if;
  return '{}'::jsonb;
end $$;

-- The code an opened link gives: exchanged with the verifier of the link's own challenge or of any
-- that joined it.
create function auth.issue_link_code(p_link auth.one_time_tokens, p_flow text, p_redirect text)
returns text
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_code text := auth.issue_code(p_link.user_id, p_link.code_challenge, 's256', p_flow, p_redirect);
begin
  insert into auth.link_challenges (token_hash, challenge)
    select auth.hash_token(v_code), c.challenge from auth.link_challenges c
     where c.token_hash = p_link.token_hash
  on conflict do nothing;
  return v_code;
end $$;

-- Where an opened link leads: a recovery link to the page of the latest request that joined it
-- (kept on the link), any other to the page its address names or, without one, to its own.
create function auth.link_redirect(p_link auth.one_time_tokens, p_redirect text) returns text
language sql stable security definer set search_path = pg_catalog
as $$
  select case when p_link.kind = 'recovery' and p_link.redirect_to is not null then p_link.redirect_to
              when coalesce(p_redirect, '') <> '' then auth.safe_redirect(p_redirect)
              else coalesce(p_link.redirect_to, auth.safe_redirect(null)) end
$$;

-- Consumes an e-mailed link: {redirect_to, type, code} for links of a PKCE flow (unless a session
-- is asked for directly), else {redirect_to, type, session_id, refresh_token, user}. Opening any
-- link but the sign-up's own proves the address to an owner who did not set its password, and any
-- link proves it over an account made through a shared link. A recovery link leads to the page of
-- the latest request that joined it.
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
  v_redirect := auth.link_redirect(v_row, p_redirect);
  if not found or v_row.used_at is not null or v_row.expires_at < now() then
    return auth.fail(403, 'otp_expired', 'Email link is invalid or has expired')
           || jsonb_build_object('redirect_to', v_redirect);
  end if;
  update auth.one_time_tokens set used_at = now() where token_hash = v_row.token_hash;
  -- An invitation adopting the account at the same moment comes wholly before or after the proof.
  perform from auth.users where id = v_row.user_id for update;
  if v_row.kind <> 'signup' then
    perform auth.drop_unproven(v_row.user_id);
  end if;
  perform auth.owner_takes_shared_link_account(v_row.user_id);
  update auth.users set email_confirmed_at = coalesce(email_confirmed_at, now()), updated_at = now()
   where id = v_row.user_id;
  if v_row.code_challenge is not null and not p_want_session then
    return jsonb_build_object('redirect_to', v_redirect, 'type', p_type,
      'code', auth.issue_link_code(v_row, p_type, v_redirect));
  end if;
  return auth.start_session(v_row.user_id) || jsonb_build_object('redirect_to', v_redirect, 'type', p_type);
end $$;

create or replace function auth.grant_pkce(p_code text, p_verifier text) returns jsonb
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
     or (v_row.code_challenge is distinct from v_expected
         and not exists (select from auth.link_challenges c
                          where c.token_hash = v_row.token_hash and c.challenge = v_expected)) then
    return auth.fail(400, 'flow_state_not_found',
                     'Invalid PKCE flow state: code verifier does not match or session expired');
  end if;
  update auth.one_time_tokens set used_at = now() where token_hash = v_row.token_hash;
  return auth.start_session(v_row.user_id) || jsonb_build_object('flow_type', v_row.flow_type);
end $$;

revoke execute on function auth.recovery_page(text, text),
  auth.issue_link_code(auth.one_time_tokens, text, text),
  auth.link_redirect(auth.one_time_tokens, text) from public;
