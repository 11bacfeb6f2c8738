-- An address is proven only by a link that reached its own mailbox and that nobody else holds: a
-- sign-up's confirmation or a recovery link. A teacher invitation's link reaches the mailbox, but
-- the administrator who made it holds it too (the teachers page shows and copies it), so an
-- account made or adopted through it proves nothing about who owns the address. Such an account
-- signs in and works for the school whose link made it, and is kept here until its owner proves
-- the address; nothing else (another school's seat or portal, the operator's role) takes it.
-- The owner's first proof drops whatever was set through the shared link: the password, the
-- account's pending links and every session.

create table auth.shared_link_accounts (
  user_id uuid primary key references auth.users (id) on delete cascade,
  -- The school whose link made or adopted the account: kept without a reference, so that the
  -- account stays unproven when that school is deleted.
  school_id uuid not null,
  created_at timestamptz not null default now()
);
revoke all on auth.shared_link_accounts from public;

-- Whether the account's address is proven: confirmed, and not through a link someone else holds.
create function auth.address_proven(p_user_id uuid) returns boolean
language sql stable security definer set search_path = pg_catalog
as $$
  select exists (select from auth.users u where u.id = p_user_id and u.email_confirmed_at is not null)
     and not exists (select from auth.shared_link_accounts s where s.user_id = p_user_id)
$$;

-- The owner proved the address of an account made through a shared link: what its holder set
-- (the password, links asked for meanwhile, sessions) goes, and the address counts as proven.
-- Nothing happens to any other account. Returns whether the account was one. Opening a link
-- (`auth.verify`, as 0016 writes it) calls it.
create function auth.owner_takes_shared_link_account(p_user_id uuid) returns boolean
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  delete from auth.shared_link_accounts where user_id = p_user_id;
  if not found then
    return false;
  end if;
  update auth.users set encrypted_password = null, updated_at = now() where id = p_user_id;
  delete from auth.one_time_tokens where user_id = p_user_id and used_at is null;
  delete from auth.sessions where user_id = p_user_id;
  return true;
end $$;

-- The sign-up's confirmation mail tells a reader who never signed up what its link does: anyone
-- may sign up with any address, and the link confirms that person's account and password.
create or replace function auth.send_link(p_user auth.users, p_kind text, p_redirect text, p_challenge text,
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
  else
    v_subject || E'\n\nFollow this link to continue:\n' || v_link || E'\n'
  end;
  insert into velmora_private.email_outbox (kind, to_email, subject, body_text, action_link, meta)
    values (v_mail_kind, p_user.email, v_subject, v_body, v_link, jsonb_build_object('user_id', p_user.id));
end $$;

revoke execute on function auth.address_proven(uuid), auth.owner_takes_shared_link_account(uuid),
  auth.send_link(auth.users, text, text, text, text, text) from public;
