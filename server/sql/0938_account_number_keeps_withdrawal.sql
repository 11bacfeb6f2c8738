-- A change of a portal account's number never records permission for a number whose latest
-- decision is a withdrawal: an account that keeps agreeing while its number changes consents for
-- the new number only where nobody withdrew it, so correcting the mobile to another number and
-- back revives nothing. A withdrawn number is released only by an explicit act: permission
-- recorded for it on Guardian Contacts, the account's agreement ticked on (on a new account, or
-- from off), or the agreement saved again for the account's unchanged number, which the SMS
-- contact dialog announces as recording permission for it again.

create function velmora_private.sms_number_withdrawn(p_school uuid, p_phone text) returns boolean
language sql stable security definer set search_path = pg_catalog
as $$
  select exists (select from velmora_private.guardian_sms_number_decisions
                 where school_id = p_school and phone = p_phone and not opted_in)
$$;

create or replace function velmora_private.portal_access_sms_decided() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_phone text := velmora_private.sms_phone(new.phone);
  v_same_phone boolean := tg_op = 'UPDATE' and v_phone is not distinct from velmora_private.sms_phone(old.phone);
  v_kept_agreement boolean := tg_op = 'UPDATE' and old.sms_opt_in;
  v_withdrawn boolean := velmora_private.sms_number_withdrawn(new.school_id, v_phone);
begin
  if new.role <> 'guardian' then
    return null;
  end if;
  if new.sms_opt_in then
    -- Ticked on (a new account, or from off); saved again for its number, withdrawn since; or
    -- kept while moving to a number nobody withdrew.
    if not v_kept_agreement or (v_same_phone and v_withdrawn) or (not v_same_phone and not v_withdrawn) then
      perform velmora_private.decide_sms_number(new.school_id, v_phone, true);
    end if;
  elsif v_same_phone and v_kept_agreement then
    perform velmora_private.decide_sms_number(new.school_id, v_phone, false);
  end if;
  return null;
end $$;

revoke all on function velmora_private.sms_number_withdrawn(uuid, text) from public;
