-- Portal accounts as administrators create them: a new account is written with its status and
-- view rights in the one insert (pending or active only; suspension is a later change through
-- velmora_save_portal_access). The school, the writer and the claim columns stay the server's.

grant insert (status, can_view_profile, can_view_results, can_view_report_cards, can_view_attendance)
  on public.portal_access to authenticated;

create function velmora_private.portal_access_new_status() returns trigger
language plpgsql
as $$
begin
  if velmora_private.is_client_statement() and new.status not in ('active', 'pending') then
    raise exception 'Portal access status must be active or pending when it is created.';
  end if;
  return new;
end $$;
create trigger portal_access_new_status before insert on public.portal_access
  for each row execute function velmora_private.portal_access_new_status();

-- A phone is stored as typed, but not without bound.
alter table public.portal_access
  add constraint portal_access_field_lengths
  check (char_length(email) <= 254 and char_length(full_name) <= 200 and char_length(coalesce(phone, '')) <= 32);
