-- A guardian account's SMS agreement decides for its number only when the write itself sets it: a
-- new account written agreeing, or an update whose SET list names sms_opt_in (ticked: permission for
-- the number as saved; unticked on the same number by an account that agreed: a withdrawal). A
-- change of the number alone decides nothing, whatever the stored agreement holds: the account
-- moves to the decision of its new number, counting the permissions recorded there since the move
-- and every withdrawal. The administrator's dialogs always send both, and say before the save what
-- it records; a REST caller that sends the number alone records nothing.
--
-- An UPDATE OF trigger fires exactly for the statements that name one of its columns, so the move
-- and the decision are two triggers; they fire in the order of their names, the move noted first,
-- so that a permission saved with a new number counts for it.

drop trigger portal_access_sms_decided on public.portal_access;

create function velmora_private.portal_access_number_moved() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if velmora_private.sms_phone(new.phone) is distinct from velmora_private.sms_phone(old.phone) then
    insert into velmora_private.guardian_number_changes (portal_access_id, changed_at)
    values (new.id, clock_timestamp())
    on conflict (portal_access_id) do update set changed_at = excluded.changed_at;
  end if;
  return null;
end $$;
create trigger portal_access_number_moved after update of phone on public.portal_access
  for each row execute function velmora_private.portal_access_number_moved();

create or replace function velmora_private.portal_access_sms_decided() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_phone text := velmora_private.sms_phone(new.phone);
  v_same_phone boolean := tg_op = 'UPDATE' and v_phone is not distinct from velmora_private.sms_phone(old.phone);
begin
  if new.role <> 'guardian' then
    return null;
  end if;
  if new.sms_opt_in then
    perform velmora_private.decide_sms_number(new.school_id, v_phone, true, 'portal account');
  elsif v_same_phone and old.sms_opt_in then
    perform velmora_private.decide_sms_number(new.school_id, v_phone, false, null);
  end if;
  return null;
end $$;
create trigger portal_access_sms_decided after insert or update of sms_opt_in on public.portal_access
  for each row execute function velmora_private.portal_access_sms_decided();

revoke all on function velmora_private.portal_access_number_moved() from public;
