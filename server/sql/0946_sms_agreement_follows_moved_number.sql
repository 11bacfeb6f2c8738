-- A portal account's stored SMS agreement is the decision that counts for its number. A write that
-- moves the account to another number without itself setting sms_opt_in (a REST PATCH of the phone
-- alone) records nothing for the new number, and an account that moved counts only the permissions
-- recorded since its move, so none holds for it there: its agreement goes off with the move. The
-- administrator's dialogs open with the stored agreement, so they show what is recorded. A write
-- that sets sms_opt_in along with the number keeps the value it writes (ticked, it records
-- permission for the new number).
--
-- Only an UPDATE OF trigger knows that a statement names sms_opt_in: it fires for exactly those
-- statements. It marks the row for the trigger on phone, which fires next for the same row (the
-- BEFORE ROW triggers of a row fire one after another in the order of their names, numbered here),
-- and every statement starts with no row marked, so a mark never outlives its statement.

create function velmora_private.portal_access_agreement_unmarked() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  perform set_config('velmora.portal_agreement_written', '', true);
  return null;
end $$;
create trigger portal_access_agreement_0_unmarked before update on public.portal_access
  for each statement execute function velmora_private.portal_access_agreement_unmarked();

create function velmora_private.portal_access_agreement_written() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  perform set_config('velmora.portal_agreement_written', new.id::text, true);
  return new;
end $$;
create trigger portal_access_agreement_1_written before update of sms_opt_in on public.portal_access
  for each row execute function velmora_private.portal_access_agreement_written();

create function velmora_private.portal_access_agreement_follows_number() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if velmora_private.sms_phone(new.phone) is distinct from velmora_private.sms_phone(old.phone)
     and current_setting('velmora.portal_agreement_written', true) is distinct from new.id::text then
    new.sms_opt_in := false;
  end if;
  return new;
end $$;
create trigger portal_access_agreement_2_follows_number before update of phone on public.portal_access
  for each row execute function velmora_private.portal_access_agreement_follows_number();

revoke all on function velmora_private.portal_access_agreement_unmarked(),
  velmora_private.portal_access_agreement_written(),
  velmora_private.portal_access_agreement_follows_number() from public;
