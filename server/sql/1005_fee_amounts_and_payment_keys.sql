-- Fees: a fee item's amount is what its charges were billed at, so it no longer changes once the
-- item has charges; a year's balances count every learner charged for the year's items; and a
-- payment may carry the request key of the action that recorded it, so that a repeat of the same
-- request (its reply lost) stores nothing twice.

-- An item charged to learners keeps its amount: each charge, the receipts and statements printed
-- from it say what the learner was billed. A mistaken item is switched off and a new one made.
create function velmora_private.fee_items_amount_kept() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if new.amount is distinct from old.amount
     and exists (select from public.student_charges c where c.fee_item_id = old.id) then
    raise exception 'The amount of a fee item cannot change once learners have been charged for it.';
  end if;
  return new;
end $$;
create trigger fee_items_amount_kept before update of amount on public.fee_items
  for each row execute function velmora_private.fee_items_amount_kept();
revoke all on function velmora_private.fee_items_amount_kept() from public;

-- The request key of the action that recorded a payment: one payment per key in a school. A
-- client sends it with an upsert on (school_id, request_key) that ignores duplicates.
alter table public.fee_payments add column request_key uuid;
create unique index fee_payments_request_key_idx on public.fee_payments (school_id, request_key);
grant insert (request_key) on public.fee_payments to authenticated;

-- One row per learner with a charge of the year's fee items (every year when none is given),
-- whether or not the learner is still enrolled in that year: what is due, what the posted payments
-- on those charges come to, and the difference (below zero for a credit). In name order.
create or replace function public.school_fee_balances(p_school_id uuid, p_academic_year_id uuid) returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin_reader('Only a school administrator can view fee balances.');
  v_rows jsonb;
begin
  if p_school_id is distinct from v_school then
    raise exception 'You do not have permission to use another school''s data.' using errcode = '42501';
  end if;
  if p_academic_year_id is not null then
    perform velmora_private.require_same_school(v_school, 'public.academic_years', p_academic_year_id);
  end if;
  with charges as (
    select c.id, c.student_id, c.amount_due
    from public.student_charges c
    join public.fee_items i on i.id = c.fee_item_id
    where c.school_id = v_school and (p_academic_year_id is null or i.academic_year_id = p_academic_year_id)
  ), paid as (
    select p.charge_id, sum(p.amount) as amount
    from public.fee_payments p
    where p.school_id = v_school and p.status = 'posted' and p.charge_id in (select id from charges)
    group by p.charge_id
  ), learners as (
    select c.student_id, sum(c.amount_due) as due, coalesce(sum(p.amount), 0) as paid
    from charges c left join paid p on p.charge_id = c.id
    group by c.student_id
  )
  select coalesce(jsonb_agg(jsonb_build_object(
           'student_id', s.id, 'full_name', s.full_name, 'student_code', s.student_code,
           'amount_due', l.due, 'amount_paid', l.paid, 'balance', l.due - l.paid)
         order by s.full_name, s.id), '[]'::jsonb)
  into v_rows
  from learners l
  join public.students s on s.id = l.student_id;
  return v_rows;
end $$;
