-- An account keeps the address it was made with: a change of one's own account (`PUT /user`) that
-- names another address is refused with a sentence, before anything else the request asks is
-- carried out. It used to answer 200 and change nothing, sending no mail: a failure reported as
-- success. No page changes an address, and an address counts only once a link that reached its own
-- mailbox proves it, so none is taken over by a change either.

-- The refusal of the address a change of the account names (the session's error when the session
-- has ended), or {} when it is the account's own address.
create function auth.email_change_refusal(p_user_id uuid, p_session_id uuid, p_email text)
returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_check jsonb := auth.session_user(p_user_id, p_session_id);
begin
  if v_check ? 'error' then
    return v_check;
  end if;
  if lower(btrim(p_email)) = v_check #>> '{user,email}' then
    return '{}'::jsonb;
  end if;
  return auth.fail(422, 'validation_failed',
                   'The email address of an account cannot be changed.');
end $$;

revoke execute on function auth.email_change_refusal(uuid, uuid, text) from public;
grant execute on function auth.email_change_refusal(uuid, uuid, text) to service_role;
