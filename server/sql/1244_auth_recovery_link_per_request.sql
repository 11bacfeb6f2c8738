-- A recovery link leads where the request it was mailed for asked, and its code is exchanged only
-- with that request's verifier. A request within the mail interval used to join the link already
-- mailed, moving it to the latest request's page and adding that request's challenge: a stranger
-- who asked after the owner, from anywhere, sent the owner's one link to a page of the stranger's
-- choosing (an "expired" page, or the application with an invitation's address) and had the code
-- it gave exchanged with the stranger's verifier.
--
-- Now each distinct request (its page and challenge) gets a link and a mail of its own, within a
-- bounded number of recovery mails per account and window; the same request again within the mail
-- interval, while its link is unused, sends nothing more. Past the bound the request is refused as
-- the protocol refuses one within its interval (429 over_email_send_rate_limit, with the seconds
-- to wait), whoever asks: a stranger can delay the owner's mail, never move or share it.

insert into velmora_private.platform_settings (key, value) values
  ('auth_recovery_mails_per_window', '5'),
  ('auth_recovery_mail_window_seconds', '900')
on conflict (key) do nothing;

-- Challenges that joined a link are forgotten: a code is exchanged with its own link's verifier.
delete from auth.link_challenges;

create or replace function auth.recover(p_email text, p_redirect text, p_challenge text, p_method text,
                                        p_base_url text, p_address text) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_user auth.users;
  v_redirect text := auth.safe_redirect(p_redirect);
  v_window interval := make_interval(secs => auth.int_setting('auth_recovery_mail_window_seconds', 900));
  v_oldest timestamptz;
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
  -- The account's requests one at a time, so that the bound holds for requests sent at once.
  perform pg_advisory_xact_lock(hashtextextended('auth.recovery:' || v_user.id::text, 0));
  if exists (select from auth.one_time_tokens t
              where t.user_id = v_user.id and t.kind = 'recovery' and t.used_at is null
                and t.expires_at > now()
                and t.created_at > now() - make_interval(secs => auth.int_setting('auth_recovery_mail_interval_seconds', 60))
                and t.redirect_to is not distinct from v_redirect
                and t.code_challenge is not distinct from p_challenge) then
    return '{}'::jsonb;
  end if;
  select min(created_at) into v_oldest
    from (select t.created_at from auth.one_time_tokens t
           where t.user_id = v_user.id and t.kind = 'recovery' and t.created_at > now() - v_window
           order by t.created_at desc
           limit greatest(auth.int_setting('auth_recovery_mails_per_window', 5), 1)) recent
   having count(*) >= auth.int_setting('auth_recovery_mails_per_window', 5);
  if v_oldest is not null then
    return auth.fail(429, 'over_email_send_rate_limit',
                     'For security purposes, you can only request this after '
                     || greatest(ceil(extract(epoch from v_oldest + v_window - now())), 1)::integer
                     || ' seconds.');
  end if;
  perform auth.send_link(v_user, 'recovery', v_redirect, p_challenge, p_method, p_base_url);
  return '{}'::jsonb;
end $$;
