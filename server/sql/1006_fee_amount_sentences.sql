-- Fees: an amount the rules refuse is refused in the words the fees page shows, on every road a
-- caller has (the page's forms leave the sign of an amount to these rules). A fee item is never
-- below zero, a payment always above it; the check constraints stay behind them for the values
-- no sentence speaks of (not a number, infinite).

create function velmora_private.fee_items_sign() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if new.amount < 0 then
    raise exception 'A fee amount cannot be negative.';
  end if;
  return new;
end $$;
-- After the guard, so that another school's rows are refused as such first.
create trigger fee_items_sign before insert or update of amount on public.fee_items
  for each row execute function velmora_private.fee_items_sign();
revoke all on function velmora_private.fee_items_sign() from public;

create function velmora_private.fee_payments_sign() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  -- An amount of less than a pesewa arrives here already rounded to 0.00.
  if new.amount <= 0 then
    raise exception 'A payment must be more than 0.00.';
  end if;
  return new;
end $$;
create trigger fee_payments_sign before insert or update of amount on public.fee_payments
  for each row execute function velmora_private.fee_payments_sign();
revoke all on function velmora_private.fee_payments_sign() from public;
