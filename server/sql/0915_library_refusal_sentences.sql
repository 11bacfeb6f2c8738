-- The library's refusals in the words the library page shows: a total below the copies on loan
-- names how many are out, and archiving asks for every outstanding copy back first.

create or replace function velmora_private.library_books_copies() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_on_loan integer := 0;
begin
  if tg_op = 'UPDATE' then
    select count(*) into v_on_loan from public.library_loans where book_id = new.id and status = 'issued';
  end if;
  if new.total_copies < v_on_loan then
    raise exception 'Total copies cannot be less than copies currently on loan (%).', v_on_loan;
  end if;
  if tg_op = 'UPDATE' and old.active and not new.active and v_on_loan > 0 then
    raise exception 'Return all outstanding copies before archiving this title.';
  end if;
  new.available_copies := new.total_copies - v_on_loan;
  return new;
end $$;

revoke all on function velmora_private.library_books_copies() from public;
